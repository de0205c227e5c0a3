// Time and key signatures as people read them ("6/8", "Eb major"), and their edits on one track:
// place (add or change), move and remove, each one edit (edit_bracket.h), or part of the
// caller's when a bracket is open. A signature the program cannot read (a time signature with
// numerator 0 or a denominator beyond 1/64, a key beyond seven sharps or flats or of neither
// major nor minor, too few bytes) has no label here; it is shown and kept as it was read.
#pragma once

#include "signature_bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>

// "3/4", "6/8"; empty for bytes ReadTimeSignature refuses.
std::string TimeSignatureLabel(const uint8_t* bytes, size_t length);
// "G major", "E minor", "Eb major", "F# minor"; empty for bytes ReadKeySignature refuses.
std::string KeySignatureLabel(const uint8_t* bytes, size_t length);

// The readable signature of the kind on the track at exactly `tick`; false when there is none
// or it cannot be read.
bool ReadTimeSignatureAt(uint16_t track, int64_t tick, TimeSignature* signature);
bool ReadKeySignatureAt(uint16_t track, int64_t tick, KeySignature* signature);

// Puts a time signature of `numerator` (1-255) over `denominator` (1, 2, 4 ... 64) at `tick` in
// place of the one there, keeping that one's metronome bytes (24 and 8 for a new one). False,
// with nothing changed, for values out of range.
bool PlaceTimeSignature(uint16_t track, int64_t tick, int numerator, int denominator);
// Puts the key at `tick` in place of the key signature there. False for a key out of range.
bool PlaceKeySignature(uint16_t track, int64_t tick, const KeySignature& key);

// `kind` is MIDI_FLAG_TIME_SIGNATURE or MIDI_FLAG_KEY_SIGNATURE. The signature of that kind at
// `fromTick` moves to `toTick` with all its bytes and takes the place of one standing there.
// False, with nothing changed, when none stands at `fromTick` or the ticks are out of range.
bool MoveSignature(uint16_t track, uint64_t kind, int64_t fromTick, int64_t toTick);
// Removes the signature of the kind at `tick`; false when there is none.
bool RemoveSignature(uint16_t track, uint64_t kind, int64_t tick);
