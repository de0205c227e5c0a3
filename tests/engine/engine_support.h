// Helpers for the engine's tests: songs from fixture bytes, and events as plain values.
#pragma once

#include "midi_message.h"
#include "test_support.h"
#include "tonewerk_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// unique_ptr calls a deleter for a non-null pointer only, so a Song left empty by a failed open
// never reaches MidiClose.
struct SongCloser {
    void operator()(MidiSong* song) const { MidiClose(song); }
};
using Song = std::unique_ptr<MidiSong, SongCloser>;

// The songs of the shared collection (../shared/midi), sorted; none when it is absent.
inline std::vector<std::string> SharedSongs() {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code error;
    // The error_code overloads report trouble instead of throwing: an absent folder gives the end
    // iterator at once, and an error during the walk ends it with the files found so far.
    for (auto it = fs::recursive_directory_iterator(TONEWERK_SHARED_MIDI, error); !error && it != fs::end(it);
         it.increment(error)) {
        std::string ext = it->path().extension().string();
        // The lambda takes unsigned char because tolower is undefined for negative values, which a
        // plain char above 127 may have.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (it->is_regular_file() && (ext == ".mid" || ext == ".midi" || ext == ".kar" || ext == ".rmi"))
            files.push_back(it->path().string());
    }
    // Directory order is unspecified; sorting gives the same order on every run.
    std::sort(files.begin(), files.end());
    return files;
}

// Opens without an output device. A failed open gives an empty Song, which callers can test like a
// pointer.
inline Song OpenFile(const std::string& path) {
    MidiSong* song = nullptr;
    return Song(MidiOpen(path.c_str(), MIDI_DEVICE_NONE, &song) ? song : nullptr);
}

// MidiOpen takes a path, so the bytes go through a file in a scratch directory that lives until
// the song has been opened.
inline Song OpenBytes(const Bytes& bytes) {
    ScratchDir dir;
    WriteFile(dir.File("in.mid"), bytes);
    return OpenFile(dir.File("in.mid"));
}

// The new song has no tracks; a test inserts them before it adds events.
inline Song NewSong(uint32_t division = 96) {
    MidiSong* song = nullptr;
    return Song(MidiCreate(MIDI_DEVICE_NONE, division, &song) ? song : nullptr);
}

// A failed encode gives empty bytes, which no written file can equal.
inline Bytes EncodeBytes(MidiSong* song) {
    ScratchDir dir;
    if (!MidiEncode(song, dir.File("out.mid").c_str(), 1)) return {};
    return ReadFile(dir.File("out.mid"));
}

// An event as a value: tick, status and every data byte (the whole block for block events).
struct Ev {
    // The absolute tick from the start of the track, not the delta a file stores.
    uint32_t tick;
    // A meta event has its type byte here, as Meta() sets it; types lie below 0x80, so they never
    // meet a channel status.
    uint8_t status;
    Bytes data;
    uint16_t mark = 0;
    bool operator==(const Ev& o) const {
        return tick == o.tick && status == o.status && data == o.data && mark == o.mark;
    }
};

// The int casts print bytes as numbers, not characters. Msg(0, 0x90, 60, 100) prints as {tick 0,
// status 0x90, data 3c 64, mark 0}.
inline std::ostream& operator<<(std::ostream& os, const Ev& e) {
    os << "{tick " << e.tick << ", status 0x" << std::hex << int(e.status) << ", data";
    for (uint8_t b : e.data) os << ' ' << int(b);
    return os << std::dec << ", mark " << e.mark << "}";
}

// The song's events of one track as values; event property 405 gives a block's true size.
inline std::vector<Ev> Events(MidiSong* song, uint32_t track) {
    std::vector<Ev> out;
    uint64_t count = MidiTrackGet(song, track, MIDI_TRACK_EVENT_COUNT);
    // Zero has to leave here too: the last index is count - 1, which would wrap around.
    if (count == MIDI_FAILURE || count == 0) return out;
    MidiEvent* events = nullptr;
    uint32_t n = MidiGetTrackEvents(song, track, 0, count - 1, MIDI_UNIT_INDEX, &events);
    for (uint32_t i = 0; i < n; ++i) {
        const MidiEvent& e = events[i];
        Ev v{e.tick, e.status, {}, e.mark};
        if (IsBlockStatus(e.status)) {
            uint64_t size = MidiEventGet(song, track, i, MIDI_EVENT_LENGTH);
            // A block event without a block keeps empty data.
            if (e.data.block) v.data.assign(e.data.block, e.data.block + size);
        } else {
            v.data.assign(e.data.bytes, e.data.bytes + (e.length < 4 ? e.length : 4));
        }
        out.push_back(v);
    }
    // The records go back only after their blocks have been copied into the values.
    MidiCleanEvents(n, events);
    return out;
}

// Every event of every track, marks included, and the file the song would be saved as.
struct SongState {
    std::vector<std::vector<Ev>> tracks;
    Bytes encoded;
    bool operator==(const SongState& o) const { return tracks == o.tracks && encoded == o.encoded; }
};

// The encoded file adds what the events do not show, such as the division in its header.
inline SongState StateOf(MidiSong* song) {
    SongState state;
    for (uint32_t t = 0; t < MidiGet(song, MIDI_SONG_TRACK_COUNT); ++t) state.tracks.push_back(Events(song, t));
    state.encoded = EncodeBytes(song);
    return state;
}

inline Ev Msg(uint32_t tick, uint8_t status, uint8_t d0, uint8_t d1) { return Ev{tick, status, {d0, d1}}; }
inline Ev Msg1(uint32_t tick, uint8_t status, uint8_t d0) { return Ev{tick, status, {d0}}; }
inline Ev Meta(uint32_t tick, uint8_t type, Bytes data = {}) { return Ev{tick, type, std::move(data)}; }
inline Ev EndOfTrack(uint32_t tick) { return Meta(tick, MIDI_META_END_OF_TRACK); }
// Microseconds per quarter note in three bytes, highest first: 1000000 is 0F 42 40. Bits above the
// 24th are dropped.
inline Ev Tempo(uint32_t tick, uint32_t tempo) {
    return Meta(tick, MIDI_META_TEMPO, {uint8_t(tempo >> 16), uint8_t(tempo >> 8), uint8_t(tempo)});
}

// Builds caller-owned MidiEvent records for Ev values; blocks are freed on destruction.
struct EventArray {
    std::vector<MidiEvent> events;
    explicit EventArray(const std::vector<Ev>& values) {
        for (const Ev& v : values) {
            MidiEvent e{};
            e.tick = v.tick;
            e.status = v.status;
            e.mark = v.mark;
            // The length field is one byte, so a block of 300 bytes is given as 255.
            e.length = static_cast<uint8_t>(v.data.size() > 255 ? 255 : v.data.size());
            if (IsBlockStatus(v.status)) {
                if (!v.data.empty()) {
                    e.data.block = static_cast<uint8_t*>(std::malloc(v.data.size()));
                    std::memcpy(e.data.block, v.data.data(), v.data.size());
                }
            } else if (!v.data.empty()) {
                // Data of other events sits inside the record, which has room for four bytes.
                std::memcpy(e.data.bytes, v.data.data(), v.data.size() < 4 ? v.data.size() : 4);
            }
            events.push_back(e);
        }
    }
    // Records start zeroed, so a block event without data frees a null pointer, which does
    // nothing.
    ~EventArray() {
        for (MidiEvent& e : events)
            if (IsBlockStatus(e.status)) std::free(e.data.block);
    }
    uint32_t size() const { return static_cast<uint32_t>(events.size()); }
    const MidiEvent* data() const { return events.data(); }
};

// The array and its blocks live until the engine call has returned and are freed straight after
// it.
inline uint32_t Insert(MidiSong* song, uint32_t track, const std::vector<Ev>& values) {
    EventArray array(values);
    return MidiInsertTrackEvents(song, track, array.size(), array.data());
}
