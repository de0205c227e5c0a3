// The track list beside the piano roll: a row per track with its number, colour, name,
// channels, instrument, number of notes and its mute and solo switches. A click or Up/Down
// makes a track current, typing finds a track by its name, and a drag on its right edge sizes
// it. It draws only the rows it shows.
#pragma once

#include "view_state.h"

#include <cstdint>
#include <string>

class Fl_Widget;

// Made as a child of the window being built, as the view's other widgets; the window deletes
// it, ForgetTrackList then drops the pointer.
void CreateTrackList();
void ForgetTrackList();
// Puts the list in `area` (client coordinates) and shows or hides it.
void PlaceTrackList(const ViewRect& area, bool shown);
Fl_Widget* TrackListWidget();
// The list follows the song and the current track at its next drawing.
void RedrawTrackList();

// What a row shows, for the list's drawing and for tests.
struct TrackRow {
    std::string number, name, channels, instrument, notes;
    uint32_t colour;  // 0xRRGGBB
    bool muted, soloed;
};
TrackRow TrackListRow(uint32_t track);
// The first row shown, and scrolling by rows (negative: up), kept within the song's tracks.
uint32_t TrackListFirstRow();
void ScrollTrackList(int64_t rows);
// How many rows the list shows whole.
int TrackListPageRows();
// The client rectangle of a row's cell: kCellRow (the whole row), kCellMute or kCellSolo; an
// empty rectangle for a row not shown.
enum TrackListCell : int { kCellRow, kCellMute, kCellSolo };
ViewRect TrackListCellRect(uint32_t track, TrackListCell cell);
