// The song beside other programs of a JACK server of the test's own (dummy driver): a test
// client moves and reads the transport and receives MIDI clock. Nothing here depends on how late
// anything comes, only on what came; every wait has a generous bound.
#include "jack_view_test_support.h"

#include "command_table.h"
#include "input_commands.h"
#include "midi_in.h"
#include "midi_out.h"
#include "modal_questions.h"
#include "transport_sync.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRate = 48000;

class TransportTest : public JackViewTest {
protected:
    static void SetUpTestSuite() { StartServer("tonewerk-transport"); }
    void SetUp() override {
        JackViewTest::SetUp();
        if (IsSkipped()) return;
        // Ten seconds of song at 120 beats a minute in 3/4.
        Use({Meta(0, 0x58, {3, 2, 24, 8}), Tempo(0, 500000), Msg(0, 0x90, 60, 1), Msg(1920, 0x80, 60, 0)});
        RebuildMeterMap();
    }
    void TearDown() override {
        ChooseTransportMode(TransportMode::kOff);
        EndRecording(true);
        MidiStop(Song());
        ViewTest::TearDown();
    }
    bool SongPlaying() const { return MidiGet(Song(), MIDI_SONG_STATE) == MIDI_STATE_PLAYING; }
    double SongSeconds() const { return static_cast<double>(MidiGet(Song(), MIDI_SONG_POSITION_TIME)) / 1e6; }
};

// Following, another program's locate and start move and play the song, its stop pauses it, and
// a locate while stopped moves it.
TEST_F(TransportTest, FollowingTheTransportMovesAndPlaysTheSong) {
    jack_test::Client other("other");
    ASSERT_TRUE(other.ok());
    other.Stop();
    other.Locate(0);
    ChooseTransportMode(TransportMode::kFollow);
    other.Locate(2.0);
    other.Start();
    ASSERT_TRUE(RunUntil([this] { return SongPlaying() && SongSeconds() >= 2.0; }));
    other.Stop();
    ASSERT_TRUE(RunUntil([this] { return !SongPlaying(); }));
    other.Locate(1.0);
    ASSERT_TRUE(RunUntil([this] { return std::abs(SongSeconds() - 1.0) < 0.01; }));
    EXPECT_FALSE(SongPlaying());
}

// Leading, the song's play, position and stop set the transport, which shows the song's bars
// and beats in its meter.
TEST_F(TransportTest, LeadingSetsTheTransportWithBarsAndBeats) {
    jack_test::Client other("other");
    ASSERT_TRUE(other.ok());
    other.Stop();
    other.Locate(0);
    ChooseTransportMode(TransportMode::kLead);
    MidiSet(Song(), MIDI_SONG_POSITION_TICKS, (2 * 3 + 1) * 96);  // bar 3, beat 2: 3.5 s
    jack_position_t position{};
    ASSERT_TRUE(RunUntil([&] {
        other.Transport(&position);
        return position.frame == 3.5 * kRate && (position.valid & JackPositionBBT) && position.bar == 3;
    }));
    EXPECT_EQ(position.beat, 2);
    EXPECT_EQ(position.tick, 0);
    EXPECT_FLOAT_EQ(position.beats_per_bar, 3);
    EXPECT_FLOAT_EQ(position.beat_type, 4);
    EXPECT_DOUBLE_EQ(position.beats_per_minute, 120);
    RunCommand(kCmdPlay);
    ASSERT_TRUE(RunUntil([&] { return other.Transport(&position) == JackTransportRolling; }));
    RunCommand(kCmdStop);
    ASSERT_TRUE(RunUntil([&] { return other.Transport(&position) == JackTransportStopped && position.frame == 0; }));
}

// A locate while a take records ends the take, and the user is told.
TEST_F(TransportTest, ALocateWhileRecordingEndsTheTake) {
    jack_test::Client other("other");
    ASSERT_TRUE(other.ok());
    ChooseTransportMode(TransportMode::kFollow);
    RunCommand(kCmdRecord);
    ASSERT_TRUE(Recording());
    other.Locate(5.0);
    ASSERT_TRUE(RunUntil([] { return !Recording(); }));
    ASSERT_FALSE(ModalScriptLog().empty());
    EXPECT_EQ(ModalScriptLog().back().text, UiString(kUiTakeEndedByTransport));
}

// MIDI clock through a JACK port: Start, then one pulse for every 4 ticks the song passed (24 a
// quarter note at 96), then Stop.
TEST_F(TransportTest, ClockGoesOutThroughAJackPort) {
    jack_test::Client drums("drums");
    ASSERT_TRUE(drums.ok());
    const int32_t id = jack_test::OutputCalled(drums.Name() + ":in (JACK)");
    ASSERT_GE(id, 0);
    MidiOut* out = nullptr;
    ASSERT_TRUE(midi_out_open(id, &out));
    MidiSet(Song(), MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(out));
    MidiSet(Song(), MIDI_SONG_CLOCK_OUT, 1);
    MidiPlay(Song());
    ASSERT_TRUE(RunUntil([this] { return SongSeconds() >= 0.5; }));
    MidiPause(Song());
    const size_t pulses = MidiGet(Song(), MIDI_SONG_POSITION_TICKS) / 4 + 1;
    auto clock = [&drums] {
        std::vector<uint8_t> seen;
        for (const jack_test::Received& r : drums.Taken())
            if (r.bytes.size() == 1 && r.bytes[0] >= 0xF8) seen.push_back(r.bytes[0]);
        return seen;
    };
    ASSERT_TRUE(RunUntil([&] { return !clock().empty() && clock().back() == 0xFC; }));
    const std::vector<uint8_t> seen = clock();
    EXPECT_EQ(seen.front(), 0xFA);
    EXPECT_EQ(static_cast<size_t>(std::count(seen.begin(), seen.end(), 0xF8)), pulses);
    EXPECT_EQ(seen.size(), pulses + 2);
}

// A server of the test's own, the process's only one, as a user's is.
class TransportServerEndTest : public TransportTest {
protected:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
};

// The server goes: the song plays on on its own clock, and the user is told once.
TEST_F(TransportServerEndTest, AServerThatGoesIsTold) {
    // A fixed name takes its own entry of JACK's list of servers back (see the input tests).
    auto doomed = std::make_unique<jack_test::Server>("tonewerk-doomed-transport");
    ASSERT_TRUE(doomed->problem().empty()) << doomed->problem();
    ChooseTransportMode(TransportMode::kFollow);
    RunCommand(kCmdPlay);
    ASSERT_TRUE(RunUntil([this] { return SongPlaying(); }));
    doomed->StopUnderClients();
    ASSERT_TRUE(RunUntil([] {
        return !ModalScriptLog().empty() && ModalScriptLog().back().text == UiString(kUiJackServerGone);
    }));
    EXPECT_TRUE(SongPlaying());
}

}  // namespace
