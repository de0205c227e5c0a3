// Set-up of the view's tests: the shell's main window, a song of our own in a fixed layout, and
// reading the back buffer.
#pragma once

#include "../engine/engine_support.h"
#include "back_buffer.h"
#include "drawing_objects.h"
#include "meter_map.h"
#include "shell_support.h"
#include "undo_history.h"
#include "view.h"

#include <FL/Fl.H>
#include <FL/Fl_Scrollbar.H>

#include <functional>
#include <string>
#include <vector>

// A 1000 x 700 client area below an 80-pixel band: with the toolkit's 16-pixel scroll bars the
// note area is (96, 120)-(984, 555) and the lane area (96, 571)-(1000, 700).
constexpr int kTestTop = 80;
constexpr int kTestWidth = 1000;
constexpr int kTestHeight = 700;
constexpr int kTestLaneHeight = 129;

class ViewTest : public EditorTest {
protected:
    // The band above the view in UseSong's layout.
    int viewTop_ = kTestTop;

    void SetUp() override {
        EditorTest::SetUp();
        Fl::scrollbar_size(16);
        UseSong(96, {});
    }

    // Replaces the song with a one-track song of this division and these events, with its meter
    // map, and puts the view at its start values for a song, with the select tool, the program
    // category, no pointer and the grid off (a test of snapping turns it on).
    void UseSong(uint32_t division, const std::vector<Ev>& events) {
        MidiClose(g_document.song);
        g_document.song = nullptr;
        MidiSong* song = nullptr;
        ASSERT_EQ(MidiCreate(MIDI_DEVICE_NONE, division, &song), 1);
        ASSERT_EQ(MidiInsertTrack(song, 0), 1);
        if (!events.empty()) {
            ASSERT_GT(Insert(song, 0, events), 0u);
        }
        g_document.song = song;
        g_document.divisionCache = static_cast<int32_t>(division);
        RebuildMeterMap();
        ResetViewForSong();
        SetGrid(kGridOff);
        g_view.noteLengthMode = kModeSelect;
        g_view.eventCategory = kCategoryProgram;
        g_view.dragState = kDragNone;
        g_view.anchorTick = g_view.anchorKey = -1;
        g_view.mouseTick = g_view.mouseKey = -1;
        // The piano roll alone, with its lane, fills the client area; a test of the track list
        // or the overview shows it.
        g_view.trackListShown = g_view.overviewShown = false;
        g_view.otherTracksShown = true;
        g_view.laneHeight = kTestLaneHeight;
        ResizeView(viewTop_, kTestWidth, kTestHeight);
        UpdateViewScale();
    }

    // A one-track song of division 96 holding `events`, with nothing to undo.
    void Use(const std::vector<Ev>& events) {
        UseSong(96, events);
        ClearHistory();
    }
    // The track's events without its end-of-track event.
    std::vector<Ev> Body(uint32_t track = 0) const {
        std::vector<Ev> body;
        for (const Ev& e : Events(Song(), track))
            if (e.status != MIDI_META_END_OF_TRACK) body.push_back(e);
        return body;
    }
    // Expects `after` now, one undo step (none when it equals `before`), and `before` back after
    // undoing it.
    void ExpectStep(const std::vector<Ev>& before, const std::vector<Ev>& after) {
        EXPECT_EQ(Body(), after);
        EXPECT_EQ(g_document.history.undo.size(), before == after ? 0u : 1u);
        if (before == after) return;
        ASSERT_TRUE(Undo());
        EXPECT_EQ(Body(), before);
    }
    // ExpectStep, and then redo bringing `after` back exactly.
    void ExpectStepAndRedo(const std::vector<Ev>& before, const std::vector<Ev>& after) {
        ExpectStep(before, after);
        if (before == after) return;
        ASSERT_TRUE(Redo());
        EXPECT_EQ(Body(), after);
    }

    // The toolkit's own mouse event on the main window at client (x, y), with the modifier keys
    // of `state`; the left button is down from FL_PUSH to FL_RELEASE.
    static void SendMouse(int event, int x, int y, int state = 0) {
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = y;
        Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
        Fl::e_state = state | (event == FL_PUSH || event == FL_DRAG ? FL_BUTTON1 : 0);
        Fl::handle(event, MainWindow());
    }
    // The toolkit's own press and release of a key on the main window; whether the press was
    // taken.
    static int SendKey(int key, int state = 0) {
        Fl::e_keysym = key;
        Fl::e_state = state;
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
        const int handled = Fl::handle(FL_KEYBOARD, MainWindow());
        Fl::handle(FL_KEYUP, MainWindow());
        return handled;
    }

    static uint32_t Pixel(int x, int y) { return BackBufferPixel(x, y); }

    // The first row, from the top of the band, holding a pixel of exactly this colour; -1 when
    // none does.
    static int TopRowWithColour(int left, int top, int right, int bottom, uint32_t colour) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (Pixel(x, y) == colour) return y;
        return -1;
    }

    static int CountColour(int left, int top, int right, int bottom, uint32_t colour) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) count += Pixel(x, y) == colour;
        return count;
    }

    // Whether the back buffer shows `text` in the view font and `colour` with its left edge at
    // `x` and its baseline at `baseline`, and nothing more of that colour up to 8 pixels after
    // it, on the 8 rows above the baseline that digits fill: the text is drawn again alone on
    // white at a spare place of the buffer, right of the test's window, and the rows compared.
    static bool ShowsText(int x, int baseline, const std::string& text, uint32_t colour = 0x000000) {
        constexpr int kSpareX = 1200, kSpareBaseline = 900, kRows = 8, kAfter = 8;
        struct Job {
            const std::string* text;
            uint32_t colour;
            int width;
        } job{&text, colour, 0};
        DrawIntoBackBuffer(
            [](void* context) {
                auto* j = static_cast<Job*>(context);
                BeginBackBufferPass();
                j->width = ViewTextWidth(*j->text);
                DrawBox(kSpareX - 10, kSpareBaseline - 30, kSpareX + 300, kSpareBaseline + 30, kPenNull, kBrushWhite);
                DrawViewText(kSpareX, kSpareBaseline - ViewTextAscent(), *j->text, j->colour, false, false);
                EndBackBufferPass();
            },
            &job);
        for (int row = 1; row <= kRows; ++row) {
            for (int column = 0; column < job.width + kAfter; ++column) {
                const bool shown = Pixel(x + column, baseline - row) == colour;
                if (shown != (Pixel(kSpareX + column, kSpareBaseline - row) == colour)) return false;
            }
        }
        return true;
    }
};

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

inline Ev NoteOn(uint32_t tick, uint8_t key, uint8_t velocity, uint8_t channel = 0) {
    return Msg(tick, static_cast<uint8_t>(0x90 | channel), key, velocity);
}
inline Ev NoteOff(uint32_t tick, uint8_t key, uint8_t channel = 0) {
    return Msg(tick, static_cast<uint8_t>(0x80 | channel), key, 0);
}
inline Ev Text(uint32_t tick, uint8_t type, const std::string& text) {
    return Meta(tick, type, Bytes(text.begin(), text.end()));
}
