// The player on the real clock and timer: loose bounds only.
#include "engine_support.h"

#include "midi_out.h"

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Polls every 2 ms, since the song's own timer changes the state while the test waits. The state
// is read before the deadline is checked, so a song already in `state` gives true whatever the
// limit.
bool WaitForState(MidiSong* song, uint64_t state, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (MidiGet(song, MIDI_SONG_STATE) != state) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

TEST(RealTime, PlaysEveryEventInOrderAndStopsAtTheEnd) {
    Song song = NewSong(96);  // a tick is 5.2 ms
    MidiOut* out = midi_out_open_capture();
    MidiSet(song.get(), MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(out));
    MidiInsertTrack(song.get(), 0);
    std::vector<Ev> events;
    // Key 40 + i sounds from tick 2i to 2i + 1, so the 40 events take ticks 0 to 39, one each, and
    // a swapped pair shows in the comparison below.
    for (uint8_t i = 0; i < 20; ++i) {
        events.push_back(Msg(i * 2u, 0x90, 40 + i, 100));
        events.push_back(Msg(i * 2u + 1, 0x80, 40 + i, 0));
    }
    Insert(song.get(), 0, events);
    midi_out_clear_captured(out);
    ASSERT_EQ(MidiPlay(song.get()), 1);
    ASSERT_TRUE(WaitForState(song.get(), MIDI_STATE_STOPPED, 10s));

    std::vector<CapturedMessage> captured = midi_out_captured(out);
    std::vector<CapturedMessage> notes;
    // The mask keeps statuses 0x80 to 0x9F, so other messages sent around the notes don't upset
    // the count.
    for (const CapturedMessage& m : captured)
        if (!m.reset && (m.message & 0xE0) == 0x80) notes.push_back(m);
    ASSERT_EQ(notes.size(), 40u);
    for (size_t i = 0; i < notes.size(); ++i) {
        // The status is the low byte, then come the data bytes: 0x90, 40, 100 is 0x642890.
        EXPECT_EQ(notes[i].message, events[i].status | (events[i].data[0] << 8) | (events[i].data[1] << 16));
        if (i > 0) {
            EXPECT_GE(notes[i].timeMicros, notes[i - 1].timeMicros);
        }
    }
    // 39 ticks of 5208 us lie between the first and the last note: never sooner.
    EXPECT_GE(notes.back().timeMicros - notes.front().timeMicros, 39 * 5208 - 1000);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_POSITION_TICKS), 0u);
}

TEST(RealTime, PauseAndPlayAgainBeforeTheNextTickKeepOneTimer) {
    Song song = NewSong(96);
    MidiInsertTrack(song.get(), 0);
    // At tick 100000, some 520 seconds in, this note keeps the song from ending during the test.
    Insert(song.get(), 0, {Msg(100000, 0x90, 60, 1)});
    for (int i = 0; i < 50; ++i) {
        MidiPlay(song.get());
        MidiPause(song.get());
        MidiPlay(song.get());
    }
    std::this_thread::sleep_for(20ms);
    // Suspending with 0 stops the steps for the reading but still counts the time, so `advanced`
    // covers the whole sleep.
    MidiSuspend(song.get(), 0);
    uint64_t before = MidiGet(song.get(), MIDI_SONG_POSITION_TIME);
    MidiResume(song.get(), 0);
    std::this_thread::sleep_for(100ms);
    uint64_t advanced = MidiGet(song.get(), MIDI_SONG_POSITION_TIME) - before;
    // One timer advances the position by real time; two would count each interval twice.
    EXPECT_LT(advanced, 100000u * 3 / 2 + 50000u);
    EXPECT_GE(advanced, 90000u);
}

TEST(RealTime, ClosingAPlayingSongStopsItsTimer) {
    for (int i = 0; i < 20; ++i) {
        MidiSong* song = nullptr;
        ASSERT_EQ(MidiCreate(MIDI_DEVICE_NONE, 96, &song), 1);
        MidiInsertTrack(song, 0);
        // The second event lies 5.2 seconds in, so the song is still playing when it is closed.
        Insert(song, 0, {Msg(0, 0x90, 60, 1), Msg(1000, 0x80, 60, 0)});
        MidiPlay(song);
        // Waits of 0, 1 and 2 ms let the close fall at different moments of playback.
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 3));
        EXPECT_EQ(MidiClose(song), 1);
        EXPECT_EQ(MidiGet(song, MIDI_SONG_STATE), MIDI_FAILURE);
    }
}

}  // namespace
