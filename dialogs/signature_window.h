// The signature window: changes or adds the time signature or the key signature at one tick of
// a track (numerator 1-255 and a denominator 1-64 that is a power of two; a key of -7..+7
// sharps, major or minor). OK stores it as one edit; the bar lines follow.
#pragma once

#include <cstdint>

class Fl_Window;

// Shows the window modally over `owner` for the signature of kind `kind` (MIDI_FLAG_TIME_SIGNATURE
// or MIDI_FLAG_KEY_SIGNATURE) at `tick` of `track`: it starts from the one there, else from the
// one in force there (4/4 and C major where none is). Kind 0 lets the user choose the kind
// (a new signature). True when the song changed.
bool OpenSignatureWindow(Fl_Window* owner, uint16_t track, int64_t tick, uint64_t kind);
