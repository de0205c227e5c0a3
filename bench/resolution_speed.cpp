// Changing the resolution of a large song: the dense 20 MB song (make_dense_song, division 480)
// rescaled to 240 ticks per quarter note as one edit, then undone and redone; and the change of
// the division alone (Shift). The best of RUNS (default 3), the song read once.
//   resolution_speed SONG.mid [RUNS]
#include "bench_timing.h"
#include "document.h"
#include "resolution_change.h"
#include "undo_history.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: resolution_speed SONG.mid [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (!MidiOpen(argv[1], MIDI_DEVICE_NONE, &g_document.song)) {
        std::fprintf(stderr, "resolution_speed: cannot read %s\n", argv[1]);
        return 1;
    }
    const uint32_t division = static_cast<uint32_t>(MidiGet(g_document.song, MIDI_SONG_DIVISION));
    g_document.divisionCache = static_cast<int32_t>(division);
    std::vector<double> change, undo, redo, divisionOnly;
    for (int r = 0; r < runs; ++r) {
        int32_t scrollTick = 0;
        Clock::time_point start = Clock::now();
        if (!ChangeResolution(division / 2, true, &scrollTick)) {
            std::fprintf(stderr, "resolution_speed: the change failed\n");
            return 1;
        }
        change.push_back(MillisSince(start));
        start = Clock::now();
        Undo();
        undo.push_back(MillisSince(start));
        start = Clock::now();
        Redo();
        redo.push_back(MillisSince(start));
        Undo();
        start = Clock::now();
        ChangeResolution(division / 2, false, &scrollTick);
        divisionOnly.push_back(MillisSince(start));
        Undo();
        ClearHistory();
    }
    std::printf("song: %llu events in %llu tracks, division %u\n",
                static_cast<unsigned long long>(MidiGet(g_document.song, MIDI_SONG_EVENT_COUNT)),
                static_cast<unsigned long long>(MidiGet(g_document.song, MIDI_SONG_TRACK_COUNT)), division);
    std::printf("rescale to %u (one undo step), best of %d: %.0f ms\n", division / 2, runs, Best(change));
    std::printf("undo %.0f ms, redo %.0f ms\n", Best(undo), Best(redo));
    std::printf("division alone (Shift): %.2f ms\n", Best(divisionOnly));
    CloseDocument();
    return 0;
}
