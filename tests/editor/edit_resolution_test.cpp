/*
 * Changes a song's division (ticks per quarter note) and checks what follows for the events, the
 * play position, the selected range, the scroll tick and the undo history. Songs are loaded
 * through the fixture, which empties the history, so undo checks see just the change under test.
 * Some tests call ChangeResolution directly, with the scroll tick passed in and out by pointer;
 * others go through the toolbar's division box and read the result from g_document and g_view. The
 * last test checks the scaling arithmetic alone, without a song.
 */
#include "view_test_support.h"

#include "division_combo.h"
#include "resolution_change.h"
#include "tick_scaling.h"
#include "undo_history.h"

#include <FL/Fl.H>

namespace {

// Ticks of one track as (tick, status) pairs, end of track included.
using Timing = std::vector<std::pair<uint32_t, int>>;

class ResolutionTest : public ViewTest {
protected:
    // Loads the song first and clears the history after it, so a later CanUndo() or Undo()
    // concerns only what the test itself did.
    void Use(uint32_t division, const std::vector<Ev>& events) {
        UseSong(division, events);
        ClearHistory();
    }
    // Leaves out data bytes, so a case compares only places and order. Meta events appear under
    // their type, such as 0x51 for a tempo or 0x2F for the end of the track.
    Timing TimingOf(uint32_t track = 0) const {
        Timing timing;
        for (const Ev& e : Events(Song(), track)) timing.emplace_back(e.tick, e.status);
        return timing;
    }
    uint64_t Division() const { return MidiGet(Song(), MIDI_SONG_DIVISION); }
    // Picks entry `entry` of the division box as the user would, with or without Shift.
    void PickDivisionEntry(int entry, bool shift) {
        SelectEntry(kComboDivision, entry);
        // FLTK keeps the modifier keys in this static, so it must be set before the command runs
        // and reset afterwards, or later commands would run as if Shift were still held.
        Fl::e_state = shift ? FL_SHIFT : 0;
        RunCommand(kComboDivision);
        Fl::e_state = 0;
    }
};

// The expected list fixes the order at a shared tick too: a note-off comes before a note-on, and
// the end of the track comes last.
struct RescaleCase {
    // Becomes part of the googletest name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    uint32_t from, to;
    std::vector<Ev> events;
    Timing expected;
};

class RescaleTable : public ResolutionTest, public ::testing::WithParamInterface<RescaleCase> {};

TEST_P(RescaleTable, EveryTickScalesAndNoNoteVanishes) {
    const RescaleCase& c = GetParam();
    Use(c.from, c.events);
    int32_t scrollTick = 0;
    ASSERT_TRUE(ChangeResolution(c.to, true, &scrollTick));
    EXPECT_EQ(TimingOf(), c.expected);
    EXPECT_EQ(Division(), c.to);
    // The document keeps its own copy of the division, which has to agree with the song's after
    // the change.
    EXPECT_EQ(g_document.divisionCache, static_cast<int32_t>(c.to));
}

// From 96 to 32 ticks are divided by 3: 4 gives 1.33 and lands on 1, 5 gives 1.67 and lands on 2.
// Ticks 8 and 9 both land on 3, so that note's end moves on to 4, and the end of the track goes
// with it. At the largest tick there is no room to move an end on, so both events stay there.
INSTANTIATE_TEST_SUITE_P(
    Cases, RescaleTable,
    ::testing::Values(
        // 1.5 is an exact half and goes down.
        RescaleCase{"HalfRoundsDown", 96, 48, {NoteOn(3, 60, 90), NoteOff(4, 60)}, {{1, 0x90}, {2, 0x80}, {2, 0x2F}}},
        // 2 and 3 both land on 1: the end moves one tick on.
        RescaleCase{"SqueezedNoteKeepsOneTick", 96, 48, {NoteOn(2, 60, 90), NoteOff(3, 60)},
                    {{1, 0x90}, {2, 0x80}, {2, 0x2F}}},
        RescaleCase{"VelocityZeroEndKeepsOneTick", 96, 48, {NoteOn(2, 60, 90), NoteOn(3, 60, 0)},
                    {{1, 0x90}, {2, 0x90}, {2, 0x2F}}},
        // A note without its end runs to the end of the track, which is no note event.
        RescaleCase{"MissingEndIsLeftAlone", 96, 48, {NoteOn(3, 60, 90), Text(3, 0x01, "x")},
                    {{1, 0x01}, {1, 0x90}, {1, 0x2F}}},
        RescaleCase{"DoublingDoublesEveryTick", 96, 192,
                    {Tempo(0, 400000), Msg1(5, 0xC0, 3), NoteOn(7, 60, 90), NoteOff(11, 60)},
                    {{0, 0x51}, {10, 0xC0}, {14, 0x90}, {22, 0x80}, {22, 0x2F}}},
        RescaleCase{"ThirdsRoundToNearest", 96, 32, {NoteOn(4, 60, 90), NoteOff(5, 60), NoteOn(8, 61, 90), NoteOff(9, 61)},
                    {{1, 0x90}, {2, 0x80}, {3, 0x90}, {4, 0x80}, {4, 0x2F}}},
        // 16 -> 3200 multiplies by 200: ticks beyond 32 bits stop at the largest tick.
        RescaleCase{"TicksStayWithin32Bits", 16, 3200, {NoteOn(30000000, 60, 90), NoteOff(30000001, 60)},
                    {{4294967295u, 0x80}, {4294967295u, 0x90}, {4294967295u, 0x2F}}}),
    [](const ::testing::TestParamInfo<RescaleCase>& info) { return std::string(info.param.name); });

TEST_F(ResolutionTest, HalvingAndDoublingBringsEvenTicksBack) {
    // The ticks are even, so halving loses nothing. An odd tick would not return: 3 becomes 1.5,
    // goes down to 1 and doubles to 2.
    const std::vector<Ev> song = {NoteOn(0, 60, 90), NoteOff(10, 60), NoteOn(96, 62, 90), NoteOff(190, 62)};
    Use(96, song);
    int32_t scrollTick = 0;
    ASSERT_TRUE(ChangeResolution(48, true, &scrollTick));
    EXPECT_EQ(TimingOf(), (Timing{{0, 0x90}, {5, 0x80}, {48, 0x90}, {95, 0x80}, {95, 0x2F}}));
    ASSERT_TRUE(ChangeResolution(96, true, &scrollTick));
    EXPECT_EQ(TimingOf(), (Timing{{0, 0x90}, {10, 0x80}, {96, 0x90}, {190, 0x80}, {190, 0x2F}}));
}

TEST_F(ResolutionTest, PlayPositionRangeAndScrollTickFollowTruncated) {
    Use(96, {NoteOn(0, 60, 90), NoteOff(1000, 60)});
    MidiSet(Song(), MIDI_SONG_POSITION_TICKS, 301);
    g_document.range = TimeRange{192, 385};
    int32_t scrollTick = 97;
    ASSERT_TRUE(ChangeResolution(32, true, &scrollTick));
    // Going from 96 to 32 divides by 3 and drops the remainder: 301 gives 100, 97 gives 32 and 385
    // gives 128.
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_POSITION_TICKS), 100u);
    EXPECT_EQ(scrollTick, 32);
    EXPECT_EQ(g_document.range.startTick, 64u);
    EXPECT_EQ(g_document.range.endTick, 128u);
    // Undone and redone, the range goes along.
    ASSERT_TRUE(Undo());
    EXPECT_EQ(g_document.range.startTick, 192u);
    // Undo scales the current range back rather than restoring the old one: 128 times 3 is 384, so
    // the remainder lost from 385 stays lost.
    EXPECT_EQ(g_document.range.endTick, 384u);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(g_document.range.endTick, 128u);
    // g_document is global, so the range is emptied instead of being left set.
    g_document.range = TimeRange{};
}

TEST_F(ResolutionTest, ScrollTickStopsAtTheLargestItCanHold) {
    Use(16, {NoteOn(0, 60, 90), NoteOff(10, 60)});
    // Scaling by 200 gives 400,000,000,000, far beyond a signed 32-bit tick.
    int32_t scrollTick = 2000000000;
    ASSERT_TRUE(ChangeResolution(3200, true, &scrollTick));
    EXPECT_EQ(scrollTick, INT32_MAX);
}

TEST_F(ResolutionTest, WithoutRescalingOnlyTheDivisionChanges) {
    Use(96, {NoteOn(3, 60, 90), NoteOff(4, 60)});
    MidiSet(Song(), MIDI_SONG_POSITION_TICKS, 50);
    const uint64_t lengthUs = MidiGet(Song(), MIDI_SONG_LENGTH);
    int32_t scrollTick = 40;
    ASSERT_TRUE(ChangeResolution(48, false, &scrollTick));
    EXPECT_EQ(TimingOf(), (Timing{{3, 0x90}, {4, 0x80}, {4, 0x2F}}));
    EXPECT_EQ(scrollTick, 40);
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_POSITION_TICKS), 50u);
    EXPECT_EQ(Division(), 48u);
    // Half as many ticks per quarter: the song plays twice as long.
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_LENGTH), 2 * lengthUs);
}

TEST_F(ResolutionTest, RefusedDivisionsChangeNothing) {
    Use(96, {NoteOn(3, 60, 90), NoteOff(4, 60)});
    // The low 16 bits of 0x10060 are 96, the current division. Cut to 16 bits it would pass for an
    // unchanged division and be accepted, so the range check must see the full value.
    for (uint32_t division : {0u, 0x10000u, 0x10060u}) {
        int32_t scrollTick = 10;
        EXPECT_FALSE(ChangeResolution(division, true, &scrollTick)) << division;
        EXPECT_EQ(scrollTick, 10);
    }
    EXPECT_EQ(Division(), 96u);
    EXPECT_EQ(g_document.divisionCache, 96);
    EXPECT_EQ(TimingOf(), (Timing{{3, 0x90}, {4, 0x80}, {4, 0x2F}}));
    EXPECT_FALSE(CanUndo());
}

TEST_F(ResolutionTest, OneUndoStepPutsEveryTrackAndTheDivisionBack) {
    Use(96, {NoteOn(3, 60, 90), NoteOff(9, 60)});
    ASSERT_EQ(MidiInsertTrack(Song(), 1), 1);
    ASSERT_GT(Insert(Song(), 1, {Text(7, 0x03, "Bass"), NoteOn(30, 40, 90), NoteOff(60, 40)}), 0u);
    // Taken before the change, because undo must bring back odd ticks that scaling alone could
    // not: 9 becomes 4, which would double to 8.
    const Timing first = TimingOf(0), second = TimingOf(1);
    MidiSet(Song(), MIDI_SONG_POSITION_TICKS, 40);
    int32_t scrollTick = 0;
    ASSERT_TRUE(ChangeResolution(48, true, &scrollTick));
    EXPECT_FALSE(g_document.saved);
    ASSERT_TRUE(Undo());
    // The view and the player are back at the old resolution too.
    EXPECT_EQ(g_document.divisionCache, 96);
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_POSITION_TICKS), 40u);
    EXPECT_EQ(TimingOf(0), first);
    EXPECT_EQ(TimingOf(1), second);
    EXPECT_EQ(Division(), 96u);
    // A single Undo() empties the history, so both tracks and the division share one step.
    EXPECT_FALSE(CanUndo());
    ASSERT_TRUE(Redo());
    // The name at tick 7 falls on 3.5 and goes down to 3.
    EXPECT_EQ(TimingOf(1), (Timing{{3, 0x03}, {15, 0x90}, {30, 0x80}, {30, 0x2F}}));
    EXPECT_EQ(Division(), 48u);
}

TEST_F(ResolutionTest, LongBlocksKeepEveryByte) {
    // A system-exclusive event of 300 bytes at tick 10, longer than its length field can show.
    Bytes body = Hex("0A F0 82 2C");
    Bytes sysex;
    // The mask keeps the data bytes below 0x80, as a system-exclusive message requires. With the
    // closing F7 they make 300 bytes, the length that 82 2C encodes: 2 × 128 + 44.
    for (int i = 0; i < 299; ++i) sysex.push_back(static_cast<uint8_t>(i & 0x7F));
    sysex.push_back(0xF7);
    body.insert(body.end(), sysex.begin(), sysex.end());
    const Bytes notes = Hex("0A 90 3C 40  14 80 3C 00  00 FF 2F 00");
    body.insert(body.end(), notes.begin(), notes.end());
    ASSERT_TRUE(OpenSongFile(WriteSong("long.mid", Smf(1, 96, {body}))));
    Ev before = Events(Song(), 0).at(0);
    // Without this check, an event already shortened on loading would still compare equal at the
    // end.
    ASSERT_GE(before.data.size(), 300u);
    int32_t scrollTick = 0;
    ASSERT_TRUE(ChangeResolution(48, true, &scrollTick));
    before.tick = 5;
    EXPECT_EQ(Events(Song(), 0).at(0), before);
}

// Asking for the current division succeeds but records nothing and leaves the document saved, so a
// true result does not imply an undo step.
TEST_F(ResolutionTest, UnchangedDivisionIsNoStep) {
    Use(96, {NoteOn(3, 60, 90), NoteOff(4, 60)});
    int32_t scrollTick = 0;
    EXPECT_TRUE(ChangeResolution(96, true, &scrollTick));
    EXPECT_FALSE(CanUndo());
    EXPECT_TRUE(g_document.saved);
}

// The division box: entry k is 16 × (k + 1) ticks.
TEST_F(ResolutionTest, PickingAnEntryRescalesAndShiftKeepsTheTicks) {
    Use(96, {NoteOn(6, 60, 90), NoteOff(12, 60)});
    SetScrollTick(12);
    PickDivisionEntry(2, false);  // 48
    EXPECT_EQ(Division(), 48u);
    EXPECT_EQ(TimingOf(), (Timing{{3, 0x90}, {6, 0x80}, {6, 0x2F}}));
    EXPECT_EQ(g_view.scrollTick, 6);
    EXPECT_EQ(SelectedEntry(kComboDivision), 2);

    PickDivisionEntry(0, true);  // 16, ticks as they are
    EXPECT_EQ(Division(), 16u);
    EXPECT_EQ(g_document.divisionCache, 16);
    EXPECT_EQ(TimingOf(), (Timing{{3, 0x90}, {6, 0x80}, {6, 0x2F}}));
    EXPECT_EQ(g_view.scrollTick, 6);
}

TEST_F(ResolutionTest, TypedTextIsRefusedAndTheBoxShowsTheDivisionAgain) {
    Use(96, {NoteOn(6, 60, 90), NoteOff(12, 60)});
    RefreshToolbar();
    Fl_Widget* combo = Control(kComboDivision);
    // Even "48", which matches an entry's number, is refused: only a selected entry counts, not
    // the text.
    for (const char* typed : {"", "abc", "0", "48", "96 tick"}) {
        ShowDivisionText(combo, typed);  // no entry selected, as after typing
        RunCommand(kComboDivision);
        EXPECT_EQ(DivisionText(combo), "96" + UiString(kUiTicks)) << typed;
        EXPECT_EQ(Division(), 96u) << typed;
    }
    EXPECT_FALSE(CanUndo());
}

TEST_F(ResolutionTest, ADivisionWithoutAnEntryCanBeLeftForOne) {
    // 100 is not a multiple of 16, so no entry matches and the box shows the division as text
    // only. Picking 80 scales by 80/100, taking tick 10 to 8.
    Use(100, {NoteOn(10, 60, 90), NoteOff(20, 60)});
    RefreshToolbar();
    EXPECT_EQ(SelectedEntry(kComboDivision), -1);
    EXPECT_EQ(DivisionText(Control(kComboDivision)), "100" + UiString(kUiTicks));
    PickDivisionEntry(4, false);  // 80
    EXPECT_EQ(Division(), 80u);
    EXPECT_EQ(TimingOf(), (Timing{{8, 0x90}, {16, 0x80}, {16, 0x2F}}));
}

struct ScaleCase {
    uint64_t ticks;
    uint32_t numerator, denominator;
    TickRounding rounding;
    uint64_t expected;
};

TEST(TickScaling, ExactInWholeTicks) {
    // HalfDown rounds to nearest with exact halves going down: 7 × 2 / 3 is 4.67 and gives 5,
    // while 27 × 16 / 96 is 4.5 and gives 4. Down drops the fraction. UINT64_MAX × 3200 / 3200
    // must come out exact although the product exceeds 64 bits, and a quotient too large for 64
    // bits stops at UINT64_MAX.
    const ScaleCase cases[] = {
        {3, 48, 96, TickRounding::HalfDown, 1},  {5, 1, 2, TickRounding::HalfDown, 2},
        {27, 16, 96, TickRounding::HalfDown, 4}, {30, 16, 96, TickRounding::HalfDown, 5},
        {7, 2, 3, TickRounding::HalfDown, 5},    {7, 2, 3, TickRounding::Down, 4},
        {5, 3, 10, TickRounding::HalfDown, 1},   {5, 3, 10, TickRounding::Down, 1},
        {UINT64_MAX, 1, 1, TickRounding::HalfDown, UINT64_MAX},
        {UINT64_MAX / 2, 3, 1, TickRounding::Down, UINT64_MAX},
        {UINT64_MAX, 3200, 3200, TickRounding::Down, UINT64_MAX},
        {uint64_t{1} << 40, 3200, 16, TickRounding::Down, uint64_t{200} << 40},
    };
    for (const ScaleCase& c : cases)
        EXPECT_EQ(ScaleTicks(c.ticks, c.numerator, c.denominator, c.rounding), c.expected)
            << c.ticks << " x " << c.numerator << " / " << c.denominator;
}

}  // namespace
