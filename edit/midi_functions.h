// The MIDI functions on the notes of one track: humanize, legato, fixed length and transpose
// work on the selected notes, or on every note of the track when none is selected, each as one
// edit; the selections by key, velocity, channel and same key set the marks alone, as a click
// does, and are no edit.
#pragma once

#include <cstdint>

// The largest start offset humanize takes, in ticks.
constexpr int64_t kMaxHumanizeTicks = 65535;

struct HumanizeSettings {
    int64_t startTicks = 0;  // each start moves by up to this many ticks either way
    int velocity = 0;        // each velocity changes by up to this much either way
    uint64_t seed = 0;       // the same seed moves the same notes the same way
};

// Moves each note whole by a random offset within the limits and changes its note-on velocity
// likewise; the offsets come from the seed alone, in the notes' order. A note never starts before
// tick 0, keeps at least one tick and a velocity of 1-127. True when a note changed.
bool HumanizeNotes(uint16_t track, const HumanizeSettings& settings);
// Ends each note where the next later note of its channel starts, among the notes worked on;
// notes that start together (a chord) all end there, the last ones keep their lengths. True when
// a note changed.
bool LegatoNotes(uint16_t track);
// Gives every note `lengthTicks` (below 1 counts as 1). True when a note changed.
bool FixNoteLengths(uint16_t track, int64_t lengthTicks);

enum class TransposeResult { kDone, kNothingMoved, kOutOfRange };
// Transposes by `semitones`. When any note would leave keys 0-127 nothing moves at all (a chord
// keeps its shape): kOutOfRange. Moved notes take the channel of the program change in force, as
// every move does.
TransposeResult TransposeNotesBy(uint16_t track, int semitones);

// What a selection by range looks at; channels count from 0.
enum class NoteValue { kKey, kVelocity, kChannel };
// Selects exactly the notes whose value lies in lowest..highest (both included); returns how
// many that are.
uint32_t SelectNotesInRange(uint16_t track, NoteValue value, int lowest, int highest);
// Selects every note of each key that a selected note has; with none selected, of
// `fallbackKey` (-1: nothing). Returns how many notes are selected.
uint32_t SelectSameKeys(uint16_t track, int fallbackKey);
