/*
 * Checks the numbered properties of songs, tracks and events. A set call mostly returns the old
 * value, or MIDI_FAILURE when it refuses, so tests check both what it returns and what a later get
 * reads; setting the output returns 1 instead. Many expected times come from the tempo map of
 * TwoTrackSong, and changing its ticks or tempos changes them too.
 */
#include "engine_support.h"

#include "midi_out.h"

#include <functional>

namespace {

// Tempo events in both tracks form one map: 1000000 microseconds per quarter of 96 ticks up to
// tick 384, then 250000.
Song TwoTrackSong() {
    Song song = NewSong(96);
    MidiInsertTrack(song.get(), 0);
    MidiInsertTrack(song.get(), 1);
    Insert(song.get(), 0, {Tempo(0, 1000000), Msg(96, 0x90, 60, 100), Msg(192, 0x80, 60, 0)});
    Insert(song.get(), 1, {Msg1(0, 0xC3, 5), Msg(48, 0x93, 40, 90), Tempo(384, 250000)});
    return song;
}

TEST(SongProperties, ReadOnlyValues) {
    Song song = TwoTrackSong();
    // Three inserted events per track, plus the end-of-track event each new track has.
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_EVENT_COUNT), 8u);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_TRACK_COUNT), 2u);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_END_TICK), 384u);
    // 384 ticks are four quarters of 1000000 microseconds.
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_LENGTH), 4000000u);
    EXPECT_EQ(MidiGet(song.get(), 304), MIDI_FAILURE);
    EXPECT_EQ(MidiGet(song.get(), 299), MIDI_FAILURE);
    for (uint32_t code : {302u, 303u, 304u, 305u, 306u, 307u, 308u, 309u, 316u, 318u, 321u, 322u, 999u})
        EXPECT_EQ(MidiSet(song.get(), code, 1), MIDI_FAILURE) << code;
}

TEST(SongProperties, Setters) {
    Song song = TwoTrackSong();
    // The division has to fit in 16 bits.
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_DIVISION, 0x10000), MIDI_FAILURE);
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_DIVISION, 480), 96u);
    // Still 500000 / 96, rounded down. The current tempo is the default, as no seek has yet met
    // the song's own tempo events.
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_TICK_TIME), 5208u);  // not recomputed
    Bytes file = EncodeBytes(song.get());
    // The file header holds the division at bytes 12 and 13, high byte first: 1 * 256 + 224.
    EXPECT_EQ(file[12] * 256 + file[13], 480);

    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_SOLO_TRACK, 2), MIDI_FAILURE);
    // "No solo" is the 32-bit value 4294967295; the same bits in 64 are refused like a track that
    // does not exist.
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_SOLO_TRACK, ~0ull), MIDI_FAILURE);
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_SOLO_TRACK, 1), 4294967295u);
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_SOLO_TRACK, 4294967295u), 1u);

    // 1000 is the smallest period taken, and a refused value leaves the old one in place. There is
    // no 32-bit limit upwards, as 1 << 40 shows.
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_TIMER_PERIOD, 999), MIDI_FAILURE);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_TIMER_PERIOD), 1000u);
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_TIMER_PERIOD, 1000), 1000u);
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_TIMER_PERIOD, 1ull << 40), 1000u);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_TIMER_PERIOD), 1ull << 40);

    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_TEMPO, 0), MIDI_FAILURE);
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_TEMPO, 960000), 500000u);
    // Setting the tempo does work out the tick time again, now with the new division: 960000 /
    // 480.
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_TICK_TIME), 2000u);

    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_LOOP, -1), 0u);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_LOOP), ~0ull);  // signed words read sign-extended
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_NOTIFY_ARMED, 0), 1u);
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_NOTIFY_MESSAGE, 0x8001), 0u);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_NOTIFY_MESSAGE), 0x8001u);
}

TEST(SongProperties, StateReadsSuspendedWhileSuspended) {
    Song song = NewSong();
    MidiSuspend(song.get(), 1);
    MidiSuspend(song.get(), 1);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_STATE), unsigned{MIDI_STATE_SUSPENDED});
    // Suspends are not counted, so code that suspends and resumes inside a suspended stretch ends
    // the whole stretch.
    MidiResume(song.get(), 0);  // one resume undoes any number of suspends
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_STATE), unsigned{MIDI_STATE_STOPPED});
}

TEST(SongProperties, SeekingMovesPositionTempoAndPlayIndices) {
    Song song = TwoTrackSong();
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_POSITION_TICKS, 96), 0u);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_POSITION_TIME), 1000000u);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_TEMPO), 1000000u);
    EXPECT_EQ(MidiTrackGet(song.get(), 0, MIDI_TRACK_PLAY_INDEX), 1u);  // the note at 96 is still due
    // The events at 0 and 48 are passed; the tempo at 384 is next.
    EXPECT_EQ(MidiTrackGet(song.get(), 1, MIDI_TRACK_PLAY_INDEX), 2u);
    MidiSet(song.get(), MIDI_SONG_POSITION_TICKS, 400);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_TEMPO), 250000u);
    // All four events are passed, the end of track included.
    EXPECT_EQ(MidiTrackGet(song.get(), 1, MIDI_TRACK_PLAY_INDEX), 4u);
    // The old time of tick 400: 4000000 for the first 384 ticks, then 16 ticks at 250000 / 96,
    // rounded down.
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_POSITION_TIME, 2000000), 4041666u);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_POSITION_TICKS), 192u);
}

// Seeking takes the last tempo event up to the new position. With none there the current tempo
// stays, and the default of 500000 does not come back.
TEST(SongProperties, SeekingBackWithoutATempoAtZeroKeepsTheLaterTempo) {
    Song song = NewSong(96);
    MidiInsertTrack(song.get(), 0);
    Insert(song.get(), 0, {Tempo(96, 300000)});
    MidiSet(song.get(), MIDI_SONG_POSITION_TICKS, 200);
    MidiSet(song.get(), MIDI_SONG_POSITION_TICKS, 0);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_TEMPO), 300000u);
}

TEST(SongProperties, OutputHandleMustBeOpen) {
    Song song = NewSong();
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_OUTPUT), 0u);
    MidiOut* capture = midi_out_open_capture();
    // This property answers 1 for success, not the old handle.
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(capture)), 1u);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_OUTPUT), reinterpret_cast<uintptr_t>(capture));
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(capture)), 1u);
    EXPECT_TRUE(midi_out_is_open(capture));  // setting the same handle again keeps it open
    int notAnOutput = 0;
    // A pointer that is no open output is refused, and the song keeps the output it has.
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(&notAnOutput)), MIDI_FAILURE);
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_OUTPUT, 0), 1u);
    EXPECT_FALSE(midi_out_is_open(capture));  // the song closed the output it owned
}

TEST(TrackProperties, ValuesAndSwap) {
    Song song = TwoTrackSong();
    EXPECT_EQ(MidiTrackGet(song.get(), 0, MIDI_TRACK_EVENT_COUNT), 4u);
    EXPECT_EQ(MidiTrackGet(song.get(), 0, MIDI_TRACK_END_TICK), 192u);
    // Tick 192 is two quarters at 1000000.
    EXPECT_EQ(MidiTrackGet(song.get(), 0, MIDI_TRACK_END_TIME), 2000000u);
    EXPECT_EQ(MidiTrackGet(song.get(), 2, MIDI_TRACK_EVENT_COUNT), MIDI_FAILURE);
    // A track's position can be set but not read.
    EXPECT_EQ(MidiTrackGet(song.get(), 0, MIDI_TRACK_POSITION), MIDI_FAILURE);
    EXPECT_EQ(MidiTrackSet(song.get(), 0, MIDI_TRACK_PLAY_INDEX, 3), 0u);
    EXPECT_EQ(MidiTrackGet(song.get(), 0, MIDI_TRACK_PLAY_INDEX), 3u);
    EXPECT_EQ(MidiTrackSet(song.get(), 0, MIDI_TRACK_EVENT_COUNT, 3), MIDI_FAILURE);

    EXPECT_EQ(MidiTrackSet(song.get(), 0, MIDI_TRACK_POSITION, 2), MIDI_FAILURE);
    // Moving a track to its own place is allowed and changes nothing.
    EXPECT_EQ(MidiTrackSet(song.get(), 0, MIDI_TRACK_POSITION, 0), 0u);
    EXPECT_EQ(MidiTrackSet(song.get(), 0, MIDI_TRACK_POSITION, 1), 0u);
    // Track 0 is now the former track 1, whose last event is at 384.
    EXPECT_EQ(MidiTrackGet(song.get(), 0, MIDI_TRACK_END_TICK), 384u);
    // The tempo index follows the swap: the same tempo map as before.
    EXPECT_EQ(MidiQuery(song.get(), 0, MIDI_UNIT_MICROSECONDS, MIDI_UNIT_TICKS, 480), 4250000u);
}

// The change numbers in track order, taken before and after each act to see which track went
// where.
std::vector<uint64_t> TrackChangeIds(MidiSong* song) {
    std::vector<uint64_t> ids;
    for (uint32_t t = 0; t < MidiGet(song, MIDI_SONG_TRACK_COUNT); ++t) ids.push_back(MidiTrackGet(song, t, MIDI_TRACK_CHANGE_ID));
    return ids;
}

// A track's change number: new with every change of its events, the same through everything
// else, and with the track wherever it moves.
TEST(TrackProperties, ChangeIdFollowsTheTrackAndChangesWithItsEvents) {
    constexpr int kNew = -1;
    const struct {
        const char* what;
        std::function<void(MidiSong*)> act;
        std::vector<int> from;  // for each track after, the track it was before, or kNew: changed
    } cases[] = {
        {"events added", [](MidiSong* s) { Insert(s, 1, {Msg(10, 0x91, 50, 60)}); }, {0, kNew}},
        {"events removed", [](MidiSong* s) { MidiRemoveTrackEvents(s, 0, 0, 0, MIDI_UNIT_INDEX); }, {kNew, 1}},
        {"end moved", [](MidiSong* s) { MidiTrackSet(s, 0, MIDI_TRACK_END_EVENT_TICK, 900); }, {kNew, 1}},
        {"marked, muted, soloed, played from elsewhere, division changed", [](MidiSong* s) {
             // None of these five steps adds, removes or moves an event, so both numbers must
             // stay.
             MidiEventSet(s, 0, 1, MIDI_EVENT_MARK, 1);
             MidiTrackSet(s, 1, MIDI_TRACK_MUTED, 1);
             MidiTrackSet(s, 0, MIDI_TRACK_SOLOED, 1);
             MidiSet(s, MIDI_SONG_POSITION_TICKS, 100);
             MidiSet(s, MIDI_SONG_DIVISION, 480);
         }, {0, 1}},
        {"swapped", [](MidiSong* s) { MidiTrackSet(s, 0, MIDI_TRACK_POSITION, 1); }, {1, 0}},
        {"inserted before", [](MidiSong* s) { MidiInsertTrack(s, 0); }, {kNew, 0, 1}},
        {"removed", [](MidiSong* s) { MidiRemoveTrack(s, 0); }, {1}},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh song, so its numbers owe nothing to the case before.
        Song song = TwoTrackSong();
        const std::vector<uint64_t> before = TrackChangeIds(song.get());
        c.act(song.get());
        const std::vector<uint64_t> after = TrackChangeIds(song.get());
        ASSERT_EQ(after.size(), c.from.size()) << c.what;
        for (size_t t = 0; t < after.size(); ++t) {
            if (c.from[t] == kNew) {
                // A new number must differ from those of all tracks before the act, not just from
                // its own old one. The check below is needed because MIDI_FAILURE would pass as
                // new.
                EXPECT_EQ(std::count(before.begin(), before.end(), after[t]), 0) << c.what << ", track " << t;
                EXPECT_NE(after[t], MIDI_FAILURE) << c.what;
            } else {
                EXPECT_EQ(after[t], before[c.from[t]]) << c.what << ", track " << t;
            }
        }
    }
    // Every track read has a number of its own, also two reads of one file.
    const Bytes file = Smf(1, 96, {Hex("00 FF 2F 00"), Hex("00 FF 2F 00")});
    Song first = OpenBytes(file), second = OpenBytes(file);
    std::vector<uint64_t> ids = TrackChangeIds(first.get());
    const std::vector<uint64_t> more = TrackChangeIds(second.get());
    ids.insert(ids.end(), more.begin(), more.end());
    std::sort(ids.begin(), ids.end());
    // Sorting puts equal numbers side by side, where unique would find them; four tracks must give
    // four numbers.
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(MidiTrackGet(first.get(), 2, MIDI_TRACK_CHANGE_ID), MIDI_FAILURE);
}

// One attempt to move the end event from tick 480: the value set, what the call must return and
// the events the track must then hold.
struct EndCase {
    const char* what;
    uint64_t set;
    uint64_t result;  // the old value, or the failure value
    std::vector<Ev> after;
};

// The end-of-track event that closes a track: read, moved, taken away and added again.
TEST(TrackProperties, EndEventTick) {
    const std::vector<Ev> body = {Msg1(10, 0xC0, 1), Msg1(20, 0xC0, 2)};
    // The two program changes followed by the given tail, so each case spells out just how the
    // track ends.
    auto ending = [&body](std::vector<Ev> tail) {
        std::vector<Ev> all = body;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const EndCase cases[] = {
        {"later", 800, 480, ending({EndOfTrack(800)})},
        {"at the last event", 20, 480, ending({EndOfTrack(20)})},
        {"before the last event", 19, MIDI_FAILURE, ending({EndOfTrack(480)})},
        {"beyond 32 bits", MIDI_TRACK_NO_END + 1, MIDI_FAILURE, ending({EndOfTrack(480)})},
        {"taken away", MIDI_TRACK_NO_END, 480, body},
    };
    for (const EndCase& c : cases) {
        // 83 4C is a variable-length delta: 3 * 128 + 76 = 460, added to the 20 ticks before it.
        Song song = OpenBytes(Smf(1, 96, {Hex("0A C0 01  0A C0 02  83 4C FF 2F 00")}));  // ends at 480
        ASSERT_TRUE(song);
        EXPECT_EQ(MidiTrackGet(song.get(), 0, MIDI_TRACK_END_EVENT_TICK), 480u) << c.what;
        EXPECT_EQ(MidiTrackSet(song.get(), 0, MIDI_TRACK_END_EVENT_TICK, c.set), c.result) << c.what;
        EXPECT_EQ(Events(song.get(), 0), c.after) << c.what;
        // The song's end follows its last remaining event: 800 after the move, 20 once the end
        // event is gone.
        EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_END_TICK), c.after.back().tick) << c.what;
    }

    // A track without an end event, as a file may hold it, gets one; so does an empty track.
    Song song = OpenBytes(Smf(1, 96, {Hex("0A C0 01  0A C0 02"), Bytes{}}));
    ASSERT_TRUE(song);
    EXPECT_EQ(MidiTrackGet(song.get(), 0, MIDI_TRACK_END_EVENT_TICK), MIDI_TRACK_NO_END);
    // Taking away an end event that is not there is no failure; the old value returned is again
    // "no end".
    EXPECT_EQ(MidiTrackSet(song.get(), 0, MIDI_TRACK_END_EVENT_TICK, MIDI_TRACK_NO_END), MIDI_TRACK_NO_END);
    EXPECT_EQ(MidiTrackSet(song.get(), 0, MIDI_TRACK_END_EVENT_TICK, 96), MIDI_TRACK_NO_END);
    EXPECT_EQ(Events(song.get(), 0), ending({EndOfTrack(96)}));
    EXPECT_EQ(MidiTrackGet(song.get(), 1, MIDI_TRACK_EVENT_COUNT), 0u);
    EXPECT_EQ(MidiTrackSet(song.get(), 1, MIDI_TRACK_END_EVENT_TICK, 0), MIDI_TRACK_NO_END);
    EXPECT_EQ(Events(song.get(), 1), (std::vector<Ev>{EndOfTrack(0)}));
    // The 0 returned here is the old end tick, not a sign of failure.
    EXPECT_EQ(MidiTrackSet(song.get(), 1, MIDI_TRACK_END_EVENT_TICK, MIDI_TRACK_NO_END), 0u);
    EXPECT_EQ(MidiTrackGet(song.get(), 1, MIDI_TRACK_EVENT_COUNT), 0u);
    EXPECT_EQ(MidiTrackSet(song.get(), 2, MIDI_TRACK_END_EVENT_TICK, 0), MIDI_FAILURE);
}

TEST(EventProperties, ValuesAndMark) {
    Song song = TwoTrackSong();
    EXPECT_EQ(MidiEventGet(song.get(), 0, 1, MIDI_EVENT_INDEX), 1u);
    EXPECT_EQ(MidiEventGet(song.get(), 0, 1, MIDI_EVENT_TICK), 96u);
    EXPECT_EQ(MidiEventGet(song.get(), 0, 1, MIDI_EVENT_TIME), 1000000u);
    EXPECT_EQ(MidiEventGet(song.get(), 0, 1, MIDI_EVENT_STATUS), 0x90u);
    EXPECT_EQ(MidiEventGet(song.get(), 0, 1, MIDI_EVENT_LENGTH), 2u);
    // Track 0 has four events, so index 3 is the last.
    EXPECT_EQ(MidiEventGet(song.get(), 0, 4, MIDI_EVENT_TICK), MIDI_FAILURE);
    struct {
        uint32_t index;
        Bytes data;
    } blocks[] = {{1, Bytes{60, 100}}, {0, Bytes{0x0F, 0x42, 0x40}}};
    for (const auto& b : blocks) {
        // The result is the address of a buffer that the caller must free with MidiFreeBuffer. For
        // the tempo event it holds 1000000 as three bytes, high byte first.
        auto* data = reinterpret_cast<uint8_t*>(MidiEventGet(song.get(), 0, b.index, MIDI_EVENT_DATA));
        EXPECT_EQ(Bytes(data, data + b.data.size()), b.data);
        MidiFreeBuffer(data);
    }
    // A mark keeps the low 16 bits: 0x10001 reads back as 1.
    EXPECT_EQ(MidiEventSet(song.get(), 0, 1, MIDI_EVENT_MARK, 0x10001), 0u);
    EXPECT_EQ(MidiEventGet(song.get(), 0, 1, MIDI_EVENT_MARK), 1u);
    // An event's tick is read-only here, and the refused call leaves it at 96.
    EXPECT_EQ(MidiEventSet(song.get(), 0, 1, MIDI_EVENT_TICK, 5), MIDI_FAILURE);
    EXPECT_EQ(MidiEventGet(song.get(), 0, 1, MIDI_EVENT_TICK), 96u);
}

}  // namespace
