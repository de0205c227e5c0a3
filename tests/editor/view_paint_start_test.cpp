#include "view_test_support.h"

#include "back_buffer.h"
#include "drawing_objects.h"

#include <FL/fl_draw.H>

namespace {

// The current track's content pass alone on white, read back from the note area's top to the
// window's bottom; during a move drag it reads the track from its first event on.
std::vector<uint8_t> ContentPixels(bool wholeTrack) {
    g_view.dragState = wholeTrack ? kDragMove : kDragNone;
    UpdateViewScale();
    std::vector<uint8_t> pixels(size_t{3} * kTestWidth * static_cast<size_t>(kTestTop + kTestHeight - g_view.notes.top));
    DrawIntoBackBuffer(
        [](void* result) {
            BeginBackBufferPass();
            DrawBox(0, 0, kTestWidth, kTestTop + kTestHeight, kPenNull, kBrushWhite);
            DrawTrackContent();
            EndBackBufferPass();
            fl_read_image(static_cast<uint8_t*>(result), 0, g_view.notes.top, kTestWidth,
                          kTestTop + kTestHeight - g_view.notes.top);
        },
        pixels.data());
    g_view.dragState = kDragNone;
    return pixels;
}

// Far left of a view at tick 7000: a bank select naming the program in view, and a note of key
// 60 from tick 2000 that a pass starting between the key's two note-ons would end at tick 2010
// instead of in the view; the track's longest note, it puts the pass's start at about tick 900.
std::vector<Ev> FarLeftSong() {
    std::vector<Ev> events = {Msg(0, 0xB0, 0, 121),      Msg(0, 0xB0, 32, 3),   NoteOn(0, 60, 90),
                              NoteOn(2000, 60, 90),      NoteOff(2010, 60),     NoteOff(8000, 60),
                              NoteOn(300, 72, 90),       NoteOff(6050, 72),     Msg1(7100, 0xC0, 25),
                              Text(0, 0x06, "A marker"), Msg(5990, 0xB0, 7, 64)};
    for (uint32_t tick = 0; tick < 8000; tick += 48) {
        const uint8_t key = static_cast<uint8_t>(40 + tick / 48 % 13);
        events.push_back(NoteOn(tick, key, 70));
        events.push_back(NoteOff(tick + 60, key));  // overlapping the next note of the key now and then
    }
    return events;
}

TEST_F(ViewTest, PaintFromNearTheViewDrawsWhatAWholePassDraws) {
    UseSong(96, FarLeftSong());
    g_view.controllerLane = kLaneVelocity;
    for (const int64_t scrollTick : {0, 150, 3000, 5950, 7000, 7900}) {
        SCOPED_TRACE(scrollTick);
        SetScrollTick(scrollTick);
        const std::vector<uint8_t> near = ContentPixels(false);
        EXPECT_TRUE(near == ContentPixels(true));
    }

    SetScrollTick(7000);
    ContentPixels(false);
    // The program change names its instrument by the bank selected at the track's start.
    const std::string name = LookupInstrumentName(121, 3, 25);
    ASSERT_FALSE(name.empty());
    ASSERT_NE(name, LookupInstrumentName(-1, -1, 25));
    bool named = false;
    for (int row = 0; row < 4 && !named; ++row)
        named = ShowsText(TickToX(7100), g_view.notes.top + 11 * row + ViewTextAscent(), name);
    EXPECT_TRUE(named);
    // The long note stands at the view's left edge.
    const int y = static_cast<int>((g_view.topKey - 60) * g_view.pixelsPerKey + g_view.notes.top + g_view.pixelsPerKey / 2);
    EXPECT_EQ(Pixel(g_view.notes.left + 2, y), kBlue);
}

}  // namespace
