// Drum tracks: tracks whose notes are hits, drawn without lengths and added with one length.
// A track is one when its channel is 10, or when the user marked it so. The mark is the
// session's, kept by the track's number (MIDI_TRACK_ID, track_identity.h), so it follows the
// track through moves, undo and redo; it is never written to the file.
#pragma once

#include "grid.h"

#include <cstdint>

// Whether the track of the document's song is a drum track: marked so, else on channel 10.
bool IsDrumTrack(uint32_t track);
// Marks the track as a drum track or as none, whatever its channel says.
void MarkDrumTrack(uint32_t track, bool drums);

// The length a new hit gets, as a grid value (never the grid off); a sixteenth at start.
GridId DrumHitGrid();
// An id out of range, or the grid off, is not taken.
void SetDrumHitGrid(int grid);
// The hit length in ticks at this division, at least 1.
int64_t DrumHitTicks(int64_t division);

// Removes the hit on `key` that starts within fromTick..toTick (both included), the one
// starting last where several do: its note-on and its end, as one edit. False when there is none.
bool RemoveDrumHit(uint32_t track, int key, int64_t fromTick, int64_t toTick);
