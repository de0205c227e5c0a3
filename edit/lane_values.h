// The controller lane under the piano roll: note velocities, pitch bend or one controller,
// painted and erased one tick at a time, or set along a line drawn across it.
#pragma once

#include <cstdint>

// A lane: note velocities, pitch bend, or the controller whose number 0-127 is the lane's value.
enum ControllerLane : int { kLaneVelocity = -2, kLanePitchBend = -1 };

// Sets the lane's value (0-127) at `tick`: the velocity of the notes that start there, or the
// value of the pitch bends or the controller's changes there. Where the tick holds none, a
// pitch-bend or controller lane adds one on the channel the track plays on there (0 when it
// has none); the velocity lane adds nothing. One edit.
void SetLaneValue(uint16_t track, ControllerLane lane, int64_t tick, int value);
// Removes the pitch bends or the controller's changes at `tick`, of every channel. The
// velocity lane removes nothing. One edit.
void EraseLaneEvents(uint16_t track, ControllerLane lane, int64_t tick);

// A line drawn in the lane from one tick and value to another, values 0-127 as the lane shows
// them. It runs in ticks, so across a tempo change it stays straight in ticks, not in time. A
// curved line eases in and out: flat at both ends, steepest in the middle.
struct LaneLine {
    int64_t fromTick, toTick;
    int fromValue, toValue;
    bool curved;
};
// How far along the line's values the tick lies, 0 at fromTick to 1 at toTick (for a tick
// between the two); a line of one tick is all at its end.
double LineShare(const LaneLine& line, int64_t tick);
// The pitch bend (0-16383) of a lane value: 0 the lowest, 64 the middle (8192), 127 the highest.
int BendOfLaneValue(int value);
// Sets along the line, as one edit: in the velocity lane the velocity (1-127) of each note
// starting from the line's first tick to its last, of the selected notes only when any is
// selected; in a pitch-bend or controller lane it replaces the lane's events of every channel
// in that span by events at its two ends and at each line of `grid` (a GridId of the current
// meter map; the grid off: every tick) between them, each only where the value changes from the
// one before, pitch bends with all 14 bits. New events go on the channel the track plays on at
// the line's start. True when the song changed.
bool SetLaneLine(uint16_t track, ControllerLane lane, const LaneLine& line, int grid);
