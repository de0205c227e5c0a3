// The song's time range through the toolkit's own events: dragged in the ruler on the grid (Alt:
// freely), extended with Shift, cleared by a click, Escape or the command, set at the play
// position by keys; drawn on the ruler, behind the notes and on the overview; and the player's
// loop kept on it.
#include "view_test_support.h"

#include "note_operations.h"

namespace {

constexpr uint32_t kShade = 0xDDE8F7, kBand = 0x3F74C8;

struct Range {
    uint32_t start, end;
    bool operator==(const Range& o) const { return start == o.start && end == o.end; }
};
std::ostream& operator<<(std::ostream& os, const Range& r) { return os << r.start << ".." << r.end; }

class TimeRangeTest : public ViewTest {
protected:
    // Real pointer events reach the view where the window has it, below the whole toolbar.
    void SetUp() override {
        viewTop_ = kToolbarHeight;
        ViewTest::SetUp();
        ShowMainWindow();
        Use({NoteOn(0, 60, 90), NoteOff(96, 60)});
        SetGrid(kGrid16);  // 24 ticks at 96 a quarter
    }
    void TearDown() override {
        Fl::e_state = 0;
        ViewTest::TearDown();
    }
    // The pixel whose tick is exactly `tick` where one is (a tick is about a pixel at this zoom).
    static int X(int tick) {
        for (int x = TickToX(tick) - 1; x <= TickToX(tick) + 2; ++x)
            if (XToTick(x) == tick) return x;
        return TickToX(tick);
    }
    static int RulerY() { return (g_view.ruler.top + g_view.ruler.bottom) / 2; }
    static void Press(int tick, int state) { SendMouse(FL_PUSH, X(tick), RulerY(), state); }
    static void DragTo(int tick, int state) { SendMouse(FL_DRAG, X(tick), RulerY(), state); }
    static void Release(int tick, int state) { SendMouse(FL_RELEASE, X(tick), RulerY(), state); }
    static void DragInRuler(int fromTick, int toTick, int state) {
        Press(fromTick, state);
        DragTo(toTick, state);
        Release(toTick, state);
    }
    static Range Chosen() { return {g_document.range.startTick, g_document.range.endTick}; }
    // The player's loop as the shell keeps it.
    Range Loop() const {
        return {static_cast<uint32_t>(MidiGet(Song(), MIDI_SONG_LOOP_START)),
                static_cast<uint32_t>(MidiGet(Song(), MIDI_SONG_LOOP_END))};
    }
    uint64_t PlayPosition() const { return MidiGet(Song(), MIDI_SONG_POSITION_TICKS); }
};

// A drag chooses the range between the grid lines nearest to its ends, in either direction;
// with Alt or the grid off it takes the ticks themselves. The press moves the play position.
TEST_F(TimeRangeTest, ADragChoosesARangeOnTheGrid) {
    const struct {
        GridId grid;
        int from, to, state;
        Range range;
    } cases[] = {
        {kGrid16, 10, 100, 0, {0, 96}},      {kGrid16, 100, 13, 0, {24, 96}},
        {kGrid16, 10, 100, FL_ALT, {10, 100}}, {kGridOff, 10, 100, 0, {10, 100}},
        {kGrid4, 50, 500, 0, {96, 480}},     {kGrid16, 30, 500, 0, {24, 504}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " grid " << c.grid);
        ClearTimeRange();
        SetGrid(c.grid);
        DragInRuler(c.from, c.to, c.state);
        EXPECT_EQ(Chosen(), c.range);
        EXPECT_EQ(Loop(), c.range);
        EXPECT_EQ(PlayPosition(), static_cast<uint64_t>(c.from));
        EXPECT_EQ(g_document.history.undo.size(), 0u);  // no edit of the song
    }
}

// Shift moves the end nearer to the pointer and leaves the play position; without a range it
// spans from the play position.
TEST_F(TimeRangeTest, ShiftExtendsTheRange) {
    const struct {
        const char* what;
        Range before;
        int from, to;  // a click where they are equal
        Range after;
    } cases[] = {
        {"click after it", {96, 192}, 250, 250, {96, 240}},
        {"click near its start", {96, 192}, 110, 110, {120, 192}},
        {"click before it", {96, 192}, 20, 20, {24, 192}},
        {"drag its end", {96, 192}, 190, 300, {96, 288}},
        {"drag its start across its end", {96, 192}, 100, 400, {192, 408}},
        {"click without a range", {0, 0}, 100, 100, {30, 96}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetTimeRange({c.before.start, c.before.end});
        MidiSet(Song(), MIDI_SONG_POSITION_TICKS, 30);
        if (c.from == c.to) {
            Press(c.from, FL_SHIFT);
            Release(c.from, FL_SHIFT);
        } else {
            DragInRuler(c.from, c.to, FL_SHIFT);
        }
        EXPECT_EQ(Chosen(), c.after);
        EXPECT_EQ(Loop(), c.after);
        EXPECT_EQ(PlayPosition(), 30u);
    }
}

// A click without a drag (a tremble of a pixel is none), Escape and the command clear the range;
// the click still moves the play position. The player's loop goes back to the whole song.
TEST_F(TimeRangeTest, AClickEscapeAndTheCommandClearIt) {
    const struct {
        const char* what;
        std::function<void()> clear;
    } cases[] = {
        {"click", [] { DragInRuler(300, 300, 0); }},
        {"trembling click", [] {
             Press(300, 0);
             DragTo(301, 0);
             Release(301, 0);
         }},
        {"escape", [] { EXPECT_TRUE(SendKey(FL_Escape)); }},
        {"command", [] { RunCommand(kCmdClearRange); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DragInRuler(96, 192, 0);
        ASSERT_EQ(Loop(), (Range{96, 192}));
        c.clear();
        EXPECT_FALSE(RangeChosen(g_document.range));
        EXPECT_EQ(Loop().end, 0u);
    }
    EXPECT_EQ(PlayPosition(), 96u);  // where the last drag was pressed
    DragInRuler(300, 300, 0);
    EXPECT_EQ(PlayPosition(), 300u);
}

// The keys and the commands set the start and the end at the play position; a start at or
// after the end leaves the range empty until an end after it comes.
TEST_F(TimeRangeTest, KeysAndCommandsSetItsEndsAtThePlayPosition) {
    const struct {
        uint64_t position;
        int key, command;  // the key, else the command
        Range range;
        bool chosen;
    } steps[] = {
        {100, '[', -1, {100, 0}, false},        {300, ']', -1, {100, 300}, true},
        {200, -1, kCmdRangeStart, {200, 300}, true}, {150, -1, kCmdRangeEnd, {200, 150}, false},
        {400, ']', -1, {200, 400}, true},       {500, '[', -1, {500, 400}, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.position);
        MidiSet(Song(), MIDI_SONG_POSITION_TICKS, s.position);
        if (s.key >= 0) {
            EXPECT_TRUE(SendKey(s.key));
        } else {
            RunCommand(s.command);
        }
        EXPECT_EQ(Chosen(), s.range);
        EXPECT_EQ(RangeChosen(g_document.range), s.chosen);
        // The player loops the range, or the whole song while it is empty.
        EXPECT_EQ(Loop(), (Range{s.range.start, s.chosen ? s.range.end : 0}));
    }
    // With Ctrl the keys are no range keys.
    MidiSet(Song(), MIDI_SONG_POSITION_TICKS, 50);
    SendKey('[', FL_CTRL);
    EXPECT_EQ(Chosen().start, 500u);
}

// The loop toggle loops the range; an edit keeps the loop on it, and a new song has none.
TEST_F(TimeRangeTest, TheLoopFollowsTheRangeThroughEditsAndANewSong) {
    DragInRuler(96, 384, 0);
    RunCommand(kCmdLoop);
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_LOOP), 1u);
    InsertNote(0, 200, 64, 24);
    EXPECT_EQ(Loop(), (Range{96, 384}));
    ModalScript({{kAnswerNo, ""}});  // the changes are not saved
    RunCommand(kCmdNew);
    ASSERT_TRUE(g_document.history.undo.empty());  // a new song, not the edited one
    EXPECT_FALSE(RangeChosen(g_document.range));
    EXPECT_EQ(Loop(), (Range{0, 0}));
}

// The range shades the ruler and the note area behind the grid and the notes, marks the ruler's
// foot and the overview's top with a band, and leaves the rest as it was.
TEST_F(TimeRangeTest, ItIsDrawnOnTheRulerBehindTheNotesAndOnTheOverview) {
    Use({NoteOn(120, 60, 90), NoteOff(180, 60)});
    ShowOverview(true);
    SetTimeRange({99, 195});
    PaintView();
    const ViewRect& r = g_view.ruler;
    const ViewRect& o = g_view.overview;
    const int emptyY = KeyToY(64) + 3, noteY = KeyToY(60) + 5;
    // Ticks off the grid's lines (every 6 ticks at this zoom) and the ruler's labels.
    const struct {
        int x, y;
        uint32_t colour;
    } pixels[] = {
        {X(151), emptyY, kShade},    {X(98), emptyY, kWhite},       {X(196), emptyY, kWhite},
        {X(99), emptyY, kShade},     {X(194), emptyY, kShade},      {X(192), emptyY, 0x606060},  // a beat line
        {X(151), noteY, kBlue},      {X(175), r.top + 3, kShade},   {X(175), r.bottom - 3, kBand},
        {X(98), r.bottom - 3, kWhite},
    };
    for (const auto& p : pixels) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << ", " << p.y;
    // The overview spans the song's 180 ticks: the band starts at 99 / 180 of it and reaches its end.
    const int width = o.right - o.left;
    EXPECT_EQ(Pixel(o.right - 2, o.top + 1), kBand);
    EXPECT_EQ(Pixel(o.left + width * 99 / 180 + 1, o.top + 1), kBand);
    EXPECT_NE(Pixel(o.left + width / 2, o.top + 1), kBand);
    ClearTimeRange();
    PaintView();
    EXPECT_EQ(Pixel(X(151), emptyY), kWhite);
    EXPECT_NE(Pixel(o.right - 2, o.top + 1), kBand);
}

}  // namespace
