#include "grid.h"

#include <algorithm>
#include <cstdlib>

namespace {

static_assert([] {
    for (int id = 0; id < kGridCount; ++id)
        if (kGridValues[id].id != id) return false;
    return true;
}(), "the grid table is indexed by id");

constexpr int kQuartersPerWhole = 4;
constexpr int kMaxSwingPercent = 100;
// A swung line is delayed by swing% of half a step: the offsets in 1/200 of a step.
constexpr int64_t kSwingParts = 200;

bool IsOff(int grid) { return GridValueOf(grid).noteValue == 0; }

// The offset of line n of a bar from the bar's start; odd lines carry the swing.
int64_t SwungOffset(int64_t n, TickFraction step, int swingPercent) {
    if (n % 2 == 0 || swingPercent == 0) return LineOffset(n, step);
    return LineOffset(kSwingParts * n + swingPercent, {step.num, step.den * kSwingParts});
}

// The lines of the bar that can be the nearest to `tick` (0 to kLastMeterTick) or the next after
// it, in order, the bar's end last: the last straight line at or before the tick and the one
// after it, and the line before those when the first is swung (and may lie past the tick).
struct Candidates {
    int64_t ticks[4];
    int count = 0;
};

Candidates LinesAround(const MeterMap& map, int grid, int64_t tick, int swingPercent) {
    const BarSpan bar = BarAt(map, tick);
    const TickFraction step = GridStep(grid, map.division);
    const int swing = std::min(std::max(swingPercent, 0), kMaxSwingPercent);
    const int64_t n0 = LastLineAtOrBefore(tick - bar.startTick, step);
    Candidates around;
    for (int64_t n = swing > 0 && n0 % 2 == 1 ? n0 - 1 : n0; n <= n0 + 1; ++n) {
        const int64_t line = bar.startTick + SwungOffset(n, step, swing);
        if (line < bar.endTick) around.ticks[around.count++] = line;
    }
    around.ticks[around.count++] = bar.endTick;
    return around;
}

}  // namespace

const GridValue& GridValueOf(int id) { return kGridValues[id > kGridOff && id < kGridCount ? id : kGridOff]; }

TickFraction GridStep(int grid, int64_t division) {
    const GridValue& value = GridValueOf(grid);
    if (value.noteValue == 0) return {0, 1};
    const int64_t whole = kQuartersPerWhole * std::max<int64_t>(division, 1);
    TickFraction step{whole, value.noteValue};
    if (value.feel == GridFeel::kTriplet) step = {2 * whole, 3 * int64_t{value.noteValue}};
    if (value.feel == GridFeel::kDotted) step = {3 * whole, 2 * int64_t{value.noteValue}};
    return step;
}

double GridStepTicks(int grid, int64_t division) {
    const TickFraction step = GridStep(grid, division);
    return static_cast<double>(step.num) / static_cast<double>(step.den);
}

int64_t SnapAtOrBefore(const MeterMap& map, int grid, int64_t tick) {
    if (IsOff(grid)) return tick;
    const int64_t at = ClampMeterTick(tick);
    const BarSpan bar = BarAt(map, at);
    const TickFraction step = GridStep(grid, map.division);
    return bar.startTick + LineOffset(LastLineAtOrBefore(at - bar.startTick, step), step);
}

int64_t SnapNearest(const MeterMap& map, int grid, int64_t tick, int swingPercent) {
    if (IsOff(grid)) return tick;
    const int64_t at = ClampMeterTick(tick);
    const Candidates around = LinesAround(map, grid, at, swingPercent);
    int64_t nearest = around.ticks[0];
    for (int i = 1; i < around.count; ++i)
        if (std::abs(around.ticks[i] - at) < std::abs(nearest - at)) nearest = around.ticks[i];
    return nearest;
}

int64_t GridLineAfter(const MeterMap& map, int grid, int64_t tick, int swingPercent) {
    if (IsOff(grid)) return tick + 1;
    const int64_t at = ClampMeterTick(tick);
    const Candidates around = LinesAround(map, grid, at, swingPercent);
    for (int i = 0; i < around.count; ++i)
        if (around.ticks[i] > at) return around.ticks[i];
    return around.ticks[around.count - 1];
}

void GridLinesIn(const MeterMap& map, int grid, int64_t fromTick, int64_t toTick, std::vector<int64_t>* ticks) {
    ticks->clear();
    if (IsOff(grid) || toTick < fromTick || toTick < 0) return;
    const int64_t from = ClampMeterTick(fromTick), to = ClampMeterTick(toTick);
    const TickFraction step = GridStep(grid, map.division);
    std::vector<BarSpan> bars;
    BarsIn(map, from, to, &bars);
    for (const BarSpan& bar : bars) {
        // The first line at or after `from`.
        int64_t n = from > bar.startTick ? LastLineAtOrBefore(from - bar.startTick - 1, step) + 1 : 0;
        for (;;) {
            const int64_t offset = LineOffset(n, step);
            const int64_t tick = bar.startTick + offset;
            if (tick >= bar.endTick || tick > to) break;
            ticks->push_back(tick);
            n = LastLineAtOrBefore(offset, step) + 1;  // lines that share a tick are one
        }
    }
}
