#include "view_test_support.h"

#include "back_buffer.h"
#include <FL/fl_draw.H>
#include "drawing_objects.h"
#include "text_resources.h"

#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>

namespace {

constexpr uint32_t kLyricGreen = 0x008000;

// The content pass alone, for the value it hands to the tip.
int32_t ContentTip() {
    UpdateViewScale();
    int32_t tip = -1;
    DrawIntoBackBuffer(
        [](void* result) {
            BeginBackBufferPass();
            *static_cast<int32_t*>(result) = DrawTrackContent();
            EndBackBufferPass();
        },
        &tip);
    return tip;
}

TEST_F(ViewTest, NoteBarsAreBlueAndSelectedOnesRed) {
    Ev selected = NoteOn(384, 62, 50);
    selected.mark = 1;
    UseSong(96, {NoteOn(96, 60, 100), NoteOff(192, 60), selected, NoteOff(480, 62)});
    PaintView();
    // Key 60 from tick 96 to 192: (192, 384)-(288, 395).
    EXPECT_EQ(Pixel(240, 390), kBlue);
    EXPECT_EQ(Pixel(192, 390), kBlack);
    EXPECT_EQ(Pixel(287, 390), kBlack);
    EXPECT_EQ(Pixel(240, 384), kBlack);
    EXPECT_EQ(Pixel(240, 394), kBlack);
    EXPECT_NE(Pixel(240, 395), kBlue);
    // Key 62 from tick 384 to 480, selected: (480, 362)-(576, 373).
    EXPECT_EQ(Pixel(530, 367), kRed);
}

TEST_F(ViewTest, VelocityBarsStandInTheLane) {
    UseSong(96, {NoteOn(96, 60, 100), NoteOff(192, 60), NoteOn(384, 62, 50), NoteOff(480, 62)});
    PaintView();
    // Velocity 100: top at 700 - 102 = 598, a sixteenth of a quarter (6 ticks) plus one pixel wide.
    EXPECT_EQ(Pixel(195, 597), kWhite);
    EXPECT_EQ(Pixel(195, 598), kBlack);
    EXPECT_EQ(Pixel(195, 650), kBlue);
    EXPECT_EQ(Pixel(198, 650), kBlack);
    EXPECT_EQ(Pixel(199, 650), kWhite);
    EXPECT_EQ(Pixel(485, 647), kWhite);
    EXPECT_EQ(Pixel(485, 648), kBlack);

    g_view.mouseTick = 96;  // the bar under the pointer is red and gives the tip
    PaintView();
    EXPECT_EQ(Pixel(195, 650), kRed);
    EXPECT_EQ(ContentTip(), 100);
    g_view.mouseTick = 97;
    EXPECT_EQ(ContentTip(), -1);
}

TEST_F(ViewTest, NotesJustOutsideTheNoteArea) {
    UseSong(96, {NoteOn(96, 85, 100), NoteOff(192, 85), NoteOn(288, 45, 60), NoteOff(384, 45)});
    LayoutView(kTestTop, kTestWidth, 703);  // note area bottom 558; key 45's row is 549-560
    UpdateViewScale();
    ASSERT_EQ(g_view.topKey, 84);
    PaintView();
    // Key 85 starts above the note area: no bar, but its velocity bar.
    EXPECT_EQ(CountColour(193, 103, 287, 119, kBlue), 0);
    EXPECT_EQ(Pixel(195, 650), kBlue);
    // Key 45 ends 2 pixels below the note area and is drawn.
    EXPECT_EQ(Pixel(430, 552), kBlue);
}

// The window's pixel at (x, y) as 0xRRGGBB.
uint32_t WindowPixel(Fl_Window* window, int x, int y) {
    window->make_current();
    uint8_t rgb[3] = {0, 0, 0};
    fl_read_image(rgb, x, y, 1, 1);
    return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}

TEST_F(ViewTest, ValueTipSitsLeftOfAndAboveThePointer) {
    UseSong(96, {NoteOn(96, 60, 100), NoteOff(192, 60)});
    Fl_Window* window = MainWindow();
    window->resize(0, 0, kTestWidth, kTestHeight);
    window->show();
    Fl::check();
    ResizeView(kTestTop, kTestWidth, kTestHeight);
    g_view.mouseTick = 96;
    g_view.pointerX = 400, g_view.pointerY = 690;
    PaintView();
    uint8_t r, g, b;
    Fl::get_color(Fl_Tooltip::color(), r, g, b);
    const uint32_t tipColour = uint32_t{r} << 16 | uint32_t{g} << 8 | b;
    // The box ends one pixel left of and above the pointer, with a black frame.
    EXPECT_EQ(WindowPixel(window, 399, 689), kBlack);
    EXPECT_EQ(WindowPixel(window, 398, 688), tipColour);
    EXPECT_NE(WindowPixel(window, 400, 688), tipColour);

    g_view.pointerY = 580;  // too close to the lane's top: the box hangs from it
    PaintView();
    EXPECT_EQ(WindowPixel(window, 399, 571), kBlack);
    EXPECT_EQ(WindowPixel(window, 398, 572), tipColour);
    window->hide();
}

TEST_F(ViewTest, PitchBendAndControllerLanes) {
    UseSong(96, {Msg(96, 0xE0, 0x00, 0x40), Msg(192, 0xB0, 7, 50), Msg(288, 0xB0, 10, 90)});
    SetControllerLane(kLanePitchBend);
    PaintView();
    // Bend 8192 reads 63: the bar's top 65 pixels above the lane's bottom.
    EXPECT_EQ(Pixel(195, 634), kWhite);
    EXPECT_EQ(Pixel(195, 635), kBlack);
    EXPECT_EQ(Pixel(195, 660), kBlue);
    EXPECT_EQ(Pixel(291, 690), kWhite);
    g_view.mouseTick = 96;
    EXPECT_EQ(ContentTip(), 64);  // the tip shows data byte 2

    SetControllerLane(ControllerLane{7});
    g_view.mouseTick = -1;
    PaintView();
    EXPECT_EQ(Pixel(195, 690), kWhite);
    EXPECT_EQ(Pixel(291, 647), kWhite);
    EXPECT_EQ(Pixel(291, 648), kBlack);
    EXPECT_EQ(Pixel(291, 690), kBlue);
    EXPECT_EQ(Pixel(387, 690), kWhite);
}

TEST_F(ViewTest, LabelsStackInRows) {
    UseSong(96, {Text(0, 0x01, "Hello"), Text(0, 0x06, "Hello"), Text(600, 0x05, "Hello")});
    PaintView();
    // The play line lies on tick 0 (x 96); the labels are searched right of it.
    const int red = TopRowWithColour(98, 120, 160, 160, kRed);
    const int blue = TopRowWithColour(98, 120, 160, 170, kBlue);
    const int green = TopRowWithColour(698, 120, 760, 160, kLyricGreen);
    ASSERT_GE(red, 120);
    EXPECT_EQ(blue - red, 11);  // same tick: the next row
    EXPECT_EQ(green, red);      // after the end of all labels before it: row 0 again
}

TEST_F(ViewTest, LabelLeftOfTheViewIsDrawnWhileItReachesNear) {
    UseSong(96, {Text(0, 0x01, "A label long enough to reach into the view"), Msg(2000, 0xB0, 7, 1)});
    SetScrollTick(60);
    PaintView();
    EXPECT_GT(CountColour(98, 120, 300, 140, kRed), 10);
}

TEST_F(ViewTest, EventIconsInTheStrip) {
    UseSong(96, {Tempo(200, 500000), Msg(900, 0xB0, 7, 1)});
    g_view.eventCategory = kCategoryProgram;
    PaintView();
    // The tempo icon at (296 - 4, 102), 16 x 16.
    const int plainWhite = CountColour(292, 102, 308, 118, kWhite);
    EXPECT_LT(plainWhite, 16 * 16 - 20);
    std::vector<uint32_t> plain;
    for (int y = 102; y < 118; ++y)
        for (int x = 292; x < 308; ++x) plain.push_back(Pixel(x, y));

    // Under the pointer and of the current category it is drawn selected.
    g_view.eventCategory = kCategoryTempo;
    g_view.mouseTick = 200;
    PaintView();
    std::vector<uint32_t> selected;
    for (int y = 102; y < 118; ++y)
        for (int x = 292; x < 308; ++x) selected.push_back(Pixel(x, y));
    EXPECT_NE(plain, selected);

    // A strip drag hides it at its old place; the insert icon follows the pointer.
    g_view.dragState = kDragStrip;
    g_view.anchorTick = 200;
    g_view.mouseTick = 600;
    PaintView();
    EXPECT_EQ(CountColour(292, 102, 308, 118, kWhite), 16 * 16);
    EXPECT_LT(CountColour(692, 102, 708, 118, kWhite), 16 * 16 - 20);
}

TEST_F(ViewTest, MoveAndResizeOutlines) {
    Ev note = NoteOn(384, 60, 100);
    note.mark = 1;
    UseSong(96, {note, NoteOff(480, 60), Msg(2000, 0xB0, 7, 1)});
    struct Case {
        DragState dragState;
        int anchorTick, mouseTick;
        int left, right, top;  // outline's top row from left to right - 1
        bool red;
    };
    const Case cases[] = {
        {kDragMove, 400, 300, 380, 476, 384, false},    // 100 ticks left
        {kDragMove, 400, 0, 97, 176, 384, true},        // would start before tick 0
        {kDragResize, 480, 520, 480, 616, 383, false},  // the end 40 ticks later
        {kDragResize, 384, -10, 97, 576, 383, true},    // the start before tick 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.dragState << " to " << c.mouseTick);
        g_view.dragState = c.dragState;
        g_view.anchorTick = c.anchorTick, g_view.anchorKey = 60;
        g_view.resizedEndTick = c.dragState == kDragResize ? c.anchorTick : -1;
        g_view.mouseTick = c.mouseTick, g_view.mouseKey = 60;
        PaintView();
        const int width = c.right - c.left;
        if (c.red) {
            EXPECT_EQ(CountColour(c.left, c.top, c.right, c.top + 1, kRed), width);
        } else {
            const int dots = CountColour(c.left, c.top, c.right, c.top + 1, kBlack);
            EXPECT_GT(dots, width / 4);
            EXPECT_LT(dots, width);
        }
    }
}

TEST_F(ViewTest, EventLabels) {
    auto label = [](uint64_t kind, const Ev& value, int msb = -1, int lsb = -1) {
        EventArray array({value});
        return EventLabel(kind, array.events[0], msb, lsb);
    };
    const std::string other = UiString(42);
    EXPECT_EQ(label(MIDI_FLAG_TEMPO, Tempo(0, 500000)), "120" + UiString(41));
    EXPECT_EQ(label(MIDI_FLAG_TEMPO, Tempo(0, 600000)), "100" + UiString(41));
    EXPECT_EQ(label(MIDI_FLAG_TEMPO, Meta(0, 0x51, {0x07, 0xA1})), "?" + UiString(41));
    EXPECT_EQ(label(MIDI_FLAG_TEMPO, Tempo(0, 0)), "?" + UiString(41));
    EXPECT_EQ(label(MIDI_FLAG_TEXT, Meta(0, 0x01, {'H', 'i', 0, 'x'})), "Hi");
    EXPECT_EQ(label(MIDI_FLAG_MARKER, Text(0, 0x06, "Verse")), "Verse");
    EXPECT_EQ(label(MIDI_FLAG_PROGRAM_CHANGE, Msg1(0, 0xC9, 25)), InstrumentName(25));
    EXPECT_EQ(label(MIDI_FLAG_PROGRAM_CHANGE, Msg1(0, 0xC0, 25), 121, 3), InstrumentName(3 * 128 + 25));
    EXPECT_EQ(label(MIDI_FLAG_PROGRAM_CHANGE, Msg1(0, 0xC0, 122), 5), InstrumentName(5 * 128 + 122));
    EXPECT_EQ(label(MIDI_FLAG_PROGRAM_CHANGE, Msg1(0, 0xC0, 25), 64),
              UiString(39) + UiString(16) + "64" + UiString(40) + "25");
    EXPECT_EQ(label(MIDI_FLAG_PROGRAM_CHANGE, Msg1(0, 0xC0, 25), 64, 2),
              UiString(39) + UiString(16) + "2" + UiString(40) + "25");
    // Time and key signatures as people read them; one the program cannot read in hex.
    EXPECT_EQ(label(MIDI_FLAG_TIME_SIGNATURE, Meta(0, 0x58, {4, 2, 0x18, 8})), "4/4");
    EXPECT_EQ(label(MIDI_FLAG_TIME_SIGNATURE, Meta(0, 0x58, {6, 3, 0x18, 8})), "6/8");
    EXPECT_EQ(label(MIDI_FLAG_TIME_SIGNATURE, Meta(0, 0x58, {0, 2, 0x18, 8})), other + "58): 0x00 0x02 0x18 0x08 ");
    EXPECT_EQ(label(MIDI_FLAG_TIME_SIGNATURE, Meta(0, 0x58, {4, 7, 0x18, 8})), other + "58): 0x04 0x07 0x18 0x08 ");
    EXPECT_EQ(label(MIDI_FLAG_KEY_SIGNATURE, Meta(0, 0x59, {1, 0})), "G major");
    EXPECT_EQ(label(MIDI_FLAG_KEY_SIGNATURE, Meta(0, 0x59, {1, 1})), "E minor");
    EXPECT_EQ(label(MIDI_FLAG_KEY_SIGNATURE, Meta(0, 0x59, {0xF8, 0})), other + "59): 0xf8 0x00 ");
    EXPECT_EQ(label(MIDI_FLAG_SYSTEM_EXCLUSIVE, Ev{0, 0xF0, {0x7E, 0xF7}}), other + "f0): 0x7e 0xf7 ");
    EXPECT_EQ(label(MIDI_FLAG_CHANNEL_PRESSURE, Msg1(0, 0xD3, 0x40)), other + "d3): 0x40 0x00");
    EXPECT_EQ(label(MIDI_FLAG_KEY_PRESSURE, Msg(0, 0xA1, 60, 0x7F)), other + "a1): 0x3c 0x7f");
    EXPECT_EQ(label(MIDI_FILTER_NOTE_SPAN, NoteOn(0, 60, 1)), "");
    EXPECT_EQ(label(MIDI_FLAG_CONTROL_CHANGE, Msg(0, 0xB0, 7, 1)), "");
}

// The strip's signatures read as people read them, in the other events' purple, at the top of
// the note area; one that cannot be read shows its bytes.
TEST_F(ViewTest, SignatureLabelsAreReadable) {
    UseSong(96, {Meta(0, 0x58, {3, 2, 24, 8}), Meta(200, 0x59, {0xFD, 1}), Meta(400, 0x58, {0, 2, 24, 8})});
    PaintView();
    const int baseline = g_view.notes.top + ViewTextAscent();
    EXPECT_TRUE(ShowsText(TickToX(0), baseline, "3/4", 0x800080));
    EXPECT_TRUE(ShowsText(TickToX(200), baseline, "C minor", 0x800080));
    EXPECT_TRUE(ShowsText(TickToX(400), baseline, UiString(42) + "58): 0x00 0x02 0x18 0x08 ", 0x800080));
}

TEST_F(ViewTest, InstrumentNamesByBank) {
    struct Case {
        int msb, lsb, program, name;  // a line of the names file; -1: no name
    };
    const Case cases[] = {
        {-1, -1, -1, -1},   {-1, -1, 5, 5},      {-1, 7, 5, 5},       {0, -1, 5, 5},
        {9, 0, 125, 1277},  {10, 0, 5, -1},      {120, -1, 8, 1288},  {120, 9, 127, 1407},
        {121, 3, 5, 389},   {121, 10, 5, -1},    {121, -1, 5, -1},    {64, 0, 5, -1},
        {5, -1, 128, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.msb << "/" << c.lsb << "/" << c.program);
        if (c.name >= 0) {
            ASSERT_FALSE(InstrumentName(c.name).empty());
        }
        EXPECT_EQ(LookupInstrumentName(c.msb, c.lsb, c.program), c.name < 0 ? std::string() : InstrumentName(c.name));
    }
}

TEST_F(ViewTest, EmptyTrackPaintsTheFrameOnly) {
    g_view.currentTrack = 5;  // no such track
    PaintView();
    EXPECT_EQ(Pixel(500, 300), kWhite);
    EXPECT_EQ(ContentTip(), -1);
}

}  // namespace
