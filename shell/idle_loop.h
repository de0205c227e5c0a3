// What runs between the user's actions: the coalesced repaint, and following the play position
// about 60 times a second while the song plays. Nothing runs while the editor is idle: the
// toolkit's loop waits for events.
#pragma once

// Asks for a repaint of the piano roll; at most one waits at any time.
void RequestRedraw();
bool RedrawPending();
// Starts the playback follower when the song plays or its state changed since it last ran.
void KeepFollowing();
// True while the playback follower is scheduled.
bool FollowingPlayback();
// Cancels what is scheduled (the window is going).
void StopIdleWork();
