#include "idle_loop.h"

#include "document.h"
#include "view.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

namespace {

constexpr double kFollowRateHz = 60;  // repaints while the song plays

struct IdleState {
    bool redrawPending = false;
    bool following = false;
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

// Every change that asks for a redraw may also have started or stopped the player.
void RedrawTimer(void*) {
    g_idle.redrawPending = false;
    if (Fl_Widget* view = ViewWidget()) view->redraw();
    KeepFollowing();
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

void StopIdleWork() {
    Fl::remove_timeout(FollowTimer);
    Fl::remove_timeout(RedrawTimer);
    g_idle = IdleState{};
}
