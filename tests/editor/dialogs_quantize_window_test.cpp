#include "view_test_support.h"

#include "meter_map.h"
#include "modal_window_support.h"
#include "number_field.h"
#include "quantize_window.h"

#include <FL/Fl_Choice.H>
#include <FL/Fl_Round_Button.H>

// Beside the settings' own namespace, where the test macros look for them.
static bool operator==(const QuantizeSettings& a, const QuantizeSettings& b) {
    return a.grid == b.grid && a.strengthPercent == b.strengthPercent && a.swingPercent == b.swingPercent &&
           a.endsToo == b.endsToo;
}
static std::ostream& operator<<(std::ostream& os, const QuantizeSettings& s) {
    return os << "{grid " << s.grid << ", " << s.strengthPercent << "%, swing " << s.swingPercent << "%, ends "
              << s.endsToo << "}";
}

namespace {

Fl_Choice* GridChoice(Fl_Window* window) { return NthWidget<Fl_Choice>(window, 0); }
NumberField* Strength(Fl_Window* window) { return NthWidget<NumberField>(window, 0); }
NumberField* Swing(Fl_Window* window) { return NthWidget<NumberField>(window, 1); }
Fl_Round_Button* EndsChoice(Fl_Window* window, bool endsToo) { return NthWidget<Fl_Round_Button>(window, endsToo); }

// What the window shows.
QuantizeSettings Shown(Fl_Window* window) {
    return QuantizeSettings{GridChoice(window)->value(), static_cast<int>(Strength(window)->Number()),
                            static_cast<int>(Swing(window)->Number()), EndsChoice(window, true)->value() != 0};
}

// Types `text` in place of a field's number.
void TypeInto(Fl_Window* window, NumberField* field, const std::string& text) {
    field->SelectAll();
    PressKey(window, FL_BackSpace);
    TypeKeys(window, text);
}

// Chooses these settings in the window and presses OK.
void Choose(Fl_Window* window, const QuantizeSettings& settings) {
    GridChoice(window)->value(settings.grid);
    TypeInto(window, Strength(window), std::to_string(settings.strengthPercent));
    TypeInto(window, Swing(window), std::to_string(settings.swingPercent));
    EndsChoice(window, settings.endsToo)->setonly();
    PressKey(window, FL_Enter);
}

class QuantizeWindowTest : public ViewTest {
protected:
    // The settings are the run's: every test starts and leaves them as a fresh run has them.
    void SetUp() override {
        ViewTest::SetUp();
        StartAfresh();
    }
    void TearDown() override {
        StartAfresh();
        ViewTest::TearDown();
    }
    // The window's OK on what a fresh run shows.
    void StartAfresh() {
        Open(kDefaultGrid, -1, [](Fl_Window* window) { Choose(window, QuantizeSettings{kDefaultGrid, 100, 0, false}); });
    }
    // A one-track song of these events at division 96, with its meter map.
    void UseNotes(const std::vector<Ev>& events) {
        Use(events);
        RebuildMeterMap();
    }

    // Opens the window, lets `act` work it, and checks that it ran and closed.
    void Open(GridId gridBoxGrid, int32_t track, std::function<void(Fl_Window*)> act) {
        WhenModalOpens(std::move(act));
        OpenQuantizeWindow(MainWindow(), gridBoxGrid, track);
        EXPECT_TRUE(ModalActed());
        EXPECT_EQ(Fl::modal(), nullptr);
    }
};

TEST_F(QuantizeWindowTest, ARunStartsWithTheGridBoxsGridFullStrengthNoSwingAndStartsOnly) {
    EXPECT_EQ(QuantizeSettingsForRun(kGrid8), (QuantizeSettings{kGrid8, 100, 0, false}));
    QuantizeSettings shown;
    std::string title, gridText;
    Open(kGrid8Triplet, 0, [&](Fl_Window* window) {
        shown = Shown(window);
        title = window->label();
        gridText = GridChoice(window)->text();
        PressKey(window, FL_Escape);
    });
    EXPECT_EQ(shown, (QuantizeSettings{kGrid8Triplet, 100, 0, false}));
    EXPECT_EQ(title, "Quantize");
    EXPECT_EQ(gridText, "1/8 triplet");
}

TEST_F(QuantizeWindowTest, OkKeepsWhatItShowsForTheRunAndAGridOfItsOwnUntilTheBoxsIsChosen) {
    const std::vector<Ev> notes = {NoteOn(5, 60, 90), NoteOff(30, 60)};
    UseNotes(notes);
    const QuantizeSettings chosen = QuantizeSettings{kGrid8Triplet, 50, 25, true};
    Open(kGrid16, -1, [&](Fl_Window* window) { Choose(window, chosen); });
    EXPECT_EQ(QuantizeSettingsForRun(kGrid16), chosen);
    EXPECT_EQ(QuantizeSettingsForRun(kGrid4), chosen);  // the window's grid, not the box's
    EXPECT_EQ(Body(), notes);                           // no track: nothing quantized
    EXPECT_TRUE(g_document.history.undo.empty());

    QuantizeSettings shown;
    Open(kGrid4, -1, [&](Fl_Window* window) {
        shown = Shown(window);
        Choose(window, QuantizeSettings{kGrid4, 50, 25, true});  // the grid box's grid again
    });
    EXPECT_EQ(shown, chosen);
    EXPECT_EQ(QuantizeSettingsForRun(kGrid2), (QuantizeSettings{kGrid2, 50, 25, true}));
}

TEST_F(QuantizeWindowTest, OkQuantizesTheTrackAsOneStep) {
    // Sixteenths are 24 ticks: each note moves whole to its nearest line.
    const std::vector<Ev> before = {NoteOn(5, 60, 90), NoteOff(20, 60), NoteOn(30, 62, 80), NoteOff(40, 62)};
    UseNotes(before);
    Open(kGrid16, 0, [](Fl_Window* window) { PressKey(window, FL_Enter); });
    ExpectStep(before, {NoteOn(0, 60, 90), NoteOff(15, 60), NoteOn(24, 62, 80), NoteOff(34, 62)});
}

// The button opens the window for the current track with the grid chosen in the grid box.
TEST_F(QuantizeWindowTest, TheButtonQuantizesTheCurrentTrackToTheGridBoxsGrid) {
    const std::vector<Ev> before = {NoteOn(30, 62, 80), NoteOff(40, 62)};
    UseNotes(before);
    static_cast<Fl_Choice*>(Control(kComboGrid))->value(kGrid8);
    RunCommand(kComboGrid);
    ASSERT_EQ(g_view.grid, kGrid8);
    int shownGrid = -1;
    WhenModalOpens([&](Fl_Window* window) {
        shownGrid = GridChoice(window)->value();
        PressKey(window, FL_Enter);
    });
    RunCommand(kCmdQuantize);
    EXPECT_TRUE(ModalActed());
    EXPECT_EQ(shownGrid, kGrid8);
    ExpectStep(before, {NoteOn(48, 62, 80), NoteOff(58, 62)});  // eighths are 48 ticks
}

struct RefusedCase {
    const char* name;
    const char* strength;
    const char* swing;
    bool strengthRefused;  // else the swing
};

const RefusedCase kRefusedCases[] = {
    {"StrengthAbove100", "101", "0", true},
    {"StrengthEmpty", "", "0", true},
    {"SwingAbove100", "100", "250", false},
    {"SwingEmpty", "50", "", false},
};

class QuantizeWindowRefusedTest : public QuantizeWindowTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(QuantizeWindowRefusedTest, OkRefusesANumberOutside0To100AndKeepsTheWindowOpen) {
    const RefusedCase& c = GetParam();
    const std::vector<Ev> before = {NoteOn(5, 60, 90), NoteOff(30, 60)};
    UseNotes(before);
    bool stayedOpen = false, refusedFocused = false;
    Open(kGrid16, 0, [&](Fl_Window* window) {
        TypeInto(window, Strength(window), c.strength);
        TypeInto(window, Swing(window), c.swing);
        PressKey(window, FL_Enter);
        stayedOpen = window->shown() != 0;
        refusedFocused = Fl::focus() == (c.strengthRefused ? Strength(window) : Swing(window));
        PressKey(window, FL_Escape);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(refusedFocused);
    EXPECT_EQ(QuantizeSettingsForRun(kGrid16), (QuantizeSettings{kGrid16, 100, 0, false}));
    ExpectStep(before, before);
}

INSTANTIATE_TEST_SUITE_P(Numbers, QuantizeWindowRefusedTest, ::testing::ValuesIn(kRefusedCases),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

}  // namespace
