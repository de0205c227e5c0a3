#include "view_test_support.h"

#include "recording.h"
#include "undo_history.h"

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
    std::vector<Played> played;
    int64_t stopAfterUs;
    std::vector<Ev> recorded;  // the track's new events
};

class RecordingTest : public ViewTest {
protected:
    void Record(const TakeCase& c, RecordMode mode) {
        Take take = BeginTake(Song(), 0, mode, c.startTick, kStart);
        for (const Played& p : c.played) RecordMessage(&take, MidiInMessage{kStart + p.afterUs, Hex(p.hex)});
        FinishTake(&take, kStart + c.stopAfterUs);
    }
    static std::vector<Ev> Sorted(std::vector<Ev> events) {
        std::stable_sort(events.begin(), events.end(), [](const Ev& a, const Ev& b) { return a.tick < b.tick; });
        return events;
    }
};

Ev SysEx(uint32_t tick, Bytes block) { return Ev{tick, 0xF0, std::move(block)}; }

// At division 96 and 120 beats a minute a tick lasts 5208 1/3 microseconds.
TEST_F(RecordingTest, ATakeLandsOnTheTicksOfItsArrivalTimes) {
    const TakeCase cases[] = {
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
    };
    for (const TakeCase& c : cases) {
        UseSong(c.division, c.song);
        ClearHistory();
        const std::vector<Ev> before = Body();
        Record(c, RecordMode::kMerge);
        std::vector<Ev> expected = before;
        expected.insert(expected.end(), c.recorded.begin(), c.recorded.end());
        EXPECT_EQ(Sorted(Body()), Sorted(expected)) << c.what;
        EXPECT_EQ(g_document.history.undo.size(), 1u) << c.what;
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

TEST_F(RecordingTest, ATakeWithNothingPlayedChangesNothing) {
    Use({NoteOn(0, 50, 90), NoteOff(10, 50)});
    Take take = BeginTake(Song(), 0, RecordMode::kReplace, 0, kStart);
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
    ASSERT_GT(row, g_view.notes.top);
    ASSERT_LT(row, g_view.notes.bottom);
    EXPECT_EQ(CountColour(left, row, right, row + 1, kRed), 0);
    ShowTakeInProgress(&take);
    PaintView();
    EXPECT_EQ(CountColour(left, row, right, row + 1, kRed), right - left);
    ShowTakeInProgress(nullptr);
    EXPECT_TRUE(Body().empty());
}

}  // namespace
