/*
 * Checks how ticks turn into bars, beats and ticks in a beat, and back, under a list of time
 * signatures. The tables give a division, the changes and worked positions; a map is built from
 * them and asked for positions, bar spans and the lines of a range. Bars, beats and ticks in a
 * beat count from 0, and a denominator is given as a power of two. Later tests build the map from
 * a song's events instead, and the last one reads the editor's current map, which is rebuilt after
 * the edit and again after the undo.
 */
#include "view_test_support.h"

#include "meter_map.h"
#include "signatures.h"

#include <tuple>

namespace {

constexpr uint8_t kTimeSignature = 0x58;
// Lies beyond 32 bits, so a tick cut to 32 bits on the way would land in a wrong bar.
constexpr int64_t kTwoTo40 = int64_t{1} << 40;

// The denominator goes in as its exponent: 3 and 2 make 3/4, 6 and 3 make 6/8.
Ev Meter(uint32_t tick, uint8_t numerator, uint8_t exponent) {
    return Meta(tick, kTimeSignature, {numerator, exponent, 24, 8});
}

using Position = std::tuple<int64_t, int64_t, int64_t>;  // bar, beat, tick in the beat

struct PositionAt {
    int64_t tick;
    Position position;
};

// The division is the number of ticks in a quarter note. A change holds a tick, a numerator and
// the denominator's exponent, so {500, 3, 2} means 3/4 from tick 500.
struct MapCase {
    const char* name;
    int64_t division;
    std::vector<MeterChange> changes;
    std::vector<PositionAt> positions;
};

const MapCase kMapCases[] = {
    {"NoSignatureIsFourFour", 480, {},
     {{0, {0, 0, 0}}, {479, {0, 0, 479}}, {480, {0, 1, 0}}, {1919, {0, 3, 479}}, {1920, {1, 0, 0}}}},
    {"ThreeFour", 96, {{0, 3, 2}}, {{287, {0, 2, 95}}, {288, {1, 0, 0}}, {600, {2, 0, 24}}}},
    {"SixEightCountsEighths", 96, {{0, 6, 3}}, {{100, {0, 2, 4}}, {287, {0, 5, 47}}, {300, {1, 0, 12}}}},
    {"AChangeOnABarLine", 96, {{768, 3, 2}},
     {{767, {1, 3, 95}}, {768, {2, 0, 0}}, {1055, {2, 2, 95}}, {1056, {3, 0, 0}}}},
    {"AChangeOffABarLineStartsANewBar", 96, {{500, 3, 2}},
     {{383, {0, 3, 95}}, {499, {1, 1, 19}}, {500, {2, 0, 0}}, {788, {3, 0, 0}}}},
    {"OddMeters", 96, {{0, 7, 3}, {672, 5, 4}},
     {{335, {0, 6, 47}}, {336, {1, 0, 0}}, {700, {2, 1, 4}}, {792, {3, 0, 0}}}},
    {"SignaturesInAnyOrder", 96, {{672, 5, 4}, {0, 7, 3}}, {{700, {2, 1, 4}}, {792, {3, 0, 0}}}},
    {"OfTwoAtOneTickTheLastCounts", 96, {{0, 3, 2}, {0, 5, 2}}, {{288, {0, 3, 0}}, {480, {1, 0, 0}}}},
    {"AZeroNumeratorRepeatsTheMeterBefore", 96, {{0, 3, 2}, {500, 0, 2}},
     {{499, {1, 2, 19}}, {500, {2, 0, 0}}, {788, {3, 0, 0}}}},
    {"AnExponentAbove6RepeatsTheMeterBefore", 96, {{0, 3, 2}, {576, 4, 7}},
     {{576, {2, 0, 0}}, {864, {3, 0, 0}}}},
    {"UnreadableFirstIsFourFour", 96, {{0, 0, 9}}, {{384, {1, 0, 0}}}},
    {"Division1ThreeEight", 1, {{0, 3, 3}},
     // Bars of 1.5 ticks start at 0, 1, 3, 4; beats of half a tick, so beats 0 and 1 of a bar
     // start on its first tick, and the tick belongs to beat 1.
     {{0, {0, 1, 0}}, {1, {1, 1, 0}}, {2, {1, 2, 0}}, {3, {2, 1, 0}}, {4, {3, 1, 0}}}},
    {"Division1SixtyFourths", 1, {{0, 1, 6}},
     // Sixteen bars to a tick: a tick belongs to the last bar that starts on it.
     {{0, {8, 0, 0}}, {1, {24, 0, 0}}, {2, {40, 0, 0}}}},
    {"Division32767", 32767, {{0, 4, 2}}, {{131067, {0, 3, 32766}}, {131068, {1, 0, 0}}}},
    {"HugeTicks", 480, {{kTwoTo40, 3, 2}},
     // 2^40 lies 256 ticks into bar 572662306 of 1920 ticks.
     {{kTwoTo40 - 1, {572662306, 0, 255}}, {kTwoTo40, {572662307, 0, 0}}, {kTwoTo40 + 1440, {572662308, 0, 0}}}},
};

class MeterMapCases : public ::testing::TestWithParam<MapCase> {};

TEST_P(MeterMapCases, MapsTicksToBarsAndBeatsAndBack) {
    const MapCase& c = GetParam();
    const MeterMap map = MakeMeterMap(c.division, c.changes);
    for (const PositionAt& at : c.positions) {
        const MeterPosition p = MeterPositionAt(map, at.tick);
        EXPECT_EQ(Position(p.bar, p.beat, p.tickInBeat), at.position) << "tick " << at.tick;
        const BarSpan bar = BarAt(map, at.tick);
        EXPECT_EQ(bar.bar, p.bar);
        // The way back: the bar's number alone has to lead to the same start tick, even where bars
        // are shorter than a tick.
        EXPECT_EQ(BarStartTick(map, p.bar), bar.startTick) << "tick " << at.tick;
        EXPECT_LE(bar.startTick, at.tick);
        // endTick is the first tick after the bar, so the span found for a tick covers at least
        // that tick, even in a meter with sixteen bars to a tick.
        EXPECT_GT(bar.endTick, at.tick);
        // The next bar starts exactly where this one ends, so there is neither a gap nor an
        // overlap.
        EXPECT_EQ(BarAt(map, bar.endTick).startTick, bar.endTick);
    }
}

// GoogleTest takes letters, digits and underscores in these names and wants them unique, so a new
// case needs a name without spaces that no other case here has.
INSTANTIATE_TEST_SUITE_P(Meters, MeterMapCases, ::testing::ValuesIn(kMapCases),
                         [](const ::testing::TestParamInfo<MapCase>& info) { return info.param.name; });

// A beat is division * 4 / 2^exponent ticks: at 480 an eighth gives 240, a half 960, a
// sixty-fourth 30. At division 1 the sixty-fourth is 1/16 of a tick, so the length can't be a
// whole number. These values are exact in binary, which is why a plain EXPECT_EQ will do.
TEST(MeterMapTest, BeatLengthFollowsTheDenominator) {
    const MeterMap map = MakeMeterMap(480, {{1920, 6, 3}, {3360, 3, 1}, {4800, 1, 6}});
    EXPECT_EQ(BeatTicksAt(map, 0), 480.0);
    EXPECT_EQ(BeatTicksAt(map, 1920), 240.0);
    EXPECT_EQ(BeatTicksAt(map, 3360), 960.0);
    EXPECT_EQ(BeatTicksAt(map, 4800), 30.0);
    EXPECT_EQ(BeatTicksAt(MakeMeterMap(1, {{0, 1, 6}}), 0), 1.0 / 16);
}

TEST(MeterMapTest, ADivisionOfZeroCountsAsOne) {
    const MeterMap map = MakeMeterMap(0, {});
    EXPECT_EQ(map.division, 1);
    // With one tick to the quarter a 4/4 bar has 4 ticks, so bar 3 starts at 12.
    EXPECT_EQ(BarStartTick(map, 3), 12);
}

TEST(MeterMapTest, BarsBeforeZeroAndTicksOutOfRangeStayInside) {
    const MeterMap map = MakeMeterMap(96, {{0, 3, 2}});
    EXPECT_EQ(BarStartTick(map, -4), 0);
    const MeterPosition before = MeterPositionAt(map, -50);
    EXPECT_EQ(Position(before.bar, before.beat, before.tickInBeat), Position(0, 0, 0));
    // A tick past kLastMeterTick is taken as kLastMeterTick, as one below 0 is taken as 0.
    const MeterPosition last = MeterPositionAt(map, kLastMeterTick), beyond = MeterPositionAt(map, INT64_MAX);
    EXPECT_EQ(Position(beyond.bar, beyond.beat, beyond.tickInBeat), Position(last.bar, last.beat, last.tickInBeat));
    EXPECT_EQ(BarStartTick(map, INT64_MAX), kLastMeterTick);
}

using Line = std::tuple<int64_t, int64_t, int64_t>;  // tick, bar, beat (0 for the bar line)

// The vector starts with a line that belongs to no answer, so a MeterLinesIn that appended instead
// of replacing would fail the comparison.
std::vector<Line> LinesIn(const MeterMap& map, int64_t from, int64_t to) {
    std::vector<MeterLine> lines = {{1, 1, 1}};  // cleared first
    MeterLinesIn(map, from, to, &lines);
    std::vector<Line> values;
    for (const MeterLine& line : lines) values.emplace_back(line.tick, line.bar, line.beat);
    return values;
}

// Bar and beat lines of a range: 3/4 for two bars, then 2/4, at division 96.
struct LinesCase {
    const char* name;
    // Both ends belong to the range: AWindowInside stops at 672 and still lists the line there.
    int64_t from, to;
    std::vector<Line> lines;
};

const LinesCase kLinesCases[] = {
    {"AllOfThem", 0, 800,
     {{0, 0, 0}, {96, 0, 1}, {192, 0, 2}, {288, 1, 0}, {384, 1, 1}, {480, 1, 2}, {576, 2, 0}, {672, 2, 1},
      {768, 3, 0}}},
    {"AWindowInside", 100, 672, {{192, 0, 2}, {288, 1, 0}, {384, 1, 1}, {480, 1, 2}, {576, 2, 0}, {672, 2, 1}}},
    {"OneTick", 576, 576, {{576, 2, 0}}},
    {"BetweenLines", 577, 671, {}},
    {"Backwards", 700, 100, {}},
    {"BeforeZero", -300, 0, {{0, 0, 0}}},
};

class MeterLines : public ::testing::TestWithParam<LinesCase> {};

// The change at 576 falls where two bars of 288 ticks end, so no bar is cut and bar 2 is the first
// in 2/4. Beats stay 96 ticks long; a bar just has two instead of three.
TEST_P(MeterLines, ListsEachBarAndBeatLineOnce) {
    const MeterMap map = MakeMeterMap(96, {{0, 3, 2}, {576, 2, 2}});
    EXPECT_EQ(LinesIn(map, GetParam().from, GetParam().to), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Ranges, MeterLines, ::testing::ValuesIn(kLinesCases),
                         [](const ::testing::TestParamInfo<LinesCase>& info) { return info.param.name; });

// In 3/8 at division 1 the beats of bar 1 start at 1.5, 2 and 2.5, which round to 1, 2 and 2. Tick
// 2 therefore shows the later of its two, beat 2. Tick 1 shows bar 1's line, although beat 2 of
// bar 0 falls there too.
TEST(MeterMapTest, LinesShorterThanATickComeOncePerTickAndTheBarLineWins) {
    // Bars of 1.5 ticks start at 0, 1, 3, 4; beats of half a tick at 0, 0, 1 from each.
    EXPECT_EQ(LinesIn(MakeMeterMap(1, {{0, 3, 3}}), 0, 4),
              (std::vector<Line>{{0, 0, 0}, {1, 1, 0}, {2, 1, 2}, {3, 2, 0}, {4, 3, 0}}));
    EXPECT_EQ(LinesIn(MakeMeterMap(1, {{0, 1, 6}}), 0, 2), (std::vector<Line>{{0, 8, 0}, {1, 24, 0}, {2, 40, 0}}));
}

TEST(MeterMapTest, LinesAtTheLastTickEnd) {
    const MeterMap map = MakeMeterMap(1, {{0, 1, 6}});
    // The upper end lies far past the last tick; the list has to stop at kLastMeterTick, one line
    // for each of the three ticks left.
    const std::vector<Line> lines = LinesIn(map, kLastMeterTick - 2, INT64_MAX);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(std::get<0>(lines.back()), kLastMeterTick);
    std::vector<BarSpan> bars;
    BarsIn(map, INT64_MAX - 1, INT64_MAX, &bars);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].startTick, kLastMeterTick);
}

// Bar 0 ends at 288, before the range. Bar 1 is cut from 288 ticks to 212 by the change at 500,
// and the 2/4 bars after it are 192 long, so bar 3 begins at 692, still inside.
TEST(MeterMapTest, BarsInListsTheBarsThatOverlapTheRange) {
    const MeterMap map = MakeMeterMap(96, {{0, 3, 2}, {500, 2, 2}});
    std::vector<BarSpan> bars;
    BarsIn(map, 300, 700, &bars);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(std::make_tuple(bars[0].bar, bars[0].startTick, bars[0].endTick), std::make_tuple(1, 288, 500));
    EXPECT_EQ(std::make_tuple(bars[1].bar, bars[1].startTick, bars[1].endTick, bars[1].numerator),
              std::make_tuple(2, 500, 692, 2));
    EXPECT_EQ(std::make_tuple(bars[2].bar, bars[2].startTick, bars[2].endTick), std::make_tuple(3, 692, 884));
}

TEST(MeterMapTest, ThreeThousandSignatures) {
    std::vector<MeterChange> changes;
    // 3/4 and 5/8 by turns, each for one bar: 288 and 240 ticks at division 96.
    int64_t tick = 0;
    for (int i = 0; i < 3000; ++i) {
        // Each change falls on the bar line after the one before, so no bar is cut and change i
        // starts bar i.
        changes.push_back({tick, i % 2 ? 5 : 3, i % 2 ? 3 : 2});
        tick += i % 2 ? 240 : 288;
    }
    const MeterMap map = MakeMeterMap(96, changes);
    EXPECT_EQ(map.segments.size(), 3000u);
    // Before bar 2999 lie the even bars 0 to 2998, 1500 of 3/4, and 1499 odd ones of 5/8.
    EXPECT_EQ(BarStartTick(map, 2999), 1500 * 288 + 1499 * 240);
    EXPECT_EQ(MeterPositionAt(map, tick).bar, 3000);
    // The last bar is a 5/8, whose fifth beat counts as 4.
    EXPECT_EQ(MeterPositionAt(map, tick - 1).beat, 4);
}

// The song's signatures, read from every track through the engine.
TEST(MeterMapTest, BuildsFromTheSignaturesOfEveryTrack) {
    Song song = NewSong(96);
    ASSERT_TRUE(song);
    ASSERT_EQ(MidiInsertTrack(song.get(), 0), 1);
    ASSERT_EQ(MidiInsertTrack(song.get(), 1), 1);
    ASSERT_GT(Insert(song.get(), 0, {Meter(0, 3, 2), NoteOn(10, 60, 90), NoteOff(20, 60), Meter(576, 6, 3)}), 0u);
    // Track 1: a later 2/4 at 576 wins over track 0's 6/8; a signature of two bytes is unreadable.
    ASSERT_GT(Insert(song.get(), 1, {Meter(576, 2, 2), Meta(1000, kTimeSignature, {7, 3})}), 0u);
    const MeterMap map = BuildMeterMap(song.get());
    EXPECT_EQ(map.division, 96);
    ASSERT_EQ(map.segments.size(), 3u);
    EXPECT_EQ(std::make_tuple(map.segments[0].numerator, map.segments[0].denominatorExponent), std::make_tuple(3, 2));
    EXPECT_EQ(std::make_tuple(map.segments[1].startTick, map.segments[1].firstBar, map.segments[1].numerator,
                              map.segments[1].denominatorExponent),
              std::make_tuple(576, 2, 2, 2));
    // The unreadable signature still opens a segment, with the 2/4 before it repeated. From 576
    // the bars start at 576, 768 and 960 as 2, 3 and 4; the one at 960 is cut at 1000, which makes
    // bar 5.
    EXPECT_EQ(std::make_tuple(map.segments[2].startTick, map.segments[2].firstBar, map.segments[2].numerator),
              std::make_tuple(1000, 5, 2));
}

TEST(MeterMapTest, ASongWithoutSignaturesOrWithoutTracksIsFourFour) {
    Song song = NewSong(480);
    ASSERT_TRUE(song);
    MeterMap map = BuildMeterMap(song.get());
    EXPECT_EQ(map.division, 480);
    ASSERT_EQ(map.segments.size(), 1u);
    EXPECT_EQ(std::make_tuple(map.segments[0].numerator, map.segments[0].denominatorExponent), std::make_tuple(4, 2));
    // Even without a song there is one segment to look positions up in.
    map = BuildMeterMap(nullptr);
    EXPECT_EQ(map.segments.size(), 1u);
}

// The editor's current map follows its song when rebuilt, edits and undo included.
class CurrentMeterMapTest : public ViewTest {};

TEST_F(CurrentMeterMapTest, FollowsTheDocumentsSongWhenRebuilt) {
    Use({NoteOn(0, 60, 90), NoteOff(10, 60)});
    RebuildMeterMap();
    EXPECT_EQ(CurrentMeterMap().segments.size(), 1u);
    ASSERT_TRUE(PlaceTimeSignature(0, 192, 3, 4));
    RebuildMeterMap();
    EXPECT_EQ(MeterPositionAt(CurrentMeterMap(), 480).bar, 2);  // 3/4 from 192, a new bar there
    ASSERT_TRUE(Undo());
    // Undo changes the song, and the map is built again before it is read. Back in 4/4 with bars
    // of 384 ticks, tick 480 lies in bar 1.
    RebuildMeterMap();
    EXPECT_EQ(MeterPositionAt(CurrentMeterMap(), 480).bar, 1);
}

}  // namespace
