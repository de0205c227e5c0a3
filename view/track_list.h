// The track list beside the piano roll: a row per track with its number, colour, name,
// channels, instrument, number of notes and its mute and solo switches. A click or Up/Down
// makes a track current, typing finds a track by its name, and a drag on its right edge sizes
// it. Ctrl-click and Shift-click choose several tracks, a row dragged up or down moves its track
// there, and the right button opens the shell's menu of track commands. It draws only the rows
// it shows.
#pragma once

#include "view_state.h"

#include <cstdint>
#include <string>
#include <vector>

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

// The chosen tracks, in ascending order: the current track and those that Ctrl-click (one
// track more or less) and Shift-click (the run from the last track clicked) added. A plain
// click, a key, or any other change of the current track chooses it alone. The choice follows
// the tracks by their numbers (track_identity.h), so it holds through moves of tracks.
std::vector<uint32_t> ChosenTracks();
bool TrackChosen(uint32_t track);
// What a right click on a row runs once the row's track is chosen: the shell's menu, at the
// client position of the click.
using TrackListMenu = void (*)(int x, int y);
void SetTrackListMenu(TrackListMenu menu);
