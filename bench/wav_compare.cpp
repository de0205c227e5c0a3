// Whether two renders of a song sound the same: equal length, peaks within 0.1 dB, and the
// difference of the two signals at least 60 dB below the first one's peak. Prints the figures
// and exits 0 when all three hold, 1 when one does not, 2 when a file cannot be read.
//
// Usage: wav_compare REFERENCE.wav OTHER.wav   (16-bit PCM of the same channels and rate)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr double kFullScale = 32768;
constexpr double kPeakToleranceDb = 0.1;
constexpr double kDifferenceBelowDb = 60;
constexpr size_t kChunkFrames = 1 << 16;

// The sound of a 16-bit PCM WAV file, read a chunk at a time.
struct WavSound {
    std::FILE* file = nullptr;
    uint32_t channels = 0, rateHz = 0;
    uint64_t frames = 0;

    ~WavSound() {
        if (file) std::fclose(file);
    }
    // False, with the reason printed, when the file is no WAV file of 16-bit samples.
    bool Open(const char* path) {
        file = std::fopen(path, "rb");
        unsigned char riff[12];
        if (file == nullptr || std::fread(riff, 1, sizeof riff, file) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 ||
            std::memcmp(riff + 8, "WAVE", 4) != 0)
            return Refuse(path, "not a WAV file");
        unsigned char chunk[8];
        while (std::fread(chunk, 1, sizeof chunk, file) == sizeof chunk) {
            const uint32_t bytes = Little(chunk + 4, 4);
            if (std::memcmp(chunk, "fmt ", 4) == 0) {
                unsigned char format[16];
                if (bytes < sizeof format || std::fread(format, 1, sizeof format, file) != sizeof format)
                    return Refuse(path, "its format is cut short");
                if (Little(format, 2) != 1 || Little(format + 14, 2) != 16) return Refuse(path, "not 16-bit PCM");
                channels = Little(format + 2, 2);
                rateHz = Little(format + 4, 4);
                std::fseek(file, static_cast<long>(bytes - sizeof format + (bytes & 1)), SEEK_CUR);
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                if (channels == 0) return Refuse(path, "its samples come before their format");
                frames = bytes / 2 / channels;
                return true;
            } else {
                std::fseek(file, static_cast<long>(bytes + (bytes & 1)), SEEK_CUR);
            }
        }
        return Refuse(path, "no samples");
    }
    // Up to `count` frames' samples; fewer at the end.
    size_t Read(std::vector<int16_t>* samples, size_t count) {
        samples->resize(count * channels);
        unsigned char bytes[2];
        size_t got = 0;
        for (; got < samples->size() && std::fread(bytes, 1, 2, file) == 2; ++got)
            (*samples)[got] = static_cast<int16_t>(Little(bytes, 2));
        samples->resize(got);
        return got;
    }

private:
    static uint32_t Little(const unsigned char* at, int width) {
        uint32_t value = 0;
        for (int i = width - 1; i >= 0; --i) value = value << 8 | at[i];
        return value;
    }
    static bool Refuse(const char* path, const char* why) {
        std::fprintf(stderr, "wav_compare: %s: %s\n", path, why);
        return false;
    }
};

double Db(double ratio) { return 20 * std::log10(ratio); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s REFERENCE.wav OTHER.wav\n", argv[0]);
        return 2;
    }
    WavSound reference, other;
    if (!reference.Open(argv[1]) || !other.Open(argv[2])) return 2;
    if (reference.channels != other.channels || reference.rateHz != other.rateHz) {
        std::printf("different channels or rates: %u/%u Hz against %u/%u Hz\n", reference.channels, reference.rateHz,
                    other.channels, other.rateHz);
        return 1;
    }
    // Both read to the end; where one is longer, the other counts as silent.
    int referencePeak = 0, otherPeak = 0, differencePeak = 0;
    uint64_t differing = 0;
    std::vector<int16_t> a, b;
    for (;;) {
        const size_t gotA = reference.Read(&a, kChunkFrames), gotB = other.Read(&b, kChunkFrames);
        if (gotA == 0 && gotB == 0) break;
        for (size_t i = 0; i < std::max(gotA, gotB); ++i) {
            const int x = i < gotA ? a[i] : 0, y = i < gotB ? b[i] : 0;
            referencePeak = std::max(referencePeak, std::abs(x));
            otherPeak = std::max(otherPeak, std::abs(y));
            differencePeak = std::max(differencePeak, std::abs(x - y));
            differing += x != y;
        }
    }
    const bool sameLength = reference.frames == other.frames;
    const double peakDifferenceDb = otherPeak > 0 && referencePeak > 0 ? Db(double(otherPeak) / referencePeak) : 0;
    const bool samePeak = (otherPeak == 0) == (referencePeak == 0) && std::fabs(peakDifferenceDb) <= kPeakToleranceDb;
    const double differenceDb = differencePeak == 0 ? -INFINITY : Db(double(differencePeak) / std::max(referencePeak, 1));
    const bool quietDifference = differenceDb <= -kDifferenceBelowDb;
    std::printf("length %llu / %llu frames (%s), peak %.2f / %.2f dBFS (%+.3f dB, %s), difference peak %.1f dB "
                "below the peak (%s), %llu samples differ\n",
                static_cast<unsigned long long>(reference.frames), static_cast<unsigned long long>(other.frames),
                sameLength ? "same" : "DIFFERENT", Db(referencePeak / kFullScale), Db(otherPeak / kFullScale),
                peakDifferenceDb, samePeak ? "ok" : "TOO FAR", -differenceDb, quietDifference ? "ok" : "TOO LOUD",
                static_cast<unsigned long long>(differing));
    return sameLength && samePeak && quietDifference ? 0 : 1;
}
