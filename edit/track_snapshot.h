// Copies of whole tracks for the undo history, and putting them back.
#pragma once

#include "edit_history.h"

struct EventCopy;

// Copies the track's events, the true sizes of its long blocks, its mute and solo flags and its
// number, which a track put back by undo or redo takes again.
// False, with `snapshot` left empty, when the engine refuses.
bool CaptureTrack(MidiSong* song, uint32_t track, TrackSnapshot* snapshot);
// The same from `copy`, a copy of all of the track's events taken with nothing changed since:
// the snapshot takes its events over (`copy` is left empty) instead of copying the track again.
// When `copy` does not hold all of the track, the track is copied after all.
bool AdoptTrackCopy(MidiSong* song, uint32_t track, EventCopy* copy, TrackSnapshot* snapshot);
// Whether the track holds the snapshot's events with all their bytes. Marks (the selection)
// are not compared: selecting is no change of the song.
bool TrackMatches(MidiSong* song, uint32_t track, const TrackSnapshot& snapshot);
// Puts `events`, marks included, in place of the track's events; the track keeps its place and
// its mute and solo flags. The engine sorts them, so events that share a tick come in its order.
bool ReplaceTrackEvents(MidiSong* song, uint32_t track, uint32_t count, const MidiEvent* events);
// Puts the snapshot's events back in place of the track's exactly as they were: in their order,
// marks included, with the track's end-of-track event where it was, or none where it had none.
bool RestoreTrack(MidiSong* song, uint32_t track, const TrackSnapshot& snapshot);
// Switches the song to the state the step holds; the step then holds the state the song was
// in, so the same record undoes and redoes. False when an engine call failed.
bool ReplayStep(MidiSong* song, EditStep& step);
// The memory a step holds.
size_t StepBytes(const EditStep& step);
