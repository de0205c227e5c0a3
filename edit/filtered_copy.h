// A new song made of part of another: chosen tracks, kinds of events and a time range. The
// filter window's work; the source song is only read.
#pragma once

#include "tonewerk_engine.h"

#include <cstdint>
#include <string>
#include <vector>

// The resolution of a filtered song that does not keep the source's.
constexpr uint32_t kFilteredDivision = 16;

// Adds to track `target` of `copy` the events of `track` of `song` whose kind is in `flags` (a
// flag word of the event filter) and whose tick lies in [fromTick, toTick], moved so that
// fromTick lands on offsetTicks, and with `rescale` scaled from the song's division to
// kFilteredDivision (an exact half rounding down). Notes come as note spans: a note that ends
// after toTick is cut there, and every note ends with a note-on of velocity 0 at least one
// tick after its start. False when the engine refused a call.
bool CopyFilteredTrack(MidiSong* song, uint32_t track, MidiSong* copy, uint32_t target, uint64_t offsetTicks,
                       uint64_t fromTick, uint64_t toTick, uint64_t flags, bool rescale);

struct FilterRequest {
    uint64_t startTicks = 0, endTicks = 0;  // the range, in the song's ticks, both included
    bool leaveOut = false;                   // copy everything but the range, closing the gap
    bool keepResolution = false;             // else the copy has kFilteredDivision
    uint64_t kindFlags = 0;
    std::vector<uint32_t> tracks;            // the song's tracks to copy, in the copy's order
};

// Writes the filtered copy of `song` to `path`, replacing any file there. False when it could
// not be made or written; errno then tells why when the system knows.
bool WriteFilteredSong(MidiSong* song, const FilterRequest& request, const std::string& path);
