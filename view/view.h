// The piano-roll view: geometry, painting, scrolling and zoom. Runs on the GUI thread and
// reaches the song only through the engine's exported functions.
#pragma once

#include "channel_search.h"
#include "document.h"
#include "view_state.h"

#include <cstdint>
#include <string>

class Fl_Scrollbar;
class Fl_Widget;

// The piano roll's widget, its two scroll bars and the track list (track_list.h), made as
// children of the window being built, below the band of `top` pixels that stays the shell's. The window deletes them;
// ForgetViewWidgets then drops the view's pointers. The track list and the lane take their start
// sizes at the UI scale.
void CreateViewWidgets(int top, int windowWidth, int windowHeight);
void ForgetViewWidgets();
// Follows the window's new size.
void ResizeView(int top, int windowWidth, int windowHeight);
Fl_Widget* ViewWidget();
// Scroll bar kScrollVertical or kScrollHorizontal, or null.
Fl_Scrollbar* ScrollBar(int id);
void FocusView();
// How often the window system has drawn the view; the start-up benchmark waits for the first.
unsigned ViewPaintCount();

// The view's state changes through these, which keep the state, its scroll bar and its rule
// together; the callers repaint.
// The start values for a new or opened song: zoom, the first track holding notes (else the
// first), the velocity lane, the song's start and the middle keys, with both scroll bars.
void ResetViewForSong();
// The track list, the other tracks behind the current one and the overview, each shown or
// hidden; the view lays itself out again.
void ShowTrackList(bool shown);
void ShowOtherTracks(bool shown);
void ShowOverview(bool shown);
// The lane's height in pixels; 0 hides it. The layout keeps the note area at least 32 high.
void SetLaneHeight(int32_t heightPixels);
// Makes `track` current; past the song's last track, the last one.
void SelectTrack(uint32_t track);
void SetZoomPercent(double zoomPercent);
// The tick at the note area's left edge, kept within 0..INT32_MAX, and the horizontal bar.
void SetScrollTick(int64_t tick);
// The vertical scroll position, kept within 0..127, and the vertical bar.
void SetKeyPosition(int32_t keyPosition);
void SetControllerLane(ControllerLane lane);
void SetGrid(GridId grid);

// Geometry.
void UpdateViewScale();
int HitTestArea(int x, int y);
int32_t TickToX(double tick);
int32_t KeyToY(int32_t key);        // top of the key's row
int32_t XToTick(int32_t x);
int32_t YToKey(int32_t y);
std::string FormatKeyName(int key);          // as the chosen middle C names it: key 60 reads "05-C", "C4"...
std::string FormatClockTime(uint64_t timeUs);  // 65.042 s reads "01:05:042"; the running clock: cut to ms
// The ruler's label of a time: to the nearest millisecond (a half rounds up), so that a tick
// whose time comes out a microsecond short of 4 s, as after a tempo change, reads 00:04:000.
std::string FormatRulerTime(uint64_t timeUs);

// Painting into the back buffer and onto the window. PaintView makes the main window current
// itself, so it may run inside the window's draw() or anywhere else on the GUI thread; the
// window must be a plain Fl_Window, as the view keeps its own back buffer.
void CreateDrawingObjects();
void ReleaseDrawingObjects();
// The regions of a view from `top` down to `height`, `width` wide, in client coordinates.
void LayoutView(int top, int width, int height);
void PaintView();
// The back buffer's pixel at client (x, y) as 0xRRGGBB, for tests.
uint32_t BackBufferPixel(int x, int y);

// Track content, drawn by PaintView into the back buffer; returns the value-tip number or -1.
int32_t DrawTrackContent();
std::string LookupInstrumentName(int bankMsb, int bankLsb, int program);
// The label the view shows for an event reported by the event filter as `kind`, with the bank
// select values in force; empty for kinds without a label (notes, controllers, pitch bends).
std::string EventLabel(uint64_t kind, const MidiEvent& event, int bankMsb, int bankLsb);

// Mouse and keyboard editing. Client coordinates; the modifier keys are read from the toolkit's
// event state (Shift adds to a selection, Ctrl takes away).
void OnLeftButtonDown(int x, int y);
void OnMouseMove(int x, int y, bool leftButtonDown, bool rightButtonDown);
void OnLeftButtonUp();
void OnRightButtonDown(int x, int y);
void OnRightButtonUp();
// Key codes: the upper-case letter or digit, or one of the ViewKey values. `repeat` is true
// for the auto-repeat of a held key. False when the key is none of the view's.
enum ViewKey : int {
    kKeyEscape = 27, kKeyPageUp = 33, kKeyPageDown = 34, kKeyEnd = 35, kKeyHome = 36,
    kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40, kKeyDelete = 46, kKeyBackspace = 8,
    kKeyComma = 188, kKeyPeriod = 190, kKeyOpenBracket = 219, kKeyCloseBracket = 221,
};
bool OnKeyDown(int key, bool repeat);
void OnKeyUp(int key);
// What Q does: quantizes the selected notes of the current track, or all of them when none is
// selected, with the quantize settings of this run.
void QuantizeCurrentTrack();
// The drag state a press in the note area starts (rubber band, resize or move), marking the
// notes it selects; in a rubber-band drag it follows the band.
DragState SelectNotes();
// The release of a press in the event strip: edits, adds or moves the event of the category.
void EditStripEvent();
// The right button on the event strip: removes the category's event at the anchor tick.
void DeleteAtAnchor();

// The song's time range (g_document.range, time_range.cpp): each change repaints and tells the
// shell, which keeps the player's loop on it. The commands set its start or end at the play
// position (a start at or after the end leaves it empty until an end after it is set).
void SetTimeRange(TimeRange range);
void ClearTimeRange();
void SetRangeStartAtPlayPosition();
void SetRangeEndAtPlayPosition();
// The play position to a tick (the view scrolls there when it lies outside), to the marker or
// bar line before or after it (markers.h), and a marker added there in the current track with
// the name the input box asks for, as one undo step (marker_stops.cpp).
void GoToTick(int64_t tick);
void GoToPreviousStop();
void GoToNextStop();
void AddMarkerAtPlayPosition();

// Scrolling, zoom and following playback.
//
// The scroll requests keep the numbers of the classic scroll-bar messages. FLTK's scroll bars
// report a new value instead of a request, so LayoutView gives both bars (ScrollBar(53) and
// ScrollBar(54)) a callback that reads the request from the event that moved them:
//   press on the first arrow, wheel up or back, Left/Up key      kScrollLineUp
//   press on the last arrow, wheel down or forward, Right/Down   kScrollLineDown
//   press on the trough before / after the thumb, Page Up/Down   kScrollPageUp / kScrollPageDown
//   dragging the thumb                                           kScrollThumbTrack, bar value
//   any other change (Home, End)                                 kScrollThumbPosition, bar value
//   release of the mouse button                                  kScrollEnd
// Line and page requests step from the view's own position (key position, scroll tick), not
// from the value the bar has already moved itself to. A wheel turn or a key is followed by
// kScrollEnd at once, as no button release will end it. A press that the bar could not follow
// (the last arrow at the end of the song) reaches the view at its release, so that paging on
// into empty time works as with any other position.
enum ScrollRequest : int {
    kScrollLineUp = 0, kScrollLineDown = 1, kScrollPageUp = 2, kScrollPageDown = 3,
    kScrollThumbPosition = 4, kScrollThumbTrack = 5, kScrollEnd = 8,
};
int ScrollRequestFromEvent(const Fl_Scrollbar* bar);
void UpdateScrollRanges();
void OnVerticalScroll(int request, int trackPosition);
void OnHorizontalScroll(int request, int trackPosition);
void FollowPlayback();
// The play position and the view back to the start, or to the song's end (the last page).
void RewindSong();
void GoToSongEnd();
