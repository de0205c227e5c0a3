/*
 * Converts between list positions and numbers by finding the box's row in a constant table and
 * applying its start and step, without keeping any state.
 */
#include "combo_values.h"

#include "control_ids.h"
#include "grid.h"
#include "lane_values.h"
#include "text_resources.h"

namespace {

struct ComboScale {
    int id;
    int firstValue, step, entries;
};
constexpr ComboScale kComboScales[] = {
    {kComboZoom, 5, 5, 200},                                // 5% .. 1000%
    {kComboDivision, 16, 16, 200},                          // 16 .. 3200 ticks per quarter note
    {kComboLane, kLaneVelocity, 1, kControllerNameCount},  // velocity, pitch bend, controllers 0-127
    {kComboGrid, kGridOff, 1, kGridCount},                 // the grid values in their order
};

const ComboScale* ScaleOf(int id) {
    for (const ComboScale& scale : kComboScales)
        if (scale.id == id) return &scale;
    return nullptr;
}

}  // namespace

int ComboValue(int id, int entry) {
    const ComboScale* scale = ScaleOf(id);
    // `entry` is not range-checked: -1 in the zoom box gives 5 - 5 = 0, so callers test the entry
    // themselves.
    return scale ? scale->firstValue + scale->step * entry : 0;
}

int ComboEntry(int id, int value) {
    const ComboScale* scale = ScaleOf(id);
    // Without the remainder test the division would round to a neighbour: zoom 52 leaves 47 % 5 =
    // 2 and gives -1, while 100 gives 95 / 5 = entry 19.
    if (!scale || (value - scale->firstValue) % scale->step != 0) return -1;
    const int entry = (value - scale->firstValue) / scale->step;
    return entry >= 0 && entry < scale->entries ? entry : -1;
}

int ComboEntryCount(int id) {
    const ComboScale* scale = ScaleOf(id);
    return scale ? scale->entries : 0;
}
