// The controller lane under the piano roll: note velocities, pitch bend or one controller,
// painted and erased one tick at a time.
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
