/*
 * Writes settings into the shared g_view. The scroll setters clamp their value and copy it to the
 * scroll bar when one exists, so state and bar agree. Panel changes lay the view out again, while
 * showing other tracks only sends a redraw notice. The remaining setters just store and ask for no
 * repaint themselves.
 */
#include "view.h"

#include "change_notice.h"
#include "track_summaries.h"
#include "view_internal.h"

#include <FL/Fl_Scrollbar.H>

#include <algorithm>

namespace {

constexpr int32_t kKeyPositionMax = 127;

}  // namespace

// Grid, panel sizes and key height are left as the previous song had them.
void ResetViewForSong() {
    // The start values are the view state's own defaults.
    const ViewState start;
    g_view.zoomPercent = start.zoomPercent;
    // Songs often begin with a track of tempo and texts alone: the first with notes is shown.
    g_view.currentTrack = static_cast<uint16_t>(FirstTrackWithNotes());
    g_view.controllerLane = start.controllerLane;
    g_view.playStateShown = start.playStateShown;
    SetScrollTick(start.scrollTick);
    SetKeyPosition(start.keyPosition);
}

void SelectTrack(uint32_t track) {
    const uint64_t count = g_document.song ? MidiGet(g_document.song, MIDI_SONG_TRACK_COUNT) : 0;
    // Without a song the count is 0 and the index passes unchanged; with 4 tracks, index 9 becomes
    // 3.
    if (count != MIDI_FAILURE && count > 0 && track >= count) track = static_cast<uint32_t>(count - 1);
    g_view.currentTrack = static_cast<uint16_t>(track);
}

void SetZoomPercent(double zoomPercent) { g_view.zoomPercent = zoomPercent; }

void SetScrollTick(int64_t tick) {
    g_view.scrollTick = static_cast<int32_t>(std::clamp<int64_t>(tick, 0, INT32_MAX));
    // Setting the value in code does not run the bar's callback, so this cannot loop through a
    // scroll handler.
    if (Fl_Scrollbar* bar = ScrollBar(kScrollHorizontal)) bar->Fl_Slider::value(g_view.scrollTick);
}

void SetKeyPosition(int32_t keyPosition) {
    g_view.keyPosition = std::clamp(keyPosition, 0, kKeyPositionMax);
    if (Fl_Scrollbar* bar = ScrollBar(kScrollVertical)) bar->Fl_Slider::value(g_view.keyPosition);
}

void SetControllerLane(ControllerLane lane) { g_view.controllerLane = lane; }

void SetGrid(GridId grid) { g_view.grid = grid; }

void ShowTrackList(bool shown) {
    g_view.trackListShown = shown;
    RelayoutView();
}

void ShowOtherTracks(bool shown) {
    g_view.otherTracksShown = shown;
    NotifyChange(kNoticeRedraw);
}

void ShowOverview(bool shown) {
    g_view.overviewShown = shown;
    RelayoutView();
}

void SetLaneHeight(int32_t heightPixels) {
    g_view.laneHeight = std::max(heightPixels, 0);
    RelayoutView();
}
