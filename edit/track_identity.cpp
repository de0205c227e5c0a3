/*
 * Translates between a track's position and its id, with a linear scan for the way back.
 */
#include "track_identity.h"

uint64_t TrackId(MidiSong* song, uint32_t track) {
    const uint64_t id = MidiTrackGet(song, track, MIDI_TRACK_ID);
    return id == MIDI_FAILURE ? 0 : id;
}

int32_t TrackWithId(MidiSong* song, uint64_t id) {
    const uint64_t count = MidiGet(song, MIDI_SONG_TRACK_COUNT);
    // TrackId gives 0 for a missing track, so 0 must never match one here.
    if (id == 0 || count == MIDI_FAILURE) return -1;
    for (uint32_t track = 0; track < count; ++track)
        if (MidiTrackGet(song, track, MIDI_TRACK_ID) == id) return static_cast<int32_t>(track);
    return -1;
}
