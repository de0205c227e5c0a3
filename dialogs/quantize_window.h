// The quantize settings of this run and the window that changes them: grid, strength, swing,
// and whether note ends move too.
#pragma once

#include "quantize.h"

class Fl_Window;

// The settings Q quantizes with. Until the window's OK has chosen a grid of its own, the grid is
// `gridBoxGrid`, the grid box's.
QuantizeSettings QuantizeSettingsForRun(GridId gridBoxGrid);

// Shows the settings window modally over `owner`, starting from QuantizeSettingsForRun; OK keeps
// what it shows for the rest of the run and, with `track` >= 0, quantizes that track at once.
void OpenQuantizeWindow(Fl_Window* owner, GridId gridBoxGrid, int32_t track);
