// Section edits across every track of a large song: the dense 20 MB song (make_dense_song, 16
// tracks, 6.4 million events). Four bars inserted at the start and the same time deleted again,
// 64 bars copied and pasted (inserting their time, and over what stands there), each edit and
// its undo timed apart. The median of RUNS (default 3) with the fastest and slowest, the song
// read once.
//   section_speed SONG.mid [RUNS]
#include "bench_timing.h"
#include "document.h"
#include "meter_map.h"
#include "section_edits.h"
#include "undo_history.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
    const char* name;
    std::vector<double> editMs, undoMs;
};

// "median (fastest-slowest)" of the times.
void PrintTimes(const std::vector<double>& times) {
    std::printf("%.0f ms (%.0f-%.0f)", Median(times), Best(times), Slowest(times));
}

// Times the edit; false when it was not made.
bool TimeEdit(Timing& timing, const std::function<SectionResult()>& edit) {
    const Clock::time_point start = Clock::now();
    const SectionResult result = edit();
    timing.editMs.push_back(MillisSince(start));
    if (result == SectionResult::kDone) return true;
    std::fprintf(stderr, "section_speed: %s was not made (%d)\n", timing.name, static_cast<int>(result));
    return false;
}

void TimeUndo(Timing& timing) {
    const Clock::time_point start = Clock::now();
    Undo();
    timing.undoMs.push_back(MillisSince(start));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: section_speed SONG.mid [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (!MidiOpen(argv[1], MIDI_DEVICE_NONE, &g_document.song)) {
        std::fprintf(stderr, "section_speed: cannot read %s\n", argv[1]);
        return 1;
    }
    g_document.divisionCache = static_cast<int32_t>(MidiGet(g_document.song, MIDI_SONG_DIVISION));
    const uint64_t eventsBefore = MidiGet(g_document.song, MIDI_SONG_EVENT_COUNT);
    RebuildMeterMap();
    const MeterMap& map = CurrentMeterMap();
    const uint32_t fourBars = static_cast<uint32_t>(BarsToInsert(0, 4).lengthTicks);
    const TimeRange sixtyFourBars{static_cast<uint32_t>(BarStartTick(map, 8)),
                                  static_cast<uint32_t>(BarStartTick(map, 72))};
    const uint32_t pasteTick = static_cast<uint32_t>(BarStartTick(map, 100));

    Timing insert{"insert 4 bars at the start", {}, {}}, remove{"delete those 4 bars", {}, {}},
        paste{"paste 64 bars inserting their time", {}, {}}, over{"paste 64 bars over bars 100-163", {}, {}};
    std::vector<double> copyMs;
    for (int r = 0; r < runs; ++r) {
        // The inserted bars are put back and deleted again. The history keeps about one step of
        // a song this size, so each edit is undone before the next.
        if (!TimeEdit(insert, [] { return InsertBars(0, 4); })) return 1;
        TimeUndo(insert);
        Redo();
        if (!TimeEdit(remove, [&] { return DeleteTime(TimeRange{0, fourBars}); })) return 1;
        TimeUndo(remove);
        DeleteTime(TimeRange{0, fourBars});
        const Clock::time_point start = Clock::now();
        CopySection(sixtyFourBars);
        copyMs.push_back(MillisSince(start));
        if (!TimeEdit(paste, [&] { return PasteSection(pasteTick, PasteMode::kInsertTime); })) return 1;
        TimeUndo(paste);
        if (!TimeEdit(over, [&] { return PasteSection(pasteTick, PasteMode::kOver); })) return 1;
        TimeUndo(over);
        ClearHistory();
    }
    // The runs leave the song as it was read.
    std::printf("song: %llu events (%llu after the runs) in %llu tracks, division %d; "
                "median (fastest-slowest) of %d\n",
                static_cast<unsigned long long>(eventsBefore),
                static_cast<unsigned long long>(MidiGet(g_document.song, MIDI_SONG_EVENT_COUNT)),
                static_cast<unsigned long long>(MidiGet(g_document.song, MIDI_SONG_TRACK_COUNT)),
                g_document.divisionCache, runs);
    std::printf("copy 64 bars (%u to %u): ", sixtyFourBars.startTick, sixtyFourBars.endTick);
    PrintTimes(copyMs);
    for (const Timing* timing : {&insert, &remove, &paste, &over}) {
        std::printf("\n%s: ", timing->name);
        PrintTimes(timing->editMs);
        std::printf(", undo ");
        PrintTimes(timing->undoMs);
    }
    std::printf("\n");
    CloseDocument();
    return 0;
}
