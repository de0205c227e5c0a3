/*
 * Holds the one appearance record that the rest of the program reads and sets through plain
 * functions, and derives sizes, icon files and key names from it. ChooseUiScalePercent only works
 * out a percent from its sources; nothing changes until the caller passes it to SetUiScalePercent.
 * After that, both Scaled functions and the icon lookups follow the stored value at their next
 * call. The setters just store, so a caller must do its own repainting.
 */
#include "appearance.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

constexpr int kPercent = 100;
constexpr double kBaseDpi = 96;
constexpr int kOctave = 12;

struct Appearance {
    int scalePercent = kPercent;
    Theme theme = kThemeLight;
    MiddleCName middleC = kMiddleCNumbered;
};
Appearance g_appearance;

// A number that the whole text spells, above zero; 0 when there is none.
double PositiveNumber(const std::string& text) {
    if (text.empty()) return 0;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // The number must reach the end of the text: "auto" and "150%" both give 0. Written as !(value
    // > 0), the test turns away a NaN too.
    if (*end != '\0' || errno != 0 || !(value > 0) || !std::isfinite(value)) return 0;
    return value;
}

// The percent the first source that holds one names; 0 when none does.
double SourcePercent(const UiScaleSources& sources) {
    if (const double percent = PositiveNumber(sources.setting)) return percent;
    if (const double percent = PositiveNumber(sources.runScale)) return percent;
    const double factor = PositiveNumber(sources.gdkScale);
    // A fractional factor such as 1.5 is passed over and the dpi decides, while a factor of 1
    // settles on 100 %.
    if (factor >= 1 && factor == std::floor(factor)) return factor * kPercent;
    if (const double dpi = PositiveNumber(sources.xftDpi)) return dpi * kPercent / kBaseDpi;
    return 0;
}

bool Fits(int percent, const UiScaleSources& sources) {
    // Rounds as Scaled does, but for a percent not yet stored. At 200 % the smallest window takes
    // 1280 x 800, too tall for a 1366 x 768 work area; at 175 % it takes 1120 x 700 and fits.
    const auto scaled = [percent](int pixels) { return (pixels * percent + kPercent / 2) / kPercent; };
    return (sources.workAreaWidth <= 0 || scaled(kSmallestWindowWidth) <= sources.workAreaWidth) &&
           (sources.workAreaHeight <= 0 || scaled(kSmallestWindowHeight) <= sources.workAreaHeight);
}

}  // namespace

int UiScalePercent() { return g_appearance.scalePercent; }

// Clamps without rounding to a step, so 110 stays 110.
void SetUiScalePercent(int percent) { g_appearance.scalePercent = std::clamp(percent, kUiScaleMin, kUiScaleMax); }

int Scaled(int pixels) {
    const int product = pixels * g_appearance.scalePercent;
    // Division drops the fraction towards zero, so the half added takes the product's sign: at 150
    // %, 3 gives 5 and -3 gives -5.
    return (product + (product < 0 ? -kPercent / 2 : kPercent / 2)) / kPercent;
}

double Scaled(double pixels) { return pixels * g_appearance.scalePercent / kPercent; }

int IconPixels() {
    const int wanted = Scaled(kIconSizesMade[0]);
    // The first match is the smallest only because the sizes ascend: at 125 % the wanted 20 gives
    // 24.
    for (int size : kIconSizesMade)
        if (size >= wanted) return size;
    return kIconSizesMade[std::size(kIconSizesMade) - 1];
}

std::string ScaledIconFile(const std::string& file) {
    const int size = IconPixels();
    const size_t slash = file.rfind('/');
    if (size == kIconSizesMade[0] || file.empty()) return file;
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // At 24 pixels "icons/play.png" becomes "icons/24/play.png".
    return file.substr(0, nameStart) + std::to_string(size) + "/" + file.substr(nameStart);
}

int ChooseUiScalePercent(const UiScaleSources& sources) {
    // With no source the 0 is raised to 100 here, and a huge number is cut down before it is
    // converted to int.
    const double wanted = std::clamp(SourcePercent(sources), double{kUiScaleMin}, double{kUiScaleMax});
    // 120 dpi is 125 %, five steps exactly; 110 % is 4.4 steps and becomes 100.
    int percent = static_cast<int>(std::lround(wanted / kUiScaleStep)) * kUiScaleStep;
    while (percent > kUiScaleMin && !Fits(percent, sources)) percent -= kUiScaleStep;
    return percent;
}

Theme CurrentTheme() { return g_appearance.theme; }

void SetTheme(Theme theme) { g_appearance.theme = theme; }

MiddleCName CurrentMiddleCName() { return g_appearance.middleC; }

void SetMiddleCName(MiddleCName name) { g_appearance.middleC = name; }

std::string KeyName(int key, MiddleCName name) {
    static const char* const kNames[kOctave] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    if (key < 0 || key > 127) return std::string();
    char text[16];
    if (name == kMiddleCNumbered) {
        std::snprintf(text, sizeof text, "%02d-%s", key / kOctave, kNames[key % kOctave]);
    } else {
        // Middle C, key 60, is in octave 3, 4 or 5.
        const int octaveOfMiddleC = name - kMiddleC3 + 3;
        // Key 60 / 12 is 5, so subtracting 5 leaves middle C's own octave; with C4, key 9 gives
        // "A-1".
        std::snprintf(text, sizeof text, "%s%d", kNames[key % kOctave], key / kOctave - 5 + octaveOfMiddleC);
    }
    return text;
}
