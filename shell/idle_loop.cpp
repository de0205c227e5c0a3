#include "idle_loop.h"

#include "change_notice.h"
#include "document.h"
#include "track_summaries.h"
#include "view.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

namespace {

constexpr double kFollowRateHz = 60;  // repaints while the song plays
// Events read in one pass of the loop: a few milliseconds, so that the user's actions go on.
constexpr uint32_t kReadStepEvents = 131072;
constexpr double kMenuWaitSeconds = 0.1;  // between looks whether an open menu has closed
constexpr double kPaintWaitSeconds = 0.005;  // between looks whether the view has been painted

struct IdleState {
    bool redrawPending = false;
    bool following = false;
    bool reading = false;
    unsigned paintsBeforeReading = 0;  // the view's paints when reading was asked for
    int lastPlayerState = 0;
};
IdleState g_idle;

int PlayerState() { return static_cast<int>(MidiGet(g_document.song, MIDI_SONG_STATE)); }

void FollowTimer(void*) {
    const int state = PlayerState();
    if (state != g_idle.lastPlayerState || state == MIDI_STATE_PLAYING) FollowPlayback();
    g_idle.lastPlayerState = state;
    if (state == MIDI_STATE_PLAYING) {
        Fl::repeat_timeout(1.0 / kFollowRateHz, FollowTimer);
    } else {
        g_idle.following = false;
    }
}

// Every track read: shown whole. An open menu (the track box's own, perhaps) holds the entries
// it shows, so they are filled anew once it has closed.
void ShowTracksRead(void*) {
    if (Fl::grab()) {
        Fl::repeat_timeout(kMenuWaitSeconds, ShowTracksRead);
        return;
    }
    g_idle.reading = false;
    NotifyChange(kNoticeTracksRead | kNoticeRedraw);
}

// A step each pass of the event loop: an idle callback, since a timeout due at once would run
// again in the same pass.
void ReadTracksOn(void*) {
    ReadTracksStep(kReadStepEvents);
    if (TracksReadInPart()) return;
    Fl::remove_idle(ReadTracksOn);
    Fl::add_timeout(0, ShowTracksRead);
}

// The reading starts after the paint that shows what is in view; a hidden view is not waited for.
void StartReadingAfterPaint(void*) {
    const Fl_Widget* view = ViewWidget();
    if (ViewPaintCount() == g_idle.paintsBeforeReading && view && view->visible_r()) {
        Fl::repeat_timeout(kPaintWaitSeconds, StartReadingAfterPaint);
        return;
    }
    Fl::add_idle(ReadTracksOn);
}

// Every change that asks for a redraw may also have started or stopped the player, or changed
// the song, whose tracks are then read anew.
void RedrawTimer(void*) {
    g_idle.redrawPending = false;
    if (Fl_Widget* view = ViewWidget()) view->redraw();
    KeepFollowing();
    KeepReadingTracks();
}

}  // namespace

void RequestRedraw() {
    if (g_idle.redrawPending) return;
    g_idle.redrawPending = true;
    Fl::add_timeout(0, RedrawTimer);
}

bool RedrawPending() { return g_idle.redrawPending; }

void KeepFollowing() {
    if (g_idle.following) return;
    const int state = PlayerState();
    if (state == MIDI_STATE_PLAYING || state != g_idle.lastPlayerState) {
        g_idle.following = true;
        Fl::add_timeout(0, FollowTimer);
    }
}

bool FollowingPlayback() { return g_idle.following; }

void KeepReadingTracks() {
    if (g_idle.reading || !TracksReadInPart()) return;
    g_idle.reading = true;
    g_idle.paintsBeforeReading = ViewPaintCount();
    Fl::add_timeout(0, StartReadingAfterPaint);
}

bool ReadingTracks() { return g_idle.reading; }

void StopIdleWork() {
    Fl::remove_timeout(StartReadingAfterPaint);
    Fl::remove_idle(ReadTracksOn);
    Fl::remove_timeout(ShowTracksRead);
    Fl::remove_timeout(FollowTimer);
    Fl::remove_timeout(RedrawTimer);
    g_idle = IdleState{};
}
