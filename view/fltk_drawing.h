// FLTK's drawing functions. Their header brings in X11's `Region` type, a name the editor's
// region codes also use; the X11 one is renamed here, where nothing of ours refers to it.
// Include this before any other header that may pull in FL/x.H.
#pragma once

#define Region X11Region
#include <FL/fl_draw.H>
#undef Region
