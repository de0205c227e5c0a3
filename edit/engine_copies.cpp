/*
 * Fetches a track's events and filter records from the engine into holders whose destructors
 * release them. NoteSpanCopy joins the two: its event copy is filled first, and the note spans are
 * then filtered over that copy's index range, so that a span's indices point into it.
 */
#include "engine_copies.h"

#include "midi_message.h"

uint32_t TrackEventCount(MidiSong* song, uint32_t track) {
    const uint64_t count = MidiTrackGet(song, track, MIDI_TRACK_EVENT_COUNT);
    return count == MIDI_FAILURE ? 0 : static_cast<uint32_t>(count);
}

EventCopy::EventCopy(MidiSong* song, uint32_t track) {
    const uint32_t total = TrackEventCount(song, track);
    // The last index is included in the range, so an empty track is skipped: total - 1 would wrap
    // to the highest 32-bit index.
    if (total > 0) count = MidiGetTrackEvents(song, track, 0, total - 1, MIDI_UNIT_INDEX, &events);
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

FilterCopy::FilterCopy(MidiSong* song, uint32_t track, const EventCopy& copy, uint64_t flags) {
    if (copy.count > 0) count = MidiFilterTrackEvents(song, track, 0, copy.count - 1, MIDI_UNIT_INDEX, flags, &records);
}

FilterCopy::~FilterCopy() {
    if (records) MidiFreeBuffer(records);
}

NoteSpanCopy::NoteSpanCopy(MidiSong* song, uint32_t track)
    : copy(song, track), spans(song, track, copy, MIDI_FILTER_NOTE_SPAN) {}

bool NoteSpanCopy::PartnerIsNote(uint32_t s) const {
    // A note-on without an end that is itself the track's last event is its own partner, hence the
    // index test.
    return spans.records[s].last != spans.records[s].first && IsNoteStatus(Partner(s).status);
}

bool NoteSpanCopy::AnySelected() const {
    for (uint32_t s = 0; s < spans.count; ++s)
        if (On(s).mark != 0) return true;
    return false;
}
