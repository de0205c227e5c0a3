#include "view_test_support.h"

#include "metronome.h"
#include "midi_in.h"
#include "midi_out.h"

#include <chrono>
#include <thread>

namespace {

// A beat of 100 ms keeps the real-time runs short; nothing here depends on how late a click is,
// only on which clicks came and in what order.
constexpr uint32_t kFastTempoUs = 100000;

class MetronomeTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        capture_ = midi_out_open_capture();
    }
    void TearDown() override {
        StopClicks();
        ViewTest::TearDown();
    }
    void UseCaptured(const std::vector<Ev>& events) {
        Use(events);
        ASSERT_EQ(MidiSet(Song(), MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(capture_)), 1u);
    }
    // The clicks so far as their keys, and where the song's first note came among them.
    std::vector<int> Clicks(int* firstSongNote = nullptr) const {
        std::vector<int> keys;
        for (const CapturedMessage& m : midi_out_captured(capture_)) {
            const uint8_t status = m.message & 0xFF;
            if (status == 0x90 + kClickChannel) keys.push_back((m.message >> 8) & 0x7F);
            if (status == 0x90 && firstSongNote != nullptr && *firstSongNote < 0)
                *firstSongNote = static_cast<int>(keys.size());
        }
        return keys;
    }
    // Waits, boundedly, for `count` clicks.
    void WaitForClicks(size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Clicks().size() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    MidiOut* capture_ = nullptr;  // the song's once UseCaptured gave it
};

constexpr int A = kAccentKey, B = kBeatKey;

// Two bars of 3/4: the first beat of each bar is accented, and nothing clicks after the end.
TEST_F(MetronomeTest, PlayingClicksTheBeatsOfTheTimeSignature) {
    UseCaptured({Tempo(0, kFastTempoUs), Meta(0, 0x58, {3, 2, 24, 8}), NoteOn(0, 60, 90), NoteOff(575, 60)});
    RebuildMeterMap();
    ClickPlan plan;
    plan.song = Song();
    plan.meter = CurrentMeterMap();
    ASSERT_TRUE(StartClicks(plan));
    MidiPlay(Song());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (MidiGet(Song(), MIDI_SONG_STATE) == MIDI_STATE_PLAYING && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    StopClicks();
    EXPECT_EQ(Clicks(), (std::vector<int>{A, B, B, A, B, B}));
}

// A one-bar count-in at the position, then the song starts on the next beat and the clicks go on.
TEST_F(MetronomeTest, ACountInClicksOneBarAndThenStartsTheSong) {
    UseCaptured({Tempo(0, kFastTempoUs), NoteOn(96, 60, 90), NoteOff(2000, 60)});
    RebuildMeterMap();
    ClickPlan plan = CountInPlan(Song(), CurrentMeterMap(), 96, midi_in_now_micros(), 0);
    EXPECT_EQ(plan.countInBeats, 4);
    EXPECT_DOUBLE_EQ(plan.beatMicros, kFastTempoUs);
    MidiSet(Song(), MIDI_SONG_POSITION_TICKS, 96);
    ASSERT_TRUE(StartClicks(plan));
    WaitForClicks(7);
    StopClicks();
    MidiStop(Song());
    int firstSongNote = -1;
    const std::vector<int> clicks = Clicks(&firstSongNote);
    ASSERT_GE(clicks.size(), 7u);
    EXPECT_EQ(std::vector<int>(clicks.begin(), clicks.begin() + 7), (std::vector<int>{A, B, B, B, B, B, B}));
    EXPECT_GE(firstSongNote, 4);  // not before the count-in's last click
}

}  // namespace
