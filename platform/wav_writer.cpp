/*
 * Streams 16-bit stereo samples into a WAV file whose length is not known beforehand. wav_open
 * writes a header with a data size of zero, wav_write appends samples and counts their bytes, and
 * wav_close rewrites the header with the count before committing the file. The first failure is
 * kept in the writer, so later writes are refused and wav_close abandons the file. Each writer
 * ends with one call of wav_close or wav_discard, and both free it.
 */
#include "wav_writer.h"

#include <unistd.h>

#include <cerrno>

#include "atomic_file.h"

struct WavWriter {
    AtomicFile file;
    uint32_t sampleRateHz;
    // Counts sample bytes without the header, and grows only after a chunk was written whole.
    uint64_t dataBytes;
    bool failed;
};

namespace {

constexpr int kChannels = 2;
constexpr int kBitsPerSample = 16;
constexpr int kBytesPerFrame = kChannels * kBitsPerSample / 8;
constexpr uint16_t kPcmFormat = 1;
constexpr uint32_t kFormatChunkBytes = 16;
// 12 bytes of RIFF and WAVE, 8 + 16 of the format chunk, 8 before the samples.
constexpr uint32_t kHeaderBytes = 44;
// RIFF's size field counts everything after itself: the rest of the header plus the samples.
constexpr uint32_t kRiffSizeOverData = kHeaderBytes - 8;
constexpr uint64_t kMaxDataBytes = UINT32_MAX - kRiffSizeOverData;
constexpr int32_t kFramesPerChunk = 4096;

// Each writer stores little-endian and returns the position after what it wrote.
unsigned char* put16(unsigned char* at, uint16_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
    return at + 2;
}

unsigned char* put32(unsigned char* at, uint32_t value) {
    // Low half first: 0x11223344 is stored as 44 33 22 11.
    return put16(put16(at, static_cast<uint16_t>(value)), static_cast<uint16_t>(value >> 16));
}

// The array of 5 is four characters and the closing zero, which is not written.
unsigned char* put_tag(unsigned char* at, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) {
        *at++ = static_cast<unsigned char>(tag[i]);
    }
    return at;
}

// One second at 44100 Hz has 176400 data bytes: the RIFF size is 176436 and the byte rate 176400.
void fill_header(unsigned char (&header)[kHeaderBytes], uint32_t sampleRateHz, uint32_t dataBytes) {
    unsigned char* at = put_tag(header, "RIFF");
    at = put32(at, dataBytes + kRiffSizeOverData);
    at = put_tag(at, "WAVE");
    at = put_tag(at, "fmt ");
    at = put32(at, kFormatChunkBytes);
    at = put16(at, kPcmFormat);
    at = put16(at, kChannels);
    at = put32(at, sampleRateHz);
    at = put32(at, sampleRateHz * kBytesPerFrame);
    at = put16(at, kBytesPerFrame);
    at = put16(at, kBitsPerSample);
    at = put_tag(at, "data");
    put32(at, dataBytes);
}

// The header with the sizes as they are now, over the one at the start of the file.
bool write_header(const WavWriter& writer) {
    unsigned char header[kHeaderBytes];
    fill_header(header, writer.sampleRateHz, static_cast<uint32_t>(writer.dataBytes));
    return lseek(writer.file.fd, 0, SEEK_SET) == 0 && atomic_file_write(writer.file, header, sizeof header);
}

}  // namespace

WavWriter* wav_open(const char* path, int32_t sampleRateHz) {
    if (path == nullptr || sampleRateHz <= 0) {
        return nullptr;
    }
    AtomicFile file;
    if (!atomic_file_begin(path, true, &file)) {
        return nullptr;
    }
    // The sizes are placeholders until wav_close knows them.
    WavWriter* writer = new WavWriter{file, static_cast<uint32_t>(sampleRateHz), 0, false};
    // A failed header still returns a writer, which reports the failure from wav_write and
    // wav_close. On success the file position is at byte 44, where the samples begin.
    writer->failed = !write_header(*writer);
    return writer;
}

bool wav_write(WavWriter* writer, const int16_t* interleavedStereo, int32_t frames) {
    // A bad argument spoils the whole file, not just this call; zero frames with a null pointer
    // are accepted.
    if (writer == nullptr || writer->failed || frames < 0 || (frames > 0 && interleavedStereo == nullptr)) {
        if (writer != nullptr) {
            writer->failed = true;
        }
        return false;
    }
    // Checked in 64 bits before anything is written, so that dataBytes always fits the header's
    // 32-bit size fields.
    if (writer->dataBytes + static_cast<uint64_t>(frames) * kBytesPerFrame > kMaxDataBytes) {
        writer->failed = true;
        errno = EFBIG;
        return false;
    }
    // Samples are stored little-endian whatever the machine's own order.
    unsigned char chunk[kFramesPerChunk * kBytesPerFrame];
    for (int32_t done = 0; done < frames;) {
        // 10000 frames go out as 4096, 4096 and 1808, which keeps the stack buffer at 16 KiB.
        int32_t count = frames - done < kFramesPerChunk ? frames - done : kFramesPerChunk;
        const int16_t* samples = interleavedStereo + static_cast<size_t>(done) * kChannels;
        unsigned char* at = chunk;
        for (int32_t i = 0; i < count * kChannels; ++i) {
            at = put16(at, static_cast<uint16_t>(samples[i]));
        }
        size_t bytes = static_cast<size_t>(count) * kBytesPerFrame;
        if (!atomic_file_write(writer->file, chunk, bytes)) {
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
    // write_header moves the file position back to the start, so it must come after the last
    // sample.
    bool ok = !writer->failed && write_header(*writer);
    if (ok) {
        ok = atomic_file_commit(&writer->file);
    } else {
        atomic_file_abandon(&writer->file);
    }
    delete writer;
    return ok;
}

void wav_discard(WavWriter* writer) {
    if (writer == nullptr) {
        return;
    }
    atomic_file_abandon(&writer->file);
    delete writer;
}
