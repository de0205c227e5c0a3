// The grid that drawing, moving, resizing, the strip and quantize snap to. Its lines restart at
// every bar line of the meter map, so a bar of an odd meter ends on a line whatever the grid:
// line n of a bar lies round(n * step) ticks after the bar's start (an exact half rounds down),
// where the step is the exact fraction of ticks, so triplets of a division not divisible by 3
// keep their places bar after bar (division 1000, 1/8 triplet: 0, 333, 667, 1000).
// With the grid off every tick is a line: snapping gives the tick itself.
#pragma once

#include "meter_map.h"

#include <cstdint>
#include <vector>

// The values of the grid box, in its order.
enum GridId : int {
    kGridOff,
    kGrid1, kGrid2, kGrid4, kGrid8, kGrid16, kGrid32, kGrid64,
    kGrid1Triplet, kGrid2Triplet, kGrid4Triplet, kGrid8Triplet, kGrid16Triplet, kGrid32Triplet, kGrid64Triplet,
    kGrid1Dotted, kGrid2Dotted, kGrid4Dotted, kGrid8Dotted, kGrid16Dotted, kGrid32Dotted, kGrid64Dotted,
    kGridCount
};
constexpr GridId kDefaultGrid = kGrid16;

// A triplet step is 2/3 of the note, a dotted one 3/2.
enum class GridFeel { kStraight, kTriplet, kDotted };

struct GridValue {
    GridId id;
    int noteValue;  // 1 for a whole note, 2 for a half ... 64; 0 for the grid off
    GridFeel feel;
    const char* englishName;  // the box's text where the editor's texts give none
};

inline constexpr GridValue kGridValues[kGridCount] = {
    {kGridOff, 0, GridFeel::kStraight, "Off"},
    {kGrid1, 1, GridFeel::kStraight, "1/1"},
    {kGrid2, 2, GridFeel::kStraight, "1/2"},
    {kGrid4, 4, GridFeel::kStraight, "1/4"},
    {kGrid8, 8, GridFeel::kStraight, "1/8"},
    {kGrid16, 16, GridFeel::kStraight, "1/16"},
    {kGrid32, 32, GridFeel::kStraight, "1/32"},
    {kGrid64, 64, GridFeel::kStraight, "1/64"},
    {kGrid1Triplet, 1, GridFeel::kTriplet, "1/1 triplet"},
    {kGrid2Triplet, 2, GridFeel::kTriplet, "1/2 triplet"},
    {kGrid4Triplet, 4, GridFeel::kTriplet, "1/4 triplet"},
    {kGrid8Triplet, 8, GridFeel::kTriplet, "1/8 triplet"},
    {kGrid16Triplet, 16, GridFeel::kTriplet, "1/16 triplet"},
    {kGrid32Triplet, 32, GridFeel::kTriplet, "1/32 triplet"},
    {kGrid64Triplet, 64, GridFeel::kTriplet, "1/64 triplet"},
    {kGrid1Dotted, 1, GridFeel::kDotted, "1/1 dotted"},
    {kGrid2Dotted, 2, GridFeel::kDotted, "1/2 dotted"},
    {kGrid4Dotted, 4, GridFeel::kDotted, "1/4 dotted"},
    {kGrid8Dotted, 8, GridFeel::kDotted, "1/8 dotted"},
    {kGrid16Dotted, 16, GridFeel::kDotted, "1/16 dotted"},
    {kGrid32Dotted, 32, GridFeel::kDotted, "1/32 dotted"},
    {kGrid64Dotted, 64, GridFeel::kDotted, "1/64 dotted"},
};

// The grid's value; an id out of range is the grid off.
const GridValue& GridValueOf(int id);
// The step in ticks at this division as an exact fraction; {0, 1} with the grid off.
TickFraction GridStep(int grid, int64_t division);
double GridStepTicks(int grid, int64_t division);

// The last line at or before the tick (a drawn note's start). Negative ticks count as 0.
int64_t SnapAtOrBefore(const MeterMap& map, int grid, int64_t tick);
// The nearest line (moved notes, resized ends, the strip's events, quantize); of two lines
// equally near, the earlier. `swingPercent` (0-100, for quantize) delays every second line of a
// bar by up to half a step: 67 % is about the triplet feel, 100 % the dotted one.
int64_t SnapNearest(const MeterMap& map, int grid, int64_t tick, int swingPercent = 0);
// The first line after the tick (where a note that would shrink to nothing ends).
int64_t GridLineAfter(const MeterMap& map, int grid, int64_t tick, int swingPercent = 0);
// The unswung lines from fromTick to toTick (both included), in order, bar lines among them;
// none with the grid off. `ticks` is cleared first. Costs the lines plus one search.
void GridLinesIn(const MeterMap& map, int grid, int64_t fromTick, int64_t toTick, std::vector<int64_t>* ticks);
