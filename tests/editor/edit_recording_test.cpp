/*
 * Checks how live input becomes events in a track: a take is begun at a song tick and an arrival
 * time, is fed raw messages with their times, and is finished into the song as one undo step.
 * Times in microseconds turn into ticks through the song's division and tempo changes. The tests
 * cover rounding, the count-in, ranges that punch or cycle, merging and replacing, and tracks that
 * move while a take is open. Until FinishTake runs, the notes live in the take alone, and the
 * piano roll shows them through ShowTakeInProgress.
 */
#include "view_test_support.h"

#include "edit_bracket.h"
#include "recording.h"
#include "undo_history.h"

#include <functional>

namespace {

constexpr int64_t kStart = 5000000;  // the arrival clock where the take begins

struct Played {
    int64_t afterUs;  // from the take's start
    const char* hex;
};

struct TakeCase {
    const char* what;
    uint32_t division;
    std::vector<Ev> song;
    uint32_t startTick;
    // In the order they are handed over, which need not be the order of their times.
    std::vector<Played> played;
    int64_t stopAfterUs;
    std::vector<Ev> recorded;  // the track's new events
};

class RecordingTest : public ViewTest {
protected:
    // Runs a whole take on track 0 of the loaded song. Times in the case count from kStart, so a
    // negative one arrives before the take begins, during the count-in.
    void Record(const TakeCase& c, RecordMode mode) {
        Take take = BeginTake(Song(), 0, mode, c.startTick, kStart);
        for (const Played& p : c.played) RecordMessage(&take, MidiInMessage{kStart + p.afterUs, Hex(p.hex)});
        FinishTake(&take, kStart + c.stopAfterUs);
    }
    // The sort is stable: events on one tick keep their order, so a comparison still notices a
    // wrong order within a tick.
    static std::vector<Ev> Sorted(std::vector<Ev> events) {
        std::stable_sort(events.begin(), events.end(), [](const Ev& a, const Ev& b) { return a.tick < b.tick; });
        return events;
    }
    // Each take goes into its song as the case says, as one undo step (none when nothing came).
    void ExpectTakes(const std::vector<TakeCase>& cases) {
        for (const TakeCase& c : cases) {
            UseSong(c.division, c.song);
            ClearHistory();
            const std::vector<Ev> before = Body();
            Record(c, RecordMode::kMerge);
            std::vector<Ev> expected = before;
            expected.insert(expected.end(), c.recorded.begin(), c.recorded.end());
            EXPECT_EQ(Sorted(Body()), Sorted(expected)) << c.what;
            EXPECT_EQ(g_document.history.undo.size(), c.recorded.empty() ? 0u : 1u) << c.what;
        }
    }
};

// The block is what follows the status byte in a file: a length, then the data. In 05 7E 7F 09 01
// F7 the 05 counts the five bytes after it.
Ev SysEx(uint32_t tick, Bytes block) { return Ev{tick, 0xF0, std::move(block)}; }

// At division 96 and 120 beats a minute a tick lasts 5208 1/3 microseconds.
TEST_F(RecordingTest, ATakeLandsOnTheTicksOfItsArrivalTimes) {
    // At 125000 microseconds 24 ticks have passed. A key still down at the stop, 750000, gets a
    // note-on of velocity 0 at 144. At division 1, 740000 is 1.48 ticks and becomes 1, while
    // 760000 is 1.52 and becomes 2. After the tempo change at 96 a tick lasts 2604 microseconds,
    // so 625000 is 96 ticks plus 125000 / 2604, 144 in all. The channel in a message gives way to
    // the track's: under 0xC3 the message 0x92 is recorded as 0x93.
    ExpectTakes({
        {"a phrase: notes, a controller, a key held at the stop", 96, {}, 0,
         {{0, "90 3C 64"}, {125000, "B0 40 7F"}, {250000, "80 3C 40"}, {500000, "90 3E 50"}}, 750000,
         {NoteOn(0, 60, 100), Msg(24, 0xB0, 64, 127), Msg(48, 0x80, 60, 64), NoteOn(96, 62, 80), NoteOn(144, 62, 0)}},
        {"a note-on of velocity 0 ends its note and stays as played", 96, {}, 0,
         {{0, "90 3C 64"}, {5208, "90 3C 00"}}, 10000, {NoteOn(0, 60, 100), NoteOn(1, 60, 0)}},
        {"the nearest tick: 2.6 ticks is 3, 2.4 is 2", 96, {}, 0,
         {{13541, "90 3C 64"}, {12500, "90 3D 64"}, {20000, "80 3C 00"}, {20000, "80 3D 00"}}, 30000,
         {NoteOn(2, 61, 100), NoteOn(3, 60, 100), Msg(4, 0x80, 60, 0), Msg(4, 0x80, 61, 0)}},
        {"division 1: a tick lasts half a second", 1, {}, 0,
         {{740000, "90 3C 64"}, {760000, "90 3C 00"}}, 2000000, {NoteOn(1, 60, 100), NoteOn(2, 60, 0)}},
        {"division 32767: one second is 65534 ticks", 32767, {}, 0, {{0, "90 3C 64"}, {1000000, "80 3C 00"}},
         2000000, {NoteOn(0, 60, 100), Msg(65534, 0x80, 60, 0)}},
        {"a tempo change doubles the ticks after it", 96, {Tempo(0, 500000), Tempo(96, 250000)}, 0,
         {{250000, "90 3C 64"}, {625000, "80 3C 00"}}, 700000, {NoteOn(48, 60, 100), Msg(144, 0x80, 60, 0)}},
        {"from the middle, on the track's channel; early notes land at the start", 96,
         {Msg1(0, 0xC3, 5)}, 96, {{-40000, "90 3C 64"}, {250000, "92 3C 00"}, {260000, "F8"}}, 300000,
         {NoteOn(96, 60, 100, 3), NoteOn(144, 60, 0, 3)}},
        {"system exclusive keeps its bytes; system common is not recorded", 96, {}, 0,
         {{0, "F0 7E 7F 09 01 F7"}, {10, "F2 00 01"}, {20, "FA"}}, 10000,
         {SysEx(0, Hex("05 7E 7F 09 01 F7"))}},
    });
}

// A note-off in the tick of its note-on would sort before it and leave the note sounding.
TEST_F(RecordingTest, EveryRecordedNoteEndsATickOrMoreAfterItBegan) {
    // A release at 1000 microseconds rounds to tick 0, where its note began, and is pushed to 1.
    // At division 16 a tick lasts 31250 microseconds, so a drum hit of 10000 needs the same push.
    // For a key struck twice within tick 0, the first note ends at 1, the second starts there
    // after that end, and its release moves on to 2.
    ExpectTakes({
        {"a note-off in its note-on's tick ends it a tick later", 96, {}, 0,
         {{0, "90 3C 64"}, {1000, "80 3C 40"}}, 10000, {NoteOn(0, 60, 100), Msg(1, 0x80, 60, 64)}},
        {"division 16: a drum hit on channel 10, on the track's channel", 16, {}, 0,
         {{0, "99 24 64"}, {10000, "89 24 00"}}, 100000, {NoteOn(0, 36, 100), Msg(1, 0x80, 36, 0)}},
        {"a key struck again in one tick: its note ends a tick later, where the next begins", 96, {}, 0,
         {{0, "90 3C 64"}, {100, "90 3C 50"}, {200, "80 3C 00"}}, 10000,
         {NoteOn(0, 60, 100), NoteOn(1, 60, 0), NoteOn(1, 60, 80), Msg(2, 0x80, 60, 0)}},
        {"a key held at a stop in the tick it began ends a tick later", 96, {}, 0, {{0, "90 3C 64"}}, 1000,
         {NoteOn(0, 60, 100), NoteOn(1, 60, 0)}},
        {"a note-off whose note-on came before the take is dropped", 96, {}, 0,
         {{0, "80 3E 00"}, {0, "90 3C 64"}, {10416, "80 3C 00"}}, 20000, {NoteOn(0, 60, 100), Msg(2, 0x80, 60, 0)}},
    });
}

// The take's downbeat is tick 96 at 120 beats a minute: a sixteenth lasts 125 ms, a tick 5.2 ms.
TEST_F(RecordingTest, TheCountInKeepsWhatIsStillPlayedAtTheDownbeat) {
    // A note released before the downbeat survives only if it began within 125000 microseconds of
    // it: one begun at -130000 is dropped, one at -100000 moves to 96. It keeps its length, 50000
    // microseconds or 9.6 ticks, and ends at 106. A note still held starts at 96 but ends where it
    // was released, 48 ticks after the downbeat for 250000. Of each controller only the latest
    // value stays, so controller 64 arrives as 0, not 127, and the key pressure 0xA0 is left out.
    ExpectTakes({
        {"a note let go early in the count-in is dropped, with its end", 96, {}, 96,
         {{-400000, "90 3C 64"}, {-300000, "80 3C 40"}}, 100000, {}},
        {"a note begun more than a sixteenth before and let go before is dropped", 96, {}, 96,
         {{-130000, "90 3C 64"}, {-50000, "80 3C 40"}}, 100000, {}},
        {"a note held at the downbeat begins on it", 96, {}, 96, {{-300000, "90 3C 64"}, {250000, "80 3C 40"}},
         300000, {NoteOn(96, 60, 100), Msg(144, 0x80, 60, 64)}},
        {"a note begun within a sixteenth before is played on the downbeat, with its length", 96, {}, 96,
         {{-100000, "90 3C 64"}, {-50000, "80 3C 40"}}, 100000, {NoteOn(96, 60, 100), Msg(106, 0x80, 60, 64)}},
        {"a key pressed just before the downbeat and let go just after lasts a tick", 96, {}, 96,
         {{-1000, "90 3C 64"}, {1000, "80 3C 40"}}, 100000, {NoteOn(96, 60, 100), Msg(97, 0x80, 60, 64)}},
        {"a key struck six times, the last time held, counts once", 96, {}, 96,
         {{-600000, "90 3C 64"}, {-580000, "80 3C 00"}, {-500000, "90 3C 64"}, {-480000, "80 3C 00"},
          {-400000, "90 3C 64"}, {-380000, "80 3C 00"}, {-300000, "90 3C 64"}, {-280000, "80 3C 00"},
          {-200000, "90 3C 64"}, {-180000, "80 3C 00"}, {-100000, "90 3C 50"}, {100000, "80 3C 00"}},
         200000, {NoteOn(96, 60, 80), Msg(115, 0x80, 60, 0)}},
        {"the last value of each controller, program and bend, as they last came; system exclusive whole", 96, {}, 96,
         {{-400000, "B0 40 7F"}, {-300000, "B0 07 50"}, {-200000, "B0 40 00"}, {-100000, "E0 00 50"},
          {-60000, "A0 3C 10"}, {-40000, "C0 05"}, {-30000, "F0 7E 7F 09 01 F7"}},
         100000,
         {SysEx(96, Hex("05 7E 7F 09 01 F7")), Msg(96, 0xB0, 7, 80), Msg(96, 0xB0, 64, 0), Msg1(96, 0xC0, 5),
          Msg(96, 0xE0, 0, 80)}},
    });
}

// Three tracks; the take records into the middle one while the song changes around it.
TEST_F(RecordingTest, ATakeFollowsItsTrack) {
    struct FollowCase {
        const char* what;
        std::function<void()> meanwhile;
        int32_t into;     // the track that holds the take afterwards
        uint32_t tracks;  // the song's tracks afterwards
    };
    const FollowCase cases[] = {
        {"nothing", [] {}, 1, 3},
        {"an earlier track removed", [] { EditRemoveTrack(0); }, 0, 2},
        {"a track inserted before it", [] { EditInsertTrack(0); }, 2, 4},
        {"swapped with the last", [] { EditSwapTracks(1, 2); }, 2, 3},
        {"its own track removed: into a new one at the end", [] { EditRemoveTrack(1); }, 2, 3},
        {"its track removed, and that undone", [] { EditRemoveTrack(1); Undo(); }, 1, 3},
        {"a track inserted before it, and that undone", [] { EditInsertTrack(0); Undo(); }, 1, 3},
        {"an earlier track removed, undone and redone", [] { EditRemoveTrack(0); Undo(); Redo(); }, 0, 2},
    };
    for (const FollowCase& c : cases) {
        Use({});
        ASSERT_EQ(MidiInsertTrack(Song(), 1), 1);
        ASSERT_EQ(MidiInsertTrack(Song(), 2), 1);
        // Clearing after the two inserts means that an Undo inside a case takes back only that
        // case's own edit.
        ClearHistory();
        Take take = BeginTake(Song(), 1, RecordMode::kMerge, 0, kStart);
        RecordMessage(&take, MidiInMessage{kStart, Hex("90 3C 64")});
        RecordMessage(&take, MidiInMessage{kStart + 100000, Hex("80 3C 00")});
        c.meanwhile();
        // Counted after the case's changes and before the take is finished. When the take's own
        // track is gone there are two tracks here, finishing adds a third, and the Undo below must
        // return to two.
        const uint32_t tracksBefore = TrackCount();
        ASSERT_TRUE(FinishTake(&take, kStart + 200000)) << c.what;
        ASSERT_EQ(TrackCount(), c.tracks) << c.what;
        for (uint32_t t = 0; t < c.tracks; ++t) {
            size_t notes = 0;
            // The mask ignores the channel and the bit that tells note-on from note-off, so one
            // recorded note counts as two events.
            for (const Ev& e : Body(t)) notes += (e.status & 0xE0) == 0x80;
            EXPECT_EQ(notes, static_cast<int32_t>(t) == c.into ? 2u : 0u) << c.what << ", track " << t;
        }
        // One step, a new track and all.
        ASSERT_TRUE(Undo()) << c.what;
        EXPECT_EQ(TrackCount(), tracksBefore) << c.what;
    }
}

// What stood in the track: a note before the take, one that starts inside it and ends after
// it, a controller inside it, a tempo inside it, and a note after it. The faster tempo puts the
// take's end at 96 + 24 + 30 ticks.
TEST_F(RecordingTest, MergeKeepsTheTrackAndReplaceClearsTheTakesRange) {
    const std::vector<Ev> track = {NoteOn(0, 50, 90),   Msg(48, 0x80, 50, 0),   NoteOn(100, 52, 90),
                                   Msg(110, 0xB0, 7, 90), Tempo(120, 400000),     Msg(300, 0x80, 52, 0),
                                   NoteOn(400, 55, 90),  Msg(410, 0x80, 55, 0)};
    const TakeCase take = {"", 96, track, 96, {{0, "90 3C 64"}, {250000, "80 3C 00"}}, 260000, {}};
    struct {
        RecordMode mode;
        // Replacing removes the controller at 110 and the note that starts at 100, together with
        // its end at 300, far behind the range. The tempo at 120 stays, and so do the notes before
        // and after.
        std::vector<Ev> after;
    } modes[] = {
        {RecordMode::kMerge, {NoteOn(0, 50, 90), Msg(48, 0x80, 50, 0), NoteOn(96, 60, 100), NoteOn(100, 52, 90),
                              Msg(110, 0xB0, 7, 90), Tempo(120, 400000), Msg(150, 0x80, 60, 0),
                              Msg(300, 0x80, 52, 0), NoteOn(400, 55, 90), Msg(410, 0x80, 55, 0)}},
        {RecordMode::kReplace, {NoteOn(0, 50, 90), Msg(48, 0x80, 50, 0), NoteOn(96, 60, 100), Tempo(120, 400000),
                                Msg(150, 0x80, 60, 0), NoteOn(400, 55, 90), Msg(410, 0x80, 55, 0)}},
    };
    for (const auto& m : modes) {
        Use(track);
        const std::vector<Ev> before = Body();
        Record(take, m.mode);
        ExpectStep(before, m.after);
    }
}

// The range is the second beat, ticks 96 to 192 at 120 beats a minute: half a second, a tick
// 5.2 ms. A cycle take begins at the range's start; each pass starts 500 ms after the one before.
TEST_F(RecordingTest, ARangeRecordsPunchesAndCycles) {
    struct RangeCase {
        const char* what;
        TakeRange range;
        uint32_t startTick;
        std::vector<Played> played;
        int64_t stopAfterUs;
        std::vector<Ev> recorded;
    };
    // In order: first tick, end tick, whether the take cycles, and whether a later pass replaces
    // the earlier ones.
    const TakeRange cycle{96, 192, true, false}, replacing{96, 192, true, true}, punch{96, 192, false, false};
    // In a cycle 625000 microseconds is 125000 into the second pass, which is tick 96 + 24 = 120.
    // The note begun at 400000 starts 77 ticks in, at 173, and is closed at 192. A punch take that
    // starts at tick 0 reaches its range after 500000, so the note at 600000 lands on 115 and is
    // cut at 192, although it is released at 1100000. A note held into the range from the count-in
    // leaves nothing.
    const RangeCase cases[] = {
        {"passes merge, each counted from the range's start", cycle, 96,
         {{0, "90 3C 64"}, {250000, "80 3C 00"}, {625000, "90 3E 50"}, {750000, "80 3E 00"}}, 900000,
         {NoteOn(96, 60, 100), NoteOff(144, 60), NoteOn(120, 62, 80), NoteOff(144, 62)}},
        {"a note held across the jump ends at the range's end; its late note-off is dropped", cycle, 96,
         {{400000, "90 40 64"}, {600000, "80 40 00"}, {650000, "B0 01 20"}}, 900000,
         {NoteOn(173, 64, 100), NoteOn(192, 64, 0), Msg(125, 0xB0, 1, 32)}},
        {"a pass that records replaces the passes before", replacing, 96,
         {{0, "90 3C 64"}, {250000, "80 3C 00"}, {625000, "90 3E 50"}, {750000, "80 3E 00"}}, 900000,
         {NoteOn(120, 62, 80), NoteOff(144, 62)}},
        {"a pass with nothing played replaces nothing", replacing, 96,
         {{625000, "90 3E 50"}, {750000, "80 3E 00"}}, 1400000, {NoteOn(120, 62, 80), NoteOff(144, 62)}},
        {"a punch records only inside its range; a note held past it ends there", punch, 0,
         {{250000, "90 3C 64"}, {300000, "80 3C 00"}, {600000, "90 3E 50"}, {700000, "B0 07 40"},
          {1100000, "80 3E 00"}, {1200000, "90 40 64"}, {1300000, "80 40 00"}}, 1400000,
         {NoteOn(115, 62, 80), Msg(134, 0xB0, 7, 64), NoteOff(192, 62)}},
        {"a punch's pre-roll keeps nothing of its count-in", punch, 0,
         {{-100000, "B0 07 40"}, {-50000, "90 3C 64"}, {600000, "80 3C 00"}}, 1400000, {}},
    };
    for (const RangeCase& c : cases) {
        UseSong(96, {});
        ClearHistory();
        Take take = BeginTake(Song(), 0, RecordMode::kMerge, c.startTick, kStart, c.range);
        for (const Played& p : c.played) {
            // The take hears how far the clock has run before it gets the message of that time, so
            // the end of a pass comes before the message that follows it.
            TakeReached(&take, kStart + p.afterUs);
            RecordMessage(&take, MidiInMessage{kStart + p.afterUs, Hex(p.hex)});
        }
        FinishTake(&take, kStart + c.stopAfterUs);
        // The expected lists follow the order of playing, where tick 125 of a second pass can
        // stand after 192 of the first, so both sides are sorted.
        EXPECT_EQ(Sorted(Body()), Sorted(c.recorded)) << c.what;
    }
}

// Replacing with a range clears the range only, as far as the take reached into it.
TEST_F(RecordingTest, ReplacingInARangeClearsOnlyTheRange) {
    const std::vector<Ev> track = {NoteOn(0, 50, 90), NoteOff(48, 50), Msg(100, 0xB0, 7, 90), NoteOn(150, 52, 90),
                                   NoteOff(160, 52), NoteOn(200, 55, 90), NoteOff(210, 55)};
    struct {
        const char* what;
        TakeRange range;
        int64_t stopAfterUs;
        std::vector<Ev> after;
    } cases[] = {
        {"a punch over the whole range", {96, 192, false, false}, 1400000,
         {NoteOn(0, 50, 90), NoteOff(48, 50), NoteOn(115, 62, 80), NoteOff(134, 62), NoteOn(200, 55, 90),
          NoteOff(210, 55)}},
        {"a punch stopped inside the range keeps what it did not reach", {96, 192, false, false}, 750000,
         {NoteOn(0, 50, 90), NoteOff(48, 50), NoteOn(115, 62, 80), NoteOff(134, 62), NoteOn(150, 52, 90),
          NoteOff(160, 52), NoteOn(200, 55, 90), NoteOff(210, 55)}},
    };
    for (const auto& c : cases) {
        UseSong(96, track);
        const std::vector<Ev> before = Body();
        // The take starts at 0, but only ticks from 96 on are cleared. Stopped at 750000 it has
        // reached tick 144: the controller at 100 goes, while the note at 150 stays. Run to
        // 1400000 it has passed 192, and that note goes too.
        Take take = BeginTake(Song(), 0, RecordMode::kReplace, 0, kStart, c.range);
        RecordMessage(&take, MidiInMessage{kStart + 600000, Hex("90 3E 50")});
        RecordMessage(&take, MidiInMessage{kStart + 700000, Hex("80 3E 00")});
        FinishTake(&take, kStart + c.stopAfterUs);
        ExpectStep(before, c.after);
    }
}

TEST_F(RecordingTest, ATakeWithNothingPlayedChangesNothing) {
    Use({NoteOn(0, 50, 90), NoteOff(10, 50)});
    Take take = BeginTake(Song(), 0, RecordMode::kReplace, 0, kStart);
    // Active sensing, 0xFE, is refused, so the take stays empty. Even in replace mode and after a
    // full second, finishing it then records no step.
    EXPECT_FALSE(RecordMessage(&take, MidiInMessage{kStart, Hex("FE")}));
    EXPECT_FALSE(FinishTake(&take, kStart + 1000000));
    EXPECT_TRUE(g_document.history.undo.empty());
}

// A system-exclusive message longer than a block holds goes in as an F0 packet and F7 packets
// at its tick, as a file splits it, with every byte.
TEST_F(RecordingTest, ALongSystemExclusiveMessageGoesInAsPackets) {
    Use({});
    Bytes message = {0xF0};
    for (int i = 0; i < 298; ++i) message.push_back(static_cast<uint8_t>(i % 128));
    message.push_back(0xF7);
    Take take = BeginTake(Song(), 0, RecordMode::kMerge, 0, kStart);
    RecordMessage(&take, MidiInMessage{kStart, message});
    FinishTake(&take, kStart + 1000);
    // The lengths are variable-length numbers: 0x81 0x48 is 1 * 128 + 72 = 200, and 0x63 is 99.
    // Together that is 299 of the 300 bytes, since the leading 0xF0 is the first packet's status
    // and is not counted.
    Bytes first = {0x81, 0x48}, second = {0x63};  // 200 and 99 bytes
    first.insert(first.end(), message.begin() + 1, message.begin() + 201);
    second.insert(second.end(), message.begin() + 201, message.end());
    EXPECT_EQ(Body(), (std::vector<Ev>{Ev{0, 0xF0, first}, Ev{0, 0xF7, second}}));
}

// The piano roll shows the take while it grows, before any of it is in the song.
TEST_F(RecordingTest, TheTakeShowsWhileItGrows) {
    Use({});
    SetKeyPosition(127 - 12 * 6);  // key 72 at the top: key 60 in view
    Take take = BeginTake(Song(), 0, RecordMode::kMerge, 0, kStart);
    RecordMessage(&take, MidiInMessage{kStart, Hex("90 3C 64")});
    RecordMessage(&take, MidiInMessage{kStart + 250000, Hex("80 3C 00")});  // 48 ticks
    PaintView();
    const int row = KeyToY(60) + 2, left = TickToX(0) + 1, right = TickToX(48) - 1;
    // Outside the notes area the count of zero below would hold without proving anything.
    ASSERT_GT(row, g_view.notes.top);
    ASSERT_LT(row, g_view.notes.bottom);
    EXPECT_EQ(CountColour(left, row, right, row + 1, kRed), 0);
    ShowTakeInProgress(&take);
    PaintView();
    // The strip is one pixel high, so the count equals the width only when the whole line is red.
    EXPECT_EQ(CountColour(left, row, right, row + 1, kRed), right - left);
    // The take is a local variable, so the view is told to drop it before the test ends.
    ShowTakeInProgress(nullptr);
    EXPECT_TRUE(Body().empty());
}

// A note that began before the view reaches into it, a key held since before the view reaches
// to its right edge; on another track the take does not show.
TEST_F(RecordingTest, TheTakeShowsWhatReachesIntoViewOnItsTrackOnly) {
    Use({});
    ASSERT_EQ(MidiInsertTrack(Song(), 1), 1);
    SetKeyPosition(127 - 12 * 6);
    Take take = BeginTake(Song(), 0, RecordMode::kMerge, 0, kStart);
    RecordMessage(&take, MidiInMessage{kStart, Hex("90 3C 64")});
    RecordMessage(&take, MidiInMessage{kStart + 2500000, Hex("90 3E 64")});  // tick 480, held
    RecordMessage(&take, MidiInMessage{kStart + 5000000, Hex("80 3C 00")});  // tick 960
    ShowTakeInProgress(&take);
    SetScrollTick(600);
    // With the view scrolled to 600, both notes begin to its left, at 0 and 480. The checked span
    // ends at 900, short of the release at 960, so both rows must be red from end to end.
    const int left = g_view.notes.left + 2, right = TickToX(900);
    auto red = [left, right](int key) { return CountColour(left, KeyToY(key) + 2, right, KeyToY(key) + 3, kRed); };
    PaintView();
    EXPECT_EQ(red(60), right - left);
    EXPECT_EQ(red(62), right - left);
    SelectTrack(1);
    PaintView();
    EXPECT_EQ(red(60), 0);
    EXPECT_EQ(red(62), 0);
    ShowTakeInProgress(nullptr);
}

}  // namespace
