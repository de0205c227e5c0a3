/*
 * Checks the raw bytes of time and key signatures and fills the caller's struct only when all of
 * them pass, so a refusal leaves it untouched.
 */
#include "signature_bytes.h"

bool ReadTimeSignature(const uint8_t* bytes, size_t length, TimeSignature* signature) {
    if (!bytes || length < kTimeSignatureBytes || bytes[0] == 0 || bytes[1] > kMaxDenominatorExponent) return false;
    signature->numerator = bytes[0];
    signature->denominatorExponent = bytes[1];
    signature->clocksPerClick = bytes[2];
    signature->thirtySecondsPerQuarter = bytes[3];
    return true;
}

bool ReadKeySignature(const uint8_t* bytes, size_t length, KeySignature* signature) {
    if (!bytes || length < kKeySignatureBytes || bytes[1] > 1) return false;
    // The byte is signed: 0xFD means -3, three flats, where a plain read would give 253.
    const int sharps = static_cast<int8_t>(bytes[0]);
    if (sharps < -kMaxAccidentals || sharps > kMaxAccidentals) return false;
    signature->sharps = sharps;
    signature->minor = bytes[1] == 1;
    return true;
}
