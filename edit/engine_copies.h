// What the engine hands out, held for one scope: a copy of a track's events, and the event
// filter's records. Both are released when the holder goes.
#pragma once

#include "tonewerk_engine.h"

#include <cstdint>

// The number of events of the track; 0 when it cannot be read.
uint32_t TrackEventCount(MidiSong* song, uint32_t track);

// Events `first` to `last` (indices, both included) of a track, blocks and marks included.
struct EventCopy {
    MidiEvent* events = nullptr;
    uint32_t count = 0;  // 0 when the range is empty or the engine refused
    EventCopy(MidiSong* song, uint32_t track, uint64_t first, uint64_t last);
    ~EventCopy();
    EventCopy(const EventCopy&) = delete;
    EventCopy& operator=(const EventCopy&) = delete;
};

// The filter's records of the kinds in `flags` over a range of a track (MidiFilterTrackEvents).
struct FilterCopy {
    MidiFilterRecord* records = nullptr;
    uint32_t count = 0;
    FilterCopy(MidiSong* song, uint32_t track, uint64_t from, uint64_t to, uint32_t unit, uint64_t flags);
    ~FilterCopy();
    FilterCopy(const FilterCopy&) = delete;
    FilterCopy& operator=(const FilterCopy&) = delete;
};
