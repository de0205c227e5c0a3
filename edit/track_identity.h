// Finding a track again after tracks moved: the engine names each track with a number that
// follows it through inserts, removes, swaps, undo and redo (MIDI_TRACK_ID), where its position
// does not. What runs across edits (a take, step input) keeps the number.
#pragma once

#include "tonewerk_engine.h"

#include <cstdint>

// The number of the track at `track`; 0 when there is none.
uint64_t TrackId(MidiSong* song, uint32_t track);
// Where the track numbered `id` stands now; -1 when the song has no such track (it was removed,
// or belongs to another song).
int32_t TrackWithId(MidiSong* song, uint64_t id);
