// MIDI clock from the song's own timeline: its pulses counted in ticks at the tempo in force, and
// the real-time messages that start, stop and move what follows it.
#include "player_support.h"

#include <algorithm>

namespace {

class ClockOut : public ManualSong {
protected:
    void TearDown() override {
        MidiStop(song.get());
        ManualSong::TearDown();
    }
    // Clock pulses and the other real-time and position messages since the last call.
    std::vector<uint32_t> Clock() {
        std::vector<uint32_t> messages;
        for (const CapturedMessage& m : midi_out_captured(out))
            if (!m.reset && (m.message & 0xFF) >= 0xF2) messages.push_back(m.message);
        midi_out_clear_captured(out);
        return messages;
    }
    static size_t Pulses(const std::vector<uint32_t>& messages) {
        return static_cast<size_t>(std::count(messages.begin(), messages.end(), 0xF8u));
    }
};

constexpr uint32_t kStart = 0xFA, kContinue = 0xFB, kStop = 0xFC;
uint32_t Pointer(uint32_t sixteenths) { return 0xF2 | (sixteenths & 0x7F) << 8 | (sixteenths >> 7) << 16; }

// 24 pulses a quarter note (4 ticks at 96 a quarter) at each tempo of the song; the first at its
// start, right after Start. The player's timer steps the song too, on the same hand-moved clock:
// what is due at a position has gone out once a step returns, whichever step sent it.
TEST_F(ClockOut, PulsesFollowTheTempoMap) {
    // A tick of 1024 us, then of 512 us: every position below is exact.
    AddTrack({Tempo(0, 98304), Tempo(96, 49152), Msg(192, 0x90, 60, 1), Msg(288, 0x80, 60, 0)});
    MidiSet(song.get(), MIDI_SONG_CLOCK_OUT, 1);
    MidiPlay(song.get());
    Step(0);
    std::vector<uint32_t> first = Clock();
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0], kStart);
    EXPECT_EQ(first[1], 0xF8u);
    EXPECT_EQ(Pulses(first), 1u);
    Step(96 * 1024 - 1);  // a hair short of the first quarter: pulses at ticks 4 .. 92
    EXPECT_EQ(Pulses(Clock()), 23u);
    Step(1);  // the quarter itself
    EXPECT_EQ(Pulses(Clock()), 1u);
    Step(96 * 512);  // the second quarter at twice the speed: ticks 100 .. 192
    EXPECT_EQ(Pulses(Clock()), 24u);
}

// Without the property nothing but the song goes out.
TEST_F(ClockOut, OffSendsNoClock) {
    AddTrack({Msg(0, 0x90, 60, 1), Msg(96, 0x80, 60, 0)});
    MidiPlay(song.get());
    Step(0);
    Step(600000);
    MidiSet(song.get(), MIDI_SONG_POSITION_TICKS, 24);
    MidiStop(song.get());
    EXPECT_TRUE(Clock().empty());
}

// Start from the song's start, the pointer and Continue from elsewhere, Stop on a pause or a stop
// (and the pointer back at the start), and a move while playing stops, points and continues.
TEST_F(ClockOut, StartStopContinueAndThePointer) {
    AddTrack({Msg(0, 0x90, 60, 1), Msg(9600, 0x80, 60, 0)});
    MidiSet(song.get(), MIDI_SONG_CLOCK_OUT, 1);
    MidiPause(song.get());
    MidiSet(song.get(), MIDI_SONG_POSITION_TICKS, 98);  // in the fifth sixteenth (24 ticks each)
    EXPECT_EQ(Clock(), (std::vector<uint32_t>{Pointer(4)}));
    MidiPlay(song.get());
    Step(0);
    // The first pulse falls at the pointer's sixteenth, which the song has passed: at once.
    EXPECT_EQ(Clock(), (std::vector<uint32_t>{Pointer(4), kContinue, 0xF8}));
    MidiPause(song.get());
    EXPECT_EQ(Clock(), (std::vector<uint32_t>{kStop}));
    MidiPlay(song.get());
    Step(0);
    EXPECT_EQ(Clock(), (std::vector<uint32_t>{Pointer(4), kContinue, 0xF8}));
    MidiSet(song.get(), MIDI_SONG_POSITION_TICKS, 24 * 200);
    Step(0);
    EXPECT_EQ(Clock(), (std::vector<uint32_t>{kStop, Pointer(200), kContinue, 0xF8}));
    MidiStop(song.get());
    EXPECT_EQ(Clock(), (std::vector<uint32_t>{kStop, Pointer(0)}));
}

// A looping song stops its followers at its end and starts them again with it.
TEST_F(ClockOut, ALoopStopsAndStartsAgain) {
    AddTrack({Msg(0, 0x90, 60, 1), Msg(1, 0x80, 60, 0)});
    MidiSet(song.get(), MIDI_SONG_CLOCK_OUT, 1);
    MidiSet(song.get(), MIDI_SONG_LOOP, 1);
    MidiPlay(song.get());
    Step(0);
    Clock();
    Step(6000);  // past the last event: the song ends and begins again
    Step(0);
    EXPECT_EQ(Clock(), (std::vector<uint32_t>{kStop, kStart, 0xF8}));
}

}  // namespace
