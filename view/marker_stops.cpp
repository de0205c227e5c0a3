// The play position moved to the song's markers and bar lines, and a marker added where it
// stands.
#include "view.h"

#include "change_notice.h"
#include "edit_bracket.h"
#include "input_box.h"
#include "markers.h"
#include "meta_texts.h"
#include "meter_map.h"
#include "text_resources.h"

#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#include <algorithm>

namespace {

int64_t PlayPositionTick() {
    const uint64_t position = g_document.song ? MidiGet(g_document.song, MIDI_SONG_POSITION_TICKS) : 0;
    return position == MIDI_FAILURE ? 0 : static_cast<int64_t>(std::min<uint64_t>(position, INT32_MAX));
}

}  // namespace

void GoToTick(int64_t tick) {
    if (!g_document.song) return;
    tick = std::clamp<int64_t>(tick, 0, INT32_MAX);
    // Moved in the bracket, as a click in the ruler moves it, so that a playing song goes on there.
    BeginEdit();
    MidiSet(g_document.song, MIDI_SONG_POSITION_TICKS, static_cast<uint64_t>(tick));
    EndEdit();
    if (tick < g_view.scrollTick || tick >= int64_t{g_view.scrollTick} + g_view.visibleTicks) SetScrollTick(tick);
    NotifyChange(kNoticeRedraw | kNoticeTitle);
}

void GoToPreviousStop() {
    GoToTick(PreviousStopTick(ReadSongMarkers(g_document.song), CurrentMeterMap(), PlayPositionTick()));
}

void GoToNextStop() {
    GoToTick(NextStopTick(ReadSongMarkers(g_document.song), CurrentMeterMap(), PlayPositionTick()));
}

void AddMarkerAtPlayPosition() {
    Fl_Window* owner = ViewWidget() ? ViewWidget()->window() : nullptr;
    // The position is taken before the box opens: a playing song moves on while it asks.
    const int32_t tick = static_cast<int32_t>(PlayPositionTick());
    const uint16_t track = g_view.currentTrack;
    std::string name;
    if (InputBox(owner, UiString(kUiMarkerCaption), UiString(kUiMarkerPrompt), name, static_cast<int>(kMaxMetaBytes)) !=
        kInputBoxOk)
        return;
    AddMarker(track, tick, name);
}
