// The MIDI functions on a large track: humanize and legato of every note of a 100,000-note
// track (none selected, so all of them), each followed by its undo, and the note fields'
// reading of the track with every note selected, which each paint does while they show.
// Each is run ROUNDS times (default 21); prints the median and the slowest.
//   midi_functions_speed [ROUNDS] [NOTES]
#include "bench_songs.h"
#include "bench_timing.h"
#include "document.h"
#include "meter_map.h"
#include "midi_functions.h"
#include "midi_message.h"
#include "selected_notes.h"
#include "undo_history.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr uint32_t kStepTicks = 120;  // a note every sixteenth
constexpr uint32_t kNoteTicks = 60;   // half as long, so legato has a gap to close

using Clock = std::chrono::steady_clock;

// Notes a sixteenth apart on four channels by turns, of velocities 40 to 119, none selected.
MidiSong* MakeSong(uint32_t notes) {
    std::vector<MidiEvent> events = NoteRowEvents(notes, kStepTicks, kNoteTicks);
    for (uint32_t i = 0; i < notes; ++i) {
        MidiEvent& on = events[size_t{i} * 2];
        MidiEvent& off = events[size_t{i} * 2 + 1];
        on.status = ChannelStatus(kNoteOnStatus, static_cast<int>(i % 4));
        off.status = ChannelStatus(kNoteOffStatus, static_cast<int>(i % 4));
        on.data.bytes[1] = static_cast<uint8_t>(40 + i % 80);
    }
    return MakeOneTrackSong(events);
}

int Fail(const char* what) {
    std::fprintf(stderr, "midi_functions_speed: %s\n", what);
    CloseDocument();
    return 1;
}

// Runs the function and its undo `rounds` times; false when either did nothing.
bool Measure(int rounds, const std::function<bool(int round)>& run, std::vector<double>* runMs,
             std::vector<double>* undoMs) {
    for (int r = 0; r < rounds; ++r) {
        Clock::time_point start = Clock::now();
        const bool changed = run(r);
        runMs->push_back(MillisSince(start));
        start = Clock::now();
        const bool undone = Undo();
        undoMs->push_back(MillisSince(start));
        if (!changed || !undone) return false;
    }
    return true;
}

void Print(const char* what, uint32_t notes, int rounds, const std::vector<double>& runMs,
           const std::vector<double>& undoMs) {
    const Figures run = Summarise(runMs), undo = Summarise(undoMs);
    std::printf("%s of %u notes over %d rounds: median %.2f ms, slowest %.2f ms; its undo: median %.2f ms, "
                "slowest %.2f ms\n",
                what, notes, rounds, run.medianMs, run.slowestMs, undo.medianMs, undo.slowestMs);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const uint32_t notes = argc > 2 ? static_cast<uint32_t>(std::max(1, std::atoi(argv[2]))) : 100000;

    g_document.song = MakeSong(notes);
    if (!g_document.song) return Fail("could not make the song");
    g_document.divisionCache = kNoteRowDivision;
    RebuildMeterMap();

    std::vector<double> humanizeMs, humanizeUndoMs, legatoMs, legatoUndoMs;
    // Up to a 32nd either way and 10 velocity steps, a new seed each round.
    if (!Measure(
            rounds,
            [](int round) { return HumanizeNotes(0, HumanizeSettings{kStepTicks / 4, 10, uint64_t(round) + 1}); },
            &humanizeMs, &humanizeUndoMs))
        return Fail("humanize changed nothing or did not undo");
    if (!Measure(rounds, [](int) { return LegatoNotes(0); }, &legatoMs, &legatoUndoMs))
        return Fail("legato changed nothing or did not undo");
    Print("humanize", notes, rounds, humanizeMs, humanizeUndoMs);
    Print("legato  ", notes, rounds, legatoMs, legatoUndoMs);

    const uint64_t events = MidiTrackGet(g_document.song, 0, MIDI_TRACK_EVENT_COUNT);
    for (uint32_t i = 0; events != MIDI_FAILURE && i < events; ++i)
        MidiEventSet(g_document.song, 0, i, MIDI_EVENT_MARK, 1);
    std::vector<double> readMs;
    for (int r = 0; r < rounds; ++r) {
        const Clock::time_point start = Clock::now();
        const SelectedNotesSummary summary = SummariseSelectedNotes(0);
        readMs.push_back(MillisSince(start));
        if (summary.count != notes) return Fail("the note fields did not read every note");
    }
    const Figures read = Summarise(readMs);
    std::printf("the note fields' reading of %u selected notes: median %.2f ms, slowest %.2f ms\n", notes, read.medianMs,
                read.slowestMs);
    CloseDocument();
    return 0;
}
