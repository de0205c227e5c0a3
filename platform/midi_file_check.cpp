/*
 * Checks the structure of a MIDI file without reading what its tracks contain. The file must open,
 * be a regular file and not be empty; then the range holding the MIDI data is settled, either the
 * whole file or the "data" chunk of a RIFF wrapper. Within that range the header is checked first,
 * and the chunks after it are walked from one length field to the next, counting tracks. The first
 * problem met ends the check, and damage is reported as an offset from the start of the file,
 * wrapper included.
 */
#include "midi_file_check.h"

#include "file_facts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr uint64_t kChunkHeaderBytes = 8;
constexpr uint64_t kFileHeaderBytes = 14;
constexpr uint64_t kHeaderDataBytes = 6;
constexpr uint64_t kTrackCountAt = 10;
constexpr uint64_t kDivisionAt = 12;
constexpr uint64_t kRiffHeaderBytes = 12;
constexpr char kHeaderName[] = "MThd";

// Lengths in the MIDI data have their high byte first, so 00 00 01 02 gives 258; the RIFF wrapper
// stores its own lengths the other way round.
uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint32_t LittleEndian32(const unsigned char* p) {
    return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// Owns the descriptor and closes it, hence no copies. When the open or fstat fails, the size stays
// 0 and the file does not count as regular.
class FileBytes {
public:
    // Without waiting for a writer, as opening a pipe for reading otherwise does.
    explicit FileBytes(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
        struct stat info {};
        if (fd_ >= 0 && fstat(fd_, &info) == 0) {
            size_ = static_cast<uint64_t>(info.st_size);
            regular_ = S_ISREG(info.st_mode);
        }
    }
    ~FileBytes() {
        if (fd_ >= 0) close(fd_);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    bool ok() const { return fd_ >= 0; }
    bool regular() const { return regular_; }
    uint64_t size() const { return size_; }
    // All `count` bytes at `at`, or false.
    bool Read(uint64_t at, unsigned char* out, size_t count) const {
        // pread may return fewer bytes than asked for, so it is repeated from where it stopped;
        // meeting the end of the file early counts as failure.
        size_t done = 0;
        while (done < count) {
            const ssize_t got = pread(fd_, out + done, count - done, static_cast<off_t>(at + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += static_cast<size_t>(got);
        }
        return true;
    }

private:
    int fd_;
    uint64_t size_ = 0;
    bool regular_ = false;
};

// Where a RIFF "RMID" file keeps the Standard MIDI File: its "data" chunk. False for a file
// that is no such RIFF file; `start` and `end` unchanged then.
bool FindRiffData(const FileBytes& file, uint64_t* start, uint64_t* end, bool* isRiff) {
    unsigned char head[kRiffHeaderBytes];
    *isRiff = file.size() >= kRiffHeaderBytes && file.Read(0, head, sizeof head) &&
              std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "RMID", 4) == 0;
    if (!*isRiff) return false;
    // The position never passes the file size, so the subtraction cannot wrap: a chunk is skipped
    // only when its length is below what remains, which leaves room for the pad byte. With 10
    // bytes available and a length of 9, the step ends exactly at the file's end.
    for (uint64_t pos = kRiffHeaderBytes; file.size() - pos >= kChunkHeaderBytes;) {
        unsigned char chunk[kChunkHeaderBytes];
        if (!file.Read(pos, chunk, sizeof chunk)) return false;
        const uint64_t lengthBytes = LittleEndian32(chunk + 4);
        const uint64_t available = file.size() - pos - kChunkHeaderBytes;
        // A length larger than the rest of the file is cut to what is there, so the chunk walk can
        // still find where the damage lies.
        if (std::memcmp(chunk, "data", 4) == 0) {
            *start = pos + kChunkHeaderBytes;
            *end = *start + (lengthBytes < available ? lengthBytes : available);
            return true;
        }
        if (lengthBytes >= available) return false;
        pos += kChunkHeaderBytes + lengthBytes + (lengthBytes & 1);  // RIFF chunks are padded to even sizes
    }
    return false;
}

bool IsName(const unsigned char* id) {
    for (int i = 0; i < 4; ++i)
        if (id[i] < 0x20 || id[i] > 0x7E) return false;
    return true;
}

MidiFileCheck Problem(MidiFileProblem problem, uint64_t damagedAtByte = 0) {
    MidiFileCheck check;
    check.problem = problem;
    check.damagedAtByte = damagedAtByte;
    return check;
}

}  // namespace

MidiFileCheck check_midi_file(const std::string& path) {
    if (const int reason = file_read_error(path)) {
        MidiFileCheck check = Problem(MidiFileProblem::kUnreadable);
        check.systemError = reason;
        return check;
    }
    const FileBytes file(path);
    if (!file.ok()) {
        MidiFileCheck check = Problem(MidiFileProblem::kUnreadable);
        check.systemError = errno;
        return check;
    }
    // Such a thing tells no size (it reads as empty) and may never end.
    if (!file.regular()) return Problem(MidiFileProblem::kNotAFile);
    if (file.size() == 0) return Problem(MidiFileProblem::kEmpty);
    uint64_t start = 0, end = file.size();
    bool isRiff = false;
    // For a file without the wrapper the range stays the whole file; a wrapper with no data chunk
    // holds no MIDI.
    if (!FindRiffData(file, &start, &end, &isRiff) && isRiff) return Problem(MidiFileProblem::kNotMidi);

    unsigned char header[kFileHeaderBytes] = {};
    const uint64_t headerBytes = end - start < kFileHeaderBytes ? end - start : kFileHeaderBytes;
    if (!file.Read(start, header, static_cast<size_t>(headerBytes))) {
        MidiFileCheck check = Problem(MidiFileProblem::kUnreadable);
        // Reaching the end of the file sets no errno, so EIO is given when there is none.
        check.systemError = errno != 0 ? errno : EIO;
        return check;
    }
    // Only the bytes present are compared: a file holding just "MTh" is a header cut short, while
    // "MTx" is not MIDI at all.
    const size_t nameBytes = headerBytes < 4 ? static_cast<size_t>(headerBytes) : 4;
    if (std::memcmp(header, kHeaderName, nameBytes) != 0) return Problem(MidiFileProblem::kNotMidi);
    if (headerBytes < kFileHeaderBytes) return Problem(MidiFileProblem::kHeaderCutShort);

    MidiFileCheck check;
    check.tracksAnnounced = uint32_t{header[kTrackCountAt]} << 8 | header[kTrackCountAt + 1];
    if (header[kDivisionAt] == 0 && header[kDivisionAt + 1] == 0) {
        check.problem = MidiFileProblem::kDamaged;
        check.damagedAtByte = start + kDivisionAt;
        return check;
    }
    // The chunks follow the header's data, which may be longer than its six bytes.
    const uint64_t headerDataBytes = BigEndian32(header + 4);
    // A stated length below six counts as six: lengths 4 and 6 both put the first chunk at start +
    // 14, and length 10 puts it at start + 18.
    uint64_t pos = start + kChunkHeaderBytes + (headerDataBytes > kHeaderDataBytes ? headerDataBytes : kHeaderDataBytes);
    if (pos > end) {
        check.problem = MidiFileProblem::kDamaged;
        check.damagedAtByte = start;
        return check;
    }
    while (pos < end) {
        unsigned char chunk[kChunkHeaderBytes];
        // The order matters: the remaining bytes are known to hold a chunk header before its size
        // is subtracted from them. A chunk that passes ends at or before the end, so the walk
        // cannot overshoot.
        if (end - pos < kChunkHeaderBytes || !file.Read(pos, chunk, sizeof chunk) || !IsName(chunk) ||
            BigEndian32(chunk + 4) > end - pos - kChunkHeaderBytes) {
            check.problem = MidiFileProblem::kDamaged;
            check.damagedAtByte = pos;
            return check;
        }
        // Chunks with other printable names are stepped over without being counted.
        if (std::memcmp(chunk, "MTrk", 4) == 0) ++check.tracksFound;
        pos += kChunkHeaderBytes + BigEndian32(chunk + 4);
    }
    // Too few tracks is damage at the end of the data, where the next one would have begun; more
    // tracks than announced are accepted.
    if (check.tracksFound < check.tracksAnnounced) {
        check.problem = MidiFileProblem::kDamaged;
        check.damagedAtByte = end;
    }
    return check;
}
