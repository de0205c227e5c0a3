#include "engine_copies.h"

uint32_t TrackEventCount(MidiSong* song, uint32_t track) {
    const uint64_t count = MidiTrackGet(song, track, MIDI_TRACK_EVENT_COUNT);
    return count == MIDI_FAILURE ? 0 : static_cast<uint32_t>(count);
}

EventCopy::EventCopy(MidiSong* song, uint32_t track, uint64_t first, uint64_t last) {
    count = MidiGetTrackEvents(song, track, first, last, MIDI_UNIT_INDEX, &events);
}

EventCopy::~EventCopy() {
    // An empty range still hands out an (empty) array.
    if (events) MidiCleanEvents(count, events);
}

FilterCopy::FilterCopy(MidiSong* song, uint32_t track, uint64_t from, uint64_t to, uint32_t unit, uint64_t flags) {
    count = MidiFilterTrackEvents(song, track, from, to, unit, flags, &records);
}

FilterCopy::~FilterCopy() {
    if (records) MidiFreeBuffer(records);
}
