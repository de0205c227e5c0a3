// The track commands of the toolbar: adding and removing a track, and the texts and number of
// a track. Each change is one undo step.
#pragma once

void AddTrack();
// Asks first; the last track of a song is never removed.
void RemoveCurrentTrack();
void EditCopyright();
void EditTrackName();
void EditInstrumentName();
// Moves the current track to the position the user enters, swapping it with the track there.
void EditTrackNumber();
