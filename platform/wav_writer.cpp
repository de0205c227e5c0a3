#include "wav_writer.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

struct WavWriter {
    FILE* file;
    std::string path;
    std::string temporaryPath;
    uint64_t dataBytes;
    bool failed;
};

namespace {

constexpr int kChannels = 2;
constexpr int kBitsPerSample = 16;
constexpr int kBytesPerFrame = kChannels * kBitsPerSample / 8;
constexpr uint16_t kPcmFormat = 1;
constexpr uint32_t kFormatChunkSize = 16;
constexpr uint32_t kHeaderBytes = 44;
constexpr long kRiffSizeOffset = 4;
constexpr long kDataSizeOffset = 40;
// RIFF's size field counts everything after itself: the rest of the header plus the samples.
constexpr uint32_t kRiffSizeOverData = kHeaderBytes - 8;
constexpr uint64_t kMaxDataBytes = UINT32_MAX - kRiffSizeOverData;
constexpr int kTemporaryNameTries = 100;
constexpr int kFileMode = 0666;  // narrowed by the user's umask, as for any new file
constexpr int32_t kFramesPerChunk = 4096;

// Each writer stores little-endian and returns the position after what it wrote.
unsigned char* put16(unsigned char* at, uint16_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
    return at + 2;
}

unsigned char* put32(unsigned char* at, uint32_t value) {
    return put16(put16(at, static_cast<uint16_t>(value)), static_cast<uint16_t>(value >> 16));
}

unsigned char* put_tag(unsigned char* at, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) {
        *at++ = static_cast<unsigned char>(tag[i]);
    }
    return at;
}

void fill_header(unsigned char (&header)[kHeaderBytes], uint32_t sampleRate, uint32_t dataBytes) {
    unsigned char* at = put_tag(header, "RIFF");
    at = put32(at, dataBytes + kRiffSizeOverData);
    at = put_tag(at, "WAVE");
    at = put_tag(at, "fmt ");
    at = put32(at, kFormatChunkSize);
    at = put16(at, kPcmFormat);
    at = put16(at, kChannels);
    at = put32(at, sampleRate);
    at = put32(at, sampleRate * kBytesPerFrame);
    at = put16(at, kBytesPerFrame);
    at = put16(at, kBitsPerSample);
    at = put_tag(at, "data");
    put32(at, dataBytes);
}

// A new file beside `path` that no one else uses; -1 when none can be made.
int create_temporary(const std::string& path, std::string* temporaryPath) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        std::string candidate = path + ".part-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
        if (fd >= 0) {
            *temporaryPath = candidate;
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

bool write_size_field(FILE* file, long offset, uint32_t value) {
    unsigned char bytes[4];
    put32(bytes, value);
    return fseek(file, offset, SEEK_SET) == 0 && fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
}

}  // namespace

WavWriter* wav_open(const char* path, int32_t sampleRate) {
    if (path == nullptr || sampleRate <= 0) {
        return nullptr;
    }
    std::string temporaryPath;
    int fd = create_temporary(path, &temporaryPath);
    if (fd < 0) {
        return nullptr;
    }
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        unlink(temporaryPath.c_str());
        return nullptr;
    }
    // The sizes are placeholders until wav_close knows them.
    unsigned char header[kHeaderBytes];
    fill_header(header, static_cast<uint32_t>(sampleRate), 0);
    WavWriter* writer = new WavWriter{file, path, temporaryPath, 0, false};
    writer->failed = fwrite(header, 1, sizeof header, file) != sizeof header;
    return writer;
}

bool wav_write(WavWriter* writer, const int16_t* interleavedStereo, int32_t frames) {
    if (writer == nullptr || writer->failed || frames < 0 || (frames > 0 && interleavedStereo == nullptr)) {
        if (writer != nullptr) {
            writer->failed = true;
        }
        return false;
    }
    if (writer->dataBytes + static_cast<uint64_t>(frames) * kBytesPerFrame > kMaxDataBytes) {
        writer->failed = true;
        return false;
    }
    // Samples are stored little-endian whatever the machine's own order.
    unsigned char chunk[kFramesPerChunk * kBytesPerFrame];
    for (int32_t done = 0; done < frames;) {
        int32_t count = frames - done < kFramesPerChunk ? frames - done : kFramesPerChunk;
        const int16_t* samples = interleavedStereo + static_cast<size_t>(done) * kChannels;
        unsigned char* at = chunk;
        for (int32_t i = 0; i < count * kChannels; ++i) {
            at = put16(at, static_cast<uint16_t>(samples[i]));
        }
        size_t bytes = static_cast<size_t>(count) * kBytesPerFrame;
        if (fwrite(chunk, 1, bytes, writer->file) != bytes) {
            writer->failed = true;
            return false;
        }
        writer->dataBytes += bytes;
        done += count;
    }
    return true;
}

bool wav_close(WavWriter* writer) {
    if (writer == nullptr) {
        return false;
    }
    uint32_t dataBytes = static_cast<uint32_t>(writer->dataBytes);
    bool ok = !writer->failed && write_size_field(writer->file, kRiffSizeOffset, dataBytes + kRiffSizeOverData) &&
              write_size_field(writer->file, kDataSizeOffset, dataBytes) && fflush(writer->file) == 0 &&
              fsync(fileno(writer->file)) == 0;
    ok = fclose(writer->file) == 0 && ok;
    ok = ok && rename(writer->temporaryPath.c_str(), writer->path.c_str()) == 0;
    if (!ok) {
        unlink(writer->temporaryPath.c_str());
    }
    delete writer;
    return ok;
}

void wav_discard(WavWriter* writer) {
    if (writer == nullptr) {
        return;
    }
    fclose(writer->file);
    unlink(writer->temporaryPath.c_str());
    delete writer;
}
