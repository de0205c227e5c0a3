/*
 * Drives the player one step at a time on a clock the tests move, and compares the captured
 * messages, the position and the step's result with worked-out values. `Step` advances the clock
 * by the given microseconds and gives 1 when events were due or the song ended, otherwise 0.
 * `Notes` hands over what was sent since its last call, so a bare call discards what came before.
 * A `Step(0)` comes before timed steps: it sends what is due at the start and sets the time the
 * next advance is measured from. The progress message test waits on the real timer instead.
 */
#include "player_support.h"

#include "message_queue.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Scheduler = ManualSong;

// At the default tempo a tick is 500000 / 96 = 5208.33 us, so 52080 us falls just short of tick 10
// and 52180 us is past it.
TEST_F(Scheduler, TracksSendInOrderAndAnEventAtThePositionIsDue) {
    AddTrack({Msg(0, 0x90, 60, 100), Msg(0, 0x90, 64, 100), Msg(96, 0x80, 60, 0)});
    AddTrack({Msg(0, 0x91, 40, 100), Msg(10, 0x81, 40, 0)});
    EXPECT_EQ(Step(0), 1);
    EXPECT_EQ(Notes(), (std::vector<uint32_t>{Short(0x90, 60, 100), Short(0x90, 64, 100), Short(0x91, 40, 100)}));
    EXPECT_EQ(Step(10 * 5208), 0);  // the position reaches 9.99 ticks: nothing is due
    EXPECT_EQ(Step(100), 1);        // the step that passes 10 sends what it reached
    EXPECT_EQ(Notes(), (std::vector<uint32_t>{Short(0x81, 40, 0)}));
    EXPECT_EQ(MidiTrackGet(song.get(), 1, MIDI_TRACK_PLAY_INDEX), 3u);  // its end event went too
    // Track 1 is exhausted, but track 0 still waits for tick 96, so the song neither sends nor
    // ends.
    EXPECT_EQ(Step(0), 0);
}

TEST_F(Scheduler, AStepThatLandsExactlyOnAnEventSendsIt) {
    AddTrack({Msg(0, 0x90, 60, 100), Msg(3, 0x80, 60, 0), Msg(6, 0x90, 62, 100)});
    MidiSet(song.get(), MIDI_SONG_TEMPO, 98304);  // a tick is 1024 us: every position below is exact
    Step(0);
    Notes();
    // The advances add up to 3071, 3072, 5119 and 6144 us. Tick 3 is at 3072 and tick 6 at 6144,
    // so each event is approached to within a tick and then hit exactly.
    const struct {
        uint64_t advanceUs;
        std::vector<uint32_t> sent;
    } steps[] = {
        {3071, {}},
        {1, {Short(0x80, 60, 0)}},
        {2047, {}},
        {1025, {Short(0x90, 62, 100)}},
    };
    for (const auto& step : steps) {
        Step(step.advanceUs);
        EXPECT_EQ(Notes(), step.sent) << "at " << MidiGet(song.get(), MIDI_SONG_POSITION_TIME) << " us";
    }
}

// A solo value of 4294967295 means no solo track, and a `mutedTrack` of -1 leaves the mute
// switches alone. The last case shows that mute wins over solo.
TEST_F(Scheduler, MuteAndSoloSilenceOnlyNotes) {
    const std::vector<Ev> events = {Msg1(0, 0xC0, 5), Msg(0, 0xB0, 7, 90), Msg(0, 0xE0, 0, 64), Msg(0, 0x90, 60, 100)};
    struct {
        const char* what;
        int mutedTrack;
        uint32_t solo;
        bool track0Notes, track1Notes;
    } cases[] = {
        {"nothing muted", -1, 4294967295u, true, true},
        {"track 0 muted", 0, 4294967295u, false, true},
        {"track 1 solo", -1, 1, false, true},
        {"solo track muted", 1, 1, false, false},
    };
    for (const auto& c : cases) {
        song = NewSong(96);
        out = midi_out_open_capture();
        MidiSet(song.get(), MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(out));
        AddTrack(events);
        std::vector<Ev> other = events;
        // Both tracks use the same channel, so a different key tells whose note was sent. The note
        // has to stay last in `events` for this.
        other.back() = Msg(0, 0x90, 62, 100);
        AddTrack(other);
        if (c.mutedTrack >= 0) MidiTrackSet(song.get(), c.mutedTrack, MIDI_TRACK_MUTED, 1);
        MidiSet(song.get(), MIDI_SONG_SOLO_TRACK, c.solo);
        Notes();
        Step(0);
        // At one tick the controller goes out before the program change, although `events` lists
        // them the other way round.
        std::vector<uint32_t> expected = {Short(0xB0, 7, 90), Short(0xC0, 5), Short(0xE0, 0, 64)};
        if (c.track0Notes) expected.push_back(Short(0x90, 60, 100));
        expected.insert(expected.end(), {Short(0xB0, 7, 90), Short(0xC0, 5), Short(0xE0, 0, 64)});
        if (c.track1Notes) expected.push_back(Short(0x90, 62, 100));
        EXPECT_EQ(Notes(), expected) << c.what;
    }
}

TEST_F(Scheduler, TempoChangeShowsAtOnceAndRulesTheNextAdvance) {
    AddTrack({Tempo(0, 250000), Msg(2, 0x90, 60, 1), Msg(96, 0x80, 60, 0)});
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_TICK_TIME), 5208u);
    Step(0);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_TEMPO), 250000u);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_TICK_TIME), 2604u);
    // 250000 / 96 is 2604.17 us a tick, so 5210 us makes 2.0006 ticks. At the old tempo it would
    // be barely one, and the note at tick 2 would not be due.
    Step(5210);  // two ticks at the new tempo, and the note they reach
    EXPECT_EQ(PositionTicks(), 2);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_POSITION_TIME), 5210u);
    EXPECT_EQ(Notes(), (std::vector<uint32_t>{Short(0x90, 60, 1)}));
}

TEST_F(Scheduler, PausedTimeDoesNotCount) {
    AddTrack({Msg(960, 0x90, 60, 1)});
    MidiSet(song.get(), MIDI_SONG_TIMER_PERIOD, 1000000000);  // the real timer stays out of the way
    ASSERT_EQ(MidiPlay(song.get()), 1);
    Step(0);
    Step(52083);  // ten ticks
    // Ten ticks take 52083.33 us, so the position is a fraction short of 10 and is rounded down to
    // 9.
    EXPECT_EQ(PositionTicks(), 9);
    MidiPause(song.get());
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_STATE), unsigned{MIDI_STATE_PAUSED});
    // Ten seconds would be 1920 ticks if the pause counted.
    clock_manual_advance(10000000);
    MidiPlay(song.get());
    Step(0);
    EXPECT_EQ(PositionTicks(), 9);
    MidiStop(song.get());
    EXPECT_EQ(PositionTicks(), 0);
}

// The flag given to `MidiSuspend` decides: with 1 the suspended time is dropped, with 0 it is made
// up at the next step. Both halves resume with 0.
TEST_F(Scheduler, SuspendWithAndWithoutTheClockFlag) {
    AddTrack({Msg(960, 0x90, 60, 1)});
    Step(0);
    MidiSuspend(song.get(), 1);
    // Five seconds are 960 ticks, enough to make the note due if the time counted.
    EXPECT_EQ(Step(5000000), 0);  // suspended: the step does nothing
    MidiResume(song.get(), 0);
    Step(0);
    EXPECT_EQ(PositionTicks(), 0);

    MidiSuspend(song.get(), 0);
    // 520833 us is just under 100 ticks, hence 99 below.
    clock_manual_advance(520833);
    MidiResume(song.get(), 0);
    Step(0);
    EXPECT_EQ(PositionTicks(), 99);  // the whole suspension counts
}

TEST_F(Scheduler, EndOfSongStopsAndRewindsOrLoops) {
    AddTrack({Msg(0, 0x90, 60, 1), Msg(1, 0x80, 60, 0)});
    Step(0);
    Notes();
    // 6000 us is 1.15 ticks, past the last event at tick 1.
    EXPECT_EQ(Step(6000), 1);  // sends the last events; every track exhausted: the song ends
    EXPECT_EQ(Notes(), (std::vector<uint32_t>{Short(0x80, 60, 0)}));
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_STATE), unsigned{MIDI_STATE_STOPPED});
    EXPECT_EQ(PositionTicks(), 0);
    EXPECT_EQ(MidiTrackGet(song.get(), 0, MIDI_TRACK_PLAY_INDEX), 0u);

    MidiSet(song.get(), MIDI_SONG_LOOP, 1);
    Step(0);
    Notes();
    EXPECT_EQ(Step(6000), 1);  // ends, rewinds, and plays on
    EXPECT_EQ(PositionTicks(), 0);
    Step(0);
    // Collected over both steps, so it doesn't matter which of them sent the opening note again.
    EXPECT_EQ(Notes(), (std::vector<uint32_t>{Short(0x80, 60, 0), Short(0x90, 60, 1)}));
}

// With no tracks there is nothing left to play, so the step ends the song and still gives 1. The
// reset carries no message bytes, so it is looked for in the raw capture.
TEST_F(Scheduler, ASongWithoutTracksEndsAtTheFirstStep) {
    EXPECT_EQ(Step(0), 1);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_STATE), unsigned{MIDI_STATE_STOPPED});
    auto captured = midi_out_captured(out);
    ASSERT_FALSE(captured.empty());
    EXPECT_TRUE(captured.back().reset);
}

TEST_F(Scheduler, SeekThenPlayFromThere) {
    AddTrack({Msg1(0, 0xC0, 7), Msg(96, 0x90, 60, 1), Msg(192, 0x90, 62, 1)});
    MidiSuspend(song.get(), 1);
    MidiSet(song.get(), MIDI_SONG_POSITION_TICKS, 96);
    MidiResume(song.get(), 1);
    // The chase repeats the program change from before tick 96. The note at 96 itself is left for
    // the step.
    EXPECT_EQ(Notes(), (std::vector<uint32_t>{Short(0xC0, 7), Short(0xC0, 7)}));  // chased by the seek and the resume
    Step(0);
    EXPECT_EQ(Notes(), (std::vector<uint32_t>{Short(0x90, 60, 1)}));
}

struct Received {
    int count = 0;
    uint64_t first = 0, second = 0;
};

// `user` is the `Received` given when the window was created; only the latest pair of values is
// kept.
void Receive(void* user, uint32_t, uint64_t first, uint64_t second) {
    auto* r = static_cast<Received*>(user);
    ++r->count;
    r->first = first;
    r->second = second;
}

TEST_F(Scheduler, ProgressMessagesWaitToBeReArmed) {
    AddTrack({Msg(960, 0x90, 60, 1)});
    Received received;
    uint64_t window = message_window_create(Receive, &received);
    MidiSet(song.get(), MIDI_SONG_NOTIFY_WINDOW, window);
    MidiSet(song.get(), MIDI_SONG_NOTIFY_MESSAGE, 0x8001);
    MidiSet(song.get(), MIDI_SONG_TIMER_PERIOD, 1000);
    MidiPlay(song.get());
    // Gives the real timer at least a second to post before the test fails.
    for (int i = 0; i < 200 && received.count == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        message_dispatch();
    }
    ASSERT_EQ(received.count, 1);
    EXPECT_EQ(received.second, reinterpret_cast<uintptr_t>(song.get()));
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_NOTIFY_ARMED), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    message_dispatch();
    EXPECT_EQ(received.count, 1);  // not re-armed: no further unforced message
    // `first` is the address of the song's armed flag; storing 1 there lets the next progress
    // message through.
    reinterpret_cast<std::atomic<int32_t>*>(received.first)->store(1);
    for (int i = 0; i < 200 && received.count == 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        message_dispatch();
    }
    EXPECT_EQ(received.count, 2);
    MidiSet(song.get(), MIDI_SONG_NOTIFY_WINDOW, 12345678);  // no such receiver: nothing is posted
    MidiStop(song.get());
    // The song is closed before the dispatch and the window destroyed after it, so a message left
    // in the queue would still have a receiver.
    song.reset();  // closing drops what is still queued for the song
    message_dispatch();
    message_window_destroy(window);
}

}  // namespace
