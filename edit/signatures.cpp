/*
 * Labels the time and key signatures of a track and edits them. Labels and reads go through the
 * readers of signature_bytes.h, so bytes those refuse give an empty string or false. Placing and
 * moving first clear the target tick and then put the event there, both inside one bracket. The
 * edits take ticks as int64_t and check them with IsTick before anything casts them to a narrower
 * or unsigned type.
 */
#include "signatures.h"

#include "document.h"
#include "edit_bracket.h"
#include "engine_copies.h"
#include "meta_texts.h"

namespace {

constexpr uint8_t kTimeSignatureType = 0x58;
constexpr uint8_t kKeySignatureType = 0x59;

// The tonic of each key, from seven flats to seven sharps.
constexpr const char* kMajorTonics[] = {"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C",
                                        "G",  "D",  "A",  "E",  "B",  "F#", "C#"};
// Both tables are indexed by sharps + 7, and a minor tonic stands at the index of its relative
// major: index 7 is C major and A minor.
constexpr const char* kMinorTonics[] = {"Ab", "Eb", "Bb", "F", "C",  "G",  "D", "A",
                                        "E",  "B",  "F#", "C#", "G#", "D#", "A#"};
constexpr const char* kMajorWord = " major";
constexpr const char* kMinorWord = " minor";

MidiSong* Song() { return g_document.song; }

bool IsTick(int64_t tick) { return tick >= 0 && tick <= UINT32_MAX; }

bool IsSignatureKind(uint64_t kind) { return kind == MIDI_FLAG_TIME_SIGNATURE || kind == MIDI_FLAG_KEY_SIGNATURE; }

const uint8_t* Bytes(const std::string& bytes) { return reinterpret_cast<const uint8_t*>(bytes.data()); }

// The index of the first event of the kind on the track at `tick`, or -1.
int64_t FirstAt(uint16_t track, uint64_t kind, int64_t tick) {
    // The range starts and ends at the same tick, so only events exactly there can match.
    const FilterCopy found(Song(), track, static_cast<uint64_t>(tick), static_cast<uint64_t>(tick), MIDI_UNIT_TICKS,
                           kind);
    return found.count ? found.records[0].first : -1;
}

// Removes the first event of the kind at `tick`; false when there is none.
bool RemoveAt(uint16_t track, uint64_t kind, int64_t tick) {
    // An index is good only until the track's events change, so it is looked up right before the
    // removal.
    const int64_t index = FirstAt(track, kind, tick);
    if (index < 0) return false;
    EditRemoveEvents(track, static_cast<uint64_t>(index), static_cast<uint64_t>(index), MIDI_UNIT_INDEX);
    return true;
}

// Puts a meta event of `type` with `bytes` at `tick` in place of the first one of the kind there.
void ReplaceAt(uint16_t track, uint64_t kind, int64_t tick, uint8_t type, uint8_t* bytes, uint8_t length) {
    MidiEvent event{};
    event.tick = static_cast<uint32_t>(tick);
    event.status = type;
    event.length = length;
    // The event only points at the caller's bytes, which must stay alive until EditInsertEvents
    // returns.
    event.data.block = bytes;
    BeginEdit();
    // The result is ignored, since finding nothing to replace is the normal case for a new
    // signature.
    RemoveAt(track, kind, tick);
    EditInsertEvents(track, 1, &event);
    EndEdit();
}

// The exponent of a denominator of 1, 2, 4 ... 64; -1 for any other number.
int DenominatorExponent(int denominator) {
    // 8 equals 1 << 3 and gives 3; 6 equals no power of two and falls through to -1.
    for (int exponent = 0; exponent <= kMaxDenominatorExponent; ++exponent)
        if (denominator == 1 << exponent) return exponent;
    return -1;
}

}  // namespace

std::string TimeSignatureLabel(const uint8_t* bytes, size_t length) {
    TimeSignature signature;
    if (!ReadTimeSignature(bytes, length, &signature)) return std::string();
    // The reader has limited the exponent to 0-6, so the shift stays small: bytes 6 and 3 give
    // "6/8".
    return std::to_string(signature.numerator) + "/" + std::to_string(1 << signature.denominatorExponent);
}

std::string KeySignatureLabel(const uint8_t* bytes, size_t length) {
    KeySignature key;
    if (!ReadKeySignature(bytes, length, &key)) return std::string();
    // The reader admits only -7 to 7, so the index stays within 0-14. Three flats give 4: Eb major
    // or C minor.
    const int index = key.sharps + kMaxAccidentals;
    return key.minor ? std::string(kMinorTonics[index]) + kMinorWord : std::string(kMajorTonics[index]) + kMajorWord;
}

bool ReadTimeSignatureAt(uint16_t track, int64_t tick, TimeSignature* signature) {
    std::string bytes;
    return ReadMetaBytesAt(track, tick, MIDI_FLAG_TIME_SIGNATURE, &bytes) &&
           ReadTimeSignature(Bytes(bytes), bytes.size(), signature);
}

bool ReadKeySignatureAt(uint16_t track, int64_t tick, KeySignature* signature) {
    std::string bytes;
    return ReadMetaBytesAt(track, tick, MIDI_FLAG_KEY_SIGNATURE, &bytes) &&
           ReadKeySignature(Bytes(bytes), bytes.size(), signature);
}

bool PlaceTimeSignature(uint16_t track, int64_t tick, int numerator, int denominator) {
    const int exponent = DenominatorExponent(denominator);
    if (!IsTick(tick) || numerator < 1 || numerator > kMaxNumerator || exponent < 0) return false;
    const TimeSignature fresh;
    uint8_t bytes[kTimeSignatureBytes] = {static_cast<uint8_t>(numerator), static_cast<uint8_t>(exponent),
                                          fresh.clocksPerClick, fresh.thirtySecondsPerQuarter};
    // The metronome bytes of the one it replaces are kept, whether or not that one was readable.
    std::string old;
    ReadMetaBytesAt(track, tick, MIDI_FLAG_TIME_SIGNATURE, &old);
    // An old signature that is too short gives only the bytes it has: with three bytes, its third
    // is kept and the fourth stays at the default 8. The old bytes must be read before ReplaceAt
    // removes them.
    for (size_t i = 2; i < kTimeSignatureBytes && i < old.size(); ++i) bytes[i] = static_cast<uint8_t>(old[i]);
    ReplaceAt(track, MIDI_FLAG_TIME_SIGNATURE, tick, kTimeSignatureType, bytes, kTimeSignatureBytes);
    return true;
}

bool PlaceKeySignature(uint16_t track, int64_t tick, const KeySignature& key) {
    if (!IsTick(tick) || key.sharps < -kMaxAccidentals || key.sharps > kMaxAccidentals) return false;
    uint8_t bytes[kKeySignatureBytes] = {static_cast<uint8_t>(static_cast<int8_t>(key.sharps)),
                                         static_cast<uint8_t>(key.minor ? 1 : 0)};
    ReplaceAt(track, MIDI_FLAG_KEY_SIGNATURE, tick, kKeySignatureType, bytes, kKeySignatureBytes);
    return true;
}

bool MoveSignature(uint16_t track, uint64_t kind, int64_t fromTick, int64_t toTick) {
    // All checks come before the target is cleared. Without the look at `fromTick`, a move from an
    // empty tick would delete the signature at `toTick`; with equal ticks, RemoveAt would take
    // away the very event that is to move.
    if (!IsSignatureKind(kind) || !IsTick(fromTick) || !IsTick(toTick) || fromTick == toTick ||
        FirstAt(track, kind, fromTick) < 0)
        return false;
    BeginEdit();
    RemoveAt(track, kind, toTick);
    const bool moved = MoveMetaEvent(track, kind, fromTick, toTick);
    EndEdit();
    return moved;
}

bool RemoveSignature(uint16_t track, uint64_t kind, int64_t tick) {
    // The kind check keeps callers from removing other sorts of events through here, and the tick
    // check must precede RemoveAt, where a negative tick would be cast to a huge unsigned one.
    return IsSignatureKind(kind) && IsTick(tick) && RemoveAt(track, kind, tick);
}
