#include "view_test_support.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr int kGridY = 300;  // a row of the note area clear of the test notes
constexpr uint32_t kBarLine = 0x202020;

uint32_t ButtonFace() {
    uint8_t r, g, b;
    Fl::get_color(FL_BACKGROUND_COLOR, r, g, b);
    return uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

TEST_F(ViewTest, BackgroundsAndFrames) {
    PaintView();
    EXPECT_EQ(Pixel(500, 80), kBlack);   // ruler frame
    EXPECT_EQ(Pixel(500, 90), kWhite);
    EXPECT_EQ(Pixel(500, 100), kBlack);  // strip frame
    EXPECT_EQ(Pixel(500, 110), kWhite);
    EXPECT_EQ(Pixel(97, 121), kWhite);   // note area inside its frame
    EXPECT_EQ(Pixel(983, 300), kBlack);  // its right edge
    EXPECT_EQ(Pixel(500, 554), kBlack);  // its bottom edge
    EXPECT_EQ(Pixel(500, 571), kBlack);  // lane frame
    EXPECT_EQ(Pixel(500, 650), kWhite);
    EXPECT_EQ(Pixel(999, 650), kBlack);
}

// A beat is 0.96 x zoom pixels wide whatever the division, so the grid's density follows the
// zoom alone; a tick on several levels takes the coarsest level's pen, a bar line (every fourth
// beat in 4/4) the darker bar pen.
TEST_F(ViewTest, GridLevelsAppearWithTheZoom) {
    struct Case {
        double zoom;
        int32_t division, tick;
        uint32_t colour;
    };
    const Case cases[] = {
        {100, 96, 96, 0x606060}, {100, 96, 48, 0x808080}, {100, 96, 24, 0xA0A0A0},
        {100, 96, 12, 0xC0C0C0}, {100, 96, 6, 0xE0E0E0},  {100, 96, 3, kWhite},
        {100, 96, 192, 0x606060}, {100, 96, 144, 0x808080},
        {5, 96, 96 * 20, kBarLine}, {5, 96, 96 * 19, 0x606060}, {5, 96, 48 * 39, kWhite},
        {10, 96, 48 * 3, 0x808080}, {15, 96, 24 * 5, kWhite},  {20, 96, 24 * 5, 0xA0A0A0},
        {30, 96, 12 * 9, kWhite},  {35, 96, 12 * 9, 0xC0C0C0}, {65, 96, 6 * 9, kWhite},
        {70, 96, 6 * 9, 0xE0E0E0}, {100, 480, 30, 0xE0E0E0},   {100, 480, 480, 0x606060},
        {100, 480, 15, kWhite},    {100, 120, 15, 0xC0C0C0},   {100, 120, 7, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " division " << c.division << " tick " << c.tick);
        UseSong(c.division, {});
        SetZoomPercent(c.zoom);
        PaintView();
        EXPECT_EQ(Pixel(TickToX(c.tick), kGridY), c.colour);
    }
}

TEST_F(ViewTest, GridLinesSpanTheNoteAreaInside) {
    PaintView();
    const int x = TickToX(96);
    EXPECT_EQ(Pixel(x, 120), kBlack);  // the frame
    EXPECT_EQ(Pixel(x, 121), 0x606060u);
    EXPECT_EQ(Pixel(x, 553), 0x606060u);
    EXPECT_EQ(Pixel(x, 554), kBlack);
}

TEST_F(ViewTest, RulerLabelsAreAtLeast96PixelsApart) {
    struct Case {
        double zoom;
        int32_t scrollTick;
        std::vector<int> labelled, unlabelled;  // beats, in ticks of division 96
    };
    const Case cases[] = {
        {100, 0, {0, 96, 192, 288}, {48}},
        {50, 0, {192, 384}, {96, 288}},
        {50, 96, {192, 384}, {96, 288}},  // counted from the first labelled beat, tick 0 left of the view
        {25, 0, {384, 768}, {96, 192, 288, 480}},
        {200, 0, {0, 96, 192}, {48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " scroll " << c.scrollTick);
        UseSong(96, {});
        SetZoomPercent(c.zoom);
        SetScrollTick(c.scrollTick);
        PaintView();
        for (int tick : c.labelled) {
            const int x = TickToX(tick);
            EXPECT_EQ(Pixel(x, 81), kBlack) << tick;
            // The clock time is centred under the tick, in black on white.
            EXPECT_GT(CountColour(x - 30, 84, x + 30, 99, kBlack), 10) << tick;
        }
        for (int tick : c.unlabelled) EXPECT_EQ(Pixel(TickToX(tick), 81), kWhite) << tick;
    }
}

// Bar and beat lines follow the time signatures: 3/4 from 0, 6/8 from 576 (its beats are
// eighths, halved down to sixty-fourths), and 2/4 from 700, off the 6/8 bar line, which cuts
// that bar short and starts a new one.
TEST_F(ViewTest, BarAndBeatLinesFollowTheTimeSignatures) {
    UseSong(96, {Meta(0, 0x58, {3, 2, 24, 8}), Meta(576, 0x58, {6, 3, 24, 8}), Meta(700, 0x58, {2, 2, 24, 8}),
                 Msg(1000, 0xB0, 7, 100)});  // the song's end right of the view
    SetScrollTick(100);
    PaintView();
    const std::pair<int, uint32_t> lines[] = {
        {192, 0x606060}, {288, kBarLine}, {384, 0x606060}, {480, 0x606060}, {576, kBarLine},
        {624, 0x606060}, {600, 0x808080}, {588, 0xA0A0A0}, {582, 0xC0C0C0}, {579, kWhite},
        {672, 0x606060}, {700, kBarLine}, {796, 0x606060}, {892, kBarLine}, {844, 0x808080},
    };
    for (const auto& [tick, colour] : lines) EXPECT_EQ(Pixel(TickToX(tick), kGridY), colour) << tick;
}

// Lines stand 4 pixels apart at least: at zoom 5 a 4/4 bar is 19 pixels wide and keeps its
// line while the beats of 7/64 (0.3 pixels) and its bars (2 pixels) show none.
TEST_F(ViewTest, DenseBarsAndBeatsDrawNoLines) {
    UseSong(96, {Meta(1920, 0x58, {7, 6, 24, 8})});
    SetZoomPercent(5);
    PaintView();
    EXPECT_EQ(Pixel(TickToX(384), kGridY), kBarLine);
    EXPECT_EQ(CountColour(TickToX(1960), kGridY, 983, kGridY + 1, kWhite), 983 - TickToX(1960));  // past the end marker
}

// Each label: a mark at its tick, its place in the song ("bar.beat", from 1) above its clock
// time, read back from the buffer. 3/4 from 0 and 2/2 from 576, at tempo 180 (a beat of
// 333,333 us): beat 1.4 falls at 999,999 us, which reads as a second.
TEST_F(ViewTest, RulerLabelsShowBarsBeatsAndRoundedTimes) {
    struct Label {
        int tick;
        const char* place;
        const char* time;
    };
    struct Case {
        double zoom;
        std::vector<Label> labels;
        std::vector<int> unlabelled;
    };
    const Case cases[] = {
        {100, {{0, "1", "00:00:000"}, {96, "1.2", "00:00:333"}, {192, "1.3", "00:00:667"}, {288, "2", "00:01:000"},
               {576, "3", "00:02:000"}, {768, "3.2", "00:02:667"}},
         {48, 672}},
        // The beats of 3/4 are 48 pixels apart, the bar 144: bars only; 2/2's half notes are 96.
        {50, {{288, "2", "00:01:000"}, {576, "3", "00:02:000"}, {768, "3.2", "00:02:667"}}, {96, 192, 384}},
        // Bars of 72 and 96 pixels: every second 3/4 bar, then every 2/2 bar.
        {25, {{0, "1", "00:00:000"}, {576, "3", "00:02:000"}, {960, "4", "00:03:333"}}, {288, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom);
        UseSong(96, {Tempo(0, 333333), Meta(0, 0x58, {3, 2, 24, 8}), Meta(576, 0x58, {2, 1, 24, 8})});
        SetZoomPercent(c.zoom);
        PaintView();
        for (const Label& label : c.labels) {
            const int x = TickToX(label.tick);
            EXPECT_EQ(Pixel(x, 81), kBlack) << label.tick;
            EXPECT_TRUE(ShowsText(x + 3, 89, label.place)) << label.tick << " " << label.place;
            EXPECT_TRUE(ShowsText(x + 3, 98, label.time)) << label.tick << " " << label.time;
        }
        for (int tick : c.unlabelled) EXPECT_EQ(Pixel(TickToX(tick), 81), kWhite) << tick;
    }
}

// Division 1 (a 6/8 beat is half a tick) and 32767, with the view at the song's start and as
// far out as the scroll bar reaches, at the extreme zooms: painting finds its lines and labels
// and ends.
TEST_F(ViewTest, ExtremeDivisionsAndTicksPaint) {
    for (uint32_t division : {1u, 32767u}) {
        for (double zoom : {5.0, 100.0, 1000.0}) {
            for (int64_t scroll : {int64_t{0}, int64_t{INT32_MAX}}) {
                SCOPED_TRACE(testing::Message() << "division " << division << " zoom " << zoom << " scroll " << scroll);
                UseSong(division, {Meta(0, 0x58, {6, 3, 24, 8}), Meta(7, 0x58, {255, 6, 24, 8}), NoteOn(9, 60, 90),
                                   NoteOff(20, 60)});
                SetZoomPercent(zoom);
                SetScrollTick(scroll);
                PaintView();
                EXPECT_EQ(Pixel(500, 100), kBlack);  // the strip's frame, drawn before the lines
            }
        }
    }
}

TEST_F(ViewTest, EndMarkerIsATwoPixelBarInsideTheView) {
    UseSong(96, {Msg(384, 0xB0, 7, 100)});
    PaintView();
    EXPECT_EQ(Pixel(478, kGridY), kWhite);
    EXPECT_EQ(Pixel(479, kGridY), kBlack);
    EXPECT_EQ(Pixel(480, kGridY), kBlack);
    EXPECT_EQ(Pixel(481, kGridY), kWhite);

    SetScrollTick(385);  // the end lies left of the view
    PaintView();
    EXPECT_EQ(CountColour(97, kGridY, 983, kGridY + 1, kBlack), 0);
}

TEST_F(ViewTest, PlayLineIsRedAndOnlyInsideTheNoteArea) {
    UseSong(96, {Msg(5000, 0xB0, 7, 100)});
    MidiSet(g_document.song, MIDI_SONG_POSITION_TICKS, 200);
    PaintView();
    EXPECT_EQ(Pixel(296, 120), kBlack);
    EXPECT_EQ(Pixel(296, 121), kRed);
    EXPECT_EQ(Pixel(296, 553), kRed);
    EXPECT_EQ(Pixel(296, 554), kBlack);

    MidiSet(g_document.song, MIDI_SONG_POSITION_TICKS, 2000);  // right of the view
    PaintView();
    EXPECT_EQ(CountColour(97, kGridY, 1000, kGridY + 1, kRed), 0);
}

TEST_F(ViewTest, MouseLineAndInsertOutline) {
    g_view.mouseTick = 150;
    g_view.mouseKey = 60;
    PaintView();
    EXPECT_EQ(Pixel(246, kGridY), kGreen);

    g_view.noteLengthMode = NoteLengthMode{kModeFirstLength + 3};  // a quarter note, 96 ticks
    PaintView();
    // Dotted outline from (246, 384) to (342, 395), the row of key 60.
    const int dots = CountColour(246, 384, 342, 385, kBlack);
    EXPECT_GT(dots, 10);
    EXPECT_LT(dots, 96);
    EXPECT_GT(CountColour(246, 394, 342, 395, kBlack), 10);
    EXPECT_EQ(CountColour(246, 396, 342, 397, kBlack), 0);

    g_view.mouseTick = -1;  // left of the scroll tick: no line
    g_view.noteLengthMode = kModeSelect;
    PaintView();
    EXPECT_EQ(CountColour(97, kGridY, 983, kGridY + 1, kGreen), 0);
}

TEST_F(ViewTest, RubberBandIsADottedBoxOverBothCorners) {
    g_view.dragState = kDragRubberBand;
    g_view.anchorTick = 300, g_view.anchorKey = 60;
    g_view.mouseTick = 100, g_view.mouseKey = 70;
    PaintView();
    // x 196..396, top of key 70's row (274) to the bottom of key 60's (395).
    const int topDots = CountColour(196, 274, 396, 275, kBlack);
    EXPECT_GT(topDots, 20);
    EXPECT_LT(topDots, 200);
    EXPECT_GT(CountColour(196, 394, 396, 395, kBlack), 20);
    EXPECT_GT(CountColour(196, 274, 197, 395, kBlack), 20);
    EXPECT_EQ(CountColour(196, 273, 396, 274, kBlack), 0);
}

TEST_F(ViewTest, KeyboardRowsAndNames) {
    PaintView();
    // Key 62 (D) is white, 61 (C#) black, each an 11-pixel row with a black outline.
    EXPECT_EQ(Pixel(20, 367), kWhite);
    EXPECT_EQ(Pixel(20, 378), kBlack);
    EXPECT_EQ(Pixel(0, 367), kBlack);
    EXPECT_EQ(Pixel(95, 367), kBlack);
    EXPECT_EQ(Pixel(20, 362), kBlack);
    // The C rows carry their names in red from x 50: key 60 at y 384, key 72 at y 252.
    EXPECT_GT(CountColour(50, 384, 95, 399, kRed), 3);
    EXPECT_GT(CountColour(50, 252, 95, 267, kRed), 3);
    EXPECT_EQ(CountColour(50, 330, 95, 350, kRed), 0);

    g_view.mouseKey = 65;  // the key under the pointer is named as well
    PaintView();
    EXPECT_GT(CountColour(50, 329, 95, 344, kRed), 3);
}

TEST_F(ViewTest, KeyboardOutsideTheKeysStaysButtonFace) {
    SetKeyPosition(0);  // key 127 near the middle: rows above it are not keys
    PaintView();
    EXPECT_EQ(g_view.topKey, 148);
    EXPECT_EQ(Pixel(20, 200), ButtonFace());
    EXPECT_EQ(Pixel(20, (148 - 127) * 11 + 120 + 5), kWhite);  // key 127, G

    SetKeyPosition(127);
    PaintView();
    EXPECT_EQ(Pixel(20, 690), ButtonFace());
}

// Every song of the shared collection, each track at its start, middle and end in each kind of
// lane: the whole view is painted (the keyboard comes last) without reading outside any data.
TEST_F(ViewTest, EveryRealSongPaints) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(TONEWERK_SHARED_MIDI, error); !error && it != fs::end(it);
         it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".mid") files.push_back(it->path().string());
    if (files.empty()) GTEST_SKIP() << "no songs in " << TONEWERK_SHARED_MIDI;
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        MidiSong* song = nullptr;
        if (!MidiOpen(file.c_str(), MIDI_DEVICE_NONE, &song)) continue;
        MidiClose(g_document.song);
        g_document.song = song;
        g_document.divisionCache = static_cast<int32_t>(MidiGet(song, MIDI_SONG_DIVISION));
        const int64_t end = static_cast<int64_t>(MidiGet(song, MIDI_SONG_END_TICK));
        const uint32_t tracks = std::min<uint32_t>(static_cast<uint32_t>(MidiGet(song, MIDI_SONG_TRACK_COUNT)), 8);
        for (uint32_t track = 0; track < tracks; ++track) {
            SelectTrack(track);
            for (ControllerLane lane : {kLaneVelocity, kLanePitchBend, ControllerLane{7}}) {
                SetControllerLane(lane);
                for (int64_t tick : {int64_t{0}, end / 2, std::max<int64_t>(0, end - g_view.visibleTicks)}) {
                    SetScrollTick(tick);
                    PaintView();
                    EXPECT_EQ(Pixel(0, 300), kBlack);
                }
            }
        }
    }
}

}  // namespace
