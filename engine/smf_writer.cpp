// Writing a song as a Standard MIDI File (MidiEncode), and encoding single tracks.
#include "song_model.h"

#include "atomic_file.h"
#include "memory.h"
#include "track_workers.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kMaxDeltaTicks = 0x0FFFFFFF;  // four 7-bit groups
constexpr size_t kFormatAt = 8;  // the header's big-endian format field

template <bool kWrite>
inline void Put(uint8_t* out, size_t& n, uint8_t byte) {
    if (kWrite) out[n] = byte;
    ++n;
}

template <bool kWrite>
inline void PutQuantity(uint8_t* out, size_t& n, uint32_t value) {
    if (value < 0x80) {
        Put<kWrite>(out, n, static_cast<uint8_t>(value));
        return;
    }
    int groups = value < (1u << 14) ? 2 : value < (1u << 21) ? 3 : value < (1u << 28) ? 4 : 5;
    for (int g = groups - 1; g > 0; --g) Put<kWrite>(out, n, static_cast<uint8_t>(0x80 | ((value >> (7 * g)) & 0x7F)));
    Put<kWrite>(out, n, static_cast<uint8_t>(value & 0x7F));
}

template <bool kWrite>
inline void PutBytes(uint8_t* out, size_t& n, const uint8_t* bytes, uint32_t count) {
    if (kWrite && count > 0) std::memcpy(out + n, bytes, count);
    n += count;
}

// One pass for both the size (kWrite false) and the bytes. Bare 0xFF events, which the
// reader makes from stray data bytes and which carry nothing, are left out: written as
// the byte 0xFF they would start a meta event for every reader. Inline events go out with
// the data bytes their status defines, whatever their length field says, and running
// status is used only between channel messages.
template <bool kWrite>
size_t EncodeEvents(const MidiTrack& track, uint8_t* out, bool* deltaOverflow) {
    size_t n = 0;
    uint32_t previousTick = 0;
    uint8_t running = 0;
    for (uint32_t i = 0; i < track.eventCount; ++i) {
        const MidiEvent& e = track.events[i];
        if (e.status == kMetaStatus) continue;
        uint32_t deltaTicks = e.tick >= previousTick ? e.tick - previousTick : 0;
        previousTick = e.tick;
        if (deltaTicks > kMaxDeltaTicks) {
            if (deltaOverflow != nullptr) *deltaOverflow = true;
            deltaTicks = kMaxDeltaTicks;
        }
        PutQuantity<kWrite>(out, n, deltaTicks);
        if (IsMetaEvent(e.status)) {
            uint32_t sizeBytes = BlockSize(e);
            Put<kWrite>(out, n, kMetaStatus);
            Put<kWrite>(out, n, e.status);
            PutQuantity<kWrite>(out, n, sizeBytes);
            PutBytes<kWrite>(out, n, e.data.block, sizeBytes);
            running = 0;
        } else if (IsChannelStatus(e.status)) {
            if (e.status != running) Put<kWrite>(out, n, e.status);
            running = e.status;
            PutBytes<kWrite>(out, n, e.data.bytes, ShortMessageDataBytes(e.status));
        } else if (IsBlockStatus(e.status)) {
            Put<kWrite>(out, n, e.status);
            PutBytes<kWrite>(out, n, e.data.block, BlockSize(e));
            running = 0;
        } else {
            Put<kWrite>(out, n, e.status);
            PutBytes<kWrite>(out, n, e.data.bytes, ShortMessageDataBytes(e.status));
            running = 0;
        }
    }
    return n;
}

void PutBigEndian32(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

// A file's bytes, not zero-filled first: every byte is written by the encoder.
struct FileImage {
    uint8_t* data = nullptr;
    size_t size = 0;
    ~FileImage() { std::free(data); }
};

void PutChunkHeader(uint8_t* at, const uint8_t id[4], uint32_t dataBytes) {
    std::memcpy(at, id, 4);
    PutBigEndian32(at + 4, dataBytes);
}

// The whole file in memory, so it goes to disk in one write. False when a delta time does not
// fit a file (the times would be shifted) or memory runs out.
bool EncodeSong(const MidiSong& song, FileImage* out) {
    // Each track's size and where it goes; both passes over the events run on every core.
    std::vector<uint32_t> trackBytes;
    std::vector<size_t> trackAt, chunkAt;
    std::unique_ptr<bool[]> deltaOverflow;
    try {
        trackBytes.resize(song.tracks.size());
        trackAt.resize(song.tracks.size());
        chunkAt.resize(song.foreignChunks.size());
        deltaOverflow.reset(new bool[song.tracks.size()]());
    } catch (const std::bad_alloc&) {
        return false;
    }
    size_t eventBytes = 0;  // about what the tracks will take in the file, to decide on threads
    for (const MidiTrack& track : song.tracks) eventBytes += size_t{track.eventCount} * 3;
    ForEachTrack(song.tracks.size(), eventBytes, [&](size_t t) {
        trackBytes[t] = EncodedTrackSize(song.tracks[t], &deltaOverflow[t]);
        return true;
    });
    for (size_t t = 0; t < song.tracks.size(); ++t)
        if (deltaOverflow[t]) return false;

    // Foreign chunks go before the track that followed them in the file, the rest at the end.
    size_t totalBytes = kFileHeaderBytes;
    size_t foreign = 0;
    for (size_t t = 0; t <= song.tracks.size(); ++t) {
        while (foreign < song.foreignChunks.size() &&
               (song.foreignChunks[foreign].beforeTrack <= t || t == song.tracks.size())) {
            chunkAt[foreign] = totalBytes;
            totalBytes += kChunkHeaderBytes + song.foreignChunks[foreign++].bytes.size();
        }
        if (t == song.tracks.size()) break;
        trackAt[t] = totalBytes;
        totalBytes += kChunkHeaderBytes + trackBytes[t];
    }
    out->data = static_cast<uint8_t*>(memory_alloc_large(totalBytes));
    if (out->data == nullptr) return false;
    out->size = totalBytes;
    PutFileHeader(song, out->data);
    // The header is always written with six bytes of data, so its length says 6.
    PutBigEndian32(out->data + 4, kFileHeaderDataBytes);
    // Format 0 holds one track: a song of several (a format-0 song split into tracks) is
    // written as format 1, which plays its tracks side by side. One track keeps its format.
    if (song.tracks.size() > 1 && song.format == 0) out->data[kFormatAt + 1] = 1;
    for (size_t c = 0; c < song.foreignChunks.size(); ++c) {
        const ForeignChunk& chunk = song.foreignChunks[c];
        PutChunkHeader(out->data + chunkAt[c], chunk.id, static_cast<uint32_t>(chunk.bytes.size()));
        if (!chunk.bytes.empty())
            std::memcpy(out->data + chunkAt[c] + kChunkHeaderBytes, chunk.bytes.data(), chunk.bytes.size());
    }
    ForEachTrack(song.tracks.size(), eventBytes, [&](size_t t) {
        const MidiTrack& track = song.tracks[t];
        PutChunkHeader(out->data + trackAt[t], track.chunkId, trackBytes[t]);
        EncodeTrack(track, out->data + trackAt[t] + kChunkHeaderBytes);
        return true;
    });
    return true;
}

}  // namespace

void PutFileHeader(const MidiSong& song, uint8_t* out) {
    std::memcpy(out, song.headerId, 4);
    std::memcpy(out + 4, &song.headerLengthBytes, 4);
    std::memcpy(out + kFormatAt, &song.format, 2);
    out[10] = static_cast<uint8_t>(song.tracks.size() >> 8);
    out[11] = static_cast<uint8_t>(song.tracks.size());
    out[12] = static_cast<uint8_t>(song.division >> 8);
    out[13] = static_cast<uint8_t>(song.division);
}

uint32_t EncodedTrackSize(const MidiTrack& track, bool* deltaOverflow) {
    return static_cast<uint32_t>(EncodeEvents<false>(track, nullptr, deltaOverflow));
}

void EncodeTrack(const MidiTrack& track, uint8_t* out) {
    EncodeEvents<true>(track, out, nullptr);
}

// The song goes to a new file beside the target, which then replaces it (atomic_file.h), so a
// failure at any point leaves the old file as it was. Without overwrite the new file goes in
// only where the name is still free.
extern "C" MIDIEXPORT int32_t MIDIAPI MidiEncode(MidiSong* handle, const char* fileName,
                                                  int32_t overwrite) {
    SongHandle song(handle);
    if (!song || fileName == nullptr || fileName[0] == '\0') return 0;
    FileImage image;
    if (!EncodeSong(*song, &image)) return 0;
    AtomicFile file;
    if (!atomic_file_begin(fileName, overwrite != 0, &file)) return 0;
    if (!atomic_file_write(file, image.data, image.size)) {
        atomic_file_abandon(&file);
        return 0;
    }
    return atomic_file_commit(&file) ? 1 : 0;
}
