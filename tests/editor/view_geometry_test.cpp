/*
 * Checks where the view's regions lie, how ticks and keys map to pixels and back, and how key
 * names and times are written as text. Inputs such as zoom, division, scroll position and drag
 * points are put into shared state, and UpdateViewScale then derives the scale in g_view that the
 * mappings use. A changed input therefore needs that call before a result is read. The pixel
 * numbers hold for one window size, with the note area at x 96 to 984 and y 120 to 555. The text
 * tests at the end need no view and so use no fixture.
 */
#include "view_test_support.h"

#include "zoom.h"

namespace {

TEST_F(ViewTest, LayoutPlacesTheFiveRegions) {
    // Rows are left, top, right, bottom, in the same order as `actual`, since the loop pairs them
    // by index. The 16 pixels left free right of the notes and between notes and lane are the
    // scroll bars'.
    const ViewRect expected[] = {
        {0, 80, 1000, 100}, {0, 100, 1000, 120}, {0, 120, 96, 555}, {96, 120, 984, 555}, {96, 571, 1000, 700},
    };
    const ViewRect actual[] = {g_view.ruler, g_view.strip, g_view.keyboard, g_view.notes, g_view.lane};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].left, expected[i].left);
        EXPECT_EQ(actual[i].top, expected[i].top);
        EXPECT_EQ(actual[i].right, expected[i].right);
        EXPECT_EQ(actual[i].bottom, expected[i].bottom);
    }
}

TEST_F(ViewTest, LayoutPutsTheScrollBarsBesideTheNoteArea) {
    Fl_Scrollbar* horizontal = ScrollBar(kScrollHorizontal);
    Fl_Scrollbar* vertical = ScrollBar(kScrollVertical);
    ASSERT_TRUE(horizontal && vertical);
    EXPECT_EQ(horizontal->x(), 96);
    EXPECT_EQ(horizontal->y(), 555);
    EXPECT_EQ(horizontal->w(), 1000 - 96);
    EXPECT_EQ(horizontal->h(), 16);
    EXPECT_EQ(vertical->x(), 984);
    EXPECT_EQ(vertical->y(), 120);
    EXPECT_EQ(vertical->w(), 16);
    EXPECT_EQ(vertical->h(), 555 - 120);
}

// Right and bottom edges count as inside, so a point on a shared edge lies in two regions and the
// one higher up or further left wins: y 100 is still ruler, 101 is strip. The scroll bars' pixels,
// such as (985, 300) and (500, 560), belong to no region, while left of the horizontal bar lies
// the lane splitter.
TEST_F(ViewTest, SharedEdgesBelongToTheEarlierRegion) {
    struct Case {
        int x, y, region;
    };
    const Case cases[] = {
        {500, 79, kRegionNone},     {500, 80, kRegionRuler},   {500, 100, kRegionRuler},
        {500, 101, kRegionStrip},   {500, 120, kRegionStrip},  {96, 121, kRegionKeyboard},
        {0, 555, kRegionKeyboard},  {97, 121, kRegionNotes},   {984, 555, kRegionNotes},
        {0, 560, kRegionLaneSplitter}, {95, 571, kRegionLaneSplitter}, {0, 699, kRegionNone},
        {985, 300, kRegionNone},    {500, 560, kRegionNone},   {500, 571, kRegionLane},
        {1000, 700, kRegionLane},   {1001, 700, kRegionNone},  {-1, 300, kRegionNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(HitTestArea(c.x, c.y), c.region);
    }
}

TEST_F(ViewTest, ScaleAtZoom100AndDivision96) {
    EXPECT_DOUBLE_EQ(g_view.pixelsPerTick, 1.0);
    EXPECT_DOUBLE_EQ(g_view.pixelsPerKey, 11.0);
    EXPECT_EQ(g_view.visibleTicks, 888);  // the note area's width
    // c = 63, lane 129 / 11, half the note area 435 / 22, keyboard and lane 580 / 11; the
    // lowest key is the one on the note area's last row, 39 rows below.
    EXPECT_EQ(g_view.bottomKey, 45);
    // The note area shows 435 / 11 = 39 whole rows, so the top key is 45 + 39.
    EXPECT_EQ(g_view.topKey, 84);
}

// x is 96 + (tick - scrollTick) * pixelsPerTick, with the fraction dropped: at division 480 a tick
// is 0.2 pixels, so tick 7 lands at 96 + 1.4, which is 97. A tick left of the view is not clamped:
// tick 0 at scroll 100 gives -4.
TEST_F(ViewTest, TickAndKeyMapping) {
    struct Case {
        double zoom;
        int32_t division, scrollTick, tick, x;
    };
    const Case ticks[] = {
        {100, 96, 0, 0, 96},     {100, 96, 0, 96, 192},    {100, 96, 50, 96, 142},
        {100, 480, 0, 480, 192}, {100, 480, 0, 7, 97},     {200, 96, 0, 96, 288},
        {5, 96, 0, 100, 101},    {100, 96, 100, 0, -4},
    };
    for (const Case& c : ticks) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " division " << c.division << " tick " << c.tick);
        SetZoomPercent(c.zoom);
        g_document.divisionCache = c.division;
        SetScrollTick(c.scrollTick);
        UpdateViewScale();
        EXPECT_EQ(TickToX(c.tick), c.x);
    }
    SetZoomPercent(100);
    g_document.divisionCache = 480;
    SetScrollTick(1000);
    UpdateViewScale();
    // The way back at 0.2 pixels per tick: one pixel is 5 ticks, so x 97 is 1005 and 96 pixels are
    // 480 ticks.
    EXPECT_EQ(XToTick(96), 1000);
    EXPECT_EQ(XToTick(97), 1005);
    EXPECT_EQ(XToTick(192), 1480);

    g_document.divisionCache = 96;
    UpdateViewScale();
    EXPECT_EQ(KeyToY(84), 120);
    // 24 rows of 11 pixels below key 84: 120 + 264. Key 60 then owns y 384 to 394.
    EXPECT_EQ(KeyToY(60), 384);
    EXPECT_EQ(YToKey(384), 60);
    EXPECT_EQ(YToKey(394), 60);
    EXPECT_EQ(YToKey(395), 59);
    // Needs rounding down, not towards zero, which would give 84 here.
    EXPECT_EQ(YToKey(119), 85);  // a pixel above the note area is the next key up
}

// The zoom is time's; the key rows grow with a zoom of their own.
TEST_F(ViewTest, ZoomKeepsTheLeftTickAndTheRowsGrowApart) {
    SetScrollTick(300);
    SetZoomPercent(200);
    UpdateViewScale();
    EXPECT_EQ(XToTick(96), 300);
    EXPECT_EQ(g_view.visibleTicks, 444);
    EXPECT_DOUBLE_EQ(g_view.pixelsPerKey, 11.0);
    // The key zoom reaches g_view without an UpdateViewScale call here, and leaves the time scale
    // as it was.
    SetKeyZoomPercent(200);
    EXPECT_DOUBLE_EQ(g_view.pixelsPerKey, 22.0);
    EXPECT_EQ(g_view.visibleTicks, 444);
}

// The deltas are pointer minus anchor, so dragging to an earlier tick is negative: 40 - 100 = -60.
TEST_F(ViewTest, DragDeltasFollowThePointer) {
    g_view.anchorTick = 100, g_view.mouseTick = 40;
    g_view.anchorKey = 60, g_view.mouseKey = 65;
    UpdateViewScale();
    EXPECT_EQ(g_view.dragTickDelta, -60);
    EXPECT_EQ(g_view.dragKeyDelta, 5);
}

TEST_F(ViewTest, DivisionZeroScalesAsDivisionOne) {
    g_document.divisionCache = 0;
    UpdateViewScale();
    EXPECT_DOUBLE_EQ(g_view.pixelsPerTick, 96.0);
    // 888 pixels at 96 per tick are 9.25 ticks, cut to 9.
    EXPECT_EQ(g_view.visibleTicks, 9);
    PaintView();  // paints without dividing by zero
}

// The number is key / 12 in two digits, counted from 00, and the letter comes from key % 12: 127
// is 10 * 12 + 7, a G.
TEST(ViewText, KeyNames) {
    const std::pair<int, const char*> cases[] = {
        {0, "00-C"}, {1, "00-C#"}, {11, "00-B"}, {60, "05-C"}, {69, "05-A"}, {118, "09-A#"}, {120, "10-C"}, {127, "10-G"},
    };
    for (const auto& [key, name] : cases) EXPECT_EQ(FormatKeyName(key), name) << key;
}

// Microseconds below a millisecond are cut off, so 65042999 still reads 042. Minutes have at least
// two digits and never roll over into hours: 6000000000 reads 100 minutes.
TEST(ViewText, ClockTimes) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "00:00:000"},          {500000, "00:00:500"},       {65042000, "01:05:042"},
        {65042999, "01:05:042"},   {599999999, "09:59:999"},    {600000000, "10:00:000"},
        {6000000000, "100:00:000"},
    };
    for (const auto& [micros, text] : cases) EXPECT_EQ(FormatClockTime(micros), text) << micros;
}

// The ruler's labels read as the time they are: a tick whose time comes out a microsecond
// short of a second, as after a tempo change, reads as that second.
TEST(ViewText, RulerTimesRoundToTheMillisecond) {
    // Half a millisecond rounds up, and the carry must reach the seconds and minutes: 599999500
    // becomes 600000 ms and reads 10:00:000, while one microsecond less stays at 09:59:999.
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "00:00:000"},         {499, "00:00:000"},        {500, "00:00:001"},        {999999, "00:01:000"},
        {3999999, "00:04:000"},   {65042499, "01:05:042"},   {65042500, "01:05:043"},   {599999500, "10:00:000"},
        {599999499, "09:59:999"},
    };
    for (const auto& [micros, text] : cases) EXPECT_EQ(FormatRulerTime(micros), text) << micros;
}

}  // namespace
