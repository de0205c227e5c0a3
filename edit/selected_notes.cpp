/*
 * Reads and changes the marked notes of one track through a NoteSpanCopy, which pairs each note-on
 * with a partner event. The summary folds every property of those notes into a lowest and a
 * highest value. A change takes each note through ValueOf, NewValue and Apply, which write to the
 * copy alone; the song is touched once, at the end, when the copy's events replace the track's.
 */
#include "selected_notes.h"

#include "channel_search.h"
#include "document.h"
#include "edit_bracket.h"
#include "engine_copies.h"
#include "midi_message.h"

#include <algorithm>

namespace {

constexpr int64_t kMaxDataValue = 127;

int64_t ValueOf(const NoteSpanCopy& notes, uint32_t s, NoteProperty property) {
    const MidiEvent& on = notes.On(s);
    switch (property) {
    case kNoteStart: return on.tick;
    case kNoteLength: return int64_t{notes.Partner(s).tick} - on.tick;
    case kNoteKey: return on.data.bytes[0];
    case kNoteVelocity: return on.data.bytes[1];
    default: return on.status & kStatusChannelMask;
    }
}

// The value the note takes, within the property's range.
int64_t NewValue(int64_t old, NoteProperty property, NoteChange change) {
    // Each note is clamped on its own, so a relative change can close up a chord: keys 120 and 125
    // raised by 10 both end at 127.
    const int64_t wanted = change.relative ? old + change.value : change.value;
    switch (property) {
    case kNoteStart: return std::clamp<int64_t>(wanted, 0, UINT32_MAX);
    case kNoteLength: return std::clamp<int64_t>(wanted, 1, UINT32_MAX);
    case kNoteKey: return std::clamp<int64_t>(wanted, 0, kMaxDataValue);
    // The floor is 1 because a note-on of velocity 0 means a note-off in MIDI.
    case kNoteVelocity: return std::clamp<int64_t>(wanted, 1, kMaxDataValue);
    default: return std::clamp<int64_t>(wanted, 0, kMidiChannels - 1);
    }
}

// Gives span s the value; false when it cannot take it (an end past the last tick, or a length
// for a note that has no end of its own).
bool Apply(NoteSpanCopy& notes, uint32_t s, NoteProperty property, int64_t value) {
    MidiEvent& on = notes.On(s);
    MidiEvent& partner = notes.Partner(s);
    const bool partnerIsNote = notes.PartnerIsNote(s);
    switch (property) {
    case kNoteStart: {
        // A partner that is not a note stays where it is, so the length counts as 0 and only the
        // new start has to fit.
        const int64_t length = partnerIsNote ? int64_t{partner.tick} - on.tick : 0;
        // Tested before either tick is written, so a refused note keeps both its old start and its
        // old end.
        if (value + length > UINT32_MAX) return false;
        on.tick = static_cast<uint32_t>(value);
        if (partnerIsNote) partner.tick = static_cast<uint32_t>(value + length);
        return true;
    }
    case kNoteLength:
        if (!partnerIsNote || on.tick + value > UINT32_MAX) return false;
        partner.tick = static_cast<uint32_t>(on.tick + value);
        return true;
    case kNoteKey:
        on.data.bytes[0] = static_cast<uint8_t>(value);
        // The end must carry the same key as the note-on, or the two would no longer match as one
        // note.
        if (partnerIsNote) partner.data.bytes[0] = static_cast<uint8_t>(value);
        return true;
    case kNoteVelocity:
        on.data.bytes[1] = static_cast<uint8_t>(value);
        return true;
    default:
        SetEventChannel(on, static_cast<int>(value));
        if (partnerIsNote) SetEventChannel(partner, static_cast<int>(value));
        return true;
    }
}

}  // namespace

SelectedNotesSummary SummariseSelectedNotes(uint16_t track) {
    const NoteSpanCopy notes(g_document.song, track);
    SelectedNotesSummary summary;
    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        if (!notes.On(s).mark) continue;
        for (int p = 0; p < kNotePropertyCount; ++p) {
            const int64_t value = ValueOf(notes, s, static_cast<NoteProperty>(p));
            ValueRange& range = summary.values[p];
            // The first marked note overwrites the zeros a ValueRange starts with; otherwise a
            // lone key 60 would show as 0 to 60. The count goes up after the inner loop, so that
            // all properties of that note see 0.
            range.lowest = summary.count == 0 ? value : std::min(range.lowest, value);
            range.highest = summary.count == 0 ? value : std::max(range.highest, value);
        }
        ++summary.count;
    }
    return summary;
}

bool ChangeSelectedNotes(uint16_t track, NoteProperty property, NoteChange change) {
    NoteSpanCopy notes(g_document.song, track);
    bool changed = false;
    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        if (!notes.On(s).mark) continue;
        const int64_t old = ValueOf(notes, s, property);
        const int64_t value = NewValue(old, property, change);
        // A note already at its limit does not count as changed: velocity 127 raised by 5 is still
        // 127.
        if (value != old && Apply(notes, s, property, value)) changed = true;
    }
    if (changed) EditReplaceEvents(track, notes.copy.count, notes.copy.events);
    return changed;
}
