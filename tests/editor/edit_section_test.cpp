// Section edits across every track: time inserted and deleted, a range copied, cut and pasted.
// Each case reads every track back, tempo and signatures included, and checks that the edit is
// one undo step that undo and redo take back and forth to the same saved bytes.
#include "view_test_support.h"

#include "new_tracks.h"
#include "note_operations.h"
#include "section_edits.h"

#include <functional>

namespace {

using Tracks = std::vector<std::vector<Ev>>;

constexpr uint8_t kTime = 0x58, kKey = 0x59, kMarker = 0x06;

Ev TimeSig(uint32_t tick, uint8_t numerator, uint8_t exponent) {
    return Meta(tick, kTime, {numerator, exponent, 24, 8});
}
Ev KeySig(uint32_t tick, int8_t sharps) { return Meta(tick, kKey, {static_cast<uint8_t>(sharps), 0}); }
Ev Marker(uint32_t tick, const std::string& text) { return Text(tick, kMarker, text); }
Ev Volume(uint32_t tick, uint8_t value) { return Msg(tick, 0xB0, 7, value); }

// A track of a fixture: its events, and where it ends when that lies past its last event.
struct TrackEvents {
    std::vector<Ev> events;
    uint32_t endTick = 0;
};

// The edit room alone, on a song of our own: no window.
class SectionTest : public ::testing::Test {
protected:
    void SetUp() override { g_document = EditorDocument{}; }
    void TearDown() override {
        CloseDocument();
        RebuildMeterMap();
    }

    // Makes a song of these tracks the document's; the section clipboard stays.
    void Use(uint32_t division, const std::vector<TrackEvents>& tracks) {
        MidiSong* song = nullptr;
        ASSERT_EQ(MidiCreate(MIDI_DEVICE_NONE, division, &song), 1);
        for (uint32_t t = 0; t < tracks.size(); ++t) {
            ASSERT_EQ(MidiInsertTrack(song, t), 1);
            if (!tracks[t].events.empty()) {
                ASSERT_GT(Insert(song, t, tracks[t].events), 0u);
            }
            if (tracks[t].endTick) {
                ASSERT_NE(MidiTrackSet(song, t, MIDI_TRACK_END_EVENT_TICK, tracks[t].endTick), MIDI_FAILURE);
            }
        }
        UseSong(song);
    }
    void UseSong(MidiSong* song) {
        MidiClose(g_document.song);
        g_document.song = song;
        g_document.divisionCache = static_cast<int32_t>(MidiGet(song, MIDI_SONG_DIVISION));
        RebuildMeterMap();
        ClearHistory();
    }
    static MidiSong* Song() { return g_document.song; }
    static Tracks AllTracks() {
        Tracks tracks;
        for (uint32_t t = 0; t < MidiGet(Song(), MIDI_SONG_TRACK_COUNT); ++t) tracks.push_back(Events(Song(), t));
        return tracks;
    }
    // The edits made `steps` undo steps: undoing them gives back the saved bytes of `before`,
    // redoing them those after.
    static void ExpectExactSteps(const Bytes& before, size_t steps = 1) {
        const Bytes after = EncodeBytes(Song());
        EXPECT_EQ(g_document.history.undo.size(), steps);
        for (size_t i = 0; i < steps; ++i) ASSERT_TRUE(Undo());
        EXPECT_EQ(EncodeBytes(Song()), before);
        for (size_t i = 0; i < steps; ++i) ASSERT_TRUE(Redo());
        EXPECT_EQ(EncodeBytes(Song()), after);
    }
};

struct EditCase {
    const char* name;
    std::vector<TrackEvents> before;
    std::function<SectionResult()> edit;
    Tracks after;  // every event, end-of-track events included
    size_t steps = 1;
};

TimeRange Range(uint32_t startTick, uint32_t endTick) { return TimeRange{startTick, endTick}; }

// A range of two tracks to copy from: a tempo change and a marker inside it, a note crossing
// each of its edges and a controller inside it.
const std::vector<TrackEvents> kSource = {
    {{Tempo(0, 500000), Tempo(400, 400000), Marker(450, "A")}, 800},
    {{NoteOn(300, 62, 90), Volume(400, 90), NoteOff(500, 62), NoteOn(700, 64, 90), NoteOff(900, 64)}},
};

// Division 96 throughout: a 4/4 bar is 384 ticks, a 3/4 bar 288.
const EditCase kEdits[] = {
    {"InsertedTimeMovesEverythingAtOrAfterItsPlace",
     {{{Tempo(0, 500000), TimeSig(384, 3, 2), Marker(384, "B")}},
      {{NoteOn(0, 60, 90), NoteOff(96, 60), NoteOn(200, 62, 90), NoteOn(300, 65, 90), Volume(384, 100),
        NoteOff(384, 65), NoteOn(384, 64, 90), NoteOn(384, 70, 90), NoteOff(384, 70), NoteOff(400, 62),
        NoteOff(480, 64)}}},
     [] { return InsertTime(384, 96); },
     {{Tempo(0, 500000), TimeSig(480, 3, 2), Marker(480, "B"), EndOfTrack(480)},
      // The note from 200 to 400 is held through the new time; the one ending at 384 ends there,
      // and the end at 384 that ends no earlier note moves on with the rest.
      {NoteOn(0, 60, 90), NoteOff(96, 60), NoteOn(200, 62, 90), NoteOn(300, 65, 90), NoteOff(384, 65),
       Volume(480, 100), NoteOff(480, 70), NoteOn(480, 64, 90), NoteOn(480, 70, 90), NoteOff(496, 62),
       NoteOff(576, 64), EndOfTrack(576)}}},
    {"TimeInsertedAtTheStartKeepsTheOpeningTempoAndSignatures",
     {{{Tempo(0, 600000), TimeSig(0, 3, 2), KeySig(0, 1), Text(0, 0x03, "Lead"), NoteOn(0, 60, 90),
        NoteOn(0, 72, 90), NoteOn(0, 72, 0), NoteOff(96, 60)}}},
     [] { return InsertTime(0, 288); },
     // Nothing begins before tick 0, so every note end there moves too.
     {{Tempo(0, 600000), TimeSig(0, 3, 2), KeySig(0, 1), Tempo(288, 600000), TimeSig(288, 3, 2), KeySig(288, 1),
       Text(288, 0x03, "Lead"), NoteOn(288, 72, 0), NoteOn(288, 60, 90), NoteOn(288, 72, 90), NoteOff(384, 60),
       EndOfTrack(384)}}},
    {"TimeInsertedAfterTheEndChangesNothing", {{{NoteOn(0, 60, 90), NoteOff(96, 60)}}},
     [] { return InsertTime(200, 96); }, {{NoteOn(0, 60, 90), NoteOff(96, 60), EndOfTrack(96)}}},
    {"BarsTakeTheMeterInForceBeforeTheirBar",
     {{{TimeSig(0, 3, 2), TimeSig(576, 4, 2)}}, {{NoteOn(600, 60, 90), NoteOff(700, 60)}}},
     // The play position lies in the 4/4 bar from 576: two 3/4 bars go in before it.
     [] { return InsertBars(700, 2); },
     {{TimeSig(0, 3, 2), TimeSig(1152, 4, 2), EndOfTrack(1152)},
      {NoteOn(1176, 60, 90), NoteOff(1276, 60), EndOfTrack(1276)}}},
    {"BarsAfterABarCutShortRestartTheEarlierMeter",
     {{{TimeSig(0, 4, 2), TimeSig(200, 3, 2)}}, {{NoteOn(250, 60, 90), NoteOff(300, 60)}}},
     // The 3/4 at 200 cuts the first 4/4 bar short: two whole 4/4 bars start at 200.
     [] { return InsertBars(250, 2); },
     {{TimeSig(0, 4, 2), TimeSig(200, 4, 2), TimeSig(968, 3, 2), EndOfTrack(968)},
      {NoteOn(1018, 60, 90), NoteOff(1068, 60), EndOfTrack(1068)}}},
    {"BarsAtTheStartTakeTheOpeningMeterAndTempo",
     {{{Tempo(0, 600000), TimeSig(0, 3, 2), NoteOn(0, 60, 90), NoteOff(96, 60)}}},
     [] { return InsertBars(50, 1); },
     {{Tempo(0, 600000), TimeSig(0, 3, 2), Tempo(288, 600000), TimeSig(288, 3, 2), NoteOn(288, 60, 90),
       NoteOff(384, 60), EndOfTrack(384)}}},
    {"DeletedTimeCutsNotesAndClosesTheGap",
     {{{NoteOn(0, 60, 90), NoteOff(100, 60),
        NoteOn(300, 62, 90), NoteOff(500, 62),   // crosses the start: ends there
        NoteOn(400, 64, 90), NoteOff(600, 64),   // inside: goes
        NoteOn(700, 65, 90), NoteOff(900, 65),   // starts inside, ends after: goes
        NoteOn(768, 67, 90), NoteOff(800, 67),   // at the end: moves to the start
        Volume(500, 90), Volume(800, 80)},
       1000}},
     [] { return DeleteTime(Range(384, 768)); },
     {{NoteOn(0, 60, 90), NoteOff(100, 60), NoteOn(300, 62, 90), NoteOff(384, 62), NoteOn(384, 67, 90),
       Volume(416, 80), NoteOff(416, 67), EndOfTrack(616)}}},
    {"DeletedTimeKeepsTheTempoAndMeterInForceAtItsEnd",
     {{{Tempo(0, 500000), TimeSig(0, 4, 2), KeySig(0, 0), Tempo(500, 400000), TimeSig(600, 3, 2)}, 1000},
      {{NoteOn(0, 60, 90), NoteOff(1000, 60)}}},
     [] { return DeleteTime(Range(384, 768)); },
     {{Tempo(0, 500000), TimeSig(0, 4, 2), KeySig(0, 0), Tempo(384, 400000), TimeSig(384, 3, 2), EndOfTrack(616)},
      {NoteOn(0, 60, 90), NoteOff(384, 60), EndOfTrack(616)}}},
    {"DeletedTimeAddsNothingWhereTheSameTempoGoesOn",
     {{{Tempo(0, 500000), Tempo(500, 500000), Tempo(768, 300000)}}},
     [] { return DeleteTime(Range(384, 768)); },
     {{Tempo(0, 500000), Tempo(384, 300000), EndOfTrack(384)}}},
    {"DeletingAllTheTimeLeavesEveryTrackItsEndAndTheLastTempo",
     {{{Tempo(0, 500000), TimeSig(0, 4, 2), Tempo(500, 400000), Marker(600, "A")}},
      {{NoteOn(0, 60, 90), NoteOff(1000, 60)}}},
     [] { return DeleteTime(Range(0, 5000)); },
     {{Tempo(0, 400000), TimeSig(0, 4, 2), EndOfTrack(0)}, {EndOfTrack(0)}}},
    {"DeletedTimePastTheEndOfTheSongEndsItAtTheRangesStart",
     {{{NoteOn(0, 60, 90), NoteOff(500, 60)}}},
     [] { return DeleteTime(Range(384, 4000)); },
     {{NoteOn(0, 60, 90), NoteOff(384, 60), EndOfTrack(384)}}},
    {"APastedSectionInsertsItsTime", kSource,
     [] {
         CopySection(Range(384, 768));
         return PasteSection(0, PasteMode::kInsertTime);
     },
     // The section starts with the tempo that was in force at the range's start.
     {{Tempo(0, 500000), Tempo(16, 400000), Marker(66, "A"), Tempo(384, 500000), Tempo(784, 400000),
       Marker(834, "A"), EndOfTrack(1184)},
      {NoteOn(0, 62, 90), Volume(16, 90), NoteOff(116, 62), NoteOn(316, 64, 90), NoteOff(384, 64), NoteOn(684, 62, 90),
       Volume(784, 90), NoteOff(884, 62), NoteOn(1084, 64, 90), NoteOff(1284, 64), EndOfTrack(1284)}}},
    {"ASectionPastedOverClearsOnlyTheTracksItBringsEventsTo",
     {kSource[0], kSource[1], {{Volume(0, 64), Volume(1000, 30)}}},
     [] {
         CopySection(Range(384, 768));
         return PasteSection(768, PasteMode::kOver);
     },
     {{Tempo(0, 500000), Tempo(400, 400000), Marker(450, "A"), Tempo(784, 400000), Marker(834, "A"),
       EndOfTrack(834)},
      {NoteOn(300, 62, 90), Volume(400, 90), NoteOff(500, 62), NoteOn(700, 64, 90), NoteOff(768, 64),
       NoteOn(768, 62, 90), Volume(784, 90), NoteOff(884, 62), NoteOn(1084, 64, 90), NoteOff(1152, 64),
       EndOfTrack(1152)},
      {Volume(0, 64), Volume(1000, 30), EndOfTrack(1000)}}},
    {"ACutSectionLeavesItsTimeOutAndPastesBack", kSource,
     [] {
         CutSection(Range(384, 768));
         return PasteSection(384, PasteMode::kInsertTime);
     },
     // The notes cut at the edges stay cut, and the cut put the tempo in force at the range's end
     // at its start, which the paste moves on; everything else is back where it was.
     {{Tempo(0, 500000), Tempo(400, 400000), Marker(450, "A"), Tempo(768, 400000), EndOfTrack(800)},
      {NoteOn(300, 62, 90), NoteOff(384, 62), NoteOn(384, 62, 90), Volume(400, 90), NoteOff(500, 62),
       NoteOn(700, 64, 90), NoteOff(768, 64), EndOfTrack(900)}},
     2},
};

class SectionEdits : public SectionTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(SectionEdits, ChangeEveryTrackInOneExactStep) {
    const EditCase& c = GetParam();
    Use(96, c.before);
    const Bytes before = EncodeBytes(Song());
    const Tracks tracksBefore = AllTracks();
    const SectionResult result = c.edit();
    EXPECT_EQ(AllTracks(), c.after);
    if (c.after == tracksBefore) {
        EXPECT_EQ(result, SectionResult::kUnchanged);
        EXPECT_FALSE(CanUndo());
        return;
    }
    EXPECT_EQ(result, SectionResult::kDone);
    ExpectExactSteps(before, c.steps);
}

INSTANTIATE_TEST_SUITE_P(Cases, SectionEdits, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST_F(SectionTest, ACopiedSectionHoldsTheRangeWithItsNotesCutToIt) {
    Use(96, kSource);
    ASSERT_EQ(CopySection(Range(384, 768)), SectionResult::kDone);
    const SectionClip& clip = g_document.sectionClip;
    EXPECT_EQ(clip.lengthTicks, 384u);
    EXPECT_EQ(clip.division, 96);
    ASSERT_EQ(clip.tracks.size(), 2u);
    std::vector<std::pair<uint32_t, uint8_t>> timing;
    for (const MidiEvent& e : clip.tracks[1]) timing.emplace_back(e.tick, e.status);
    EXPECT_EQ(timing, (std::vector<std::pair<uint32_t, uint8_t>>{{0, 0x90}, {16, 0xB0}, {116, 0x80}, {316, 0x90},
                                                                   {384, 0x80}}));
    ASSERT_EQ(clip.tracks[0].size(), 2u);
    EXPECT_EQ(Bytes(clip.tracks[0][1].data.block, clip.tracks[0][1].data.block + 1), Bytes{'A'});
    // Copying changes nothing.
    EXPECT_FALSE(CanUndo());
}

// The bars that InsertBars put in are whole: after them the 3/4 bar starts where the fourth bar
// of the song starts.
TEST_F(SectionTest, InsertedBarsStayWhole) {
    Use(96, {{{TimeSig(0, 4, 2), TimeSig(200, 3, 2)}}});
    ASSERT_EQ(InsertBars(250, 2), SectionResult::kDone);
    const MeterMap& map = CurrentMeterMap();
    EXPECT_EQ(BarAt(map, 199).bar, 0);
    EXPECT_EQ(BarAt(map, 200).endTick, 584);
    EXPECT_EQ(BarAt(map, 584).endTick, 968);
    const BarSpan moved = BarAt(map, 968);
    EXPECT_EQ(moved.bar, 3);
    EXPECT_EQ(moved.numerator, 3);
}

// After a deletion the song's time follows the tempo kept at the range's start.
TEST_F(SectionTest, TheTempoMapFollowsDeletedTime) {
    Use(96, {{{Tempo(0, 500000), Tempo(500, 250000)}, 1000}});
    ASSERT_EQ(DeleteTime(Range(384, 768)), SectionResult::kDone);
    // 384 ticks at 500,000 µs a quarter, then 96 at 250,000.
    EXPECT_EQ(MidiQuery(Song(), 0, MIDI_UNIT_MICROSECONDS, MIDI_UNIT_TICKS, 480), 2000000u + 250000u);
}

// Copied at division 96, pasted into a one-track song of division 48: the ticks are halved, a
// note squeezed onto one tick ends a tick later, and the tracks the section needs are added.
TEST_F(SectionTest, PastingIntoAnotherSongRescalesAndAddsTracks) {
    Use(96, {{{Tempo(0, 500000), Marker(400, "A")}},
             {},
             {{NoteOn(390, 60, 90), NoteOff(391, 60), NoteOn(500, 62, 90), NoteOff(600, 62)}}});
    ASSERT_EQ(CopySection(Range(384, 768)), SectionResult::kDone);
    Use(48, {{{NoteOn(0, 40, 90), NoteOff(10, 40)}}});
    const Bytes before = EncodeBytes(Song());
    ASSERT_EQ(PasteSection(24, PasteMode::kInsertTime), SectionResult::kDone);
    EXPECT_EQ(AllTracks(), (Tracks{{NoteOn(0, 40, 90), NoteOff(10, 40), Marker(32, "A"), EndOfTrack(32)},
                                   {EndOfTrack(0)},
                                   {NoteOn(27, 60, 90), NoteOff(28, 60), NoteOn(82, 62, 90), NoteOff(132, 62),
                                    EndOfTrack(132)}}));
    ExpectExactSteps(before);
}

// A system-exclusive message longer than an event's length field shows keeps all its bytes
// through copy, paste, cut and their undo.
TEST_F(SectionTest, ALongSystemExclusiveKeepsAllItsBytes) {
    Bytes body = Hex("00 90 3C 40  83 10 F0 82 2C");  // the note at 0, 300 bytes at 400
    for (int i = 0; i < 299; ++i) body.push_back(static_cast<uint8_t>(i & 0x7F));
    const Bytes rest = Hex("F7  83 00 80 3C 00  00 FF 2F 00");  // the note ends at 784
    body.insert(body.end(), rest.begin(), rest.end());
    ScratchDir dir;
    WriteFile(dir.File("long.mid"), Smf(1, 96, {body}));
    MidiSong* song = nullptr;
    ASSERT_EQ(MidiOpen(dir.File("long.mid").c_str(), MIDI_DEVICE_NONE, &song), 1);
    UseSong(song);
    const std::vector<Ev> original = Events(Song(), 0);
    ASSERT_GT(original[1].data.size(), 255u);
    const Bytes before = EncodeBytes(Song());
    ASSERT_EQ(CutSection(Range(384, 768)), SectionResult::kDone);
    ASSERT_EQ(PasteSection(0, PasteMode::kInsertTime), SectionResult::kDone);
    const std::vector<Ev> pasted = Events(Song(), 0);
    ASSERT_EQ(pasted.size(), 6u);
    EXPECT_EQ(pasted[1], Ev({16, 0xF0, original[1].data}));
    ExpectExactSteps(before, 2);
}

TEST_F(SectionTest, EditsThatCannotBeMadeChangeNothing) {
    Use(96, {{{NoteOn(4294967000u, 60, 90), NoteOff(4294967100u, 60)}}});
    const Bytes before = EncodeBytes(Song());
    EXPECT_EQ(InsertTime(0, 1000), SectionResult::kPastLastTick);
    EXPECT_EQ(InsertBars(0, 4), SectionResult::kPastLastTick);
    EXPECT_EQ(PasteSection(0, PasteMode::kInsertTime), SectionResult::kEmptyClip);
    EXPECT_EQ(DeleteTime(Range(500, 500)), SectionResult::kUnchanged);
    EXPECT_EQ(CopySection(Range(500, 400)), SectionResult::kUnchanged);
    ASSERT_EQ(CopySection(Range(4294967000u, 4294967200u)), SectionResult::kDone);
    EXPECT_EQ(PasteSection(4294967200u, PasteMode::kOver), SectionResult::kPastLastTick);
    EXPECT_EQ(PasteSection(0, PasteMode::kInsertTime), SectionResult::kPastLastTick);
    EXPECT_EQ(EncodeBytes(Song()), before);
    EXPECT_FALSE(CanUndo());
}

// A song of as many tracks as a file can count: a section of its last track copied and pasted
// back, inserting its time, is one step that undo takes back exactly.
TEST_F(SectionTest, ASectionOfTheLastOfTheMostTracksPastesBack) {
    std::vector<Bytes> bodies(kMaxSongTracks - 1, Hex("00 FF 2F 00"));
    bodies.push_back(Hex("00 90 3C 40  10 80 3C 00  00 FF 2F 00"));  // a note from 0 to 16
    ScratchDir dir;
    WriteFile(dir.File("full.mid"), Smf(1, 96, bodies));
    MidiSong* song = nullptr;
    ASSERT_EQ(MidiOpen(dir.File("full.mid").c_str(), MIDI_DEVICE_NONE, &song), 1);
    UseSong(song);
    const Bytes before = EncodeBytes(Song());
    ASSERT_EQ(CopySection(Range(0, 32)), SectionResult::kDone);
    EXPECT_EQ(g_document.sectionClip.tracks.size(), kMaxSongTracks);
    ASSERT_EQ(PasteSection(16, PasteMode::kInsertTime), SectionResult::kDone);
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_TRACK_COUNT), kMaxSongTracks);
    EXPECT_EQ(Events(Song(), kMaxSongTracks - 1), (std::vector<Ev>{NoteOn(0, 60, 64), NoteOff(16, 60), NoteOn(16, 60, 64),
                                                                   NoteOff(32, 60), EndOfTrack(48)}));
    ExpectExactSteps(before);
}

TEST_F(SectionTest, APasteNeedingMoreTracksThanASongHoldsIsRefused) {
    Use(96, {{{NoteOn(0, 60, 90), NoteOff(10, 60)}}});
    const Bytes before = EncodeBytes(Song());
    SectionClip& clip = g_document.sectionClip;
    clip.tracks.resize(kMaxSongTracks + 1);
    clip.tracks.back().push_back(MidiEvent{});
    clip.tracks.back().back().status = 0x90;
    clip.lengthTicks = 10;
    clip.division = 96;
    EXPECT_EQ(PasteSection(0, PasteMode::kOver), SectionResult::kTooManyTracks);
    EXPECT_EQ(PasteSection(0, PasteMode::kInsertTime), SectionResult::kTooManyTracks);
    EXPECT_EQ(EncodeBytes(Song()), before);
    EXPECT_FALSE(CanUndo());
}

}  // namespace

namespace {

// The Edit menu's section commands in the main window.
class SectionCommandTest : public EditorTest {};

TEST_F(SectionCommandTest, CommandsWithoutARangeOrACopiedSectionSaySoAndChangeNothing) {
    const Bytes before = EncodeBytes(Song());
    for (int command : {kCmdInsertRangeTime, kCmdDeleteRangeTime, kCmdCopyRange, kCmdCutRange})
        RunCommand(command);
    for (int command : {kCmdPasteRangeInsert, kCmdPasteRangeOver}) RunCommand(command);
    const std::vector<ModalRecord>& log = ModalScriptLog();
    ASSERT_EQ(log.size(), 6u);
    for (size_t i = 0; i < log.size(); ++i)
        EXPECT_EQ(log[i].text, UiString(i < 4 ? kUiNoRangeChosen : kUiNoSectionCopied)) << i;
    EXPECT_EQ(log[0].caption, UiString(CommandLabel(kCmdInsertRangeTime)));
    EXPECT_EQ(EncodeBytes(Song()), before);
    EXPECT_FALSE(CanUndo());
}

// Two bars of the new song's 4/4 at division 16 go in at the start of the bar that holds the play
// position, and the note there moves on by them.
TEST_F(SectionCommandTest, InsertBarsAsksHowManyAndInsertsThemAtTheBarOfThePlayPosition) {
    ASSERT_TRUE(InsertNote(0, 64, 60, 16));
    ClearHistory();
    MidiSet(Song(), MIDI_SONG_POSITION_TICKS, 70);
    std::string seen;
    AnswerNextInputBox(BoxAnswer::OkButton, "2", &seen);
    RunCommand(kCmdInsertBars);
    EXPECT_EQ(seen, "1");
    const std::vector<Ev> events = Events(Song(), 0);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[events.size() - 3], NoteOn(192, 60, 64));
    EXPECT_EQ(events[events.size() - 2], NoteOn(208, 60, 0));
    EXPECT_EQ(g_document.history.undo.size(), 1u);
}

}  // namespace
