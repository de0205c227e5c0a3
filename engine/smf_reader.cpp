// Reading a Standard MIDI File into a song (MidiOpen).
//
// The whole file is read once into memory and parsed with every read checked against the
// end of its chunk: bad input can cut a song short but never crash, hang or make the
// reader allocate more than the file's own size justifies.
//
// Each track is walked twice: once to count its events, then to fill an array of exactly that
// size. Counting costs less than the memory a guess would touch: on first touch, fresh memory
// costs more than the parsing. The arrays and the file's bytes come from the memory pool, where
// they share huge pages.
#include "song_model.h"

#include "memory.h"
#include "midi_out.h"
#include "track_workers.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMaxQuantityBytes = 4;

uint32_t ReadBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint32_t ReadLittleEndian32(const uint8_t* p) {
    return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

struct FileBytes {
    uint8_t* data = nullptr;
    size_t size = 0;
    ~FileBytes() { memory_array_free(data); }
};

bool ReadWholeFile(const char* fileName, FileBytes* bytes) {
    // Not waiting for a writer, as opening a pipe otherwise does: only a regular file is read.
    int fd = open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    size_t wanted = ok ? static_cast<size_t>(info.st_size) : 0;
    if (ok) ok = (bytes->data = static_cast<uint8_t*>(memory_array_alloc(wanted))) != nullptr;
    while (ok && bytes->size < wanted) {
        ssize_t got = read(fd, bytes->data + bytes->size, wanted - bytes->size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;  // the file shrank while we read it: keep what arrived
        bytes->size += static_cast<size_t>(got);
    }
    close(fd);
    return ok;
}

// A RIFF "RMID" file wraps a Standard MIDI File in its "data" chunk.
void UnwrapRiff(const uint8_t** data, size_t* size) {
    const uint8_t* p = *data;
    if (*size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "RMID", 4) != 0) return;
    size_t pos = 12;
    while (*size - pos >= 8) {
        uint32_t lengthBytes = ReadLittleEndian32(p + pos + 4);
        size_t start = pos + 8;
        size_t available = *size - start;
        if (std::memcmp(p + pos, "data", 4) == 0) {
            *data = p + start;
            *size = lengthBytes < available ? lengthBytes : available;
            return;
        }
        if (lengthBytes >= available) return;
        pos = start + lengthBytes + (lengthBytes & 1);  // RIFF chunks are padded to even sizes
    }
}

// A variable-length quantity of at most four bytes; false when the data ends inside it.
inline bool ReadQuantity(const uint8_t* p, size_t size, size_t* pos, uint32_t* value) {
    uint32_t v = 0;
    for (int k = 0; k < kMaxQuantityBytes; ++k) {
        if (*pos >= size) return false;
        uint8_t b = p[(*pos)++];
        v = (v << 7) | (b & 0x7Fu);
        if (b < 0x80) break;
    }
    *value = v;
    return true;
}

// Where a walk over a track puts its events: nowhere, only counting them (kCount), or into an
// array with room for exactly as many as the counting walk found (kFill), with the blocks of
// meta and system-exclusive events. Both walks take the same steps, so they agree on the count.
enum class Walk { kCount, kFill };

// Walks one track chunk's data. An event that the chunk's end cuts off is handled as follows:
// a channel or system message missing data bytes is dropped; a meta or system-exclusive event
// keeps the bytes that are there. False only when a block cannot be allocated.
template <Walk kWalk>
bool WalkTrack(const uint8_t* p, size_t size, MidiEvent* out, uint32_t* count) {
    uint32_t n = 0;
    size_t pos = 0;
    uint32_t tick = 0;
    uint8_t running = 0;
    // A track holds at most UINT32_MAX events; both walks stop at the same place.
    while (pos < size && n < UINT32_MAX) {
        uint32_t deltaTicks;
        if (!ReadQuantity(p, size, &pos, &deltaTicks)) break;
        // Ticks stay in order even when a malformed file sums past 32 bits.
        tick = deltaTicks > UINT32_MAX - tick ? UINT32_MAX : tick + deltaTicks;
        if (pos >= size) break;

        MidiEvent event{};
        event.tick = tick;
        uint8_t status = p[pos];
        if (IsStatusByte(status)) {
            ++pos;
        } else if (running != 0) {
            status = running;
        } else {
            // A data byte with no status in force: kept as a bare 0xFF event, and the byte
            // is read again as the next delta time.
            event.status = kMetaStatus;
            if (kWalk == Walk::kFill) out[n] = event;
            ++n;
            continue;
        }

        if (IsChannelStatus(status)) {
            uint32_t dataBytes = ShortMessageDataBytes(status);
            if (size - pos < dataBytes) break;
            event.status = status;
            event.length = static_cast<uint8_t>(dataBytes);
            event.data.bytes[0] = p[pos];
            if (dataBytes == 2) event.data.bytes[1] = p[pos + 1];
            pos += dataBytes;
            running = status;
        } else if (status == kMetaStatus) {
            running = 0;
            if (pos >= size) break;
            uint8_t type = p[pos++];
            uint32_t lengthBytes;
            if (!ReadQuantity(p, size, &pos, &lengthBytes)) break;
            size_t available = size - pos < lengthBytes ? size - pos : lengthBytes;
            if (IsStatusByte(type)) {  // not a meta type; nothing can hold it
                pos += available;
                continue;
            }
            event.status = type;
            if (kWalk == Walk::kFill && available > 0) {
                uint8_t* block = AllocBlock(static_cast<uint32_t>(available));
                if (block == nullptr) return false;
                std::memcpy(block, p + pos, available);
                SetBlock(event, block, static_cast<uint32_t>(available));
            }
            pos += available;
        } else if (status == kSysExStatus || status == kSysExEscapeStatus) {
            // The block keeps the file's own length prefix and every byte it counts, so a
            // packet of a split message (no closing 0xF7) stays whole and goes out unchanged.
            size_t start = pos;
            uint32_t lengthBytes = 0;
            size_t end = size;
            if (ReadQuantity(p, size, &pos, &lengthBytes)) end = size - pos < lengthBytes ? size : pos + lengthBytes;
            event.status = status;
            if (kWalk == Walk::kFill && end > start) {
                uint8_t* block = AllocBlock(static_cast<uint32_t>(end - start));
                if (block == nullptr) return false;
                std::memcpy(block, p + start, end - start);
                SetBlock(event, block, static_cast<uint32_t>(end - start));
            }
            pos = end;
        } else {
            uint32_t dataBytes = ShortMessageDataBytes(status);
            if (size - pos < dataBytes) break;
            event.status = status;
            event.length = static_cast<uint8_t>(dataBytes);
            for (uint32_t i = 0; i < dataBytes; ++i) event.data.bytes[i] = p[pos + i];
            pos += dataBytes;
        }
        if (kWalk == Walk::kFill) out[n] = event;
        ++n;
    }
    *count = n;
    return true;
}

// Counts one track's events, gives the track an array of exactly that many, and fills it.
bool ParseTrack(const uint8_t* p, size_t size, MidiTrack* track) {
    uint32_t count = 0;
    WalkTrack<Walk::kCount>(p, size, nullptr, &count);
    if (count == 0) return true;
    auto* events = static_cast<MidiEvent*>(memory_array_alloc(size_t{count} * sizeof(MidiEvent)));
    if (events == nullptr) return false;
    uint32_t filled = 0;
    if (!WalkTrack<Walk::kFill>(p, size, events, &filled)) {
        FreeEvents(events, count);  // blocks not yet given are null
        return false;
    }
    track->events = events;
    track->eventCount = filled;
    return true;
}

struct TrackData {
    size_t track;
    const uint8_t* data;
    size_t size;
};

bool ParseSong(const uint8_t* data, size_t size, MidiSong* song) {
    UnwrapRiff(&data, &size);
    if (size < kFileHeaderBytes || std::memcmp(data, "MThd", 4) != 0) return false;
    std::memcpy(song->headerId, data, 4);
    std::memcpy(&song->headerLengthBytes, data + 4, 4);
    std::memcpy(&song->format, data + 8, 2);
    uint32_t declaredTracks = (uint32_t{data[10]} << 8) | data[11];
    song->tracksAnnounced = declaredTracks;
    song->division = static_cast<uint16_t>((data[12] << 8) | data[13]);
    if (song->division == 0) return false;  // such a song cannot be timed

    // Header data longer than six bytes is skipped, as the header's own length says.
    uint32_t headerDataBytes = ReadBigEndian32(data + 4);
    size_t pos = kChunkHeaderBytes + (headerDataBytes > kFileHeaderDataBytes ? headerDataBytes : kFileHeaderDataBytes);
    if (pos > size) pos = size;

    // Every track chunk in the file is read, also past the header's count, and chunks of
    // other kinds are kept aside; a chunk that claims more bytes than the file holds is
    // read as far as the file goes.
    std::vector<TrackData> work;
    size_t trackBytes = 0;
    try {
        song->tracks.reserve(declaredTracks);
        while (size - pos >= kChunkHeaderBytes) {
            const uint8_t* header = data + pos;
            uint32_t lengthBytes = ReadBigEndian32(header + 4);
            pos += kChunkHeaderBytes;
            size_t available = size - pos < lengthBytes ? size - pos : lengthBytes;
            if (available < lengthBytes) song->cutShort = true;
            if (std::memcmp(header, "MTrk", 4) == 0) {
                if (song->tracks.size() == kMaxTracks) break;
                MidiTrack track{};
                std::memcpy(track.chunkId, header, 4);
                work.push_back(TrackData{song->tracks.size(), data + pos, available});
                song->tracks.push_back(track);
                trackBytes += available;
            } else {
                ForeignChunk chunk;
                chunk.beforeTrack = static_cast<uint32_t>(song->tracks.size());
                std::memcpy(chunk.id, header, 4);
                chunk.bytes.assign(data + pos, data + pos + available);
                song->foreignChunks.push_back(std::move(chunk));
            }
            pos += available;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return ForEachTrack(work.size(), trackBytes, [&](size_t i) {
        return ParseTrack(work[i].data, work[i].size, &song->tracks[work[i].track]);
    });
}

}  // namespace

extern "C" MIDIEXPORT int32_t MIDIAPI MidiOpen(const char* fileName, int32_t deviceId,
                                                MidiSong** result) {
    if (fileName == nullptr || result == nullptr) return 0;
    FileBytes bytes;
    if (!ReadWholeFile(fileName, &bytes)) return 0;
    MidiSong* song = new (std::nothrow) MidiSong();
    if (song == nullptr) return 0;
    if (!ParseSong(bytes.data, bytes.size, song) ||
        (deviceId != MIDI_DEVICE_NONE && !midi_out_open(deviceId, &song->midiOut))) {
        FreeSong(song);
        return 0;
    }
    song->deviceId = deviceId;
    RebuildTempoIndex(*song);
    FinishNewSong(*song);
    RegisterSong(song);
    *result = song;
    return 1;
}
