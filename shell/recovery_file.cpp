/*
 * Turns states of a song into bytes and a record of steps back into a state. StepsHeader ties a
 * record to one whole file, StepBytes adds a step told against the state before it, and ApplySteps
 * replays them through ParseStep. Steps must be replayed in the order they were made, since a
 * place in one counts the tracks of the state just before it. The record's own numbers stand low
 * byte first, those of the MIDI file and its chunks high byte first.
 */
#include "recovery_file.h"

#include "new_tracks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

namespace {

constexpr char kStepsMark[4] = {'T', 'W', 'S', 'R'};
constexpr char kStepMark[4] = {'S', 'T', 'E', 'P'};
constexpr size_t kStepsHeaderBytes = 4 + 8 + 8;  // mark, the whole file's size and checksum
constexpr size_t kStepHeaderBytes = 4 + 4 + 8;   // mark, the body's size and checksum
constexpr uint32_t kGivenTrack = UINT32_MAX;     // in place of a track's former place: given whole
constexpr size_t kChunkHeaderBytes = 8;

// FNV-1a: enough to tell damaged bytes from whole ones, and from another file's.
uint64_t Checksum(const char* bytes, size_t size) {
    uint64_t hash = 0xCBF29CE484222325ULL;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<uint8_t>(bytes[i])) * 0x100000001B3ULL;
    return hash;
}

// Writes the lowest `bytes` bytes, low one first: 480 in two bytes becomes E0 01. Little reads
// them back.
void PutLittle(std::string* out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>(value >> (8 * i)));
}

uint64_t Little(const char* at, int bytes) {
    uint64_t value = 0;
    for (int i = bytes; i-- > 0;) value = value << 8 | static_cast<uint8_t>(at[i]);
    return value;
}

uint32_t Big32(const char* at) {
    return uint32_t{static_cast<uint8_t>(at[0])} << 24 | uint32_t{static_cast<uint8_t>(at[1])} << 16 |
           uint32_t{static_cast<uint8_t>(at[2])} << 8 | static_cast<uint8_t>(at[3]);
}

// Reads `size` bytes, or fewer at the end of the file; false on a read error.
bool ReadUpTo(int fd, char* into, size_t size, size_t* got) {
    *got = 0;
    while (*got < size) {
        const ssize_t done = read(fd, into + *got, size - *got);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return false;
        if (done == 0) break;
        *got += static_cast<size_t>(done);
    }
    return true;
}

// Reads a step's body into the state it makes of `before`; false for a body that does not
// hold a whole, sound step.
bool ParseStep(const std::string& body, const CopiedSong& before, CopiedSong* after) {
    size_t at = 0;
    auto take = [&](int bytes, uint64_t* value) {
        // `at` never passes the body's end, so this subtraction cannot wrap below zero.
        if (body.size() - at < static_cast<size_t>(bytes)) return false;
        *value = Little(body.data() + at, bytes);
        at += static_cast<size_t>(bytes);
        return true;
    };
    uint64_t division = 0, count = 0;
    if (!take(2, &division) || !take(4, &count) || division == 0 || count > kMaxSongTracks) return false;
    after->division = static_cast<uint16_t>(division);
    after->tracks.clear();
    for (uint64_t t = 0; t < count; ++t) {
        uint64_t from = 0, size = 0;
        if (!take(4, &from)) return false;
        if (from != kGivenTrack) {
            if (from >= before.tracks.size()) return false;
            // Shares the chunk instead of copying its bytes, so an unchanged track costs only a
            // pointer.
            after->tracks.push_back(before.tracks[from]);
            continue;
        }
        // The order of the tests matters: a size under 8 would wrap in the subtraction, and the
        // chunk's own length may be read only once its bytes are known to be there. A chunk with
        // 20 bytes of data has size 28 and must give 20 as its length.
        if (!take(4, &size) || size < kChunkHeaderBytes || body.size() - at < size ||
            Big32(body.data() + at + 4) != size - kChunkHeaderBytes)
            return false;
        after->tracks.push_back(std::make_shared<const std::string>(body, at, size));
        at += size;
    }
    // Bytes left over after the last track make the step unsound too.
    return at == body.size();
}

}  // namespace

std::string SongFileBytes(const CopiedSong& song) {
    // The header chunk takes 14 bytes: 4 of mark, 4 of length and 6 of data.
    size_t size = 14;
    for (const TrackChunk& track : song.tracks) size += track->size();
    std::string bytes;
    bytes.reserve(size);
    // The count of 10 is needed because the text holds zero bytes, at the first of which a plain
    // append would stop.
    bytes.append("MThd\0\0\0\6\0\1", 10);
    bytes.push_back(static_cast<char>(song.tracks.size() >> 8));
    bytes.push_back(static_cast<char>(song.tracks.size()));
    bytes.push_back(static_cast<char>(song.division >> 8));
    bytes.push_back(static_cast<char>(song.division));
    for (const TrackChunk& track : song.tracks) bytes += *track;
    return bytes;
}

std::string StepsHeader(const std::string& fileBytes) {
    std::string header(kStepsMark, sizeof kStepsMark);
    PutLittle(&header, fileBytes.size(), 8);
    PutLittle(&header, Checksum(fileBytes.data(), fileBytes.size()), 8);
    return header;
}

std::string StepBytes(const CopiedSong& before, const CopiedSong& after) {
    // Keyed by the chunk's address. If one chunk stands at two places, emplace keeps the first,
    // and either place gives the same track.
    std::map<const std::string*, uint32_t> placeBefore;
    for (size_t t = 0; t < before.tracks.size(); ++t) placeBefore.emplace(before.tracks[t].get(), static_cast<uint32_t>(t));
    std::string body;
    PutLittle(&body, after.division, 2);
    PutLittle(&body, after.tracks.size(), 4);
    for (const TrackChunk& track : after.tracks) {
        const auto found = placeBefore.find(track.get());
        if (found != placeBefore.end()) {
            PutLittle(&body, found->second, 4);
            continue;
        }
        PutLittle(&body, kGivenTrack, 4);
        PutLittle(&body, track->size(), 4);
        body += *track;
    }
    std::string step(kStepMark, sizeof kStepMark);
    PutLittle(&step, body.size(), 4);
    // Covers the body alone; the step's mark is compared by itself when read.
    PutLittle(&step, Checksum(body.data(), body.size()), 8);
    return step + body;
}

StepsRead ApplySteps(const std::string& path, const std::string& fileBytes, CopiedSong* song) {
    StepsRead result;
    // Not waiting on a pipe, and not following a link somewhere else.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return result;
    struct stat info {};
    std::string header(kStepsHeaderBytes, '\0');
    size_t got = 0;
    // Whatever fails here, `song` stays as it came and no damage is reported.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !ReadUpTo(fd, &header[0], header.size(), &got) ||
        got < header.size() || header != StepsHeader(fileBytes)) {
        close(fd);
        return result;
    }
    uint64_t offset = kStepsHeaderBytes;
    const uint64_t fileSize = static_cast<uint64_t>(info.st_size);
    for (;;) {
        char stepHeader[kStepHeaderBytes];
        // The usual way out: at the end of the record no bytes, or too few for a header, are left.
        if (!ReadUpTo(fd, stepHeader, sizeof stepHeader, &got) || got < sizeof stepHeader) break;
        const uint64_t bodyBytes = Little(stepHeader + 4, 4);
        if (std::string(stepHeader, 4) != std::string(kStepMark, 4)) {
            result.damaged = true;
            break;
        }
        // Bounds the body before memory is taken for it. With a file of 100 bytes and a step at
        // 20, at most 64 are left; the comparison keeps the result from wrapping when the file is
        // shorter.
        const uint64_t left = fileSize > offset + kStepHeaderBytes ? fileSize - offset - kStepHeaderBytes : 0;
        if (bodyBytes > left) break;
        std::string body(bodyBytes, '\0');
        CopiedSong after;
        if (!ReadUpTo(fd, &body[0], body.size(), &got) || got < body.size()) break;
        // The step is built in `after`, so one that fails halfway leaves `song` at the last whole
        // step.
        if (Little(stepHeader + 8, 8) != Checksum(body.data(), body.size()) || !ParseStep(body, *song, &after)) {
            result.damaged = true;
            break;
        }
        *song = std::move(after);
        offset += kStepHeaderBytes + bodyBytes;
    }
    // `offset` moves on only after a step is applied, so it still points at the start of the
    // damaged one.
    if (result.damaged) result.damagedAtByte = offset;
    close(fd);
    return result;
}
