/*
 * Checks the arithmetic of the editing grid: how long a step is, which line a tick snaps to, where
 * swing moves the lines and which lines lie in a range. The functions work on plain numbers and a
 * meter map made from a division and a list of meter changes, so no song or window is set up. The
 * cases hold to shared rules: lines start afresh at each bar line, fractional lines are rounded to
 * whole ticks, and a tick exactly half way goes to the earlier line.
 */
#include "grid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Far beyond 32 bits, so a tick narrowed on its way through the snapping would give a wrong line.
constexpr int64_t kTwoTo40 = int64_t{1} << 40;

TEST(GridTest, TheBoxHasEveryValueOnceWithAName) {
    std::set<std::string> names;
    for (const GridValue& value : kGridValues) {
        // Compares addresses, not contents: two entries sharing an id would fail here, since
        // looking up the id can give only one of them.
        EXPECT_EQ(&GridValueOf(value.id), &value);
        EXPECT_TRUE(names.insert(value.englishName).second) << value.englishName;
    }
    // A value added to the table or taken from it needs this count changed too.
    EXPECT_EQ(names.size(), 22u);
    EXPECT_STREQ(GridValueOf(kDefaultGrid).englishName, "1/16");
    EXPECT_STREQ(GridValueOf(kGrid8Triplet).englishName, "1/8 triplet");
    EXPECT_STREQ(GridValueOf(kGrid8Dotted).englishName, "1/8 dotted");
    // Ids just outside the table on either side fall back to the grid being off, so a bad id never
    // reads past the table.
    EXPECT_EQ(GridValueOf(-1).id, kGridOff);
    EXPECT_EQ(GridValueOf(kGridCount).id, kGridOff);
}

struct StepCase {
    int grid;
    // Ticks in a quarter note; a whole note is four times this.
    int64_t division;
    double ticks;
};

// A step is the plain note length, times 2/3 for a triplet or 3/2 for a dotted value. At 1000
// ticks a quarter, a 64th is 4000 / 64 = 62.5, an eighth triplet 500 * 2 / 3, and a dotted 16th
// 250 * 3 / 2 = 375. Steps may be shorter than a tick: a 64th triplet at division 1 is 1/24.
const StepCase kStepCases[] = {
    {kGridOff, 480, 0},         {kGrid1, 96, 384},          {kGrid4, 480, 480},
    {kGrid16, 96, 24},          {kGrid64, 1000, 62.5},      {kGrid8Triplet, 96, 32},
    {kGrid8Triplet, 1000, 1000.0 / 3}, {kGrid64Triplet, 96, 4}, {kGrid1Triplet, 480, 1280},
    {kGrid4Dotted, 480, 720},   {kGrid64Dotted, 96, 9},     {kGrid16Dotted, 1000, 375},
    {kGrid64Triplet, 1, 1.0 / 24}, {kGrid32, 32767, 32767.0 / 8},
};

class GridSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(GridSteps, AreExactFractionsOfTheDivision) {
    EXPECT_DOUBLE_EQ(GridStepTicks(GetParam().grid, GetParam().division), GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(Values, GridSteps, ::testing::ValuesIn(kStepCases));

// Where a tick snaps: the line at or before it, the nearest line and the line after it.
struct SnapCase {
    const char* name;
    int64_t division;
    // Each change gives its tick, the beats in a bar and the beat's note value as a power of two,
    // so {0, 7, 3} is 7/8 from the start. An empty list means 4/4.
    std::vector<MeterChange> meter;
    int grid;
    int64_t tick;
    // The line after lies strictly later: tick 960 on a quarter line at 480 gives 1440, not
    // itself.
    int64_t atOrBefore, nearest, after;
};

// At division 96 dotted eighths are 72 apart, so the fifth after the bar line stands at 360. The
// next would be 432, but the bar ends at 384 and its line comes first; tick 375 is nearer to that
// than to 360. A signature at tick 200 cuts the bar begun at 192 short and starts a new one, whose
// quarters fall at 200 and 296. Triplets at division 1000 lie at 333.33 and 666.67 and are rounded
// to 333 and 667.
const SnapCase kSnapCases[] = {
    {"Sixteenth", 96, {}, kGrid16, 35, 24, 24, 48},
    {"SixteenthExactHalfGoesEarlier", 96, {}, kGrid16, 36, 24, 24, 48},
    {"SixteenthPastHalf", 96, {}, kGrid16, 37, 24, 48, 48},
    {"QuarterAt480", 480, {}, kGrid4, 1020, 960, 960, 1440},
    {"OnALine", 480, {}, kGrid4, 960, 960, 960, 1440},
    {"TripletAt1000HalfWay", 1000, {}, kGrid8Triplet, 500, 333, 333, 667},
    {"TripletAt1000", 1000, {}, kGrid8Triplet, 501, 333, 667, 667},
    {"QuarterTripletAt1000", 1000, {}, kGrid4Triplet, 1000, 667, 667, 1333},
    {"WholeTripletAt96", 96, {}, kGrid1Triplet, 130, 0, 256, 256},
    {"SixtyFourthTripletAt1000", 1000, {}, kGrid64Triplet, 62, 42, 42, 83},
    {"DottedBeforeTheBarLine", 96, {}, kGrid8Dotted, 370, 360, 360, 384},
    {"DottedRestartsAtTheBarLine", 96, {}, kGrid8Dotted, 375, 360, 384, 384},
    {"DottedInTheNextBar", 96, {}, kGrid8Dotted, 400, 384, 384, 456},
    {"SixtyFourthDotted", 96, {}, kGrid64Dotted, 13, 9, 9, 18},
    {"HalfDottedAt480", 480, {}, kGrid2Dotted, 1500, 1440, 1440, 1920},
    {"WholeExactHalf", 480, {}, kGrid1, 960, 0, 0, 1920},
    {"WholePastHalf", 480, {}, kGrid1, 961, 0, 1920, 1920},
    {"ThirtySecondAt1000", 1000, {}, kGrid32, 40, 0, 0, 125},
    {"HalvesInThreeFourEndOnTheBarLine", 480, {{0, 3, 2}}, kGrid2, 1300, 960, 1440, 1440},
    {"HalvesInThreeFourRestart", 480, {{0, 3, 2}}, kGrid2, 1540, 1440, 1440, 2400},
    {"QuartersInSevenEight", 96, {{0, 7, 3}}, kGrid4, 320, 288, 336, 336},
    {"QuartersInSevenEightBefore", 96, {{0, 7, 3}}, kGrid4, 300, 288, 288, 336},
    {"ABarCutShortBySignature", 96, {{200, 3, 2}}, kGrid4, 197, 192, 200, 200},
    {"TheBarAfterTheCut", 96, {{200, 3, 2}}, kGrid4, 210, 200, 200, 296},
    {"TheBarAfterTheCutNearest", 96, {{200, 3, 2}}, kGrid4, 250, 200, 296, 296},
    {"Zero", 96, {}, kGrid16, 0, 0, 0, 24},
    {"NegativeCountsAsZero", 96, {}, kGrid16, -5, 0, 0, 24},
    {"Division1", 1, {}, kGrid64, 5, 5, 5, 6},
    {"Division32767Triplet", 32767, {}, kGrid16Triplet, 5462, 5461, 5461, 10922},
    // 2^40 lies 256 ticks into a bar of 1920; sixteenths of 120 from there.
    {"HugeTick", 480, {}, kGrid16, kTwoTo40 + 7, kTwoTo40 - 16, kTwoTo40 - 16, kTwoTo40 + 104},
};

class Snapping : public ::testing::TestWithParam<SnapCase> {};

TEST_P(Snapping, FindsTheLinesOfTheBar) {
    const SnapCase& c = GetParam();
    const MeterMap map = MakeMeterMap(c.division, c.meter);
    EXPECT_EQ(SnapAtOrBefore(map, c.grid, c.tick), c.atOrBefore);
    EXPECT_EQ(SnapNearest(map, c.grid, c.tick), c.nearest);
    EXPECT_EQ(GridLineAfter(map, c.grid, c.tick), c.after);
}

INSTANTIATE_TEST_SUITE_P(Ticks, Snapping, ::testing::ValuesIn(kSnapCases),
                         [](const ::testing::TestParamInfo<SnapCase>& info) { return info.param.name; });

TEST(GridTest, OffLeavesEveryTickAsItIs) {
    const MeterMap map = MakeMeterMap(480, {});
    // Negative ticks come back unchanged here, whereas a real grid value counts them as 0.
    for (int64_t tick : {int64_t{-7}, int64_t{0}, int64_t{1020}, kTwoTo40}) {
        EXPECT_EQ(SnapAtOrBefore(map, kGridOff, tick), tick);
        EXPECT_EQ(SnapNearest(map, kGridOff, tick, 100), tick);
        EXPECT_EQ(GridLineAfter(map, kGridOff, tick), tick + 1);
    }
    // Starts with a line in it to show that GridLinesIn empties the list even when it has nothing
    // to add.
    std::vector<int64_t> lines = {5};
    GridLinesIn(map, kGridOff, 0, 10000, &lines);
    EXPECT_TRUE(lines.empty());
}

// Swing delays the odd lines of a bar, here eighths of 48 ticks, by up to half a step.
struct SwingCase {
    int swingPercent;
    int64_t tick, nearest, after;
};

// An odd line moves by 24 * percent / 100 ticks: 12 at 50 percent, so from 48 to 60, and 16.08 at
// 67, so to 64. At 100 it stands at 72, and tick 84, half way to 96, goes back to it. 250 percent
// acts as 100.
const SwingCase kSwingCases[] = {
    {0, 60, 48, 96},    {50, 50, 60, 60},   {67, 57, 64, 64},   {100, 60, 72, 72},
    {100, 84, 72, 96},  {100, 100, 96, 168}, {100, 380, 384, 384}, {250, 60, 72, 72},
};

class Swing : public ::testing::TestWithParam<SwingCase> {};

TEST_P(Swing, DelaysEverySecondLine) {
    const MeterMap map = MakeMeterMap(96, {});
    EXPECT_EQ(SnapNearest(map, kGrid8, GetParam().tick, GetParam().swingPercent), GetParam().nearest);
    EXPECT_EQ(GridLineAfter(map, kGrid8, GetParam().tick, GetParam().swingPercent), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Percents, Swing, ::testing::ValuesIn(kSwingCases));

struct LinesCase {
    const char* name;
    int64_t division;
    std::vector<MeterChange> meter;
    int grid;
    // Both ends belong to the range: 0 to 2000 lists the line at 2000 as well.
    int64_t from, to;
    std::vector<int64_t> lines;
};

// With 24 lines to a tick, each tick is still listed once. A range whose end lies before its start
// gives no lines.
const LinesCase kLinesCases[] = {
    {"TripletsOfADivisionNotDivisibleByThree", 1000, {}, kGrid8Triplet, 0, 2000,
     {0, 333, 667, 1000, 1333, 1667, 2000}},
    {"RestartAtEachBarOfThreeFour", 96, {{0, 3, 2}}, kGrid2, 0, 600, {0, 192, 288, 480, 576}},
    {"AWindow", 96, {}, kGrid8, 50, 200, {96, 144, 192}},
    {"FinerThanATickOncePerTick", 1, {}, kGrid64Triplet, 0, 3, {0, 1, 2, 3}},
    {"Backwards", 96, {}, kGrid8, 200, 50, {}},
};

class GridLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(GridLines, ListsTheLinesOfARange) {
    const LinesCase& c = GetParam();
    std::vector<int64_t> lines;
    GridLinesIn(MakeMeterMap(c.division, c.meter), c.grid, c.from, c.to, &lines);
    EXPECT_EQ(lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(Ranges, GridLines, ::testing::ValuesIn(kLinesCases),
                         [](const ::testing::TestParamInfo<LinesCase>& info) { return info.param.name; });

}  // namespace
