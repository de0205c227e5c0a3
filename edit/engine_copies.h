// What the engine hands out, held for one scope: a copy of a track's events, and the event
// filter's records. Both are released when the holder goes.
#pragma once

#include "tonewerk_engine.h"

#include <cstdint>

// The number of events of the track; 0 when it cannot be read.
uint32_t TrackEventCount(MidiSong* song, uint32_t track);

// Events of a track, blocks and marks included.
struct EventCopy {
    MidiEvent* events = nullptr;
    uint32_t count = 0;  // 0 when the range is empty or the engine refused
    // All of the track's events.
    EventCopy(MidiSong* song, uint32_t track);
    // Events `first` to `last` (indices, both included).
    EventCopy(MidiSong* song, uint32_t track, uint64_t first, uint64_t last);
    ~EventCopy();
    EventCopy(const EventCopy&) = delete;
    EventCopy& operator=(const EventCopy&) = delete;
    // The events go with the move, so that copies can be kept in a vector.
    EventCopy(EventCopy&& other) noexcept : events(other.events), count(other.count) { other.events = nullptr; }
    EventCopy& operator=(EventCopy&&) = delete;
};

// The filter's records of the kinds in `flags` over a range of a track (MidiFilterTrackEvents).
struct FilterCopy {
    MidiFilterRecord* records = nullptr;
    uint32_t count = 0;
    FilterCopy(MidiSong* song, uint32_t track, uint64_t from, uint64_t to, uint32_t unit, uint64_t flags);
    // The records over the events of a whole-track copy, so that their indices point into
    // `copy.events`; none when the copy is empty.
    FilterCopy(MidiSong* song, uint32_t track, const EventCopy& copy, uint64_t flags);
    ~FilterCopy();
    FilterCopy(const FilterCopy&) = delete;
    FilterCopy& operator=(const FilterCopy&) = delete;
};

// A whole-track copy with its notes as the filter pairs them: span s runs from its note-on
// On(s) to Partner(s), the note's end, or the track's last event when it has none.
struct NoteSpanCopy {
    EventCopy copy;
    FilterCopy spans;
    NoteSpanCopy(MidiSong* song, uint32_t track);
    MidiEvent& On(uint32_t s) { return copy.events[spans.records[s].first]; }
    MidiEvent& Partner(uint32_t s) { return copy.events[spans.records[s].last]; }
    const MidiEvent& On(uint32_t s) const { return copy.events[spans.records[s].first]; }
    const MidiEvent& Partner(uint32_t s) const { return copy.events[spans.records[s].last]; }
    // Whether the partner is a note event apart from the note-on, which the note's edits carry
    // along (the track's last event, where a note has no end, is seldom one).
    bool PartnerIsNote(uint32_t s) const;
    // Whether any note is selected (its note-on marked): the edits of "the selected notes, else
    // all" then take only those.
    bool AnySelected() const;
};
