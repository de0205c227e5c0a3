// Shaping the velocities of a 100,000-note track, each as the one edit the user makes: a line
// drawn in the velocity lane over every note (straight, then curved), and the velocity window's
// ramp across all of them. Each runs ROUNDS times (default 21), rising and falling in turn so
// that every round changes every note; prints the median and the slowest. No display.
//   velocity_shaping [ROUNDS] [NOTES]
#include "bench_songs.h"
#include "bench_timing.h"
#include "document.h"
#include "grid.h"
#include "lane_values.h"
#include "undo_history.h"
#include "velocity_tools.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr uint32_t kStepTicks = 120;

using Clock = std::chrono::steady_clock;

// Runs `edit(round)` `rounds` times; prints the median and the slowest. False when an edit
// changed nothing, which would measure the wrong thing.
bool Measure(const char* name, int rounds, const std::function<bool(int)>& edit) {
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const Clock::time_point start = Clock::now();
        const bool changed = edit(r);
        times.push_back(MillisSince(start));
        if (!changed) {
            std::fprintf(stderr, "velocity_shaping: %s changed nothing\n", name);
            return false;
        }
    }
    const Figures figures = Summarise(times);
    std::printf("%s over %d rounds: median %.2f ms, slowest %.2f ms\n", name, rounds, figures.medianMs,
                figures.slowestMs);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const uint32_t notes = argc > 2 ? static_cast<uint32_t>(std::max(1, std::atoi(argv[2]))) : 100000;
    g_document.song = MakeOneTrackSong(NoteRowEvents(notes, kStepTicks, kStepTicks / 2));
    if (!g_document.song) {
        std::fprintf(stderr, "velocity_shaping: could not make the song\n");
        return 1;
    }
    const int64_t lastTick = int64_t{notes - 1} * kStepTicks;
    std::printf("track: %u notes\n", notes);
    auto line = [lastTick](bool curved) {
        return [lastTick, curved](int r) {
            const int low = 1, high = 127;
            const LaneLine drawn{0, lastTick, r % 2 ? high : low, r % 2 ? low : high, curved};
            return SetLaneLine(0, kLaneVelocity, drawn, kGridOff);
        };
    };
    auto ramp = [](int r) {
        return ChangeVelocities(0, VelocityChange{VelocityOperation::kRamp, r % 2 ? 120 : 10, r % 2 ? 10 : 120, 100});
    };
    const bool measured = Measure("line over every velocity", rounds, line(false)) &&
                          Measure("curved line over every velocity", rounds, line(true)) &&
                          Measure("velocity ramp over every note", rounds, ramp);
    CloseDocument();
    return measured ? 0 : 1;
}
