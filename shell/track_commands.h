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

// The Track menu's track operations (track_operations.h), each one undo step; what cannot be
// done is said in a message. A duplicate, or the first new track of a split, becomes current;
// a merge goes into the first of the tracks chosen in the track list.
void DuplicateCurrentTrack();
void MergeChosenTracks();
void SplitCurrentTrackByChannel();
void SplitCurrentTrackByKey();
// Marks the current track as a drum track, or as none (drum_tracks.h).
void ToggleDrumTrack();
