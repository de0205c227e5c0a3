// Time and key signatures as people read them ("6/8", "Eb major"), and their edits on one track:
// place (add or change), move and remove, each one edit (edit_bracket.h), or part of the
// caller's when a bracket is open. A signature the program cannot read (a time signature with
// numerator 0 or a denominator beyond 1/64, a key beyond seven sharps or flats or of neither
// major nor minor, too few bytes) has no label here; it is shown and kept as it was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kMaxNumerator = 255;
constexpr int kMaxDenominatorExponent = 6;  // 1/64

// The bytes of a time signature (meta type 0x58): the beats of a bar, the beat as a whole note
// divided by 2^denominatorExponent, and the two bytes that only a metronome reads.
struct TimeSignature {
    int numerator = 4;            // 1-255
    int denominatorExponent = 2;  // 0-6: 1/1 to 1/64
    uint8_t clocksPerClick = 24;
    uint8_t thirtySecondsPerQuarter = 8;
};

// A key signature (meta type 0x59).
struct KeySignature {
    int sharps = 0;  // -7 to 7: flats below 0
    bool minor = false;
};

// Whether the bytes make a signature the program can read (4 bytes for a time signature, 2 for
// a key signature; more are allowed and ignored).
bool ReadTimeSignature(const uint8_t* bytes, size_t length, TimeSignature* signature);
bool ReadKeySignature(const uint8_t* bytes, size_t length, KeySignature* signature);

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
