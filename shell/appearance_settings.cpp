/*
 * Connects the stored appearance settings with the running program: scale, theme, the naming of
 * middle C and the drum hit grid. At the start the scale is chosen from the setting, the
 * environment, the X resources and the screen's work area, then theme and naming are applied. The
 * settings window begins with the current values, and an accepted choice is saved first and
 * applied after. Both ways change the theme through ApplyTheme, which keeps the light colours in
 * g_light so that they can come back.
 */
#include "appearance_settings.h"

#include "change_notice.h"
#include "controls.h"
#include "drum_tracks.h"
#include "settings.h"
#include "settings_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdlib>

namespace {

// The toolkit's own sizes at 100 %: its normal font and its scroll bars' thickness.
constexpr int kNormalFontSize = 14;
constexpr int kScrollBarSize = 16;
constexpr int kColourCount = 256;

// The middle C settings' texts, by MiddleCName; the default has none.
constexpr const char* kMiddleCTexts[kMiddleCNameCount] = {"", "C3", "C4", "C5"};

struct Rgb {
    uint8_t r, g, b;
};
// The dark theme's scheme colours. The light theme is the toolkit's colour table as the program
// found it, kept whole when the dark theme first replaces it.
constexpr Rgb kDarkBackground{50, 52, 56}, kDarkBackground2{34, 36, 40}, kDarkForeground{224, 224, 224},
    kDarkSelection{62, 110, 170};
struct LightColours {
    bool kept = false;
    Rgb colours[kColourCount];
};
LightColours g_light;

std::string EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    return value ? value : "";
}

// The X resource Xft.dpi, which desktops set for their scale; empty without one.
std::string XftDpi() {
    // Opens the display if it is not open yet; fl_display is not usable before that.
    fl_open_display();
    const char* dpi = fl_display ? XGetDefault(fl_display, "Xft", "dpi") : nullptr;
    return dpi ? dpi : "";
}

void RedrawWindows() {
    for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window)) window->redraw();
    NotifyChange(kNoticeRedraw);
}

}  // namespace

Theme ThemeOfSetting(const std::string& text) { return text == "dark" ? kThemeDark : kThemeLight; }

// The search starts at kMiddleC3, past the default's entry, so a missing or unknown text ends as
// kMiddleCNumbered.
MiddleCName MiddleCNameOfSetting(const std::string& text) {
    for (int naming = kMiddleC3; naming < kMiddleCNameCount; ++naming)
        if (text == kMiddleCTexts[naming]) return static_cast<MiddleCName>(naming);
    return kMiddleCNumbered;
}

void ApplyUiScale(int percent) {
    SetUiScalePercent(percent);
    FL_NORMAL_SIZE = Scaled(kNormalFontSize);
    Fl::scrollbar_size(Scaled(kScrollBarSize));
}

void ApplyTheme(Theme theme) {
    if (!g_light.kept) {
        // Light was never replaced, so the toolkit's table is already right and neither a copy nor
        // a redraw is needed.
        if (theme == kThemeLight && CurrentTheme() == kThemeLight) return;
        // The copy must be taken before the dark colours go in, and only once: a later one would
        // keep dark colours as the light theme.
        for (int i = 0; i < kColourCount; ++i) {
            Rgb& c = g_light.colours[i];
            Fl::get_color(static_cast<Fl_Color>(i), c.r, c.g, c.b);
        }
        g_light.kept = true;
    }
    SetTheme(theme);
    if (theme == kThemeDark) {
        Fl::background(kDarkBackground.r, kDarkBackground.g, kDarkBackground.b);
        Fl::background2(kDarkBackground2.r, kDarkBackground2.g, kDarkBackground2.b);
        Fl::foreground(kDarkForeground.r, kDarkForeground.g, kDarkForeground.b);
        Fl::set_color(FL_SELECTION_COLOR, kDarkSelection.r, kDarkSelection.g, kDarkSelection.b);
    } else {
        // All entries are put back, because Fl::background also changes the toolkit's grey ramp
        // and not just one colour.
        for (int i = 0; i < kColourCount; ++i) {
            const Rgb& c = g_light.colours[i];
            Fl::set_color(static_cast<Fl_Color>(i), c.r, c.g, c.b);
        }
    }
    RedrawWindows();
}

void ChooseAppearanceAtStart() {
    UiScaleSources sources;
    sources.setting = Setting("scale");
    sources.runScale = EnvironmentText("TONEWERK_SCALE");
    sources.gdkScale = EnvironmentText("GDK_SCALE");
    sources.xftDpi = XftDpi();
    int x, y;
    // Only the size of the work area is used; its position is asked for because the call requires
    // it.
    Fl::screen_work_area(x, y, sources.workAreaWidth, sources.workAreaHeight);
    ApplyUiScale(ChooseUiScalePercent(sources));
    ApplyTheme(ThemeOfSetting(Setting("theme")));
    SetMiddleCName(MiddleCNameOfSetting(Setting("middlec")));
}

void OpenSettings() {
    AppearanceChoice choice;
    const int scale = SettingNumber("scale", 0);
    // A stored scale out of range or between two steps becomes 0, which is saved below as "auto"
    // if the user accepts it.
    choice.scalePercent = scale >= kUiScaleMin && scale <= kUiScaleMax && scale % kUiScaleStep == 0 ? scale : 0;
    choice.theme = CurrentTheme();
    choice.middleC = CurrentMiddleCName();
    choice.drumHit = DrumHitGrid();
    if (!OpenSettingsWindow(MainWindow(), &choice)) return;
    // The scale is only stored here, without a call of ApplyUiScale; ChooseAppearanceAtStart reads
    // it at the next start.
    SetSetting("scale", choice.scalePercent > 0 ? std::to_string(choice.scalePercent) : "auto");
    SetSetting("theme", choice.theme == kThemeDark ? "dark" : "light");
    if (choice.middleC == kMiddleCNumbered) SetSettingValues("middlec", {});
    else SetSetting("middlec", kMiddleCTexts[choice.middleC]);
    SetDrumHitGrid(choice.drumHit);
    // Saves what DrumHitGrid reports after the change rather than the raw choice, so the file
    // agrees with the grid in force.
    SetSetting("drumhit", std::to_string(DrumHitGrid()));
    SaveSettings();
    SetMiddleCName(choice.middleC);
    ApplyTheme(choice.theme);
}
