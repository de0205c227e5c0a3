// Looping a part of the song: at the loop's end the sounding notes end, every track goes to the
// loop's start with what is in force there, and play goes on at once, the time past the end kept.
#include "player_support.h"

#include <chrono>
#include <thread>

namespace {

constexpr uint32_t kLoopStart = 48, kLoopEnd = 96;
constexpr uint64_t kTickUs = 1024;  // at 98304 us a quarter note and 96 ticks: every position is exact

class LoopRange : public ManualSong {
protected:
    void SetLoop(uint64_t startTicks, uint64_t endTicks) {
        MidiSet(song.get(), MIDI_SONG_LOOP, 1);
        MidiSet(song.get(), MIDI_SONG_LOOP_START, startTicks);
        MidiSet(song.get(), MIDI_SONG_LOOP_END, endTicks);
    }
    // Whether anything since the last Notes() reset the output or sent All Sound Off.
    bool Silenced() {
        for (const CapturedMessage& m : midi_out_captured(out))
            if (m.reset || (m.message & 0xFFF0) == (0xB0 | (120 << 8))) return true;
        return false;
    }
};

struct StepCase {
    uint64_t advanceTicks;
    std::vector<uint32_t> sent;
    double positionTicks;  // after the step
};

// Program, volume, a bend inside the loop, a note that ends on the loop's end (its note-off is the
// next pass's business) and one held from before the loop on another channel.
TEST_F(LoopRange, TwoPassesChaseTheStartAndLeaveNoNoteSounding) {
    AddTrack({Tempo(0, 98304), Msg1(0, 0xC0, 5), Msg(0, 0xB0, 7, 100), Msg(24, 0xB0, 7, 80),
              Msg(48, 0x90, 60, 100), Msg(60, 0xE0, 0, 80), Msg(72, 0x90, 64, 90), Msg(80, 0x80, 60, 0),
              Msg(96, 0x80, 64, 0), Msg(120, 0x90, 67, 1)});
    AddTrack({Msg(0, 0x91, 40, 90), Msg(200, 0x81, 40, 0)});
    SetLoop(kLoopStart, kLoopEnd);
    Notes();
    // The jump's messages: note-offs of what sounds, then the chase at tick 48, then tick 48's note.
    const std::vector<uint32_t> jump = {Short(0x80, 64, 0), Short(0x81, 40, 0), Short(0xC0, 5), Short(0xB0, 7, 80),
                                        Short(0x90, 60, 100)};
    const StepCase steps[] = {
        {0, {Short(0xB0, 7, 100), Short(0xC0, 5), Short(0x91, 40, 90)}, 0},
        {24, {Short(0xB0, 7, 80)}, 24},
        {24, {Short(0x90, 60, 100)}, 48},
        {12, {Short(0xE0, 0, 80)}, 60},
        {12, {Short(0x90, 64, 90)}, 72},
        {8, {Short(0x80, 60, 0)}, 80},
        {21, jump, 53},  // five ticks past the end: the loop goes on five ticks into its start
        {7, {Short(0xE0, 0, 80)}, 60},
        {12, {Short(0x90, 64, 90)}, 72},
        {8, {Short(0x80, 60, 0)}, 80},
        {15, {}, 95},
        {1, {Short(0x80, 64, 0), Short(0xC0, 5), Short(0xB0, 7, 80), Short(0x90, 60, 100)}, 48},
    };
    int n = 0;
    for (const StepCase& step : steps) {
        EXPECT_EQ(Step(step.advanceTicks * kTickUs), step.sent.empty() ? 0 : 1) << "step " << n;
        EXPECT_FALSE(Silenced()) << "step " << n;
        EXPECT_EQ(Notes(), step.sent) << "step " << n;
        EXPECT_EQ(PositionTicks(), step.positionTicks) << "step " << n;
        ++n;
    }
    // The position's time follows the jump as a seek would place it.
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_POSITION_TIME), kLoopStart * kTickUs);
}

// Ends of 0, MIDI_FAILURE or not after the start loop the whole song: a reset, from tick 0.
TEST_F(LoopRange, OnlyAnEndAfterTheStartLoopsAPart) {
    const struct {
        uint64_t start, end;
        bool part;
        double positionAfterTicks;
    } cases[] = {
        {0, 0, false, 0},     {0, MIDI_FAILURE, false, 0}, {20, 20, false, 0}, {30, 20, false, 0},
        {0, 12, true, 0},     {4, 12, true, 4},            {4, 11, true, 5},
    };
    for (const auto& c : cases) {
        song = NewSong(96);
        out = midi_out_open_capture();
        MidiSet(song.get(), MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(out));
        AddTrack({Tempo(0, 98304), Msg(0, 0x90, 60, 1), Msg(10, 0x80, 60, 0)});
        SetLoop(c.start, c.end);
        EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_LOOP_START), c.start);
        EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_LOOP_END), c.end);
        Step(0);
        Notes();
        Step(12 * kTickUs);
        EXPECT_EQ(Silenced(), !c.part) << c.start << ".." << c.end;
        EXPECT_EQ(PositionTicks(), c.positionAfterTicks) << c.start << ".." << c.end;
    }
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_LOOP_END, uint64_t{1} << 32), MIDI_FAILURE);
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_LOOP_START, uint64_t{1} << 32), MIDI_FAILURE);
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_LOOP_END, 7), 11u);  // the old value
    MidiSet(song.get(), MIDI_SONG_LOOP, 0);
    Notes();
    Step(100 * kTickUs);  // the loop switched off: the song ends, rewound
    EXPECT_TRUE(Silenced());
    EXPECT_EQ(PositionTicks(), 0);
}

// A loop's end past the song's last event: the silence up to it is played, then the loop starts.
// Played from past the loop, the song plays to its end and then goes to the loop's start.
TEST_F(LoopRange, SilencePastTheSongAndPlayFromPastTheLoop) {
    AddTrack({Tempo(0, 98304), Msg1(0, 0xC1, 3), Msg(0, 0x90, 60, 1), Msg(10, 0x80, 60, 0)});
    SetLoop(0, 96);
    const StepCase fromStart[] = {
        {0, {Short(0xC1, 3), Short(0x90, 60, 1)}, 0},
        {10, {Short(0x80, 60, 0)}, 10},
        {80, {}, 90},
        {8, {Short(0xC1, 3), Short(0x90, 60, 1)}, 2},
    };
    for (const StepCase& step : fromStart) {
        Step(step.advanceTicks * kTickUs);
        EXPECT_FALSE(Silenced());
        EXPECT_EQ(Notes(), step.sent) << "at " << step.positionTicks;
        EXPECT_EQ(PositionTicks(), step.positionTicks);
    }
    SetLoop(4, 8);
    MidiSet(song.get(), MIDI_SONG_POSITION_TICKS, 10);
    Notes();
    Step(0);
    EXPECT_EQ(Notes(), (std::vector<uint32_t>{Short(0x80, 60, 0), Short(0xC1, 3)}));  // its end, then the loop's chase
    EXPECT_EQ(PositionTicks(), 4);
}

// The jump sends the chase worked out when the loop was set; after a change of the song made
// without the player's bracket it works the chase out itself, to the same messages.
TEST_F(LoopRange, APreparedAndAFreshChaseSendTheSame) {
    for (bool changedSince : {false, true}) {
        song = NewSong(96);
        out = midi_out_open_capture();
        MidiSet(song.get(), MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(out));
        AddTrack({Tempo(0, 98304), Msg1(0, 0xC0, 5), Msg(2, 0xB0, 7, 80), Msg(3, 0xE0, 0, 70), Msg(4, 0x90, 60, 1)});
        SetLoop(4, 8);
        if (changedSince) Insert(song.get(), 0, {Msg(20, 0xB0, 10, 1)});
        Step(0);
        Step(4 * kTickUs);
        Notes();
        Step(4 * kTickUs);
        EXPECT_EQ(Notes(), (std::vector<uint32_t>{Short(0x80, 60, 0), Short(0xC0, 5), Short(0xE0, 0, 70),
                                                  Short(0xB0, 7, 80), Short(0x90, 60, 1)}))
            << (changedSince ? "changed since" : "as prepared");
    }
}

// MIDI clock stops at the jump and goes on from the loop's start: Stop, the song position
// pointer (two sixteenths), Continue, and the pulse due there.
TEST_F(LoopRange, MidiClockStopsAndGoesOnFromTheStart) {
    AddTrack({Tempo(0, 98304), Msg(0, 0x90, 60, 1), Msg(95, 0x80, 60, 0)});
    MidiSet(song.get(), MIDI_SONG_CLOCK_OUT, 1);
    SetLoop(kLoopStart, kLoopEnd);
    Step(0);
    Step(95 * kTickUs);
    midi_out_clear_captured(out);
    Step(1 * kTickUs);
    std::vector<uint32_t> clock;
    for (const CapturedMessage& m : midi_out_captured(out))
        if ((m.message & 0xFF) >= 0xF2) clock.push_back(m.message);
    EXPECT_EQ(clock, (std::vector<uint32_t>{0xFC, 0xF2 | 2 << 8, 0xFB, 0xF8}));
}

// The real timer runs the loop over and over: each pass's note goes out and is ended, in order.
TEST(LoopRangeRealTime, PassesFollowEachOtherWithoutStuckNotes) {
    Song song = NewSong(96);  // a tick is 5.2 ms: a pass of 8 ticks is 42 ms
    MidiOut* out = midi_out_open_capture();
    MidiSet(song.get(), MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(out));
    MidiInsertTrack(song.get(), 0);
    Insert(song.get(), 0, {Msg(0, 0x90, 50, 1), Msg(4, 0x90, 60, 1), Msg(12, 0x80, 60, 0), Msg(20, 0x80, 50, 0)});
    MidiSet(song.get(), MIDI_SONG_LOOP, 1);
    MidiSet(song.get(), MIDI_SONG_LOOP_START, 4);
    MidiSet(song.get(), MIDI_SONG_LOOP_END, 12);
    MidiPlay(song.get());
    std::vector<uint32_t> notes;
    for (int wait = 0; wait < 5000 && notes.size() < 8; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        MidiSuspend(song.get(), 0);
        notes.clear();
        for (const CapturedMessage& m : midi_out_captured(out))
            if (!m.reset && (m.message & 0xE0) == 0x80) notes.push_back(m.message);
        MidiResume(song.get(), 0);
    }
    MidiStop(song.get());
    ASSERT_GE(notes.size(), 8u);
    // Key 50 from before the loop ends at the first jump; then key 60 starts and ends every pass.
    const std::vector<uint32_t> first = {Short(0x90, 50, 1), Short(0x90, 60, 1), Short(0x80, 50, 0),
                                         Short(0x80, 60, 0), Short(0x90, 60, 1), Short(0x80, 60, 0),
                                         Short(0x90, 60, 1), Short(0x80, 60, 0)};
    EXPECT_EQ(std::vector<uint32_t>(notes.begin(), notes.begin() + 8), first);
}

}  // namespace
