// How the editor looks: one UI scale factor, the theme and the name middle C goes by. The shell
// chooses them at start (the scale only then) and the view and the dialogs read them here. GUI
// thread only.
#pragma once

#include <string>

// The scale multiplies every size the shell, the view and the dialogs lay out, in steps of 25 %.
constexpr int kUiScaleStep = 25;
constexpr int kUiScaleMin = 100, kUiScaleMax = 300;
// The window's smallest size at 100 %; a scale must leave it room on the screen's work area.
constexpr int kSmallestWindowWidth = 640, kSmallestWindowHeight = 400;

int UiScalePercent();
void SetUiScalePercent(int percent);
// `pixels` at 100 % as the scale lays them out, rounded to the nearest pixel.
int Scaled(int pixels);
double Scaled(double pixels);

// Toolbar and event icons are drawn for each of these pixel sizes (data/icons/make_icons.py): the
// 16-pixel ones in icons/, the others in icons/<size>/. The scale takes the smallest made at or
// above its own size, else the largest.
constexpr int kIconSizesMade[] = {16, 24, 32, 40, 48};
int IconPixels();
// The data file of an icon named at 16 pixels ("icons/play.png") at IconPixels().
std::string ScaledIconFile(const std::string& file);

// Where the scale may come from, first found first: the setting (a percent, or "auto" or
// nothing for the screen's), TONEWERK_SCALE (a percent, for this run), GDK_SCALE (a whole factor),
// the X resource Xft.dpi (96 dpi is 100 %); else 100 %. Texts that are no number count as not
// there. A work area of 0 is not known.
struct UiScaleSources {
    std::string setting;
    std::string runScale;
    std::string gdkScale;
    std::string xftDpi;
    int workAreaWidth = 0, workAreaHeight = 0;
};
// The scale those give: the nearest step within 100-300 %, lowered step by step until the
// smallest window fits the work area (never below 100 %).
int ChooseUiScalePercent(const UiScaleSources& sources);

enum Theme : int { kThemeLight = 0, kThemeDark = 1 };
Theme CurrentTheme();
void SetTheme(Theme theme);

// How keys are named: "05-C" for key 60 (octave number first, the default), or with middle C as
// C3, C4 or C5 ("C#4", "A-1").
enum MiddleCName : int { kMiddleCNumbered = 0, kMiddleC3 = 1, kMiddleC4 = 2, kMiddleC5 = 3 };
constexpr int kMiddleCNameCount = 4;
MiddleCName CurrentMiddleCName();
void SetMiddleCName(MiddleCName name);
// Key 0-127 as `name` spells it; empty for any other number.
std::string KeyName(int key, MiddleCName name);
