// Whole-track operations on large tracks, each one edit with its undo and redo: duplicating the
// largest track of a song (the dense 20 MB song of make_dense_song), and splitting a track of
// NOTES notes (default 100,000) over 48 keys by key. The best and the slowest of RUNS (default 3).
//   track_operations_speed SONG.mid [RUNS] [NOTES]
#include "bench_songs.h"
#include "bench_timing.h"
#include "document.h"
#include "text_resources.h"
#include "track_operations.h"
#include "undo_history.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr uint32_t kNoteTicks = 120;  // a sixteenth, one note after another

using Clock = std::chrono::steady_clock;

struct Times {
    std::vector<double> operation, undo, redo;
};

// Runs the operation, its undo and its redo `runs` times, undoing after each; false when the
// operation was not done.
bool Measure(int runs, const std::function<TrackOperationResult()>& operation, Times* times) {
    for (int r = 0; r < runs; ++r) {
        Clock::time_point start = Clock::now();
        if (operation() != TrackOperationResult::kDone) return false;
        times->operation.push_back(MillisSince(start));
        start = Clock::now();
        Undo();
        times->undo.push_back(MillisSince(start));
        start = Clock::now();
        Redo();
        times->redo.push_back(MillisSince(start));
        Undo();
        ClearHistory();
    }
    return true;
}

void Report(const char* what, int runs, const Times& times) {
    std::printf("%s, best of %d: %.0f ms (slowest %.0f); undo %.0f ms (%.0f), redo %.0f ms (%.0f)\n", what, runs,
                Best(times.operation), Slowest(times.operation), Best(times.undo), Slowest(times.undo),
                Best(times.redo), Slowest(times.redo));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: track_operations_speed SONG.mid [RUNS] [NOTES]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const uint32_t notes = argc > 3 ? static_cast<uint32_t>(std::max(1, std::atoi(argv[3]))) : 100000;
    LoadTextResources(TONEWERK_DATA_DIR);
    if (!MidiOpen(argv[1], MIDI_DEVICE_NONE, &g_document.song)) {
        std::fprintf(stderr, "track_operations_speed: cannot read %s\n", argv[1]);
        return 1;
    }
    g_document.divisionCache = static_cast<int32_t>(MidiGet(g_document.song, MIDI_SONG_DIVISION));
    const uint32_t tracks = static_cast<uint32_t>(MidiGet(g_document.song, MIDI_SONG_TRACK_COUNT));
    uint32_t largest = 0;
    for (uint32_t t = 1; t < tracks; ++t)
        if (MidiTrackGet(g_document.song, t, MIDI_TRACK_EVENT_COUNT) > MidiTrackGet(g_document.song, largest, MIDI_TRACK_EVENT_COUNT))
            largest = t;
    std::printf("song: %llu events in %u tracks; track %u holds %llu\n",
                static_cast<unsigned long long>(MidiGet(g_document.song, MIDI_SONG_EVENT_COUNT)), tracks, largest,
                static_cast<unsigned long long>(MidiTrackGet(g_document.song, largest, MIDI_TRACK_EVENT_COUNT)));
    Times duplicate;
    if (!Measure(runs, [largest] { return DuplicateTrack(largest); }, &duplicate)) {
        std::fprintf(stderr, "track_operations_speed: the duplicate failed\n");
        return 1;
    }
    Report("duplicate the largest track", runs, duplicate);
    CloseDocument();

    g_document.song = MakeOneTrackSong(NoteRowEvents(notes, kNoteTicks, kNoteTicks));
    if (!g_document.song) {
        std::fprintf(stderr, "track_operations_speed: cannot make the song of %u notes\n", notes);
        return 1;
    }
    g_document.divisionCache = kNoteRowDivision;
    Times split;
    if (!Measure(runs, [] { return SplitTrackByKey(0); }, &split)) {
        std::fprintf(stderr, "track_operations_speed: the split failed\n");
        return 1;
    }
    std::printf("a track of %u notes over %d keys\n", notes, kNoteRowKeys);
    Report("split by key", runs, split);
    CloseDocument();
    return 0;
}
