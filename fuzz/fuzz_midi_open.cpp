// Feeds arbitrary bytes to the file reader as a file, then works the song over with every
// engine function that walks its events: filter, copy out and back in, encode, convert.
#include "tonewerk_engine.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The descriptor is made on the first call and kept for the life of the process, so every input
// reuses one file.
int MemoryFile() {
    static int fd = memfd_create("fuzz-input.mid", 0);
    return fd;
}

void Exercise(MidiSong* song) {
    uint64_t tracks = MidiGet(song, MIDI_SONG_TRACK_COUNT);
    MidiGet(song, MIDI_SONG_ENCODED_SIZE);
    MidiGet(song, MIDI_SONG_LENGTH);
    MidiSet(song, MIDI_SONG_POSITION_TICKS, MidiGet(song, MIDI_SONG_END_TICK) / 2);
    for (uint32_t t = 0; t < tracks && t < 64; ++t) {
        MidiFilterRecord* records = nullptr;
        // The pointer is tested as well as the count, so an array handed out with no records in it
        // is still released.
        if (MidiFilterTrackEvents(song, t, 0, ~0ull, MIDI_UNIT_TICKS, 0x7FFFFFFF, &records) > 0 || records)
            MidiFreeBuffer(records);
        auto* encoded = reinterpret_cast<void*>(MidiTrackGet(song, t, MIDI_TRACK_ENCODED_DATA));
        if (encoded != reinterpret_cast<void*>(MIDI_FAILURE)) MidiFreeBuffer(encoded);
        uint64_t count = MidiTrackGet(song, t, MIDI_TRACK_EVENT_COUNT);
        for (uint32_t i = 0; i < count && i < 16; ++i) {
            auto* data = reinterpret_cast<void*>(MidiEventGet(song, t, i, MIDI_EVENT_DATA));
            if (data != reinterpret_cast<void*>(MIDI_FAILURE)) MidiFreeBuffer(data);
        }
        MidiEvent* events = nullptr;
        // An empty track is skipped because count - 1 would wrap round to the largest 64-bit
        // index.
        uint32_t n = count == 0 ? 0 : MidiGetTrackEvents(song, t, 0, count - 1, MIDI_UNIT_INDEX, &events);
        if (n > 0) {
            // The copies own their blocks, so they outlive the removal; the insertion copies them
            // again, which leaves this set to be released here.
            MidiRemoveTrackEvents(song, t, 0, count - 1, MIDI_UNIT_INDEX);
            MidiInsertTrackEvents(song, t, n, events);
            MidiCleanEvents(n, events);
        }
    }
    MidiResume(song, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int fd = MemoryFile();
    // Emptying the file first drops the tail of a longer earlier input: 20 bytes written over 100
    // would otherwise leave 80 old ones behind.
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) abort();
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    MidiSong* song = nullptr;
    if (MidiOpen(path, MIDI_DEVICE_NONE, &song)) {
        Exercise(song);
        MidiClose(song);
    }
    return 0;
}
