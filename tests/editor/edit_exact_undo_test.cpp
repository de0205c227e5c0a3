// Undo gives back exactly what was there: the same events in the same order with the same
// track ends, so that a song saved after edits and their undo is the file saved before them.
#include "shell_support.h"

#include "../engine/engine_support.h"
#include "edit_bracket.h"
#include "lane_values.h"
#include "meta_texts.h"
#include "midi_functions.h"
#include "note_operations.h"
#include "resolution_change.h"
#include "section_edits.h"
#include "track_operations.h"
#include "undo_history.h"
#include "velocity_tools.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>

namespace {

// Where two saved songs first differ, in words; empty when they are the same.
std::string FirstDifference(const Bytes& expected, const Bytes& actual) {
    if (expected == actual) return "";
    Song a = OpenBytes(expected), b = OpenBytes(actual);
    if (!a || !b) return "a file that cannot be read";
    const uint64_t tracks = MidiGet(a.get(), MIDI_SONG_TRACK_COUNT);
    if (tracks != MidiGet(b.get(), MIDI_SONG_TRACK_COUNT)) return "the number of tracks";
    for (uint32_t t = 0; t < tracks; ++t) {
        const std::vector<Ev> was = Events(a.get(), t), is = Events(b.get(), t);
        for (size_t i = 0; i < std::max(was.size(), is.size()); ++i) {
            if (i < was.size() && i < is.size() && was[i] == is[i]) continue;
            std::ostringstream text;
            text << "track " << t << " event " << i << ": ";
            if (i < was.size()) text << "was " << was[i] << " ";
            if (i < is.size()) text << "is " << is[i];
            return text.str();
        }
    }
    return "the header or a chunk of another kind";
}

// The run of edits made on every real song: each is one undo step, or none where it changes
// nothing. They touch every track, its notes, texts and end, sections of the song's time, the
// resolution and the tracks.
void EditEverything(MidiSong* song) {
    const auto tracks = [song] { return static_cast<uint32_t>(MidiGet(song, MIDI_SONG_TRACK_COUNT)); };
    const uint32_t division = static_cast<uint32_t>(MidiGet(song, MIDI_SONG_DIVISION));
    for (uint32_t t = 0; t < tracks(); ++t) MoveNotes(static_cast<uint16_t>(t), 0, 1);
    const uint16_t last = static_cast<uint16_t>(tracks() - 1);
    ReplaceMetaText(0, MIDI_FLAG_TRACK_NAME, "Exact");
    InsertNote(last, division, 60, division);
    MoveNotes(last, static_cast<int32_t>(division), 0);
    SelectAllNotes(0);
    DeleteSelection(0);
    // Sections of every track, whole tracks, and the shaping of a performance.
    InsertBars(division, 2);
    DeleteTime(TimeRange{division / 2, division * 3});
    CopySection(TimeRange{division / 3, division * 5});
    PasteSection(division * 2 + 1, PasteMode::kInsertTime);
    PasteSection(division * 7, PasteMode::kOver);
    DuplicateTrack(last);
    MergeTracks({0, tracks() - 1});
    SplitTrackByKey(0);
    SplitTrackByChannel(tracks() - 1);
    MoveTrack(0, tracks() - 1);
    HumanizeNotes(0, HumanizeSettings{division / 8, 20, 7});
    LegatoNotes(last);
    ChangeVelocities(last, VelocityChange{VelocityOperation::kRamp, 10, 120, 100});
    SetLaneLine(0, static_cast<ControllerLane>(7), LaneLine{0, division * 4, 0, 127, true}, 0);
    int32_t scrollTick = 0;
    ChangeResolution(division <= 0x7FFF ? division * 2 : division / 2, true, &scrollTick);
    EditInsertTrack(0);
    EditRemoveTrack(tracks() - 1);
}

class ExactUndoTest : public EditorTest {};

// Each song of the shared collection, opened as a user opens it (a format-0 song is split into
// tracks) and saved, never as format 0 with several tracks; then edited, every edit undone and
// saved again: the two files are the same and the title says the song is as saved. Redoing
// every edit gives the edited song's file.
TEST_F(ExactUndoTest, RealSongsSaveTheSameAfterEditsAndTheirUndo) {
    const std::vector<std::string> files = SharedSongs();
    if (files.empty()) GTEST_SKIP() << "no songs found in " << TONEWERK_SHARED_MIDI;
    size_t songs = 0, undoDiffers = 0, redoDiffers = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string path = WriteSong("song.mid", ReadFile(file));
        ModalScript({});  // a damaged song's note is answered
        if (!OpenSongFile(path)) continue;
        ++songs;
        ASSERT_EQ(SaveSong(g_document.currentPath), 1);
        const Bytes plain = ReadFile(g_document.currentPath);
        const bool formatZero = plain[8] == 0 && plain[9] == 0;
        EXPECT_FALSE(formatZero && TrackCount() > 1);  // format 0 holds one track

        EditEverything(Song());
        ASSERT_GE(g_document.history.undo.size(), 5u);
        const Bytes edited = EncodeBytes(Song());
        while (Undo()) {
        }
        const std::string undone = FirstDifference(plain, EncodeBytes(Song()));
        EXPECT_EQ(undone, "");
        EXPECT_TRUE(g_document.saved);
        while (Redo()) {
        }
        const std::string redone = FirstDifference(edited, EncodeBytes(Song()));
        EXPECT_EQ(redone, "");
        undoDiffers += !undone.empty();
        redoDiffers += !redone.empty();
    }
    std::printf("[ info ] %zu songs edited and undone: %zu differ from their plain save, %zu redone differ "
                "from their edited save\n",
                songs, undoDiffers, redoDiffers);
}

// A format-0 song is split into tracks on opening and saved as format 1, which a song of
// several tracks must be; read back, it is not split again and holds what was saved. The split
// keeps the song's end, which lies past its last note.
TEST_F(ExactUndoTest, AFormatZeroSongIsSavedAsFormatOneAndReadBackAsItWas) {
    const std::string path = WriteSong("zero.mid", Smf(0, 96, {Hex(MetaHex(0x03, "Zero") +
        " 00 FF 51 03 07 A1 20  00 C0 05  00 90 3C 40  00 C9 00  00 99 24 40  60 80 3C 00  00 89 24 00"
        " 83 60 FF 2F 00")}));
    ASSERT_TRUE(OpenSongFile(path));
    ASSERT_EQ(TrackCount(), 3u);
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_END_TICK), 576u);
    std::vector<std::vector<Ev>> split;
    for (uint32_t t = 0; t < TrackCount(); ++t) split.push_back(Events(Song(), t));
    ASSERT_EQ(SaveSong(path), 1);
    const Bytes file = ReadFile(path);
    EXPECT_EQ(Bytes(file.begin() + 8, file.begin() + 12), Hex("00 01 00 03"));  // format 1, 3 tracks

    ASSERT_TRUE(OpenSongFile(path));
    std::vector<std::vector<Ev>> reread;
    for (uint32_t t = 0; t < TrackCount(); ++t) reread.push_back(Events(Song(), t));
    EXPECT_EQ(reread, split);
    EXPECT_TRUE(g_document.saved);

    // A format-0 song that stays one track keeps its format.
    const Bytes alone = Smf(0, 96, {Hex(MetaHex(0x03, "Alone") + " 00 FF 51 03 07 A1 20  00 FF 2F 00")});
    ASSERT_TRUE(OpenSongFile(WriteSong("alone.mid", alone)));
    ASSERT_EQ(SaveSong(g_document.currentPath), 1);
    EXPECT_EQ(ReadFile(g_document.currentPath), alone);
}

}  // namespace
