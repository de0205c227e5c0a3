// The event list: a window of its own beside the main one, listing the current track's events
// (edit/event_edits.h) with their position, clock time, kind, channel, values, length and data.
// A double-click, Enter or F2 opens a cell for typing; Enter keeps what was typed, Escape leaves
// the cell as it was, and a refused value is named in a message while the cell stays open to
// correct it. A click selects a row (Ctrl adds or takes away one, Shift a run), and the
// selection is the piano roll's. Delete or Remove removes the selected events; Add places an
// event of the kind chosen at the tick of the row with the cursor when it is selected, else at
// the play position. The list draws only the rows it shows, follows the current track and every
// change, and while "follow the play position" is checked it keeps the play position in view.
#pragma once

#include "event_edits.h"

#include <cstddef>
#include <cstdint>
#include <string>

class Fl_Window;

// Which track is current, asked whenever the list may have to follow it.
using CurrentTrackSource = uint32_t (*)();

// Makes the window the first time, then shows and raises it. It hides when `owner` (the main
// window) does, so that closing the program is not held up by it.
void ShowEventList(Fl_Window* owner, CurrentTrackSource currentTrack);
// Null before the first showing.
Fl_Window* EventListWindow();
void DestroyEventListWindow();

// What the list shows and does, for tests and benchmarks.
uint32_t EventListTrack();
size_t EventListRowCount();
size_t EventListTopRow();
void ScrollEventList(size_t topRow);
std::string EventListCell(size_t row, EventColumn column);
bool EventListRowSelected(size_t row);
// The row with the cursor, which Add places at when it is selected.
size_t EventListCursorRow();
// A click on a row, with the modifier keys held (FL_CTRL, FL_SHIFT).
void ClickEventListRow(size_t row, int keys);
// Opens a cell, types `text` and presses Enter. False when the cell cannot be typed into, or
// when the text was refused (the cell stays open).
bool TypeIntoEventList(size_t row, EventColumn column, const std::string& text);
void FollowPlayPosition(bool follow);
