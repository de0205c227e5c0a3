// What runs between the user's actions: the coalesced repaint, following the play position
// about 60 times a second while the song plays, and reading the song's tracks on in bounded
// steps after a paint showed what is in view. Nothing runs while the editor is idle: the
// toolkit's loop waits for events.
#pragma once

// Asks for a repaint of the piano roll; at most one waits at any time.
void RequestRedraw();
bool RedrawPending();
// Starts the playback follower when the song plays or its state changed since it last ran.
void KeepFollowing();
// True while the playback follower is scheduled.
bool FollowingPlayback();
// Starts reading the tracks on, a step each pass of the event loop once the window has been
// painted, when some track is read in part; when all are read, the view, the track list and the
// track box show them whole.
void KeepReadingTracks();
// True from then until the tracks read have been shown whole.
bool ReadingTracks();
// Cancels what is scheduled (the window is going).
void StopIdleWork();
