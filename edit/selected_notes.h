// The selected notes of a track as the note fields show and changes them: start, length,
// key, velocity and channel, each as the range the selected notes span, and a change of one of
// them for every selected note as one edit.
#pragma once

#include <cstdint>

enum NoteProperty : int { kNoteStart, kNoteLength, kNoteKey, kNoteVelocity, kNoteChannel, kNotePropertyCount };

struct ValueRange {
    int64_t lowest = 0, highest = 0;
};

// Ticks for start and length, the note-on's key and velocity, channels from 0.
struct SelectedNotesSummary {
    uint32_t count = 0;  // 0: nothing is selected, and the ranges say nothing
    ValueRange values[kNotePropertyCount];
};
SelectedNotesSummary SummariseSelectedNotes(uint16_t track);

struct NoteChange {
    bool relative = false;  // change each note by `value` rather than set it
    int64_t value = 0;
};
// Sets the property of every selected note, or changes each by the value. Results are kept in
// range: a start at 0 or later (the note moves whole), a length of at least one tick, keys 0-127,
// velocities 1-127, channels 0-15; a note that would end past the engine's last tick stays. A
// note without an end of its own keeps its length. True when a note changed.
bool ChangeSelectedNotes(uint16_t track, NoteProperty property, NoteChange change);
