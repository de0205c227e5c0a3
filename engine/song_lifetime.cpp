// Creating and closing songs, releasing what the engine hands out, byte order, tempo index.
#include "song_model.h"

#include "clock.h"
#include "midi_out.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

// Needs a non-zero division already in place, since SetTempo divides by it. The tracks' playIndex
// values are left alone.
void RewindSong(MidiSong& song) {
    SetTempo(song, MidiSong::kDefaultTempoUs);
    song.positionTicks = 0;
    song.positionUs = 0;
    song.lastCounter = 0;
}

void FinishNewSong(MidiSong& song) {
    RewindSong(song);
    song.countsPerSecond = clock_frequency();
}

void FreeSong(MidiSong* song) {
    // MidiTrack holds its events by raw pointer, so deleting the song alone would leak them. The
    // output device and the registry entry are not handled here, so MidiClose deals with both
    // first.
    for (MidiTrack& track : song->tracks) FreeEvents(track.events, track.eventCount);
    delete song;
}

uint32_t SongEventTotal(const MidiSong& song) {
    uint32_t total = 0;
    for (const MidiTrack& track : song.tracks) total += track.eventCount;
    return total;
}

namespace {

// Only appends: callers remove the track's old entries beforehand and sort afterwards.
void IndexTrackTempos(MidiSong& song, size_t t) {
    const MidiTrack& track = song.tracks[t];
    for (uint32_t i = 0; i < track.eventCount; ++i) {
        if (track.events[i].status == kMetaTempo)
            song.tempoIndex.push_back(MidiTempoEntry{static_cast<uint16_t>(t), i});
    }
}

void SortTempoIndex(MidiSong& song) {
    // At one tick the smaller event index comes first, even across tracks, then the lower track:
    // the order never depends on the order the entries were found in.
    std::sort(song.tempoIndex.begin(), song.tempoIndex.end(),
              [&song](const MidiTempoEntry& a, const MidiTempoEntry& b) {
                  uint32_t ta = song.tracks[a.track].events[a.event].tick;
                  uint32_t tb = song.tracks[b.track].events[b.event].tick;
                  if (ta != tb) return ta < tb;
                  // With both at tick 480, event 2 of track 3 sorts before event 5 of track 1.
                  return a.event != b.event ? a.event < b.event : a.track < b.track;
              });
}

}  // namespace

void RebuildTempoIndex(MidiSong& song) {
    song.tempoIndex.clear();
    for (size_t t = 0; t < song.tracks.size(); ++t) IndexTrackTempos(song, t);
    SortTempoIndex(song);
}

// Entries of other tracks are kept as they are, and sorting looks up their events again, so their
// track and event numbers must still be right. After tracks move, RebuildTempoIndex is needed.
void RebuildTrackTempos(MidiSong& song, uint16_t track) {
    std::vector<MidiTempoEntry>& index = song.tempoIndex;
    index.erase(std::remove_if(index.begin(), index.end(),
                               [track](const MidiTempoEntry& entry) { return entry.track == track; }),
                index.end());
    IndexTrackTempos(song, track);
    SortTempoIndex(song);
}

extern "C" {

MIDIEXPORT int32_t MIDIAPI MidiCreate(int32_t deviceId, uint32_t division, MidiSong** result) {
    // Only the low 16 bits are tested because only they are stored: 0x10000 is not zero, yet would
    // leave a division of 0.
    if (result == nullptr || (division & 0xFFFF) == 0) return 0;
    MidiSong* song = new (std::nothrow) MidiSong();
    if (song == nullptr) return 0;
    if (deviceId != MIDI_DEVICE_NONE && !midi_out_open(deviceId, &song->midiOut)) {
        delete song;
        return 0;
    }
    std::memcpy(song->headerId, "MThd", 4);
    // On a little-endian host 6 becomes 0x06000000, which lies in memory as 00 00 00 06.
    song->headerLengthBytes = btldw(kFileHeaderDataBytes);
    song->format = static_cast<uint16_t>(btlw(1));
    song->division = static_cast<uint16_t>(division);
    song->deviceId = deviceId;
    // Follows the division, which the tick time is worked out from, and precedes registration,
    // after which exported calls can lock the song.
    FinishNewSong(*song);
    RegisterSong(song);
    *result = song;
    return 1;
}

MIDIEXPORT int32_t MIDIAPI MidiClose(MidiSong* song) {
    // Unregistering comes first, so a second close returns 0 before touching the song, and calls
    // already running have finished before anything is torn down.
    if (!UnregisterSong(song)) return 0;
    PlayerShutdown(song);
    midi_out_close(song->midiOut);
    FreeSong(song);
    return 1;
}

MIDIEXPORT uint32_t MIDIAPI MidiCleanEvents(uint32_t count, MidiEvent* events) {
    FreeEvents(events, count);
    return count;
}

MIDIEXPORT int32_t MIDIAPI MidiFreeBuffer(void* block) {
    if (block == nullptr) return 0;
    // Must precede the free: afterwards another thread could be given the same address for a long
    // block, and its new size entry would be erased.
    ForgetBlock(block);
    std::free(block);
    return 1;
}

MIDIEXPORT uint32_t MIDIAPI btldw(uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

MIDIEXPORT uint32_t MIDIAPI btlw(uint32_t value) {
    // The upper half is dropped: 0x12345678 gives 0x7856.
    return ((value >> 8) & 0xFFu) | ((value & 0xFFu) << 8);
}

}  // extern "C"
