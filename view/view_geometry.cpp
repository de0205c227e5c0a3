#include "view.h"
#include "view_internal.h"

#include "appearance.h"
#include "note_fields.h"

#include <FL/Fl.H>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr double kPixelsPerQuarter = 96;  // at zoom 100
constexpr double kPixelsPerKeyRow = 11;   // at zoom 100 and a UI scale of 100 %
constexpr double kZoomUnit = 100;         // the zoom is in percent
constexpr double kMinZoom = 5, kMaxZoom = 1000;
constexpr double kMinKeyZoom = 50, kMaxKeyZoom = 400;

bool Contains(const ViewRect& r, int x, int y) {
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

}  // namespace

int32_t ViewDivision() { return g_document.divisionCache > 0 ? g_document.divisionCache : 1; }

int ScrollBarWidth() { return Fl::scrollbar_size(); }

void UpdateViewScale() {
    ViewState& v = g_view;
    // A zoom outside the box's range (0 above all) would make the grid and ruler loops endless.
    const double zoom = std::clamp(v.zoomPercent, kMinZoom, kMaxZoom);
    v.pixelsPerTick = zoom * kPixelsPerQuarter / (ViewDivision() * kZoomUnit);
    v.visibleTicks = TruncToInt((v.notes.right - v.notes.left) / v.pixelsPerTick);
    // The key height is the user's zoom of a row that the UI scale sizes.
    v.pixelsPerKey = std::clamp(v.keyZoomPercent, kMinKeyZoom, kMaxKeyZoom) * Scaled(kPixelsPerKeyRow) / kZoomUnit;
    const double c = 127 - v.keyPosition;
    const double lane = (v.lane.bottom - v.lane.top) / v.pixelsPerKey;
    const double half = (v.notes.bottom - v.notes.top) / (2 * v.pixelsPerKey);
    // From the keyboard's top to the view's bottom, lane included: the key position stays in the
    // note area's middle whatever size the lane has, and whether the row of the note fields shows.
    const double keys = (v.lane.bottom - v.keyboard.top - NoteFieldsHeight()) / v.pixelsPerKey;
    v.topKey = TruncToInt(c + keys - lane - half);
    v.bottomKey = YToKey(v.notes.bottom - 1);
    v.dragTickDelta = DragTickDelta();
    v.dragKeyDelta = v.mouseKey - v.anchorKey;
}

int HitTestArea(int x, int y) {
    // A hidden overview or lane has no height and takes no pointer.
    if (g_view.overview.bottom > g_view.overview.top && Contains(g_view.overview, x, y)) return kRegionOverview;
    if (Contains(g_view.ruler, x, y)) return kRegionRuler;
    if (Contains(g_view.strip, x, y)) return kRegionStrip;
    if (Contains(g_view.keyboard, x, y)) return kRegionKeyboard;
    if (Contains(g_view.notes, x, y)) return kRegionNotes;
    if (Contains(g_view.laneSplitter, x, y)) return kRegionLaneSplitter;
    if (g_view.lane.bottom > g_view.lane.top && Contains(g_view.lane, x, y)) return kRegionLane;
    return kRegionNone;
}

double TickToRealX(double tick) {
    return g_view.notes.left + (tick - g_view.scrollTick) * g_view.pixelsPerTick;
}

int32_t TickToX(double tick) { return TruncToInt(TickToRealX(tick)); }

int32_t KeyToY(int32_t key) {
    return TruncToInt((g_view.topKey - key) * g_view.pixelsPerKey + g_view.notes.top);
}

int32_t XToTick(int32_t x) {
    // Ticks reach as far as the scroll tick does, past the pixel limit of TruncToInt.
    const double tick = g_view.scrollTick + (x - g_view.notes.left) / g_view.pixelsPerTick;
    return static_cast<int32_t>(std::clamp(tick, double{INT32_MIN}, double{INT32_MAX}));
}

int32_t YToKey(int32_t y) {
    return TruncToInt(g_view.topKey - std::floor((y - g_view.notes.top) / g_view.pixelsPerKey));
}

std::string FormatKeyName(int key) { return KeyName(key, CurrentMiddleCName()); }

std::string FormatClockTime(uint64_t timeUs) {
    const uint64_t minutes = timeUs / 60000000;
    const unsigned seconds = static_cast<unsigned>(timeUs / 1000000 % 60);
    const unsigned millis = static_cast<unsigned>(timeUs % 1000000 / 1000);
    char text[40];
    std::snprintf(text, sizeof text, "%02llu:%02u:%03u", static_cast<unsigned long long>(minutes), seconds, millis);
    return text;
}

std::string FormatRulerTime(uint64_t timeUs) {
    constexpr uint64_t kMicrosPerMilli = 1000;
    const uint64_t roundedUs = timeUs / kMicrosPerMilli * kMicrosPerMilli;
    return FormatClockTime(timeUs % kMicrosPerMilli >= kMicrosPerMilli / 2 ? roundedUs + kMicrosPerMilli : roundedUs);
}
