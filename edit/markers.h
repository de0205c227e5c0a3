// The song's markers (meta events 0x06, on any track): read in the order of time, the places
// the play position steps between, and a new one.
#pragma once

#include "meter_map.h"
#include "tonewerk_engine.h"

#include <cstdint>
#include <string>
#include <vector>

struct SongMarker {
    uint32_t tick;
    uint16_t track;
    std::string name;  // every byte of the event, however long
};

// Every marker of the song by tick; at one tick by track, and as the track holds them.
std::vector<SongMarker> ReadSongMarkers(MidiSong* song);

// Where the play position steps from `positionTicks`: the nearest marker before it (after it),
// or where the song has none that way, the nearest bar line before it (after it). Nothing lies
// before the song's start, which is where a step back from there stays.
int64_t PreviousStopTick(const std::vector<SongMarker>& markers, const MeterMap& map, int64_t positionTicks);
int64_t NextStopTick(const std::vector<SongMarker>& markers, const MeterMap& map, int64_t positionTicks);

// Adds a marker named `name` (at most 255 bytes) at `tick` to `track` of the document's song,
// as one undo step.
void AddMarker(uint16_t track, int32_t tick, const std::string& name);
