// The bytes of time and key signatures, read into what they mean. The meter map and the
// signature edits both read them.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kTimeSignatureBytes = 4;
constexpr size_t kKeySignatureBytes = 2;
constexpr int kMaxAccidentals = 7;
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
