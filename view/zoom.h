// Zoom by the wheel and the keys: time and key height apart, in the steps of a table, with the
// zoom box showing every multiple of 5 between them. And scrolling time by a tenth of the view.
#pragma once

#include <cstdint>

// Time zoom by `steps` steps (positive zooms in), keeping the tick under client x `x` in place.
void ZoomTimeAt(int steps, int x);
// The same around the play line, or the note area's left edge when the line is out of view.
void ZoomTimeAtPlayLine(int steps);
// Key height alone, by `steps` steps; the key near the middle of the note area stays.
void ZoomKeys(int steps);
void SetKeyZoomPercent(double keyZoomPercent);
// Scrolls time by `tenths` tenths of the visible ticks (negative toward the start).
void ScrollTimeByTenths(int tenths);
// The wheel over the piano roll, with the toolkit's event state: Ctrl zooms time around the
// pointer, Ctrl+Shift the key height, Shift or the sideways wheel scrolls time. False for the
// plain wheel, which the view leaves to the toolkit.
bool OnMouseWheel(int x);
