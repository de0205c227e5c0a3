/*
 * Drives the view's two scroll bars at three levels: requests passed straight to OnVerticalScroll
 * and OnHorizontalScroll, the mapping of FLTK events to such requests, and events handled by the
 * bars themselves. A request changes the position in g_view, and the bar has to show the same
 * value afterwards. The horizontal range depends on the song's end, so a test that loads a song
 * calls UpdateScrollRanges as well. FollowPlayback moves the same horizontal position while a song
 * plays, unless the user holds the bar.
 */
#include "view_test_support.h"

namespace {

// A line is one key and a page an octave of 12, so from 64 a line up gives 63 and a page up 52.
// Results are held within 0 to 127.
TEST_F(ViewTest, VerticalRequestsMoveByKeysAndOctaves) {
    struct Case {
        int start, request, track, expected;
    };
    // The thumb requests take the position passed in, with 200 cut to 127, while kScrollEnd and
    // the unlisted request 7 leave 64 alone although 10 is passed.
    const Case cases[] = {
        {64, kScrollLineUp, 0, 63},          {64, kScrollLineDown, 0, 65},   {64, kScrollPageUp, 0, 52},
        {64, kScrollPageDown, 0, 76},        {5, kScrollPageUp, 0, 0},       {120, kScrollPageDown, 0, 127},
        {64, kScrollThumbTrack, 100, 100},   {64, kScrollThumbPosition, 200, 127},
        {64, kScrollEnd, 10, 64},            {64, 7, 10, 64},
    };
    Fl_Scrollbar* bar = ScrollBar(kScrollVertical);
    ASSERT_TRUE(bar);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start << " request " << c.request);
        // Writing the field directly leaves the bar behind, so the bar value checked below must
        // come from the handler.
        g_view.keyPosition = c.start;
        OnVerticalScroll(c.request, c.track);
        EXPECT_EQ(g_view.keyPosition, c.expected);
        EXPECT_EQ(bar->value(), c.expected);
        EXPECT_EQ(bar->maximum(), 127);
    }
}

// A line is the division over 16 in whole ticks: 6 at division 96, 1 at 16 and 0 at 8, where the
// view stays at 40. A line back from 3 stops at tick 0.
TEST_F(ViewTest, HorizontalLinesAreSixteenthsAndPagesTheView) {
    struct Case {
        uint32_t division;
        int start, request, track, expected;
    };
    // Pages move by the 888 visible ticks, so 1000 goes back to 112. These results stay below the
    // song's end at 5000, so the range has no need to grow.
    const Case cases[] = {
        {96, 0, kScrollLineDown, 0, 6},      {96, 10, kScrollLineUp, 0, 4},    {96, 3, kScrollLineUp, 0, 0},
        {96, 0, kScrollPageDown, 0, 888},    {96, 1000, kScrollPageUp, 0, 112}, {96, 50, kScrollThumbTrack, 500, 500},
        {8, 40, kScrollLineDown, 0, 40},     {16, 40, kScrollLineDown, 0, 41},  {96, 40, kScrollEnd, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "division " << c.division << " from " << c.start << " request " << c.request);
        UseSong(c.division, {Msg(5000, 0xB0, 7, 1)});
        UpdateScrollRanges();
        g_view.scrollTick = c.start;
        OnHorizontalScroll(c.request, c.track);
        EXPECT_EQ(g_view.scrollTick, c.expected);
        EXPECT_EQ(ScrollBar(kScrollHorizontal)->value(), c.expected);
    }
}

// A flag left set would keep FollowPlayback from turning pages, so the end request has to clear
// it.
TEST_F(ViewTest, ScrollActionHoldsTheUserScrollingFlagUntilItEnds) {
    OnHorizontalScroll(kScrollThumbTrack, 10);
    EXPECT_TRUE(g_view.userScrolling);
    OnHorizontalScroll(kScrollEnd, 0);
    EXPECT_FALSE(g_view.userScrolling);
}

// The song's end does not stop paging. 900 + 888 = 1788 lies past the maximum of 1000, so the
// range gains a page and ends at 1888.
TEST_F(ViewTest, PagingPastTheEndGrowsTheRange) {
    UseSong(96, {Msg(1000, 0xB0, 7, 1)});
    UpdateScrollRanges();
    Fl_Scrollbar* bar = ScrollBar(kScrollHorizontal);
    EXPECT_EQ(bar->maximum(), 1000);
    g_view.scrollTick = 900;
    OnHorizontalScroll(kScrollPageDown, 0);
    EXPECT_EQ(g_view.scrollTick, 1788);
    EXPECT_EQ(bar->maximum(), 1888);
    // 2676 is past 1888 too, so another 888 is added; with the old maximum the bar could not show
    // the position.
    OnHorizontalScroll(kScrollPageDown, 0);
    EXPECT_EQ(g_view.scrollTick, 2676);
    EXPECT_EQ(bar->maximum(), 2776);
    EXPECT_EQ(bar->value(), 2676);
}

// Refreshing the ranges must not move the view: 30 and 200 survive, and the horizontal maximum is
// the song's end.
TEST_F(ViewTest, UpdateScrollRangesKeepsPositions) {
    UseSong(96, {Msg(3000, 0xB0, 7, 1)});
    OnVerticalScroll(kScrollThumbTrack, 30);
    OnHorizontalScroll(kScrollThumbTrack, 200);
    UpdateScrollRanges();
    EXPECT_EQ(ScrollBar(kScrollVertical)->value(), 30);
    EXPECT_EQ(ScrollBar(kScrollVertical)->maximum(), 127);
    EXPECT_EQ(ScrollBar(kScrollHorizontal)->value(), 200);
    EXPECT_EQ(ScrollBar(kScrollHorizontal)->maximum(), 3000);
}

// The toolkit's event as the bar's callback sees it.
void SetEvent(int event, int x, int y, int key = FL_Button + FL_LEFT_MOUSE, int dx = 0, int dy = 0) {
    // FLTK keeps the current event in static fields, so these values stay in force until the next
    // write; the tests that call this finish by writing zeros.
    Fl::e_number = event;
    Fl::e_x = x, Fl::e_y = y;
    Fl::e_keysym = key;
    Fl::e_dx = dx, Fl::e_dy = dy;
}

TEST_F(ViewTest, ScrollRequestsFromTheToolkitsEvents) {
    UseSong(96, {Msg(1000, 0xB0, 7, 1)});
    UpdateScrollRanges();
    Fl_Scrollbar* bar = ScrollBar(kScrollHorizontal);  // (96, 555), 904 x 16: arrows 16 wide
    struct Case {
        int event, x, key, dx, value, request;
    };
    // At value 0 the thumb sits beside the left arrow, which ends at x 112, so 115 hits it and 500
    // is trough to its right. At value 1000 the thumb is at the far end, and the same 500 asks for
    // a page up.
    const Case cases[] = {
        {FL_PUSH, 100, FL_Button + 1, 0, 0, kScrollLineUp},       {FL_PUSH, 990, FL_Button + 1, 0, 0, kScrollLineDown},
        {FL_PUSH, 500, FL_Button + 1, 0, 0, kScrollPageDown},     {FL_PUSH, 500, FL_Button + 1, 0, 1000, kScrollPageUp},
        {FL_PUSH, 115, FL_Button + 1, 0, 0, kScrollThumbTrack},   {FL_DRAG, 500, FL_Button + 1, 0, 0, kScrollThumbTrack},
        {FL_RELEASE, 500, FL_Button + 1, 0, 0, kScrollEnd},       {FL_MOUSEWHEEL, 500, 0, -1, 0, kScrollLineUp},
        {FL_MOUSEWHEEL, 500, 0, 1, 0, kScrollLineDown},           {FL_KEYBOARD, 500, FL_Left, 0, 0, kScrollLineUp},
        {FL_KEYBOARD, 500, FL_Page_Down, 0, 0, kScrollPageDown},  {FL_KEYBOARD, 500, FL_Home, 0, 0, kScrollThumbPosition},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event << " at " << c.x);
        // A window of 1 in a total of 1001 gives positions 0 to 1000.
        bar->value(c.value, 1, 0, 1001);
        SetEvent(c.event, c.x, 560, c.key, c.dx);
        EXPECT_EQ(ScrollRequestFromEvent(bar), c.request);
    }
    SetEvent(0, 0, 0, 0);
}

// One mouse action is a push and its release: the push moves the view and raises userScrolling,
// the release drops the flag without a second step.
TEST_F(ViewTest, ScrollBarEventsReachTheView) {
    UseSong(96, {Msg(5000, 0xB0, 7, 1)});
    UpdateScrollRanges();
    Fl_Scrollbar* bar = ScrollBar(kScrollHorizontal);
    SetEvent(FL_PUSH, 500, 560);  // the trough right of the thumb: a page
    bar->handle(FL_PUSH);
    EXPECT_EQ(g_view.scrollTick, 888);
    EXPECT_TRUE(g_view.userScrolling);
    SetEvent(FL_RELEASE, 500, 560);
    bar->handle(FL_RELEASE);
    EXPECT_EQ(g_view.scrollTick, 888);
    EXPECT_FALSE(g_view.userScrolling);

    SetEvent(FL_MOUSEWHEEL, 500, 560, 0, 1);  // a wheel turn is a whole action
    bar->handle(FL_MOUSEWHEEL);
    EXPECT_EQ(g_view.scrollTick, 894);
    EXPECT_FALSE(g_view.userScrolling);

    // At the end the bar cannot move and reports only the release: the click still counts.
    g_view.scrollTick = 5000;
    UpdateScrollRanges();
    // Brings the bar itself to its maximum, and the end request below closes this action before
    // the click starts a new one.
    OnHorizontalScroll(kScrollThumbPosition, 5000);
    OnHorizontalScroll(kScrollEnd, 0);
    SetEvent(FL_PUSH, 990, 560);  // the last arrow
    bar->handle(FL_PUSH);
    EXPECT_EQ(g_view.scrollTick, 5000);
    SetEvent(FL_RELEASE, 990, 560);
    bar->handle(FL_RELEASE);
    // The release makes up the missed line, 96 / 16 = 6 ticks, which passes the maximum and so
    // adds a page to it.
    EXPECT_EQ(g_view.scrollTick, 5006);
    EXPECT_EQ(bar->maximum(), 5000 + 888);
    EXPECT_FALSE(g_view.userScrolling);

    Fl_Scrollbar* vertical = ScrollBar(kScrollVertical);
    SetEvent(FL_PUSH, 990, 125);  // the top arrow
    vertical->handle(FL_PUSH);
    EXPECT_EQ(g_view.keyPosition, 63);
    SetEvent(FL_RELEASE, 990, 125);
    vertical->handle(FL_RELEASE);
    SetEvent(0, 0, 0, 0);
}

// FollowPlayback also records in playStateShown whether the song plays. The flag starts out true
// to show that a call with the song stopped clears it.
TEST_F(ViewTest, FollowPlaybackTurnsThePageAtTheRightEdge) {
    UseSong(96, {Msg(100000, 0xB0, 7, 1)});
    UpdateScrollRanges();
    g_view.playStateShown = true;
    FollowPlayback();
    EXPECT_FALSE(g_view.playStateShown);  // not playing

    ASSERT_EQ(MidiPlay(g_document.song), 1);
    struct Case {
        int scrollTick, position;
        bool userScrolling, follows;
    };
    // A width is 888 ticks, so from scroll tick 0 position 1000 lies between one and two widths
    // (888 and 1776), 500 below and 5000 above.
    const Case cases[] = {
        {0, 1000, false, true},     // one to two widths right: a page turn
        {0, 500, false, false},     // still in view
        {0, 5000, false, false},    // scrolled far away
        {3000, 1500, false, true},  // back to the start of a loop
        {0, 1000, true, false},     // while the user holds the bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scroll " << c.scrollTick << " position " << c.position);
        g_view.scrollTick = c.scrollTick;
        g_view.userScrolling = c.userScrolling;
        MidiSet(g_document.song, MIDI_SONG_POSITION_TICKS, static_cast<uint64_t>(c.position));
        FollowPlayback();
        // Playing is recorded even in the rows where the view stays put.
        EXPECT_TRUE(g_view.playStateShown);
        if (c.follows) {
            // The player moves on between the two calls, by far less than a page.
            EXPECT_GE(g_view.scrollTick, c.position);
            EXPECT_LT(g_view.scrollTick, c.position + 888);
            EXPECT_EQ(ScrollBar(kScrollHorizontal)->value(), g_view.scrollTick);
        } else {
            EXPECT_EQ(g_view.scrollTick, c.scrollTick);
        }
    }
    MidiStop(g_document.song);
}

}  // namespace
