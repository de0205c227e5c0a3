// Helpers shared by the view's own files.
#pragma once

#include <cstdint>

class Fl_Scrollbar;

// Truncates toward zero, keeping values far outside any window within int32. Inline: the
// content pass calls it for every note.
inline int32_t TruncToInt(double value) {
    constexpr double kLimit = 1e9;
    if (!(value > -kLimit)) return static_cast<int32_t>(-kLimit);
    if (value > kLimit) return static_cast<int32_t>(kLimit);
    return static_cast<int32_t>(value);
}
// The song's division as the view scales by it; a division of 0 is treated as 1.
int32_t ViewDivision();
// The toolkit's scroll bar thickness, the width of the vertical and height of the horizontal bar.
int ScrollBarWidth();
// The x of a tick before truncation.
double TickToRealX(double tick);
// Gives a scroll bar of the view its callback and the events it reports.
void ConnectScrollBar(Fl_Scrollbar* bar);
