// The velocity window: sets, adds to, takes from, scales, ramps, or compresses or expands the
// velocities of a track's selected notes, or of all of them when none is selected. The lane
// shows the result while the numbers change; OK makes it one edit, Cancel leaves the song as it
// was. What OK took is shown again the next time, for the rest of the run.
#pragma once

#include <cstdint>

class Fl_Window;

void OpenVelocityWindow(Fl_Window* owner, uint16_t track);
