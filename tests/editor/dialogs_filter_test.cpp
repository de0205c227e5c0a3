/*
 * Runs the song filter on small known songs and compares the MIDI file it writes, event by event,
 * with the expected copy. The fixture puts a two-track song in the editor; a test edits the form
 * from Form(), calls RunFilter, which returns 1 after writing and 0 when it refuses or fails, and
 * reads the copy back through Written and WrittenDivision. Answers to messages and questions are
 * scripted before the call and their log is checked after it. The window tests drive the same
 * filter from a callback that runs while the window is modal and ends by closing it.
 */
#include "view_test_support.h"

#include "filter_window.h"
#include "filtered_copy.h"
#include "modal_window_support.h"
#include "undo_history.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Window.H>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

namespace {

// Positions in form.kinds, which holds kFilterKindCount flags. They have to follow the order of
// the filter's kinds, or the test that picks two kinds selects others.
constexpr int kNotesKind = 4;
constexpr int kControlChangesKind = 12;

// Two tracks at division 96 and 120 beats per minute (192 ticks a second). Track 0: tempo,
// time signature and a text at 0. Track 1: name and program at 0, notes from 100 to 300, 360
// to 400 and 500 to 600, a control change at 200 and a pitch bend at 390.
std::vector<Ev> ConductorTrack() {
    // A tempo of 500000 microseconds per quarter makes two quarters a second, so 2 × 96 = 192
    // ticks. The second fields of the tests below are turned into ticks by that number.
    return {Tempo(0, 500000), Text(0, 0x01, "T"), Meta(0, 0x58, {4, 2, 24, 8})};
}
// The ticks are placed so that the range from 192 to 384 cuts through two notes: the one from 100
// to 300 starts before it, and the one from 360 to 400 ends after it. The control change at 200
// lies inside and the pitch bend at 390 just outside.
std::vector<Ev> PianoTrack() {
    return {Text(0, 0x03, "Piano"), Msg1(0, 0xC0, 5),     NoteOn(100, 60, 90), Msg(200, 0xB0, 7, 100),
            NoteOff(300, 60),       NoteOn(360, 62, 80), Msg(390, 0xE0, 0, 64), NoteOff(400, 62),
            NoteOn(500, 64, 70),    NoteOff(600, 64)};
}

// Notes read back: a note-on of velocity 0 shows as such.
inline Ev SilentOn(uint32_t tick, uint8_t key) { return Msg(tick, 0x90, key, 0); }

class FilterTest : public ViewTest {
protected:
    // The piano track goes straight into the song, and the history is cleared after that, because
    // the test of the defaults expects nothing to undo.
    void SetUp() override {
        ViewTest::SetUp();
        UseSong(96, ConductorTrack());
        ASSERT_EQ(MidiInsertTrack(Song(), 1), 1);
        ASSERT_GT(Insert(Song(), 1, PianoTrack()), 0u);
        ClearHistory();
        out_ = scratch_.File("out.mid");
    }
    // The defaults (tracks, end time) are taken from the song as it is now, so a test that changes
    // the song must do so before it calls this. The default output name is replaced by a scratch
    // path that Written reads.
    FilterForm Form() const {
        FilterForm form = DefaultFilterForm(Song(), "", scratch_.path());
        form.outputPath = out_;
        return form;
    }
    // Takes the seconds as the text a user would type and sets both ends to whole seconds, so "01"
    // and "02" mean 00:01:000 to 00:02:000.
    static void Range(FilterForm& form, const char* fromSeconds, const char* toSeconds) {
        form.fromMinutes = form.toMinutes = "00";
        form.fromSeconds = fromSeconds, form.toSeconds = toSeconds;
        form.fromMilliseconds = form.toMilliseconds = "000";
    }
    // The written file's tracks.
    std::vector<std::vector<Ev>> Written() const {
        std::vector<std::vector<Ev>> tracks;
        ::Song song = OpenFile(out_);
        // A file that can't be opened gives the same empty list as a song without tracks, so tests
        // check the result of RunFilter or the track count before they look at events.
        if (!song) return tracks;
        for (uint32_t t = 0; t < MidiGet(song.get(), MIDI_SONG_TRACK_COUNT); ++t) tracks.push_back(Events(song.get(), t));
        return tracks;
    }
    uint64_t WrittenDivision() const {
        ::Song song = OpenFile(out_);
        // A division of 0 stands for a file that couldn't be opened.
        return song ? MidiGet(song.get(), MIDI_SONG_DIVISION) : 0;
    }

    std::string out_;
};

TEST_F(FilterTest, ARangeMovesToTheStartAndCutsTheNotesItEnds) {
    FilterForm form = Form();
    Range(form, "01", "02");  // ticks 192 to 384
    // Without this the copy is rescaled to kFilteredDivision and the ticks expected below would
    // not hold.
    form.keepResolution = true;
    ASSERT_EQ(RunFilter(Song(), form), 1);
    const auto tracks = Written();
    ASSERT_EQ(tracks.size(), 2u);
    // The tempo and the text at 0 lie before the range and are dropped, but the track itself
    // stays, empty, so the piano part keeps its place as the second track.
    EXPECT_EQ(tracks[0], (std::vector<Ev>{EndOfTrack(0)}));
    // Ticks are counted from 192: the control change goes from 200 to 8 and the note from 360 to
    // 168. Its end at 400 is pulled back to the range's end, 384 - 192 = 192. The note from 100 to
    // 300 began before the range, so neither its start nor its end appears.
    EXPECT_EQ(tracks[1], (std::vector<Ev>{Msg(8, 0xB0, 7, 100), NoteOn(168, 62, 80), SilentOn(192, 62),
                                          EndOfTrack(192)}));
    EXPECT_EQ(WrittenDivision(), 96u);
}

TEST_F(FilterTest, LeavingOutARangeClosesTheGap) {
    FilterForm form = Form();
    Range(form, "01", "02");
    // Turns the range around: what lies from 192 to 384 is removed and the rest is kept.
    form.leaveOut = true;
    form.keepResolution = true;
    ASSERT_EQ(RunFilter(Song(), form), 1);
    const auto tracks = Written();
    ASSERT_EQ(tracks.size(), 2u);
    // The time signature is one of the other events, not chosen by default.
    EXPECT_EQ(tracks[0], (std::vector<Ev>{Tempo(0, 500000), Text(0, 0x01, "T"), EndOfTrack(0)}));
    // The note from 100 is ended at 192, where the gap begins, and the one that starts at 360,
    // inside the gap, is gone although it ends after it. Later events move back by 384 - 192 = 192
    // ticks: 390 to 198, 500 to 308 and 600 to 408.
    EXPECT_EQ(tracks[1], (std::vector<Ev>{Text(0, 0x03, "Piano"), Msg1(0, 0xC0, 5), NoteOn(100, 60, 90),
                                          SilentOn(192, 60), Msg(198, 0xE0, 0, 64), NoteOn(308, 64, 70),
                                          SilentOn(408, 64), EndOfTrack(408)}));
}

TEST_F(FilterTest, SixteenTicksPerQuarterRoundsHalvesDownAndKeepsEveryNote) {
    // From division 96 to 16 each tick is divided by 6. The song is replaced before Form() is
    // called, because the form's tracks and end time must be those of the new song.
    UseSong(96, {NoteOn(27, 60, 90), NoteOff(60, 60), NoteOn(30, 62, 90), NoteOff(32, 62), Tempo(0, 500000),
                 NoteOn(96, 64, 90), NoteOff(96, 64)});
    FilterForm form = Form();
    ASSERT_EQ(RunFilter(Song(), form), 1);
    // 27 → 4.5 → 4 and 30 → 5; the note from 30 to 32 lands on 5 and 5.33 and ends one tick
    // later, and so does the note that had no length.
    const auto tracks = Written();
    ASSERT_EQ(tracks.size(), 1u);
    // The end at 60 becomes exactly 10 and the start at 96 becomes 16. A note whose two ends round
    // to one tick would have no length, so its end is set one tick after its start: 5 to 6 and 16
    // to 17.
    EXPECT_EQ(tracks[0], (std::vector<Ev>{Tempo(0, 500000), NoteOn(4, 60, 90), NoteOn(5, 62, 90), SilentOn(6, 62),
                                          SilentOn(10, 60), NoteOn(16, 64, 90), SilentOn(17, 64), EndOfTrack(17)}));
    EXPECT_EQ(WrittenDivision(), kFilteredDivision);
}

// Rescaled to the copy's resolution, a pitch-bend range set by RPN lands on one tick and its
// controllers keep their order there; so do notes ending where the next on their key begins.
TEST_F(FilterTest, EventsThatMeetAtOneTickKeepTheirOrder) {
    // Divided by 6, ticks 0 to 3 become at most 0.5, which rounds down to 0. Controllers 101 and
    // 100 choose the parameter that 6 and 38 then set, so another order at tick 0 would set the
    // wrong one.
    UseSong(96, {Msg(0, 0xB0, 101, 0), Msg(1, 0xB0, 100, 0), Msg(2, 0xB0, 6, 12), Msg(3, 0xB0, 38, 0),
                 NoteOn(0, 60, 90), NoteOff(96, 60), NoteOn(96, 60, 80), NoteOff(192, 60)});
    ASSERT_EQ(RunFilter(Song(), Form()), 1);
    const auto tracks = Written();
    ASSERT_EQ(tracks.size(), 1u);
    // The note that starts at 0 is expected after the controllers that came from ticks 1 to 3. At
    // 16 the first note's end must precede the second note's start on the same key, or it would
    // silence the note just begun.
    EXPECT_EQ(tracks[0], (std::vector<Ev>{Msg(0, 0xB0, 101, 0), Msg(0, 0xB0, 100, 0), Msg(0, 0xB0, 6, 12),
                                          Msg(0, 0xB0, 38, 0), NoteOn(0, 60, 90), SilentOn(16, 60),
                                          NoteOn(16, 60, 80), SilentOn(32, 60), EndOfTrack(32)}));
}

TEST_F(FilterTest, TheDefaultsCopyTheWholeSongButItsOtherEvents) {
    // The song ends at tick 601, 3.130208 s: the to fields show 00:03:130.
    ASSERT_GT(Insert(Song(), 1, {Msg(601, 0xB0, 64, 0)}), 0u);
    FilterForm form = Form();
    // The fields drop the part below a millisecond: 3.130 s is tick 600.96, a little before the
    // last event at 601. That event must still be copied, as the expected piano track shows.
    EXPECT_EQ(form.toMinutes + ":" + form.toSeconds + ":" + form.toMilliseconds, "00:03:130");
    form.keepResolution = true;
    ASSERT_EQ(RunFilter(Song(), form), 1);
    const auto tracks = Written();
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0], (std::vector<Ev>{Tempo(0, 500000), Text(0, 0x01, "T"), EndOfTrack(0)}));
    std::vector<Ev> piano = {Text(0, 0x03, "Piano"), Msg1(0, 0xC0, 5),     NoteOn(100, 60, 90), Msg(200, 0xB0, 7, 100),
                             SilentOn(300, 60),      NoteOn(360, 62, 80), Msg(390, 0xE0, 0, 64), SilentOn(400, 62),
                             NoteOn(500, 64, 70),    SilentOn(600, 64),   Msg(601, 0xB0, 64, 0), EndOfTrack(601)};
    EXPECT_EQ(tracks[1], piano);
    // The editor's song is only read.
    EXPECT_TRUE(g_document.saved);
    EXPECT_FALSE(CanUndo());
}

TEST_F(FilterTest, ChosenTracksAndKindsOnly) {
    ASSERT_EQ(MidiInsertTrack(Song(), 2), 1);
    ASSERT_GT(Insert(Song(), 2, {Text(0, 0x03, "Bass"), NoteOn(10, 40, 90), NoteOff(20, 40)}), 0u);
    FilterForm form = Form();
    form.keepResolution = true;
    // One flag for each track of the song. Leaving out track 0 moves the others up, so the piano
    // is the first track of the copy and the bass the second.
    form.tracks = {false, true, true};
    form.kinds.assign(kFilterKindCount, false);
    form.kinds[kNotesKind] = form.kinds[kControlChangesKind] = true;
    ASSERT_EQ(RunFilter(Song(), form), 1);
    const auto tracks = Written();
    ASSERT_EQ(tracks.size(), 2u);
    // The name, the program and the pitch bend are of kinds not chosen and are missing; the track
    // then ends with its last kept event, at 600.
    EXPECT_EQ(tracks[0], (std::vector<Ev>{NoteOn(100, 60, 90), Msg(200, 0xB0, 7, 100), SilentOn(300, 60),
                                          NoteOn(360, 62, 80), SilentOn(400, 62), NoteOn(500, 64, 70),
                                          SilentOn(600, 64), EndOfTrack(600)}));
    EXPECT_EQ(tracks[1], (std::vector<Ev>{NoteOn(10, 40, 90), SilentOn(20, 40), EndOfTrack(20)}));
}

TEST_F(FilterTest, NoTrackChosenWritesASongWithoutTracks) {
    FilterForm form = Form();
    form.tracks.assign(form.tracks.size(), false);
    ASSERT_EQ(RunFilter(Song(), form), 1);
    // Written() is empty for an unreadable file too, so the file's existence is checked as well.
    EXPECT_TRUE(Written().empty());
    EXPECT_TRUE(FileExists(out_));
}

TEST_F(FilterTest, EveryNoteOfADenseTrackGetsItsEnd) {
    std::vector<Ev> notes;
    // Each note lasts one tick and the next starts one tick after it ends. A key comes back after
    // 128 notes, or 256 ticks, so notes on one key don't overlap.
    for (uint32_t i = 0; i < 500; ++i) {
        notes.push_back(NoteOn(i * 2, static_cast<uint8_t>(i % 128), 90));
        notes.push_back(NoteOff(i * 2 + 1, static_cast<uint8_t>(i % 128)));
    }
    UseSong(96, notes);
    FilterForm form = Form();
    form.keepResolution = true;
    ASSERT_EQ(RunFilter(Song(), form), 1);
    const auto tracks = Written();
    ASSERT_EQ(tracks.size(), 1u);
    // 500 starts, 500 ends and the end of the track.
    EXPECT_EQ(tracks[0].size(), 1001u);
}

TEST_F(FilterTest, LongBlocksKeepEveryByte) {
    // A system-exclusive message of 300 bytes, one of the other events.
    Bytes event = Hex("00 F0 82 2C");
    // Data bytes inside the message have to stay below 0x80, since a higher byte would be read as
    // a status; the mask lets the count start over after 127.
    for (int i = 0; i < 299; ++i) event.push_back(static_cast<uint8_t>(i & 0x7F));
    event.push_back(0xF7);
    const Bytes end = Hex("60 FF 2F 00");
    event.insert(event.end(), end.begin(), end.end());
    ASSERT_TRUE(OpenSongFile(WriteSong("long.mid", Smf(1, 96, {event}))));
    FilterForm form = Form();
    // The other events are off by default, so without this the message would be filtered out.
    form.kinds.assign(kFilterKindCount, true);
    form.keepResolution = true;
    ASSERT_EQ(RunFilter(Song(), form), 1);
    const auto tracks = Written();
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].at(0), Events(Song(), 0).at(0));
}

// The seconds of a range that RunFilter must refuse, as texts for Range.
struct BadRange {
    const char* from;
    const char* to;
};

TEST_F(FilterTest, AnInvalidRangeIsRefusedAndNothingIsWritten) {
    // The song lasts 3.125 s.
    for (const BadRange& range : {BadRange{"00", "04"}, BadRange{"02", "02"}, BadRange{"03", "01"}}) {
        FilterForm form = Form();
        Range(form, range.from, range.to);
        ModalScript({ModalScriptAnswer{kAnswerOk, ""}});
        EXPECT_EQ(RunFilter(Song(), form), 0) << range.from << "-" << range.to;
        // One message is expected on each pass, so the log must not carry over the message of the
        // pass before.
        ASSERT_EQ(ModalScriptLog().size(), 1u);
        EXPECT_EQ(ModalScriptLog()[0].text, UiString(kUiBadTimeRange));
        EXPECT_EQ(ModalScriptLog()[0].icon, ModalIcon::Warning);
    }
    // Checked once after the loop, which covers the three refusals together.
    EXPECT_FALSE(FileExists(out_));
}

TEST_F(FilterTest, TimeFieldsThatAreNotNumbersCountZero) {
    FilterForm form = Form();
    // Neither text counts as a number, so both ends are 0 and the range is refused like the empty
    // one above.
    Range(form, "x1", "");  // 0 to 0: no range
    ModalScript({ModalScriptAnswer{kAnswerOk, ""}});
    EXPECT_EQ(RunFilter(Song(), form), 0);
    form.fromSeconds = "";
    form.toSeconds = "1";
    // "-5" has to count as 0 too. Taken as minus five milliseconds, the end would be 0.995 s,
    // about tick 191, and not the 192 expected below.
    form.toMilliseconds = "-5";
    form.keepResolution = true;
    ASSERT_EQ(RunFilter(Song(), form), 1);  // 0 to 1 s
    EXPECT_EQ(Written().at(1).back(), EndOfTrack(192));
}

TEST_F(FilterTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    WriteFile(out_, Hex("\"keep me\""));
    // The answers are used in order: the first run is told no and returns 0 with the old bytes
    // still in place, the second is told yes and writes the song.
    ModalScript({ModalScriptAnswer{kAnswerNo, ""}, ModalScriptAnswer{kAnswerYes, ""}});
    EXPECT_EQ(RunFilter(Song(), Form()), 0);
    EXPECT_EQ(ReadFile(out_), Hex("\"keep me\""));
    EXPECT_EQ(RunFilter(Song(), Form()), 1);
    EXPECT_EQ(Written().size(), 2u);
    ASSERT_EQ(ModalScriptLog().size(), 2u);
    EXPECT_EQ(ModalScriptLog()[0].text, UiString(kUiReplaceQuestion));
}

TEST_F(FilterTest, AFailedWriteTellsWhereAndWhy) {
    FilterForm form = Form();
    // The folder doesn't exist, so opening the file for writing fails with ENOENT, whose text the
    // message must contain next to the path.
    form.outputPath = scratch_.File("missing/out.mid");
    ModalScript({ModalScriptAnswer{kAnswerOk, ""}});
    EXPECT_EQ(RunFilter(Song(), form), 0);
    ASSERT_EQ(ModalScriptLog().size(), 1u);
    const std::string& text = ModalScriptLog()[0].text;
    EXPECT_NE(text.find(UiString(kUiSaveFailed)), std::string::npos);
    EXPECT_NE(text.find(form.outputPath), std::string::npos);
    EXPECT_NE(text.find(strerror(ENOENT)), std::string::npos);
}

TEST_F(FilterTest, TicksBeyond32BitsStopAtTheLargestTick) {
    ::Song copy = OpenBytes(Smf(1, 96, {Hex("00 FF 2F 00")}));
    ASSERT_TRUE(copy);
    // In 32 bits this offset would wrap around to 10, and the program change of tick 0 would land
    // near the start of the copy. It is expected at the largest tick, 4294967295, instead.
    const uint64_t offset = (uint64_t{1} << 32) + 10;
    // The flag lets just the program change through, so it is the first event of the copied track.
    ASSERT_TRUE(CopyFilteredTrack(Song(), 1, copy.get(), 0, offset, 0, 600, MIDI_FLAG_PROGRAM_CHANGE, false));
    EXPECT_EQ(Events(copy.get(), 0).at(0), Msg1(UINT32_MAX, 0xC0, 5));
}

// A song's path and the output path suggested for it; an empty path is a song that has none yet.
struct NameCase {
    const char* songPath;
    std::string expected;
};

TEST(FilterOutputName, FilteredBeforeTheExtensionOfTheFilesName) {
    LoadTextResources(TONEWERK_DATA);
    // The suffix goes before the last dot of the file's name. A dot in a folder's name doesn't
    // count, so /my.songs/piece gets it at the very end. Without a song path, the folder given as
    // second argument and the name Untitled are used.
    const NameCase cases[] = {
        {"/songs/piece.mid", "/songs/piece-filtered.mid"},
        {"/songs/piece.tar.mid", "/songs/piece.tar-filtered.mid"},
        {"/songs/piece", "/songs/piece-filtered"},
        {"/my.songs/piece", "/my.songs/piece-filtered"},
        {"", "/home/someone/Untitled-filtered.mid"},
    };
    for (const NameCase& c : cases) EXPECT_EQ(DefaultFilterOutputPath(c.songPath, "/home/someone"), c.expected);
}

// midicsv, a reader of our own choosing, agrees with the engine on what was written.
TEST_F(FilterTest, ASecondReaderSeesTheSameNotes) {
    bool found = false;
    std::istringstream path(getenv("PATH") ? getenv("PATH") : "");
    // Looks for an executable midicsv in each folder of PATH. Where there is none the test is
    // skipped and doesn't fail.
    for (std::string folder; std::getline(path, folder, ':');) found = found || access((folder + "/midicsv").c_str(), X_OK) == 0;
    if (!found) GTEST_SKIP() << "midicsv is not installed (scripts/install-deps.sh --bench adds it)";
    FilterForm form = Form();
    Range(form, "01", "02");
    form.keepResolution = true;
    ASSERT_EQ(RunFilter(Song(), form), 1);
    // The single quotes keep the shell from splitting a path that contains spaces.
    FILE* pipe = popen(("midicsv '" + out_ + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string csv;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) csv += buffer;
    ASSERT_EQ(pclose(pipe), 0);
    std::vector<std::string> events;
    std::istringstream lines(csv);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("2, ", 0) == 0) events.push_back(line);
    EXPECT_EQ(events, (std::vector<std::string>{"2, 0, Start_track", "2, 8, Control_c, 0, 7, 100",
                                                "2, 168, Note_on_c, 0, 62, 80", "2, 192, Note_on_c, 0, 62, 0",
                                                "2, 192, End_track"}));
    // The header line gives format 1, two tracks and division 96.
    EXPECT_NE(csv.find("0, 0, Header, 1, 2, 96"), std::string::npos);
}

// The window, driven from its own event loop.
class FilterWindowTest : public FilterTest {
protected:
    static void WhenOpen(std::function<void(Fl_Window*)> act) { WhenModalOpens(std::move(act)); }
    // The n-th widget of type T, in the order the window holds them.
    template <typename T>
    static T* Nth(Fl_Group* group, int n) {
        int seen = 0;
        return Walk<T>(group, n, seen);
    }
    template <typename T>
    static T* Walk(Fl_Group* group, int n, int& seen) {
        // Goes depth first and counts a group before its children. Adding or moving a widget in
        // the window changes the numbers the tests use.
        for (int i = 0; i < group->children(); ++i) {
            Fl_Widget* child = group->child(i);
            if (auto* found = dynamic_cast<T*>(child))
                if (seen++ == n) return found;
            if (auto* inner = child->as_group())
                if (T* found = Walk<T>(inner, n, seen)) return found;
        }
        return nullptr;
    }
    static Fl_Button* Button(Fl_Group* group, int label) {
        for (int n = 0; Fl_Button* button = Nth<Fl_Button>(group, n); ++n)
            if (button->label() && button->label() == UiString(label)) return button;
        return nullptr;
    }
    static std::vector<bool> Selection(Fl_Multi_Browser* list) {
        std::vector<bool> selected;
        // Browser lines count from 1, while the result counts from 0.
        for (int line = 1; line <= list->size(); ++line) selected.push_back(list->selected(line) != 0);
        return selected;
    }
};

TEST_F(FilterWindowTest, OpensWithTheDefaultsAndWritesOnOk) {
    // The suggested name is built from this path: song.mid becomes song-filtered.mid. No file
    // needs to exist there.
    g_document.currentPath = scratch_.File("song.mid");
    std::vector<std::string> fields;
    std::vector<bool> kinds, tracks;
    std::string firstTrack;
    WhenOpen([&](Fl_Window* window) {
        // The inputs in order: output path, then minutes, seconds and milliseconds of the start
        // and of the end. The values are copied while the window is open.
        for (int i = 0; i < 7; ++i) fields.push_back(Nth<Fl_Input>(window, i)->value());
        kinds = Selection(Nth<Fl_Multi_Browser>(window, 0));
        tracks = Selection(Nth<Fl_Multi_Browser>(window, 1));
        firstTrack = Nth<Fl_Multi_Browser>(window, 1)->text(2);
        static_cast<Fl_Check_Button*>(Button(window, kUiKeepResolution))->value(1);
        Button(window, kUiOk)->do_callback();
    });
    RunCommand(kCmdFilter);
    const std::string out = scratch_.File("song-filtered.mid");
    // The song ends at tick 600, and 600 / 192 = 3.125 s.
    EXPECT_EQ(fields, (std::vector<std::string>{out, "00", "00", "000", "00", "03", "125"}));
    std::vector<bool> allButOther(kFilterKindCount, true);
    allButOther.back() = false;
    EXPECT_EQ(kinds, allButOther);
    EXPECT_EQ(tracks, (std::vector<bool>{true, true}));
    EXPECT_EQ(firstTrack, "02 - Piano");
    // Points Written and WrittenDivision at the file the window named itself.
    out_ = out;
    EXPECT_EQ(Written().size(), 2u);
    EXPECT_EQ(WrittenDivision(), 96u);
    EXPECT_EQ(Fl::modal(), nullptr);
    // Writing a filtered copy must not make it the document's own file.
    EXPECT_EQ(g_document.currentPath, scratch_.File("song.mid"));
}

TEST_F(FilterWindowTest, StaysOpenWhileTheRangeIsWrong) {
    bool stillOpen = false;
    WhenOpen([&](Fl_Window* window) {
        Nth<Fl_Input>(window, 0)->value(out_.c_str());
        Nth<Fl_Input>(window, 5)->value("59");  // to 00:59:125, beyond the song
        ModalScript({ModalScriptAnswer{kAnswerOk, ""}});
        Button(window, kUiOk)->do_callback();
        // Read before Cancel is pressed, since Cancel closes the window. Without that press the
        // window would stay modal and OpenFilterWindow would not return.
        stillOpen = window->shown();
        Button(window, kUiCancel)->do_callback();
    });
    OpenFilterWindow(scratch_.path());
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(FileExists(out_));
}

TEST_F(FilterWindowTest, BrowseChangesTheOutputName) {
    std::string shown;
    WhenOpen([&](Fl_Window* window) {
        // The scripted answer takes the place of the save dialog and returns out_ as the chosen
        // path.
        ModalScript({ModalScriptAnswer{kAnswerOk, out_}});
        Button(window, kUiBrowse)->do_callback();
        shown = Nth<Fl_Input>(window, 0)->value();
        window->do_callback();  // the close button
    });
    OpenFilterWindow(scratch_.path());
    EXPECT_EQ(shown, out_);
    EXPECT_EQ(ModalScriptLog().at(0).kind, ModalRecord::SaveFile);
}

TEST_F(FilterWindowTest, ClosesItselfWhenTheSongIsReplaced) {
    const std::string other = WriteSong("other.mid", Smf(1, 96, {Hex("00 FF 2F 00")}));
    bool refused = false;
    WhenOpen([&](Fl_Window* window) {
        Nth<Fl_Input>(window, 0)->value(out_.c_str());
        // The form was filled from a song that no longer exists, so OK has to close the window
        // without filtering the new one. A failed ASSERT leaves just this callback, and refused
        // then stays false.
        ASSERT_TRUE(OpenSongFile(other));  // the window's song is closed
        Button(window, kUiOk)->do_callback();
        refused = !window->shown();
    });
    OpenFilterWindow(scratch_.path());
    EXPECT_TRUE(refused);
    EXPECT_FALSE(FileExists(out_));
}

}  // namespace
