// The filter window's work on a large song: the dense 20 MB song (make_dense_song) written
// whole with the window's default kinds (every kind but the other events), once at its own
// resolution and once at 16 ticks per quarter note, and once with a range of it left out. The
// output goes to tmpfs (/dev/shm, else /tmp); the best of RUNS (default 3), the song read once.
//   filter_speed SONG.mid [RUNS]
#include "bench_timing.h"
#include "filter_window.h"
#include "filtered_copy.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double BestMs(int runs, MidiSong* song, const FilterRequest& request, const std::string& path) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const Clock::time_point start = Clock::now();
        if (!WriteFilteredSong(song, request, path)) {
            std::fprintf(stderr, "filter_speed: cannot write %s\n", path.c_str());
            std::exit(1);
        }
        best = std::min(best, MillisSince(start));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: filter_speed SONG.mid [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    MidiSong* song = nullptr;
    if (!MidiOpen(argv[1], MIDI_DEVICE_NONE, &song)) {
        std::fprintf(stderr, "filter_speed: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/filter_speed.mid";
    const uint64_t endTick = MidiGet(song, MIDI_SONG_END_TICK);
    FilterRequest request;
    request.endTicks = endTick;
    request.keepResolution = true;
    for (int kind = 0; kind + 1 < kFilterKindCount; ++kind) request.kindFlags |= FilterKindFlags(kind);
    for (uint32_t t = 0; t < MidiGet(song, MIDI_SONG_TRACK_COUNT); ++t) request.tracks.push_back(t);

    std::printf("song: %llu events in %zu tracks\n", static_cast<unsigned long long>(MidiGet(song, MIDI_SONG_EVENT_COUNT)),
                request.tracks.size());
    std::printf("whole song, own resolution, best of %d: %.0f ms\n", runs, BestMs(runs, song, request, path));
    request.keepResolution = false;
    std::printf("whole song, 16 ticks per quarter: %.0f ms\n", BestMs(runs, song, request, path));
    request.keepResolution = true;
    request.leaveOut = true;
    request.startTicks = endTick / 3;
    request.endTicks = endTick / 3 * 2;
    std::printf("middle third left out: %.0f ms\n", BestMs(runs, song, request, path));
    unlink(path.c_str());
    MidiClose(song);
    return 0;
}
