// Writes the benchmark's large song: a format-1 Standard MIDI File, division 480, 16 tracks of
// dense notes with running status, control changes and pitch bend, about 20 MB and 6.4 million
// events. The bytes are put together here by hand rather than through the engine, so that reading
// them measures the engine against a file it did not make itself.
//
// Usage: make_dense_song OUT.mid [EVENTS_PER_TRACK]
// The output depends only on the arguments (fixed seeds), so every machine gets the same file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kTracks = 16;
constexpr uint16_t kDivision = 480;
constexpr uint32_t kDefaultEventsPerTrack = 400000;
// A tempo change every 128 bars: a few dozen in all. Not more, because libsmf looks up the tempo
// of every event by a linear search through its tempo changes, and one per bar (about 6,000)
// makes its load take over a minute, which would flatter our ratio against it.
constexpr uint32_t kTempoSpanTicks = 128 * 4 * kDivision;
constexpr int kMaxVoices = 8;

// splitmix64: tiny, and unlike the standard distributions it gives the same numbers everywhere.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }

private:
    uint64_t state_;
};

class TrackWriter {
public:
    uint32_t events() const { return events_; }
    uint32_t tick() const { return tick_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    // A channel message; the status byte is left out when it repeats the previous one.
    void channel(uint32_t delta, uint8_t status, uint8_t d0, uint8_t d1, bool twoBytes = true) {
        begin(delta);
        if (status != running_) bytes_.push_back(status);
        running_ = status;
        bytes_.push_back(d0);
        if (twoBytes) bytes_.push_back(d1);
    }

    // Meta events end running status, so the next channel message carries its status again.
    void meta(uint32_t delta, uint8_t type, const std::vector<uint8_t>& data) {
        begin(delta);
        bytes_.push_back(0xFF);
        bytes_.push_back(type);
        quantity(static_cast<uint32_t>(data.size()));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        running_ = 0;
    }

private:
    void begin(uint32_t delta) {
        quantity(delta);
        tick_ += delta;
        ++events_;
    }
    void quantity(uint32_t value) {
        uint8_t groups[4];
        int n = 0;
        do {
            groups[n++] = value & 0x7F;
            value >>= 7;
        } while (value != 0 && n < 4);
        while (n > 1) bytes_.push_back(groups[--n] | 0x80);
        bytes_.push_back(groups[0]);
    }

    std::vector<uint8_t> bytes_;
    uint32_t events_ = 0;
    uint32_t tick_ = 0;
    uint8_t running_ = 0;
};

std::vector<uint8_t> tempoBytes(uint32_t microsecondsPerQuarter) {
    return {static_cast<uint8_t>(microsecondsPerQuarter >> 16),
            static_cast<uint8_t>(microsecondsPerQuarter >> 8),
            static_cast<uint8_t>(microsecondsPerQuarter)};
}

// Track 0 also carries the tempo map: a tempo change every kTempoSpanTicks ticks.
TrackWriter makeTrack(int track, uint32_t eventsWanted) {
    static const uint8_t kControllers[] = {1, 7, 10, 11, 64, 71, 74, 91};
    Random random(0x746F6E6577657266ULL + static_cast<uint64_t>(track));
    const uint8_t channel = static_cast<uint8_t>(track);
    const uint8_t noteOn = 0x90 | channel;
    TrackWriter out;

    std::string name = "dense " + std::to_string(track + 1);
    out.meta(0, 0x03, std::vector<uint8_t>(name.begin(), name.end()));
    if (track == 0) {
        out.meta(0, 0x58, {4, 2, 24, 8});
        out.meta(0, 0x51, tempoBytes(500000));
    }
    out.channel(0, 0xC0 | channel, static_cast<uint8_t>(random.below(128)), 0, false);

    uint8_t sounding[kMaxVoices];
    int voices = 0;
    uint32_t nextTempo = kTempoSpanTicks;
    uint32_t carried = 0;  // what is left of a step after the tempo change that split it
    // Leave room for the closing note-offs and the end-of-track event.
    while (out.events() + static_cast<uint32_t>(voices) + 1 < eventsWanted) {
        // Mostly short steps (one-byte delta times), some chords, now and then a longer rest.
        uint32_t roll = random.below(100);
        uint32_t delta = carried;
        delta += roll < 20 ? 0 : roll < 99 ? 1 + random.below(60) : 128 + random.below(900);
        carried = 0;
        if (track == 0 && out.tick() + delta >= nextTempo) {
            uint32_t toTempo = nextTempo - out.tick();
            out.meta(toTempo, 0x51, tempoBytes(400000 + random.below(200000)));
            carried = delta - toTempo;
            nextTempo += kTempoSpanTicks;
            continue;
        }
        // A note-on costs two events, its note-off included; near the end only one may fit.
        uint32_t room = eventsWanted - (out.events() + static_cast<uint32_t>(voices) + 1);
        bool mayStart = room >= 2 && voices < kMaxVoices;
        uint32_t kind = random.below(24);
        if (kind == 0 || (!mayStart && voices == 0)) {
            out.channel(delta, 0xB0 | channel, kControllers[random.below(8)],
                        static_cast<uint8_t>(random.below(128)));
        } else if (kind == 1) {
            uint32_t bend = 8192 + random.below(2048) - 1024;
            out.channel(delta, 0xE0 | channel, bend & 0x7F, (bend >> 7) & 0x7F);
        } else if (voices > 0 && (!mayStart || random.below(2) == 0)) {
            // Note-off as a note-on of velocity 0, the form that keeps running status going.
            int which = static_cast<int>(random.below(static_cast<uint32_t>(voices)));
            out.channel(delta, noteOn, sounding[which], 0);
            sounding[which] = sounding[--voices];
        } else {
            uint8_t key = static_cast<uint8_t>(36 + random.below(60));
            out.channel(delta, noteOn, key, static_cast<uint8_t>(1 + random.below(127)));
            sounding[voices++] = key;
        }
    }
    while (voices > 0) out.channel(random.below(60), noteOn, sounding[--voices], 0);
    out.meta(0, 0x2F, {});
    return out;
}

void put32(std::FILE* f, uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    std::fwrite(b, 1, 4, f);
}

void put16(std::FILE* f, uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    std::fwrite(b, 1, 2, f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUT.mid [EVENTS_PER_TRACK]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    uint32_t eventsPerTrack = kDefaultEventsPerTrack;
    if (argc == 3) eventsPerTrack = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    if (eventsPerTrack < 16) {
        std::fprintf(stderr, "%s: EVENTS_PER_TRACK must be at least 16\n", argv[0]);
        return 2;
    }

    // Written beside the target and renamed into place, so an interrupted run never leaves a
    // short file that a later run would take for the real one.
    const std::string temporary = path + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        std::perror(temporary.c_str());
        return 1;
    }
    std::fwrite("MThd", 1, 4, f);
    put32(f, 6);
    put16(f, 1);
    put16(f, kTracks);
    put16(f, kDivision);

    uint64_t events = 0;
    for (int t = 0; t < kTracks; ++t) {
        TrackWriter track = makeTrack(t, eventsPerTrack);
        std::fwrite("MTrk", 1, 4, f);
        put32(f, static_cast<uint32_t>(track.bytes().size()));
        std::fwrite(track.bytes().data(), 1, track.bytes().size(), f);
        events += track.events();
    }
    long size = std::ftell(f);
    bool failed = std::ferror(f) != 0;
    failed = std::fclose(f) != 0 || failed;
    if (failed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    std::printf("%s: %ld bytes, %d tracks, %llu events\n", path.c_str(), size, kTracks,
                static_cast<unsigned long long>(events));
    return 0;
}
