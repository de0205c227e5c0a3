#include "view.h"

#include <FL/fl_draw.H>

#include "back_buffer.h"
#include "change_notice.h"
#include "drawing_objects.h"
#include "view_internal.h"

#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace {

constexpr int kRulerHeight = 20;
constexpr int kStripHeight = 20;
constexpr int kKeyboardWidth = 96;
constexpr int kLaneHeight = 129;
constexpr int kMinLabelSpacing = 96;  // pixels between two clock-time labels at least
constexpr int kRulerLabelOffset = 4;
constexpr int kIconOffsetX = 4, kIconOffsetY = 2;
constexpr int kKeyNameX = 50;
constexpr int kGridLevels = 5;
constexpr double kMinGridSpacing = 4;  // pixels between grid lines of one level at least
constexpr Pen kGridPens[kGridLevels] = {kPenGrid1, kPenGrid2, kPenGrid3, kPenGrid4, kPenGrid5};

bool IsBlackKey(int key) {
    switch (key % 12) {
    case 1: case 3: case 6: case 8: case 10: return true;
    default: return false;
    }
}

// Beat lines and their subdivisions, and the clock-time labels of the ruler. Only ticks that
// can carry a line or a label are visited: multiples of the finest grid spacing wide enough to
// show, or of the division when none is. Every grid line spans the same rows, so they are drawn
// on the first row of the note area's inside only and that row is then copied down, doubling
// the rows each time: a few large copies instead of hundreds of thin columns.
void DrawGridAndRuler() {
    const ViewState& v = g_view;
    const int64_t division = ViewDivision();
    const int32_t m = TruncToInt(kMinLabelSpacing / v.pixelsPerTick);
    int levels = 0;  // the grid levels whose lines are at least 4 pixels apart
    while (levels < kGridLevels && division / double(1 << levels) * v.pixelsPerTick >= kMinGridSpacing) ++levels;
    const int64_t step = levels > 0 ? division / std::gcd(division, int64_t{1} << (levels - 1)) : division;

    const int gridTop = v.notes.top + 1, gridBottom = v.notes.bottom - 1;  // bottom row left out
    const int64_t first = std::max<int64_t>(0, int64_t{v.scrollTick} - m);
    const int64_t last = int64_t{v.scrollTick} + v.visibleTicks + m;
    const int64_t lastVisible = int64_t{v.scrollTick} + v.visibleTicks;
    int64_t lastLabel = -2 * int64_t{m};
    for (int64_t i = (first + step - 1) / step * step; i <= last; i += step) {
        const int32_t x = TickToX(static_cast<double>(i));
        if (i % division == 0 && std::abs(TruncToInt((i - lastLabel) * v.pixelsPerTick)) >= kMinLabelSpacing) {
            lastLabel = i;
            DrawVerticalLine(x, v.ruler.top, v.ruler.bottom, kPenBlack);
            if (g_document.song) {
                const uint64_t timeUs = MidiQuery(g_document.song, 0, MIDI_UNIT_MICROSECONDS, MIDI_UNIT_TICKS, i);
                if (timeUs != MIDI_FAILURE)
                    DrawViewText(x, v.ruler.top + kRulerLabelOffset, FormatClockTime(timeUs), kTextBlack, true, true);
            }
        }
        if (i < v.scrollTick || i > lastVisible || gridBottom <= gridTop) continue;
        for (int level = 0; level < levels; ++level) {
            // i is a multiple of division / 2^level exactly when i * 2^level is one of division.
            if ((i << level) % division == 0) {
                DrawVerticalLine(x, gridTop, gridTop + 1, kGridPens[level]);
                break;
            }
        }
    }
    const int left = v.notes.left, width = v.notes.right - v.notes.left + 1;
    for (int done = 1; gridTop + done < gridBottom;) {
        const int rows = std::min(done, gridBottom - gridTop - done);
        CopyWithinBackBuffer(left, gridTop, width, rows, left, gridTop + done);
        done += rows;
    }
}

void DrawEndMarker(int64_t endTick) {
    const ViewState& v = g_view;
    if (endTick < v.scrollTick || endTick > int64_t{v.scrollTick} + v.visibleTicks) return;
    const double x = TickToRealX(static_cast<double>(endTick));
    DrawBox(TruncToInt(x - 1), v.notes.top, TruncToInt(x + 1), v.notes.bottom, kPenBlack, kBrushWhite);
}

void DrawRubberBand() {
    const ViewState& v = g_view;
    int32_t x1 = TickToX(v.anchorTick), x2 = TickToX(v.mouseTick);
    int32_t y1 = KeyToY(v.anchorKey), y2 = KeyToY(v.mouseKey);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int32_t top = y1 <= v.notes.top ? v.notes.top : y1;
    int32_t bottom = TruncToInt(y2 + v.pixelsPerKey);
    if (bottom >= v.notes.bottom) bottom = v.notes.bottom;
    const int32_t left = x1 <= v.notes.left ? v.notes.left - 1 : x1;
    const int32_t right = x2 >= v.notes.right ? v.notes.right : x2;
    DrawBox(left, top, right, bottom, kPenDotted, kBrushHollow);
}

void DrawInsertOutline() {
    const ViewState& v = g_view;
    if (v.noteLengthMode < kModeFirstLength || v.noteLengthMode > kModeLast) return;
    const int32_t x = TickToX(v.mouseTick), y = KeyToY(v.mouseKey);
    const int64_t length = NoteLengthTicks(v.noteLengthMode, ViewDivision());
    const int32_t bottom = TruncToInt(y + v.pixelsPerKey);
    if (y >= v.notes.top && bottom <= v.notes.bottom)
        DrawBox(x, y, TruncToInt(x + length * v.pixelsPerTick), bottom, kPenDotted, kBrushHollow);
}

void DrawKeyboard() {
    const ViewState& v = g_view;
    const ViewRect& k = v.keyboard;
    DrawBox(k.left - 1, k.top, k.right + 1, k.bottom, kPenNull, kBrushButtonFace);
    for (int32_t key = std::max(v.bottomKey, 0); key <= std::min(v.topKey, 127); ++key) {
        const int32_t top = TruncToInt((v.topKey - key) * v.pixelsPerKey + k.top);
        DrawBox(k.left, top, k.right, TruncToInt((v.topKey - key + 1) * v.pixelsPerKey + k.top + 1), kPenBlack,
                IsBlackKey(key) ? kBrushBlack : kBrushWhite);
        if (key % 12 == 0) DrawViewText(kKeyNameX, top, FormatKeyName(key), kTextRed, false, false);
    }
    if (v.mouseKey >= 0 && v.mouseKey <= 127 && v.mouseKey <= v.topKey)
        DrawViewText(kKeyNameX, TruncToInt((v.topKey - v.mouseKey) * v.pixelsPerKey + k.top), FormatKeyName(v.mouseKey),
                     kTextRed, false, false);
}

// Everything but the toolbar, in one pass into the back buffer.
int32_t PaintBackBuffer() {
    const ViewState& v = g_view;
    int64_t playTick = 0, endTick = 0;
    if (g_document.song) {
        const uint64_t position = MidiGet(g_document.song, MIDI_SONG_POSITION_TICKS);
        const uint64_t end = MidiGet(g_document.song, MIDI_SONG_END_TICK);
        playTick = position == MIDI_FAILURE ? 0 : static_cast<int64_t>(position);
        endTick = end == MIDI_FAILURE ? -1 : static_cast<int64_t>(end);
    }
    BeginBackBufferPass();
    DrawBox(v.ruler.left - 1, v.ruler.top, v.ruler.right + 1, v.ruler.bottom, kPenBlack, kBrushWhite);
    DrawBox(v.strip.left - 1, v.strip.top, v.strip.right + 1, v.strip.bottom, kPenBlack, kBrushWhite);
    DrawBox(v.notes.left, v.notes.top, v.notes.right, v.notes.bottom, kPenBlack, kBrushWhite);
    DrawBox(v.lane.left, v.lane.top, v.lane.right, v.lane.bottom, kPenBlack, kBrushWhite);
    DrawGridAndRuler();
    if (endTick >= 0) DrawEndMarker(endTick);
    DrawEventIcon(v.eventCategory, TruncToInt(TickToRealX(v.mouseTick) - kIconOffsetX), v.strip.top + kIconOffsetY,
                  v.dragState == kDragStrip);
    const int32_t tip = DrawTrackContent();
    const int32_t playX = TickToX(static_cast<double>(playTick));
    if (v.notes.left <= playX && playX <= v.notes.right) DrawVerticalLine(playX, v.notes.top + 1, v.notes.bottom - 1, kPenRed);
    if ((double(v.mouseTick) - v.scrollTick) * v.pixelsPerTick >= 0)
        DrawVerticalLine(TickToX(v.mouseTick), v.notes.top + 1, v.notes.bottom - 1, kPenGreen);
    if (v.dragState == kDragRubberBand) DrawRubberBand();
    if (v.noteLengthMode != kModeSelect) DrawInsertOutline();
    DrawKeyboard();
    EndBackBufferPass();
    return tip;
}

// The box with the lane value beside the pointer, drawn on the window so that it stays until
// the next paint.
void DrawValueTip(int32_t value) {
    const ViewState& v = g_view;
    const std::string text = std::to_string(value);
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    const int cx = static_cast<int>(fl_width(text.c_str())), cy = fl_height();
    int left = v.pointerX - cx - 8, top, bottom, textY;
    if (v.lane.top < v.pointerY - cy - 4) {
        top = v.pointerY - cy - 4, bottom = v.pointerY, textY = v.pointerY - cy - 2;
    } else {
        top = v.lane.top, bottom = v.lane.top + 4 + cy, textY = v.lane.top + 2;
    }
    fl_color(Fl_Tooltip::color());
    fl_rectf(left, top, v.pointerX - left, bottom - top);
    fl_color(FL_BLACK);
    fl_rect(left, top, v.pointerX - left, bottom - top);
    fl_draw(text.c_str(), v.pointerX - cx - 4, textY + cy - fl_descent());
}

// Copies the view to the window around the two scroll bars, which are widgets of the window
// and would otherwise be painted over.
void CopyToWindow() {
    const ViewState& v = g_view;
    const int width = v.ruler.right - v.ruler.left;
    CopyBackBufferRect(v.keyboard.left, v.ruler.top, width, v.notes.top - v.ruler.top);
    CopyBackBufferRect(v.keyboard.left, v.notes.top, v.notes.right - v.keyboard.left, v.notes.bottom - v.notes.top);
    CopyBackBufferRect(v.keyboard.left, v.notes.bottom, v.notes.left - v.keyboard.left, v.lane.bottom - v.notes.bottom);
    CopyBackBufferRect(v.lane.left, v.lane.top, v.lane.right - v.lane.left, v.lane.bottom - v.lane.top);
}

}  // namespace

void LayoutView(int width, int height) {
    ViewState& v = g_view;
    const int bar = ScrollBarWidth();
    v.ruler = {0, kToolbarHeight, width, kToolbarHeight + kRulerHeight};
    v.strip = {0, v.ruler.bottom, width, v.ruler.bottom + kStripHeight};
    v.keyboard = {0, v.strip.bottom, kKeyboardWidth, height};
    v.notes = {kKeyboardWidth, v.strip.bottom, width - bar, height - bar - kLaneHeight};
    v.lane = {kKeyboardWidth, height - kLaneHeight, width, height};
    if (Fl_Scrollbar* horizontal = ScrollBar(kScrollHorizontal)) {
        horizontal->resize(v.notes.left, v.notes.bottom, std::max(width - v.notes.left, 0), bar);
        horizontal->type(FL_HORIZONTAL);
        ConnectScrollBar(horizontal);
    }
    if (Fl_Scrollbar* vertical = ScrollBar(kScrollVertical)) {
        vertical->resize(v.notes.right, v.notes.top, bar, std::max(v.notes.bottom - v.notes.top, 0));
        vertical->type(FL_VERTICAL);
        ConnectScrollBar(vertical);
    }
    // The buffer is as large as the screen, so a resize needs a new one only when it is missing
    // or the screens changed.
    if (!BackBufferFitsScreens()) RebuildBackBuffer();
    NotifyChange(kNoticeRedraw);
}

void PaintView() {
    UpdateViewScale();
    if (!BackBufferReady()) RebuildBackBuffer();
    int32_t tip = -1;
    DrawIntoBackBuffer([](void* result) { *static_cast<int32_t*>(result) = PaintBackBuffer(); }, &tip);
    Fl_Window* window = ViewWidget() ? ViewWidget()->window() : nullptr;
    if (window && window->shown()) {
        window->make_current();
        CopyToWindow();
        if (tip != -1) DrawValueTip(tip);
    }
    // The title shows the time under the pointer.
    NotifyChange(kNoticeTitle);
}
