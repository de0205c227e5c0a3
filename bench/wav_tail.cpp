// How a rendered sound ends: its length, until when it is louder than -90 dBFS, and how loud its
// last 100 ms are. A tail cut short ends loud; one that rang out ends below -90 dBFS.
//
// Usage: wav_tail FILE.wav...   (16-bit PCM as tonewerk-play --render writes it)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Fixed offsets rather than a walk over the chunks: they hold where a 16-byte format chunk comes
// first and the data chunk follows it directly.
constexpr size_t kHeaderBytes = 44;
constexpr size_t kRateOffset = 24;
constexpr size_t kChannelsOffset = 22;
constexpr double kFullScale = 32768;
constexpr double kQuietDbfs = -90;
constexpr double kLastSeconds = 0.1;

// Builds the value from the last byte down, so 44 AC (hex) gives 0xAC44 = 44100. The caller makes
// sure that `at + width` stays within the bytes.
uint32_t Little(const std::vector<uint8_t>& bytes, size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<size_t>(i)];
    return value;
}

double Dbfs(int peak) { return peak == 0 ? -INFINITY : 20 * std::log10(peak / kFullScale); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE.wav...\n", argv[0]);
        return 2;
    }
    // 32768 * 10^(-90/20) is about 1.04, floored to 1: a sample counts as loud from a magnitude of
    // 2.
    const int quietPeak = static_cast<int>(std::floor(kFullScale * std::pow(10.0, kQuietDbfs / 20)));
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that did not open leaves no bytes and ends here too; past this check the header
        // reads and the subtraction below stay in range.
        if (bytes.size() < kHeaderBytes) {
            std::printf("%s: not a WAV file this program reads\n", argv[i]);
            continue;
        }
        const uint32_t rateHz = Little(bytes, kRateOffset, 4);
        const uint32_t channels = Little(bytes, kChannelsOffset, 2);
        const size_t samples = (bytes.size() - kHeaderBytes) / 2;
        const size_t frames = samples / channels;
        size_t lastLoudFrame = 0;
        int lastPeak = 0;
        // The min keeps the unsigned subtraction from wrapping when the sound is shorter than 100
        // ms; all of it is then the tail.
        const size_t lastFrom = frames - std::min(frames, static_cast<size_t>(kLastSeconds * rateHz));
        for (size_t s = 0; s < samples; ++s) {
            // The cast brings back the sign; abs works on int, so -32768 becomes 32768, which is 0
            // dBFS.
            int sample = std::abs(static_cast<int16_t>(Little(bytes, kHeaderBytes + 2 * s, 2)));
            // One past the loud frame, so 0 means that none was loud. Channels are interleaved,
            // and one loud channel is enough.
            if (sample > quietPeak) lastLoudFrame = s / channels + 1;
            if (s / channels >= lastFrom) lastPeak = std::max(lastPeak, sample);
        }
        std::printf("%s: %.2f s of sound, above %.0f dBFS until %.2f s, last %.0f ms at %.1f dBFS\n", argv[i],
                    static_cast<double>(frames) / rateHz, kQuietDbfs, static_cast<double>(lastLoudFrame) / rateHz,
                    kLastSeconds * 1000, Dbfs(lastPeak));
    }
    return 0;
}
