// The editor's look: where the UI scale comes from and the layout it gives, middle C's names,
// the settings window, and the dark theme.
#include "view_test_support.h"

#include "appearance_settings.h"
#include "menu_bar.h"
#include "modal_window_support.h"
#include "quantize_window.h"
#include "settings.h"
#include "track_list.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Menu_Bar.H>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// One call of ChooseUiScalePercent and the percentage it must give. The rows fill `sources` by
// position, so a change in the order of its fields changes what every row tests.
struct ScaleCase {
    const char* name;
    UiScaleSources sources;  // setting, TONEWERK_SCALE, GDK_SCALE, Xft.dpi, work area
    int percent;
};
// The Xft.dpi rows take 96 dpi as 100 %: 144 gives 150 and 192 gives 200, while 110 gives about
// 114.6, nearer to 125 than to 100. In the rows held down by the work area, the smaller of width /
// 640 and height / 400 is the bound: 1920 x 1080 allows 3.0 and 2.7, so the height decides.
const ScaleCase kScaleCases[] = {
    {"NoSourceIsOneHundred", {"", "", "", "", 1920, 1080}, 100},
    {"TheSettingComesFirst", {"150", "200", "3", "192", 1920, 1080}, 150},
    {"AutomaticLooksFurther", {"auto", "", "2", "144", 1920, 1080}, 200},
    {"TheRunsScaleComesBeforeGdk", {"", "250", "2", "", 1920, 1080}, 250},
    {"GdkScaleIsAFactor", {"", "", "2", "144", 1920, 1080}, 200},
    {"AGdkScaleNotWholeIsPassedOver", {"", "", "1.5", "144", 1920, 1080}, 150},
    {"XftDpi96IsOneHundred", {"", "", "", "96", 1920, 1080}, 100},
    {"XftDpiRoundsToTheNearestStep", {"", "", "", "110", 1920, 1080}, 125},
    {"NoNumberIsPassedOver", {"large", "", "", "192", 1920, 1080}, 200},
    {"BelowOneHundredIsOneHundred", {"50", "", "", "", 1920, 1080}, 100},
    {"AboveThreeHundredIsThreeHundred", {"", "", "4", "", 3840, 2160}, 300},
    // The smallest window, 640 x 400 at 100 %, must fit the work area: 1080 rows allow 250 %.
    {"LoweredToFitTheWorkArea", {"300", "", "", "", 1920, 1080}, 250},
    {"ANarrowScreenKeepsOneHundred", {"200", "", "", "", 700, 500}, 100},
    {"NoScreenIsTooSmallForOneHundred", {"200", "", "", "", 320, 240}, 100},
};

class UiScaleChoiceTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(UiScaleChoiceTest, TheFirstSourceFoundDecidesWithinTheScreen) {
    EXPECT_EQ(ChooseUiScalePercent(GetParam().sources), GetParam().percent);
}

// The case's name becomes part of the test's name, so names must be unique and hold only
// characters googletest accepts there, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(Sources, UiScaleChoiceTest, ::testing::ValuesIn(kScaleCases),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

TEST(KeyNames, EachMiddleCNamesKeysItsOwnWay) {
    // Both ends of the MIDI key range, and the keys on either side of middle C (60), where the
    // octave number changes between 59 and 60.
    const int keys[] = {0, 59, 60, 61, 127};
    // The names stand in the order of `keys`. The namings differ only in the octave given to key /
    // 12 and in how it is written: key 127 is octave 10, note 7, so "10-G" when numbered and "G8"
    // where middle C is C3.
    const std::pair<MiddleCName, std::vector<std::string>> cases[] = {
        {kMiddleCNumbered, {"00-C", "04-B", "05-C", "05-C#", "10-G"}},
        {kMiddleC3, {"C-2", "B2", "C3", "C#3", "G8"}},
        {kMiddleC4, {"C-1", "B3", "C4", "C#4", "G9"}},
        {kMiddleC5, {"C0", "B4", "C5", "C#5", "G10"}},
    };
    // `k` indexes both lists, so a row must not hold more names than there are keys. A row with
    // fewer leaves the remaining keys unchecked.
    for (const auto& [naming, names] : cases)
        for (size_t k = 0; k < names.size(); ++k)
            EXPECT_EQ(KeyName(keys[k], naming), names[k]) << naming << " " << keys[k];
    // A text that matches none of the three names gives the numbered naming, and the match is
    // case-sensitive: "c4" is not "C4".
    const std::pair<const char*, MiddleCName> settings[] = {
        {"C3", kMiddleC3}, {"C4", kMiddleC4}, {"C5", kMiddleC5}, {"", kMiddleCNumbered}, {"c4", kMiddleCNumbered}};
    for (const auto& [text, naming] : settings) EXPECT_EQ(MiddleCNameOfSetting(text), naming) << text;
}

// What the scale sizes, read back from the widgets, the view and a dialog.
struct LayoutSizes {
    int button, iconPixels, combo, menuBar, trackRow, keyboard, ruler, fontSize, dialogWidth, dialogButton;
};

// Measures at the scale in force when it is called, so a test calls it once for each scale and
// compares the results.
LayoutSizes MeasureLayout() {
    const ViewRect row = TrackListCellRect(0, kCellRow);
    const Fl_Image* icon = Control(kCmdPlay)->image();
    // Filled by position, in the order the struct declares. A missing icon counts as 0 pixels and
    // fails the comparison instead of crashing. The two dialog sizes stay 0 until the act below
    // has run.
    LayoutSizes sizes{Control(kCmdPlay)->w(), icon ? icon->w() : 0, Control(kComboZoom)->h(), MainMenuBar()->h(),
                      row.bottom - row.top, g_view.keyboard.right - g_view.keyboard.left,
                      g_view.ruler.bottom - g_view.ruler.top, FL_NORMAL_SIZE, 0, 0};
    // Set up before the window opens, because the act runs from a timeout inside that window's own
    // loop. Escape must close the window, or ModalActed reports failure.
    WhenModalOpens([&sizes](Fl_Window* window) {
        sizes.dialogWidth = window->w();
        sizes.dialogButton = NthWidget<Fl_Button>(window, 0)->h();
        PressKey(window, FL_Escape);
    });
    OpenQuantizeWindow(MainWindow(), kDefaultGrid, -1);
    // This also drops the stored act, which holds a reference to the local `sizes`.
    EXPECT_TRUE(ModalActed());
    return sizes;
}

class ScaledLayoutTest : public EditorTest {
protected:
    // The window goes first, then the scale returns to 100 %, so that later tests in the process
    // start from the usual layout.
    void TearDown() override {
        EditorTest::TearDown();
        ApplyUiScale(100);
    }
    // The main window made again at `percent`, as a start at that scale makes it.
    void RemakeWindowAt(int percent) {
        // The base class's steps are called by name, with the scale changed while no main window
        // stands. The fixture's own TearDown still runs at the end, for the second window.
        EditorTest::TearDown();
        ApplyUiScale(percent);
        EditorTest::SetUp();
    }
};

TEST_F(ScaledLayoutTest, TwoHundredPercentDoublesTheLayoutAndTheToolbarStillFits) {
    const LayoutSizes single = MeasureLayout();
    EXPECT_EQ(single.iconPixels, 16);
    RemakeWindowAt(200);
    const LayoutSizes twice = MeasureLayout();
    EXPECT_EQ(twice.button, 2 * single.button);
    EXPECT_EQ(twice.combo, 2 * single.combo);
    EXPECT_EQ(twice.menuBar, 2 * single.menuBar);
    EXPECT_EQ(twice.trackRow, 2 * single.trackRow);
    EXPECT_EQ(twice.keyboard, 2 * single.keyboard);
    EXPECT_EQ(twice.ruler, 2 * single.ruler);
    EXPECT_EQ(twice.fontSize, 2 * single.fontSize);
    EXPECT_EQ(twice.dialogWidth, 2 * single.dialogWidth);
    EXPECT_EQ(twice.dialogButton, 2 * single.dialogButton);
    // The icons are the ones drawn at 32 pixels, not the 16-pixel ones stretched.
    EXPECT_EQ(twice.iconPixels, 32);
    // The narrowest window allowed is the hardest case for the toolbar: 640 pixels become 1280 at
    // 200 %.
    ExpectToolbarFits(Scaled(kSmallestWindowWidth));
    EXPECT_EQ(Scaled(kSmallestWindowWidth), 1280);
}

// Points the settings at the scratch folder, and leaves the look as a fresh run has it.
class SettingsWindowTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        const char* config = std::getenv("XDG_CONFIG_HOME");
        // Copied into a string, since the setenv below may invalidate the pointer getenv gave. An
        // unset variable is kept as empty, which TearDown takes as the sign to unset it again.
        savedConfig_ = config ? config : "";
        setenv("XDG_CONFIG_HOME", scratch_.path().c_str(), 1);
    }
    // Theme, middle C naming and loaded settings outlive a single test, so each is put back here
    // along with the environment.
    void TearDown() override {
        if (savedConfig_.empty()) unsetenv("XDG_CONFIG_HOME");
        else setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
        ApplyTheme(kThemeLight);
        SetMiddleCName(kMiddleCNumbered);
        ClearSettings();
        ViewTest::TearDown();
    }
    std::string savedConfig_;
};

TEST_F(SettingsWindowTest, OkSavesTheChoicesAndAppliesThemeAndMiddleCAtOnce) {
    // The choices are found by their position in the window: scale, theme, middle C. Reordering
    // them there means changing these numbers.
    WhenModalOpens([](Fl_Window* window) {
        NthWidget<Fl_Choice>(window, 0)->value(5);  // automatic, 100, 125, 150, 175, 200 %
        NthWidget<Fl_Choice>(window, 1)->value(1);  // dark
        NthWidget<Fl_Choice>(window, 2)->value(2);  // "C4"
        PressKey(window, FL_Enter);
    });
    RunCommand(kCmdSettings);
    EXPECT_TRUE(ModalActed());
    EXPECT_EQ(CurrentTheme(), kThemeDark);
    EXPECT_EQ(FormatKeyName(60), "C4");
    EXPECT_EQ(UiScalePercent(), 100);  // at the next start
    // Forgets the settings in memory and loads them again, so the checks below read what was
    // saved, not what the window left behind.
    ClearSettings();
    LoadSettings();
    EXPECT_EQ(Setting("scale"), "200");
    EXPECT_EQ(Setting("theme"), "dark");
    EXPECT_EQ(Setting("middlec"), "C4");

    // The window shows what is kept; Escape changes nothing.
    std::vector<std::string> shown;
    // The texts are read before the theme is changed. That change gives Escape something to
    // discard, and the theme must still be dark afterwards.
    WhenModalOpens([&shown](Fl_Window* window) {
        for (int n = 0; n < 3; ++n) shown.push_back(NthWidget<Fl_Choice>(window, n)->text());
        NthWidget<Fl_Choice>(window, 1)->value(0);
        PressKey(window, FL_Escape);
    });
    RunCommand(kCmdSettings);
    EXPECT_TRUE(ModalActed());
    EXPECT_EQ(shown, (std::vector<std::string>{"200 %", "Dark", "C4"}));
    EXPECT_EQ(CurrentTheme(), kThemeDark);
}

TEST_F(SettingsWindowTest, TheDarkThemeColoursTheWindowsAndTheViewAndLightRestoresThem) {
    uchar r, g, b;
    Fl::get_color(FL_BACKGROUND_COLOR, r, g, b);
    // Packed as 0xRRGGBB, so that one comparison covers all three channels.
    const uint32_t lightWindow = uint32_t{r} << 16 | uint32_t{g} << 8 | b;
    // Paints anew before each reading, since the pixel comes from the back buffer and would
    // otherwise show the previous theme.
    const auto paintedLane = [] {
        PaintView();
        return BackBufferPixel(500, 650);
    };
    const uint32_t lightLane = paintedLane();
    EXPECT_EQ(lightLane, 0xFFFFFFu);
    ApplyTheme(kThemeDark);
    Fl::get_color(FL_BACKGROUND_COLOR, r, g, b);
    EXPECT_NE(uint32_t{r} << 16 | uint32_t{g} << 8 | b, lightWindow);
    EXPECT_LT(paintedLane(), 0x404040u);
    ApplyTheme(kThemeLight);
    Fl::get_color(FL_BACKGROUND_COLOR, r, g, b);
    EXPECT_EQ(uint32_t{r} << 16 | uint32_t{g} << 8 | b, lightWindow);
    EXPECT_EQ(paintedLane(), lightLane);
}

}  // namespace
