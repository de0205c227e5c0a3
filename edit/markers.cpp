/*
 * Gathers the markers of all tracks into one list by tick, and finds in it where a step back or
 * forward lands. The stepping functions search by halving, so they need the order ReadSongMarkers
 * returns; where no marker lies that way they fall back on the meter map's bar lines. AddMarker
 * writes to the document's song and leaves lists read earlier as they were.
 */
#include "markers.h"

#include "engine_copies.h"
#include "meta_texts.h"

#include <algorithm>

std::vector<SongMarker> ReadSongMarkers(MidiSong* song) {
    std::vector<SongMarker> markers;
    const uint64_t trackCount = MidiGet(song, MIDI_SONG_TRACK_COUNT);
    for (uint32_t track = 0; trackCount != MIDI_FAILURE && track < trackCount; ++track) {
        const uint32_t count = TrackEventCount(song, track);
        // An empty track has no last index: count - 1 would wrap round.
        if (count == 0) continue;
        const FilterCopy found(song, track, 0, count - 1, MIDI_UNIT_INDEX, MIDI_FLAG_MARKER);
        for (uint32_t r = 0; r < found.count; ++r) {
            const auto index = static_cast<uint32_t>(found.records[r].first);
            SongMarker marker{static_cast<uint32_t>(MidiEventGet(song, track, index, MIDI_EVENT_TICK)),
                              static_cast<uint16_t>(track), {}};
            const uint64_t data = MidiEventGet(song, track, index, MIDI_EVENT_DATA);
            const uint64_t size = MidiEventGet(song, track, index, MIDI_EVENT_LENGTH);
            // The block handed out here is freed by this code, even when the length could not be
            // read; the marker then stays with an empty name.
            if (data != MIDI_FAILURE && data != 0) {
                const auto* block = reinterpret_cast<const char*>(static_cast<uintptr_t>(data));
                if (size != MIDI_FAILURE) marker.name.assign(block, block + size);
                MidiFreeBuffer(reinterpret_cast<void*>(static_cast<uintptr_t>(data)));
            }
            markers.push_back(std::move(marker));
        }
    }
    // Markers were gathered track by track, and a stable sort keeps that order within one tick.
    std::stable_sort(markers.begin(), markers.end(),
                     [](const SongMarker& a, const SongMarker& b) { return a.tick < b.tick; });
    return markers;
}

int64_t PreviousStopTick(const std::vector<SongMarker>& markers, const MeterMap& map, int64_t positionTicks) {
    if (positionTicks <= 0) return 0;
    // Finds the first marker at or after the position, so the one before it lies strictly earlier.
    // With markers at 0, 480 and 960, stepping back from 480 gives 0.
    const auto after = std::lower_bound(markers.begin(), markers.end(), positionTicks,
                                        [](const SongMarker& m, int64_t tick) { return m.tick < tick; });
    if (after != markers.begin()) return std::prev(after)->tick;
    // The bar line before the position: the start of its bar, or of the bar before on a bar line.
    const BarSpan bar = BarAt(map, positionTicks);
    return bar.startTick < positionTicks ? bar.startTick : BarStartTick(map, bar.bar - 1);
}

int64_t NextStopTick(const std::vector<SongMarker>& markers, const MeterMap& map, int64_t positionTicks) {
    // Skips a marker at the position itself, so repeated steps move on: from 480 the next is 960.
    const auto after = std::upper_bound(markers.begin(), markers.end(), std::max<int64_t>(positionTicks, 0),
                                        [](int64_t tick, const SongMarker& m) { return tick < m.tick; });
    if (after != markers.end()) return after->tick;
    return BarAt(map, std::max<int64_t>(positionTicks, 0)).endTick;
}

void AddMarker(uint16_t track, int32_t tick, const std::string& name) {
    std::vector<uint8_t> bytes(name.begin(), name.end());
    bytes.push_back(0);  // an empty name still hands over a buffer
    // The length leaves out the added zero, which is not part of the name.
    AccessMetaEvent(kMetaInsert, track, tick, MIDI_FLAG_MARKER, bytes.data(), static_cast<uint32_t>(name.size()));
}
