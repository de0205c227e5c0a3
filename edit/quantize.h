// Quantize: the selected notes of a track, or all of them when none is selected, pulled toward
// the lines of the grid (grid.h) of the current meter map (meter_map.h), as one edit.
#pragma once

#include "grid.h"

#include <cstdint>

struct QuantizeSettings {
    int grid = kDefaultGrid;   // a GridId; the grid off moves nothing
    int strengthPercent = 100;  // 0-100: how much of the way to its line a note moves
    int swingPercent = 0;       // 0-100: every second line of a bar delayed by up to half a step
    bool endsToo = false;       // false: each note moves whole and keeps its length
};

// Moves each note's start toward its nearest line, by the strength's share of the way (an exact
// half tick rounds toward where the note was); with `endsToo` its end moves likewise toward the
// line nearest to it that lies after the start's line. A note keeps at least one tick, its key, velocity and channel
// and its selection; a note that would end past the engine's last tick stays where it is.
// Values out of range are taken as the nearest in range. True when a note moved.
bool QuantizeNotes(uint16_t track, const QuantizeSettings& settings);
