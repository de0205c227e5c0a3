// Snapping to the grid box's grid (g_view.grid) of the song's meter map: where a drawn note
// starts, where moved notes, a resized end and the strip's events land. Alt held during the
// action, or the grid off, leaves every tick as the pointer gives it.
#include "view.h"
#include "view_internal.h"

#include "grid.h"
#include "meter_map.h"

#include <FL/Fl.H>

#include <algorithm>

namespace {

bool SnapsToGrid() { return g_view.grid != kGridOff && Fl::event_state(FL_ALT) == 0; }

int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Where the pointer takes the dragged end of the pressed note: as far as the pointer moved.
int64_t DraggedEndTick() {
    const ViewState& v = g_view;
    return int64_t{v.resizedEndTick} + v.mouseTick - v.anchorTick;
}

// Where the dragged end of the pressed note lands: the nearest line; where that is the note's
// other end, the line beyond it on the pointer's side, so that the note keeps a length.
int64_t ResizeTarget() {
    const ViewState& v = g_view;
    const MeterMap& map = CurrentMeterMap();
    const int64_t fixed = v.resizeFixedTick, dragged = DraggedEndTick();
    const int64_t nearest = SnapNearest(map, v.grid, dragged);
    if (fixed < 0 || nearest != fixed) return nearest;
    const bool after = dragged != fixed ? dragged > fixed : v.resizedEndTick > fixed;
    if (after || fixed == 0) return GridLineAfter(map, v.grid, fixed);
    return SnapAtOrBefore(map, v.grid, fixed - 1);
}

}  // namespace

int64_t SnapDrawnNoteTick(int64_t tick) {
    if (!SnapsToGrid() || tick < 0) return tick;
    return SnapAtOrBefore(CurrentMeterMap(), g_view.grid, tick);
}

int64_t SnapStripTick(int64_t tick) {
    if (!SnapsToGrid() || tick < 0) return tick;
    return SnapNearest(CurrentMeterMap(), g_view.grid, tick);
}

int32_t DragTickDelta() {
    const ViewState& v = g_view;
    const int32_t pointerDelta = v.mouseTick - v.anchorTick;
    // A click that selects, or a drag straight up or down, leaves the notes in time.
    if (!SnapsToGrid() || pointerDelta == 0) return pointerDelta;
    if (v.dragState == kDragMove && v.firstMovedTick >= 0) {
        const int64_t first = v.firstMovedTick;
        return ClampToInt32(SnapNearest(CurrentMeterMap(), v.grid, first + pointerDelta) - first);
    }
    // An end dragged before the song's start resizes nothing, snapped or not.
    if (v.dragState == kDragResize && DraggedEndTick() >= 0) return ClampToInt32(ResizeTarget() - v.resizedEndTick);
    return pointerDelta;
}
