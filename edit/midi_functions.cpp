#include "midi_functions.h"

#include "document.h"
#include "edit_bracket.h"
#include "engine_copies.h"
#include "midi_message.h"
#include "note_operations.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

constexpr int kMaxVelocity = 127;

MidiSong* Song() { return g_document.song; }

// The spans the functions work on: the selected notes, or every note when none is selected.
std::vector<uint32_t> NotesWorkedOn(const NoteSpanCopy& notes) {
    std::vector<uint32_t> marked, all;
    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        all.push_back(s);
        if (notes.On(s).mark) marked.push_back(s);
    }
    return marked.empty() ? all : marked;
}

// A small generator of our own rather than the library's distributions, whose numbers differ
// from one standard library to the next: a seed gives the same offsets everywhere.
struct SplitMix {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // An offset in -limit..limit, every one about as likely.
    int64_t Offset(int64_t limit) {
        if (limit <= 0) return 0;
        const uint64_t choices = 2 * static_cast<uint64_t>(limit) + 1;
        return static_cast<int64_t>(Next() % choices) - limit;
    }
};

// Sets the marks of the chosen spans' events and clears every other mark, writing only the marks
// that change, as a click does.
uint32_t WriteSelection(uint16_t track, const NoteSpanCopy& notes, const std::vector<bool>& chosen) {
    std::vector<uint16_t> marks(notes.copy.count, 0);
    uint32_t selected = 0;
    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        if (!chosen[s]) continue;
        marks[static_cast<size_t>(notes.spans.records[s].first)] = 1;
        marks[static_cast<size_t>(notes.spans.records[s].last)] = 1;
        ++selected;
    }
    for (uint32_t i = 0; i < notes.copy.count; ++i)
        if (marks[i] != notes.copy.events[i].mark) MidiEventSet(Song(), track, i, MIDI_EVENT_MARK, marks[i]);
    return selected;
}

bool PutBack(uint16_t track, NoteSpanCopy& notes, bool changed) {
    if (changed) EditReplaceEvents(track, notes.copy.count, notes.copy.events);
    return changed;
}

}  // namespace

bool HumanizeNotes(uint16_t track, const HumanizeSettings& settings) {
    const int64_t startLimit = std::clamp<int64_t>(settings.startTicks, 0, kMaxHumanizeTicks);
    const int velocityLimit = std::clamp(settings.velocity, 0, kMaxVelocity);
    if (startLimit == 0 && velocityLimit == 0) return false;
    NoteSpanCopy notes(Song(), track);
    SplitMix random{settings.seed};
    bool changed = false;
    for (const uint32_t s : NotesWorkedOn(notes)) {
        MidiEvent& on = notes.On(s);
        MidiEvent& partner = notes.Partner(s);
        const bool partnerIsNote = notes.PartnerIsNote(s);
        // Both draws happen for every note, so a note's offsets do not depend on its neighbours.
        const int64_t startOffset = random.Offset(startLimit);
        const int64_t velocityOffset = random.Offset(velocityLimit);
        const int64_t length = partnerIsNote ? std::max<int64_t>(int64_t{partner.tick} - on.tick, 1) : 0;
        const int64_t start = std::clamp<int64_t>(int64_t{on.tick} + startOffset, 0, int64_t{UINT32_MAX} - length);
        const auto velocity =
            static_cast<uint8_t>(std::clamp<int64_t>(on.data.bytes[1] + velocityOffset, 1, kMaxVelocity));
        if (start == on.tick && velocity == on.data.bytes[1] && (!partnerIsNote || partner.tick == start + length))
            continue;
        on.tick = static_cast<uint32_t>(start);
        on.data.bytes[1] = velocity;
        if (partnerIsNote) partner.tick = static_cast<uint32_t>(start + length);
        changed = true;
    }
    return PutBack(track, notes, changed);
}

bool LegatoNotes(uint16_t track) {
    NoteSpanCopy notes(Song(), track);
    const std::vector<uint32_t> worked = NotesWorkedOn(notes);
    // The spans come in the order of their starts. Walked backwards, each channel's start seen
    // last is the next one, and the start seen before a different one is the next later start
    // for every note of that tick: a chord's notes all end there.
    int64_t seenStart[kMidiChannels], laterStart[kMidiChannels];
    std::fill(std::begin(seenStart), std::end(seenStart), -1);
    std::fill(std::begin(laterStart), std::end(laterStart), -1);
    bool changed = false;
    for (auto s = worked.rbegin(); s != worked.rend(); ++s) {
        const MidiEvent& on = notes.On(*s);
        const int channel = StatusChannel(on.status);
        if (seenStart[channel] != on.tick) {
            laterStart[channel] = seenStart[channel];
            seenStart[channel] = on.tick;
        }
        const int64_t end = laterStart[channel];
        if (end < 0 || !notes.PartnerIsNote(*s) || notes.Partner(*s).tick == end) continue;
        notes.Partner(*s).tick = static_cast<uint32_t>(end);
        changed = true;
    }
    return PutBack(track, notes, changed);
}

bool FixNoteLengths(uint16_t track, int64_t lengthTicks) {
    const int64_t length = std::max<int64_t>(lengthTicks, 1);
    NoteSpanCopy notes(Song(), track);
    bool changed = false;
    for (const uint32_t s : NotesWorkedOn(notes)) {
        if (!notes.PartnerIsNote(s)) continue;
        const int64_t end = int64_t{notes.On(s).tick} + length;
        if (end > UINT32_MAX || notes.Partner(s).tick == end) continue;
        notes.Partner(s).tick = static_cast<uint32_t>(end);
        changed = true;
    }
    return PutBack(track, notes, changed);
}

TransposeResult TransposeNotesBy(uint16_t track, int semitones) {
    if (semitones == 0) return TransposeResult::kNothingMoved;
    {
        const NoteSpanCopy notes(Song(), track);
        const std::vector<uint32_t> worked = NotesWorkedOn(notes);
        if (worked.empty()) return TransposeResult::kNothingMoved;
        for (const uint32_t s : worked) {
            const int key = notes.On(s).data.bytes[0] + semitones;
            if (key < 0 || key >= kMidiKeys) return TransposeResult::kOutOfRange;
        }
    }
    // Every note fits, so the move takes them all: the same notes, by the same rule.
    MoveNotes(track, 0, semitones);
    return TransposeResult::kDone;
}

uint32_t SelectNotesInRange(uint16_t track, NoteValue value, int lowest, int highest) {
    const NoteSpanCopy notes(Song(), track);
    std::vector<bool> chosen(notes.spans.count);
    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        const MidiEvent& on = notes.On(s);
        const int v = value == NoteValue::kKey ? on.data.bytes[0]
                      : value == NoteValue::kVelocity ? on.data.bytes[1]
                                                     : StatusChannel(on.status);
        chosen[s] = lowest <= v && v <= highest;
    }
    return WriteSelection(track, notes, chosen);
}

uint32_t SelectSameKeys(uint16_t track, int fallbackKey) {
    const NoteSpanCopy notes(Song(), track);
    bool keys[kMidiKeys] = {};
    bool any = false;
    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        if (!notes.On(s).mark) continue;
        keys[notes.On(s).data.bytes[0] & kDataByteMask] = true;
        any = true;
    }
    if (!any && fallbackKey >= 0 && fallbackKey < kMidiKeys) keys[fallbackKey] = true;
    std::vector<bool> chosen(notes.spans.count);
    for (uint32_t s = 0; s < notes.spans.count; ++s) chosen[s] = keys[notes.On(s).data.bytes[0] & kDataByteMask];
    return WriteSelection(track, notes, chosen);
}
