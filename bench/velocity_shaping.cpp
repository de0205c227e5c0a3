// Shaping the velocities of a 100,000-note track, each as the one edit the user makes: a line
// drawn in the velocity lane over every note (straight, then curved), and the velocity window's
// ramp across all of them. Each runs ROUNDS times (default 21), rising and falling in turn so
// that every round changes every note; prints the median and the slowest. No display.
//   velocity_shaping [ROUNDS] [NOTES]
#include "document.h"
#include "grid.h"
#include "lane_values.h"
#include "midi_message.h"
#include "undo_history.h"
#include "velocity_tools.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr uint32_t kDivision = 480;
constexpr uint32_t kNoteTicks = 120;

using Clock = std::chrono::steady_clock;

MidiSong* MakeSong(uint32_t notes) {
    MidiSong* song = nullptr;
    if (!MidiCreate(MIDI_DEVICE_NONE, kDivision, &song) || !MidiInsertTrack(song, 0)) return nullptr;
    std::vector<MidiEvent> events;
    events.reserve(size_t{notes} * 2);
    for (uint32_t i = 0; i < notes; ++i) {
        MidiEvent on{};
        on.tick = i * kNoteTicks;
        on.status = kNoteOnStatus;
        on.length = 2;
        on.data.bytes[0] = static_cast<uint8_t>(36 + i % 48);
        on.data.bytes[1] = 100;
        MidiEvent off = on;
        off.tick = on.tick + kNoteTicks / 2;
        off.status = kNoteOffStatus;
        off.data.bytes[1] = 0;
        events.push_back(on);
        events.push_back(off);
    }
    if (!MidiInsertTrackEvents(song, 0, static_cast<uint32_t>(events.size()), events.data())) {
        MidiClose(song);
        return nullptr;
    }
    return song;
}

// Runs `edit(round)` `rounds` times; prints the median and the slowest. False when an edit
// changed nothing, which would measure the wrong thing.
bool Measure(const char* name, int rounds, const std::function<bool(int)>& edit) {
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const Clock::time_point start = Clock::now();
        const bool changed = edit(r);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!changed) {
            std::fprintf(stderr, "velocity_shaping: %s changed nothing\n", name);
            return false;
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("%s over %d rounds: median %.2f ms, slowest %.2f ms\n", name, rounds, times[times.size() / 2],
                times.back());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const uint32_t notes = argc > 2 ? static_cast<uint32_t>(std::max(1, std::atoi(argv[2]))) : 100000;
    g_document.song = MakeSong(notes);
    if (!g_document.song) {
        std::fprintf(stderr, "velocity_shaping: could not make the song\n");
        return 1;
    }
    const int64_t lastTick = int64_t{notes - 1} * kNoteTicks;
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
