#include "view_test_support.h"

#include "control_ids.h"
#include "modal_window_support.h"
#include "number_field.h"
#include "velocity_window.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Round_Button.H>

namespace {

// The window's number fields in their order: set, add, subtract, scale, ramp from and to,
// compress around and by.
enum Field : int { kSet, kAdd, kSubtract, kScale, kRampFrom, kRampTo, kAround, kBy };

NumberField* FieldOf(Fl_Window* window, Field field) { return NthWidget<NumberField>(window, field); }

void TypeInto(Fl_Window* window, Field field, const std::string& text) {
    FieldOf(window, field)->SelectAll();
    PressKey(window, FL_BackSpace);
    TypeKeys(window, text);
}

bool ShowsLabel(Fl_Window* window, const std::string& text) {
    for (int n = 0; Fl_Box* box = NthWidget<Fl_Box>(window, n); ++n)
        if (box->label() && box->label() == text) return true;
    return false;
}

Ev Marked(Ev event) {
    event.mark = 1;
    return event;
}

// Notes at ticks 0, 96 and 192.
std::vector<Ev> Notes(int a, int b, int c) {
    return {NoteOn(0, 60, static_cast<uint8_t>(a)),  NoteOff(48, 60), NoteOn(96, 62, static_cast<uint8_t>(b)),
            NoteOff(144, 62), NoteOn(192, 64, static_cast<uint8_t>(c)), NoteOff(240, 64)};
}

class VelocityWindowTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        Use(Notes(20, 90, 110));
    }
    // Opens the window on track 0, lets `act` work it, and checks that it ran and closed.
    void Open(std::function<void(Fl_Window*)> act) {
        WhenModalOpens(std::move(act));
        OpenVelocityWindow(MainWindow(), 0);
        EXPECT_TRUE(ModalActed());
        EXPECT_EQ(Fl::modal(), nullptr);
    }
    // The velocity the lane's bar at `tick` shows in a fresh paint: its blue begins a row below
    // the bar's outline, which stands 127 - value rows below the lane's top.
    static int LaneBar(int tick) {
        PaintView();
        const int x = TickToX(tick) + 2;
        for (int y = g_view.lane.top + 1; y < g_view.lane.bottom; ++y)
            if (Pixel(x, y) == kBlue) return 127 - (y - 1 - g_view.lane.top);
        return -1;
    }
    static std::vector<int> LaneBars() { return {LaneBar(0), LaneBar(96), LaneBar(192)}; }
};

TEST_F(VelocityWindowTest, TheLaneShowsThePreviewAndCancelLeavesTheSongUntouched) {
    const std::vector<Ev> before = Body();
    std::vector<int> shown, typedAgain;
    std::vector<Ev> during;
    Open([&](Fl_Window* window) {
        TypeInto(window, kRampFrom, "10");
        TypeInto(window, kRampTo, "110");
        shown = LaneBars();
        TypeInto(window, kBy, "50");  // compress around 64 by half
        TypeInto(window, kAround, "64");
        typedAgain = LaneBars();
        during = Body();
        PressKey(window, FL_Escape);
    });
    EXPECT_EQ(shown, (std::vector<int>{10, 60, 110}));
    EXPECT_EQ(typedAgain, (std::vector<int>{42, 77, 87}));
    EXPECT_EQ(during, before);
    EXPECT_EQ(Body(), before);
    EXPECT_TRUE(g_document.history.undo.empty());
    EXPECT_EQ(LaneBars(), (std::vector<int>{20, 90, 110}));
}

// The menu command opens the window for the current track; OK makes one step, which redo
// repeats exactly, and the lane then shows the song's velocities, changed once.
TEST_F(VelocityWindowTest, OkChangesTheSelectedNotesAsOneStep) {
    const std::vector<Ev> before = {NoteOn(0, 60, 20), NoteOff(48, 60), Marked(NoteOn(96, 62, 90)),
                                    Marked(NoteOff(144, 62))};
    Use(before);
    std::string title;
    bool namesTheSelection = false;
    WhenModalOpens([&](Fl_Window* window) {
        title = window->label();
        namesTheSelection = ShowsLabel(window, "The selected notes change.");
        TypeInto(window, kSubtract, "25");
        PressKey(window, FL_Enter);
    });
    RunCommand(kCmdVelocity);
    EXPECT_TRUE(ModalActed());
    EXPECT_EQ(title, "Velocity");
    EXPECT_TRUE(namesTheSelection);
    EXPECT_EQ(LaneBar(96), 65);
    ExpectStepAndRedo(before, {NoteOn(0, 60, 20), NoteOff(48, 60), Marked(NoteOn(96, 62, 65)), Marked(NoteOff(144, 62))});
}

TEST_F(VelocityWindowTest, OkRefusesANumberOutOfRangeAndStaysOpen) {
    const std::vector<Ev> before = Body();
    bool stayedOpen = false, refusedFocused = false;
    Open([&](Fl_Window* window) {
        TypeInto(window, kSet, "0");  // a velocity is 1 to 127
        PressKey(window, FL_Enter);
        stayedOpen = window->shown() != 0;
        refusedFocused = Fl::focus() == FieldOf(window, kSet);
        PressKey(window, FL_Escape);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(refusedFocused);
    EXPECT_EQ(Body(), before);
    EXPECT_TRUE(g_document.history.undo.empty());
}

}  // namespace
