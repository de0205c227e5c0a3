#include "view.h"

#include "change_notice.h"
#include "edit_bracket.h"
#include "view_internal.h"
#include "zoom.h"

#include <FL/Fl.H>
#include <FL/Fl_Scrollbar.H>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace {

constexpr int kKeyPositionMax = 127;
constexpr int kKeysPerPage = 12;
constexpr int kLinesPerQuarter = 16;
constexpr int kTenths = 10;

// The zoom steps of the wheel and the keys, in percent: each about 1.4 times the one before.
// Time zooms over all of them; the key height from 50 to 400 (rows of 5.5 to 44 pixels).
constexpr int kZoomSteps[] = {5, 10, 15, 25, 35, 50, 70, 100, 140, 200, 280, 400, 560, 800, 1000};
constexpr int kMinKeyZoom = 50, kMaxKeyZoom = 400;

// The zoom `steps` steps away from `zoom` within minimum..maximum. A zoom between two steps
// (from the box) goes to the next step in the direction asked.
double SteppedZoom(double zoom, int steps, int minimum, int maximum) {
    for (; steps > 0; --steps) {
        for (int step : kZoomSteps) {
            if (step > zoom) {
                zoom = step;
                break;
            }
        }
    }
    for (; steps < 0; ++steps) {
        for (auto step = std::rbegin(kZoomSteps); step != std::rend(kZoomSteps); ++step) {
            if (*step < zoom) {
                zoom = *step;
                break;
            }
        }
    }
    return std::clamp<double>(zoom, minimum, maximum);
}

int Sign(int value) { return (value > 0) - (value < 0); }

// Sets a bar to positions 0..maximum with a page of one position.
void SetBar(Fl_Scrollbar* bar, int64_t position, int64_t maximum) {
    if (maximum > INT32_MAX - 1) maximum = INT32_MAX - 1;
    bar->value(static_cast<int>(position), 1, 0, static_cast<int>(maximum + 1));
    bar->redraw();
}

int64_t SongEndTick() {
    if (!g_document.song) return 0;
    const uint64_t end = MidiGet(g_document.song, MIDI_SONG_END_TICK);
    return end == MIDI_FAILURE ? 0 : static_cast<int64_t>(end);
}

// The request of a press at the pointer: the part of the bar under it, as the toolkit lays
// the bar out (arrows as long as the bar is thick, a thumb of at least half that).
int RequestAtPointer(const Fl_Scrollbar* bar) {
    const bool horizontal = bar->type() == FL_HORIZONTAL;
    const int thickness = horizontal ? bar->h() : bar->w();
    int start = horizontal ? bar->x() : bar->y();
    int length = horizontal ? bar->w() : bar->h();
    if (length >= 3 * thickness) start += thickness, length -= 2 * thickness;
    const int at = (horizontal ? Fl::event_x() : Fl::event_y()) - start;
    if (at < 0) return kScrollLineUp;
    if (at >= length) return kScrollLineDown;
    int slider = static_cast<int>(bar->slider_size() * length + 0.5);
    if (slider < thickness / 2 + 1) slider = thickness / 2 + 1;
    const double range = bar->maximum() - bar->minimum();
    const double fraction = range != 0 ? (bar->value() - bar->minimum()) / range : 0.5;
    const int sliderAt = fraction >= 1 ? length - slider : fraction <= 0 ? 0 : int(fraction * (length - slider) + 0.5);
    if (at < sliderAt) return kScrollPageUp;
    if (at >= sliderAt + slider) return kScrollPageDown;
    return kScrollThumbTrack;
}

// Whether the bar reported a change since the last button release. The toolkit keeps a bar
// within its range and reports nothing for a press that cannot move it, so a click on the last
// arrow at the end of the song comes in as a bare release.
bool g_movedSinceRelease = false;

void ScrollBarCallback(Fl_Widget* widget, void*) {
    auto* bar = static_cast<Fl_Scrollbar*>(widget);
    const bool vertical = bar == ScrollBar(kScrollVertical);
    if (!vertical && bar != ScrollBar(kScrollHorizontal)) return;
    auto scroll = [vertical](int request, int position) {
        if (vertical)
            OnVerticalScroll(request, position);
        else
            OnHorizontalScroll(request, position);
    };
    const int request = ScrollRequestFromEvent(bar);
    const int value = static_cast<int>(bar->value());
    if (request == kScrollEnd) {
        const int pressed = RequestAtPointer(bar);
        if (!g_movedSinceRelease && pressed <= kScrollPageDown) scroll(pressed, value);
        g_movedSinceRelease = false;
        scroll(kScrollEnd, value);
        return;
    }
    g_movedSinceRelease = true;
    scroll(request, value);
    // A wheel turn or a key is a whole scroll action: no release will end it.
    if (Fl::event() != FL_PUSH && Fl::event() != FL_DRAG) {
        g_movedSinceRelease = false;
        scroll(kScrollEnd, value);
    }
}

}  // namespace

void ConnectScrollBar(Fl_Scrollbar* bar) {
    bar->callback(ScrollBarCallback);
    bar->when(FL_WHEN_CHANGED | FL_WHEN_RELEASE | FL_WHEN_NOT_CHANGED);
}

int ScrollRequestFromEvent(const Fl_Scrollbar* bar) {
    const bool horizontal = bar->type() == FL_HORIZONTAL;
    switch (Fl::event()) {
    case FL_RELEASE:
        return kScrollEnd;
    case FL_DRAG:
        return kScrollThumbTrack;
    case FL_MOUSEWHEEL: {
        const int delta = horizontal ? Fl::event_dx() : Fl::event_dy();
        return delta < 0 ? kScrollLineUp : kScrollLineDown;
    }
    case FL_KEYBOARD:
    case FL_SHORTCUT:
        switch (Fl::event_key()) {
        case FL_Left: case FL_Up: return kScrollLineUp;
        case FL_Right: case FL_Down: return kScrollLineDown;
        case FL_Page_Up: return kScrollPageUp;
        case FL_Page_Down: return kScrollPageDown;
        default: return kScrollThumbPosition;
        }
    case FL_PUSH:
        // A press, and the bar's auto-repeat, which leaves the press as the current event.
        return RequestAtPointer(bar);
    default:
        return kScrollThumbPosition;
    }
}

void UpdateScrollRanges() {
    if (Fl_Scrollbar* vertical = ScrollBar(kScrollVertical))
        SetBar(vertical, static_cast<int64_t>(vertical->value()), kKeyPositionMax);
    if (Fl_Scrollbar* horizontal = ScrollBar(kScrollHorizontal))
        SetBar(horizontal, static_cast<int64_t>(horizontal->value()), SongEndTick());
}

void OnVerticalScroll(int request, int trackPosition) {
    int64_t position = g_view.keyPosition;
    switch (request) {
    case kScrollLineUp: position -= 1; break;
    case kScrollLineDown: position += 1; break;
    case kScrollPageUp: position -= kKeysPerPage; break;
    case kScrollPageDown: position += kKeysPerPage; break;
    case kScrollThumbPosition:
    case kScrollThumbTrack: position = trackPosition; break;
    default: break;
    }
    if (position > kKeyPositionMax) position = kKeyPositionMax;
    if (position < 0) position = 0;
    g_view.keyPosition = static_cast<int32_t>(position);
    if (Fl_Scrollbar* bar = ScrollBar(kScrollVertical)) SetBar(bar, position, kKeyPositionMax);
    NotifyChange(kNoticeRedraw);
}

void OnHorizontalScroll(int request, int trackPosition) {
    Fl_Scrollbar* bar = ScrollBar(kScrollHorizontal);
    int64_t maximum = bar ? static_cast<int64_t>(bar->maximum()) : SongEndTick();
    int64_t position = g_view.scrollTick;
    const int64_t line = ViewDivision() / kLinesPerQuarter;
    g_view.userScrolling = true;
    switch (request) {
    case kScrollLineUp: position -= line; break;
    case kScrollLineDown: position += line; break;
    case kScrollPageUp: position -= g_view.visibleTicks; break;
    case kScrollPageDown: position += g_view.visibleTicks; break;
    case kScrollThumbPosition:
    case kScrollThumbTrack: position = trackPosition; break;
    case kScrollEnd: g_view.userScrolling = false; break;
    default: break;
    }
    // Scrolling past the end moves on into empty time, a page further each time.
    if (position > maximum) maximum += g_view.visibleTicks;
    if (position < 0) position = 0;
    if (position > INT32_MAX) position = INT32_MAX;
    g_view.scrollTick = static_cast<int32_t>(position);
    if (bar) SetBar(bar, position, maximum);
    NotifyChange(kNoticeRedraw);
}

void FollowPlayback() {
    MidiSong* song = g_document.song;
    if (!song || MidiGet(song, MIDI_SONG_STATE) != MIDI_STATE_PLAYING) {
        g_view.playStateShown = false;
        NotifyChange(kNoticeButtons);
    } else {
        const uint64_t position = MidiGet(song, MIDI_SONG_POSITION_TICKS);
        const int64_t p = position == MIDI_FAILURE ? 0 : static_cast<int64_t>(std::min<uint64_t>(position, INT32_MAX));
        const int64_t d = std::llabs(int64_t{g_view.scrollTick} - p);
        const int64_t visible = g_view.visibleTicks;
        if (visible <= d && d <= 2 * visible && !g_view.userScrolling) SetScrollTick(p);
        if (!g_view.playStateShown) {
            g_view.playStateShown = true;
            NotifyChange(kNoticeButtons);
        }
    }
    NotifyChange(kNoticeRedraw);
}

void RewindSong() {
    BeginEdit();
    MidiReset(g_document.song);
    SetScrollTick(0);
    EndEdit();
}

void GoToSongEnd() {
    BeginEdit();
    const int64_t positionTicks = std::max<int64_t>(SongEndTick() - g_view.visibleTicks, 0);
    SetScrollTick(positionTicks);
    MidiSet(g_document.song, MIDI_SONG_POSITION_TICKS, static_cast<uint64_t>(positionTicks));
    EndEdit();
}

void ZoomTimeAt(int steps, int x) {
    const double offsetPixels = x - g_view.notes.left;
    const double tick = g_view.scrollTick + offsetPixels / g_view.pixelsPerTick;
    SetZoomPercent(SteppedZoom(g_view.zoomPercent, steps, kZoomSteps[0], std::end(kZoomSteps)[-1]));
    UpdateViewScale();
    SetScrollTick(std::llround(tick - offsetPixels / g_view.pixelsPerTick));
    UpdateViewScale();
    NotifyChange(kNoticeButtons | kNoticeRedraw);
}

void ZoomTimeAtPlayLine(int steps) {
    const uint64_t position = g_document.song ? MidiGet(g_document.song, MIDI_SONG_POSITION_TICKS) : 0;
    int x = g_view.notes.left;
    if (position != MIDI_FAILURE && position <= INT32_MAX) {
        const int playX = TickToX(static_cast<double>(position));
        if (playX >= g_view.notes.left && playX <= g_view.notes.right) x = playX;
    }
    ZoomTimeAt(steps, x);
}

void ZoomKeys(int steps) {
    SetKeyZoomPercent(SteppedZoom(g_view.keyZoomPercent, steps, kMinKeyZoom, kMaxKeyZoom));
    NotifyChange(kNoticeRedraw);
}

void SetKeyZoomPercent(double keyZoomPercent) {
    g_view.keyZoomPercent = std::clamp<double>(keyZoomPercent, kMinKeyZoom, kMaxKeyZoom);
    UpdateViewScale();
}

void ScrollTimeByTenths(int tenths) {
    const int64_t stepTicks = std::max<int64_t>(g_view.visibleTicks / kTenths, 1);
    OnHorizontalScroll(kScrollThumbPosition, static_cast<int>(std::clamp<int64_t>(
                                                 g_view.scrollTick + tenths * stepTicks, 0, INT32_MAX)));
    OnHorizontalScroll(kScrollEnd, g_view.scrollTick);
}

bool OnMouseWheel(int x) {
    const int dx = Fl::event_dx(), dy = Fl::event_dy();
    const bool ctrl = Fl::event_state(FL_CTRL) != 0, shift = Fl::event_state(FL_SHIFT) != 0;
    // The wheel turned toward the user (dy > 0) zooms out and scrolls on toward the end.
    if (dy != 0 && ctrl && shift) {
        ZoomKeys(-Sign(dy));
    } else if (dy != 0 && ctrl) {
        ZoomTimeAt(-Sign(dy), x);
    } else if (dy != 0 && shift) {
        ScrollTimeByTenths(Sign(dy));
    } else if (dx != 0) {
        ScrollTimeByTenths(Sign(dx));
    } else {
        return false;
    }
    return true;
}
