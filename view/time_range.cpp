// The song's time range (g_document.range) in the view: chosen by a drag in the ruler, extended
// with Shift, set at the play position by commands, and drawn on the ruler, behind the notes of
// every track and on the overview. Every change goes to the shell as a notice, which keeps the
// player's loop on the range.
#include "view.h"
#include "view_internal.h"

#include "appearance.h"
#include "change_notice.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

// A press moves at least this far, in pixels at a UI scale of 100 %, before it chooses a range:
// a click that trembles still only moves the play position.
constexpr int kDragPixels = 3;
// The band on the ruler's and the overview's edge that marks the range, at 100 %.
constexpr int kBandPixels = 4;

// The range's colours by theme (appearance.h): its shade behind the notes and on the ruler, and
// the band that marks it.
struct RangeColours {
    uint32_t shade, band;
};
constexpr RangeColours kRangeColours[] = {{0xDDE8F7, 0x3F74C8}, {0x26324A, 0x5A8EE0}};
static_assert(std::size(kRangeColours) == kThemeDark + 1, "the range's colours for every theme");

// A drag in the ruler under way: the end that stays, where it was pressed, and whether it moved.
struct RangeDrag {
    int64_t fixedTick = 0;
    int pressX = 0;
    bool extending = false;
    bool moved = false;
};
RangeDrag g_drag;

void Fill(int left, int top, int right, int bottom, uint32_t colour) {
    if (right <= left || bottom <= top) return;
    fl_color(static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour));
    fl_rectf(left, top, right - left, bottom - top);
}

int64_t PlayPositionTick() {
    const uint64_t position = g_document.song ? MidiGet(g_document.song, MIDI_SONG_POSITION_TICKS) : 0;
    return position == MIDI_FAILURE ? 0 : static_cast<int64_t>(std::min<uint64_t>(position, UINT32_MAX));
}

uint32_t ToTick(int64_t tick) { return static_cast<uint32_t>(std::clamp<int64_t>(tick, 0, UINT32_MAX)); }

// Where the pointer puts an end of the range: the nearest grid line, as for the strip's events.
int64_t PointerTick() { return std::max<int64_t>(SnapStripTick(std::max(g_view.mouseTick, 0)), 0); }

// The range between the drag's fixed end and where the pointer takes the other.
void RangeToPointer() {
    const int64_t moving = PointerTick();
    SetTimeRange({ToTick(std::min(g_drag.fixedTick, moving)), ToTick(std::max(g_drag.fixedTick, moving))});
}

}  // namespace

void SetTimeRange(TimeRange range) {
    g_document.range = range;
    NotifyChange(kNoticeRedraw);
}

void ClearTimeRange() { SetTimeRange(TimeRange{}); }

void SetRangeStartAtPlayPosition() {
    TimeRange range = g_document.range;
    range.startTick = ToTick(PlayPositionTick());
    SetTimeRange(range);
}

void SetRangeEndAtPlayPosition() {
    TimeRange range = g_document.range;
    range.endTick = ToTick(PlayPositionTick());
    SetTimeRange(range);
}

bool BeginRangeDrag() {
    const int64_t pressed = PointerTick();
    g_drag = RangeDrag{pressed, g_view.pointerX, Fl::event_state(FL_SHIFT) != 0, false};
    if (!g_drag.extending) return false;
    // Shift moves the range's end nearer to the press there, or without a range spans from the
    // play position.
    const TimeRange& range = g_document.range;
    if (!RangeChosen(range)) {
        g_drag.fixedTick = PlayPositionTick();
    } else {
        const bool nearerStart = pressed - range.startTick < int64_t{range.endTick} - pressed;
        g_drag.fixedTick = nearerStart ? range.endTick : range.startTick;
    }
    RangeToPointer();
    return true;
}

void FollowRangeDrag() {
    if (std::abs(g_view.pointerX - g_drag.pressX) >= Scaled(kDragPixels)) g_drag.moved = true;
    if (g_drag.moved || g_drag.extending) RangeToPointer();
}

void EndRangeDrag() {
    if (!g_drag.moved && !g_drag.extending) ClearTimeRange();
    g_drag = RangeDrag{};
}

void DrawTimeRange() {
    const ViewState& v = g_view;
    const TimeRange& range = g_document.range;
    if (!RangeChosen(range)) return;
    const RangeColours& colours = kRangeColours[CurrentTheme()];
    // Inside the frames, cut to the note area's columns: the window system takes 16-bit
    // coordinates.
    const auto column = [&v](double tick) {
        return static_cast<int>(std::clamp<double>(TickToRealX(tick), v.notes.left + 1, v.notes.right - 1));
    };
    const int left = column(range.startTick), right = column(range.endTick);
    Fill(left, v.ruler.top + 1, right, v.ruler.bottom - 1, colours.shade);
    Fill(left, v.ruler.bottom - 1 - Scaled(kBandPixels), right, v.ruler.bottom - 1, colours.band);
    Fill(left, v.notes.top + 1, right, v.notes.bottom - 1, colours.shade);
    // The overview spans the whole song; a range past its end reaches the overview's end.
    const int width = v.overview.right - v.overview.left;
    if (width <= 0 || v.overview.bottom <= v.overview.top) return;
    const uint64_t end = MidiGet(g_document.song, MIDI_SONG_END_TICK);
    const double songTicks = end == MIDI_FAILURE || end == 0 ? 1.0 : static_cast<double>(end);
    const auto overviewX = [&](uint32_t tick) {
        return v.overview.left + static_cast<int>(std::min<double>(tick * width / songTicks, width));
    };
    Fill(overviewX(range.startTick), v.overview.top, std::max(overviewX(range.endTick), overviewX(range.startTick) + 1),
         v.overview.top + Scaled(kBandPixels), colours.band);
}
