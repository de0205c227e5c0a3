// Helpers shared by the view's own files.
#pragma once

#include <cstdint>

class Fl_Scrollbar;
struct TrackPaintIndex;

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

// Snapping (snapping.cpp), while the grid is on and Alt is not held; else the ticks as given.
// Where a note drawn at the tick starts: the grid line at or before it.
int64_t SnapDrawnNoteTick(int64_t tick);
// Where a strip event added or dragged to the tick lands: the nearest grid line.
int64_t SnapStripTick(int64_t tick);
// The tick delta a move or resize drag carries out and its outline shows: the pointer's, or
// with snapping, once the pointer has moved in time, the one that puts the first moved note,
// or the resized end, on the nearest grid line (a resized note never shrinks to nothing).
int32_t DragTickDelta();

// Every track in view (other_tracks.cpp): a track's colour as 0xRRGGBB, the lighter one its
// notes have behind the current track's, their drawing, and the track of another track's note
// at a tick and key (-1: none, or the other tracks are hidden).
uint32_t TrackColour(uint32_t track);
uint32_t LightTrackColour(uint32_t track);
void DrawOtherTracks();
int32_t OtherTrackAt(int32_t tick, int32_t key);
// The tick through which the paint needs the tracks read: the note area's right edge and a
// little past it.
int64_t ViewReadThroughTick();
// The paint index of a track of the document's song (track_content.cpp), for PaintIndexOfTrack.
TrackPaintIndex MakePaintIndex(uint32_t track);
// The overview strip (overview.cpp): drawn into the back buffer, and the tick a pointer at x in
// it stands for.
void DrawOverview();
int64_t OverviewTickAt(int x);
// The take under way, over the notes (take_preview.cpp).
void DrawTakeInProgress();
// Lines across the lane (lane_line.cpp): the lane value 0-127 at a client y (beyond 0-127
// outside the lane); at a press in the lane, whether it starts a line drag (the line tool on or
// Ctrl held), which it then does; the release's edit; and the line shown while dragging.
int LaneValueAtY(int y);
bool StartLaneLine(int y);
void FinishLaneLine();
void DrawLaneLine();
// Lays the view out again in the window size last given, after the track list, the overview or
// the lane changed size.
void RelayoutView();
// The time range in the ruler (time_range.cpp), at g_view's pointer. A press begins a drag and
// says whether Shift extended the range, which leaves the play position where it is; the drag
// follows the pointer once it moved a few pixels; a release without a move clears the range.
bool BeginRangeDrag();
void FollowRangeDrag();
void EndRangeDrag();
// The range on the ruler, behind the notes and on the overview; before the grid is drawn.
void DrawTimeRange();
