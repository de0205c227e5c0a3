/*
 * Checks quantizing: each case loads a short track, runs QuantizeNotes with one group of settings
 * and compares the result as a single undo step. The meter map is rebuilt between loading and
 * quantizing, because the grid is counted from the bar lines of the loaded song.
 */
#include "view_test_support.h"

#include "meter_map.h"
#include "quantize.h"

namespace {

Ev Marked(Ev event) {
    event.mark = 1;
    return event;
}

struct QuantizeCase {
    const char* name;
    uint32_t division;
    // Given in the order grid, strength in percent, swing in percent, and whether ends are
    // quantized too.
    QuantizeSettings settings;
    std::vector<Ev> before, after;
};

// Two notes on channel 3 at division 96, off the sixteenths (24 ticks): the first nearer to 0,
// the second to 48.
const std::vector<Ev> kTwoNotes = {NoteOn(10, 60, 77, 3), NoteOn(37, 62, 90, 3), NoteOff(40, 60, 3),
                                   NoteOff(50, 62, 3)};

// By default the start goes to the nearest line and the length stays: 37 goes to 48 and its end
// from 50 to 61. At half strength 37 moves 5.5 ticks to 42.5, which becomes 42. Full swing puts
// the off-beat eighth at 72 instead of 48. In three-four a bar has 288 ticks, so the half-note
// lines are 0, 192 and 288, and 260 goes to 288. At division 1000, tick 500 lies midway between
// the triplet lines near 333 and 667 and goes back.
const QuantizeCase kCases[] = {
    {"DefaultsMoveEachNoteWhole", 96, QuantizeSettings{}, kTwoNotes,
     {NoteOn(0, 60, 77, 3), NoteOff(30, 60, 3), NoteOn(48, 62, 90, 3), NoteOff(61, 62, 3)}},
    {"HalfStrengthMovesHalfWayAndAHalfTickBack", 96, QuantizeSettings{kGrid16, 50}, kTwoNotes,
     {NoteOn(5, 60, 77, 3), NoteOff(35, 60, 3), NoteOn(42, 62, 90, 3), NoteOff(55, 62, 3)}},
    {"NoStrengthMovesNothing", 96, QuantizeSettings{kGrid16, 0}, kTwoNotes, kTwoNotes},
    {"GridOffMovesNothing", 96, QuantizeSettings{kGridOff}, kTwoNotes, kTwoNotes},
    {"StartsAndEnds", 96, QuantizeSettings{kGrid16, 100, 0, true}, kTwoNotes,
     // The second note's end is nearest to its start's line: it ends on the line after.
     {NoteOn(0, 60, 77, 3), NoteOff(48, 60, 3), NoteOn(48, 62, 90, 3), NoteOff(72, 62, 3)}},
    {"StartsAndEndsAtHalfStrength", 96, QuantizeSettings{kGrid16, 50, 0, true}, kTwoNotes,
     {NoteOn(5, 60, 77, 3), NoteOn(42, 62, 90, 3), NoteOff(44, 60, 3), NoteOff(61, 62, 3)}},
    {"SwingDelaysTheOffBeat", 96, QuantizeSettings{kGrid8, 100, 100},
     {NoteOn(70, 60, 90), NoteOff(80, 60), NoteOn(100, 64, 90), NoteOff(140, 64)},
     {NoteOn(72, 60, 90), NoteOff(82, 60), NoteOn(96, 64, 90), NoteOff(136, 64)}},
    {"AOneTickNoteKeepsItsTick", 96, QuantizeSettings{}, {NoteOn(13, 60, 90), NoteOff(14, 60)},
     {NoteOn(24, 60, 90), NoteOff(25, 60)}},
    {"AOneTickNoteWithEndsEndsOnTheNextLine", 96, QuantizeSettings{kGrid16, 100, 0, true},
     {NoteOn(13, 60, 90), NoteOff(14, 60)}, {NoteOn(24, 60, 90), NoteOff(48, 60)}},
    {"OnlyTheSelectedNotes", 96, QuantizeSettings{},
     {NoteOn(10, 60, 77), Marked(NoteOn(37, 62, 90)), NoteOff(40, 60), Marked(NoteOff(50, 62))},
     {NoteOn(10, 60, 77), NoteOff(40, 60), Marked(NoteOn(48, 62, 90)), Marked(NoteOff(61, 62))}},
    {"HalvesOfThreeFourEndOnTheBarLine", 96, QuantizeSettings{kGrid2},
     {Meta(0, 0x58, {3, 2, 24, 8}), NoteOn(260, 60, 90), NoteOff(270, 60)},
     {Meta(0, 0x58, {3, 2, 24, 8}), NoteOn(288, 60, 90), NoteOff(298, 60)}},
    {"QuarterAt480", 480, QuantizeSettings{kGrid4}, {NoteOn(1020, 60, 90), NoteOff(1500, 60)},
     {NoteOn(960, 60, 90), NoteOff(1440, 60)}},
    {"TripletAt1000", 1000, QuantizeSettings{kGrid8Triplet}, {NoteOn(500, 60, 90), NoteOff(600, 60)},
     {NoteOn(333, 60, 90), NoteOff(433, 60)}},
};

class Quantize : public ViewTest, public ::testing::WithParamInterface<QuantizeCase> {};

TEST_P(Quantize, MovesTheNotesAsOneStep) {
    const QuantizeCase& c = GetParam();
    UseSong(c.division, c.before);
    ClearHistory();
    RebuildMeterMap();
    // The return value must be true exactly when the track is expected to differ afterwards.
    EXPECT_EQ(QuantizeNotes(0, c.settings), c.before != c.after);
    ExpectStep(c.before, c.after);
}

INSTANTIATE_TEST_SUITE_P(Settings, Quantize, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<QuantizeCase>& info) { return info.param.name; });

}  // namespace
