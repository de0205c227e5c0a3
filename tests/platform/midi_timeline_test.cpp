#include "midi_transport.h"

#include <gtest/gtest.h>

namespace {

// Bars and beats of a song at 96 ticks a quarter: 120 beats a minute (a quarter is 0.5 s) in
// 4/4, from 2.0 s (tick 384) twice as fast, and in 6/8 from bar 3 (tick 768, at 3.0 s).
TEST(MidiTimelineTest, BarsAndBeatsFollowTempoAndMeter) {
    MidiTimeline timeline;
    timeline.ticksPerQuarter = 96;
    timeline.tempos = {{0, 0, 500000}, {2.0, 384, 250000}};
    timeline.meters = {{0, 0, 4, 4}, {768, 2, 6, 8}};
    const struct {
        double seconds;
        int32_t bar, beat, tick;
        double barStartTick, beatsPerMinute;
        int32_t beatsPerBar, beatUnit;
    } cases[] = {
        {0.0, 1, 1, 0, 0, 120, 4, 4},
        {0.75, 1, 2, 48, 0, 120, 4, 4},      // half a beat into the second
        {1.99, 1, 4, 94, 0, 120, 4, 4},      // a tick in the beat is a whole one
        {2.0, 2, 1, 0, 384, 240, 4, 4},      // the tempo changes at a bar line
        {2.25, 2, 2, 0, 384, 240, 4, 4},     // a quarter at the new tempo
        {3.0, 3, 1, 0, 768, 240, 6, 8},      // the meter changes: beats are eighths
        {3.125, 3, 2, 0, 768, 240, 6, 8},
        {3.75, 4, 1, 0, 1056, 240, 6, 8},    // six eighths later
        {-1.0, 1, 1, 0, 0, 120, 4, 4},       // before the start counts as the start
    };
    for (const auto& c : cases) {
        const MidiBarBeat at = midi_timeline_bar_beat(timeline, c.seconds);
        EXPECT_EQ(at.bar, c.bar) << c.seconds;
        EXPECT_EQ(at.beat, c.beat) << c.seconds;
        EXPECT_EQ(at.tick, c.tick) << c.seconds;
        EXPECT_DOUBLE_EQ(at.barStartTick, c.barStartTick) << c.seconds;
        EXPECT_DOUBLE_EQ(at.beatsPerMinute, c.beatsPerMinute) << c.seconds;
        EXPECT_EQ(at.beatsPerBar, c.beatsPerBar) << c.seconds;
        EXPECT_EQ(at.beatUnit, c.beatUnit) << c.seconds;
        EXPECT_DOUBLE_EQ(at.ticksPerBeat, c.beatUnit == 8 ? 48 : 96) << c.seconds;
    }
}

}  // namespace
