// What a new song and an added track hold.
#pragma once

#include "tonewerk_engine.h"

#include <cstdint>

// The most tracks a song holds: a MIDI file's header counts them in 16 bits.
constexpr uint32_t kMaxSongTracks = 65535;

// Gives a song made by MidiCreate its one track: sequence number 0, the default copyright
// notice and track name, tempo 120 beats per minute, controller defaults and program 0, all at
// tick 0. A new song is no edit: this goes straight to the engine and records nothing.
bool FillNewSong(MidiSong* song);
// Adds a track at the end of the current song holding its name ("Track n", counted from 1) and
// its sequence number, as one edit. Its index, or -1 when the song holds all the tracks it can.
int32_t AppendNamedTrack();
