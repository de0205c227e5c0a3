// The MIDI functions on a large track: humanize and legato of every note of a 100,000-note
// track (none selected, so all of them), each followed by its undo, and the note inspector's
// reading of the track with every note selected, which each paint does while the inspector shows.
// Each is run ROUNDS times (default 21); prints the median and the slowest.
//   midi_functions_speed [ROUNDS] [NOTES]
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

constexpr uint32_t kDivision = 480;
constexpr uint32_t kStepTicks = 120;  // a note every sixteenth
constexpr uint32_t kNoteTicks = 60;   // half as long, so legato has a gap to close

using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    double median, slowest;
};

Figures Summarise(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// Notes a sixteenth apart on four channels by turns, none selected.
bool InsertNotes(MidiSong* song, uint32_t notes) {
    std::vector<MidiEvent> events;
    events.reserve(size_t{notes} * 2);
    for (uint32_t i = 0; i < notes; ++i) {
        MidiEvent on{}, off{};
        on.tick = i * kStepTicks;
        on.status = static_cast<uint8_t>(kNoteOnStatus | (i % 4));
        on.length = 2;
        on.data.bytes[0] = static_cast<uint8_t>(36 + i % 48);
        on.data.bytes[1] = static_cast<uint8_t>(40 + i % 80);
        off = on;
        off.tick = on.tick + kNoteTicks;
        off.status = static_cast<uint8_t>(kNoteOffStatus | (i % 4));
        off.data.bytes[1] = 0;
        events.push_back(on);
        events.push_back(off);
    }
    return MidiInsertTrackEvents(song, 0, static_cast<uint32_t>(events.size()), events.data()) != 0;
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
                what, notes, rounds, run.median, run.slowest, undo.median, undo.slowest);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const uint32_t notes = argc > 2 ? static_cast<uint32_t>(std::max(1, std::atoi(argv[2]))) : 100000;

    if (!MidiCreate(MIDI_DEVICE_NONE, kDivision, &g_document.song) || !MidiInsertTrack(g_document.song, 0) ||
        !InsertNotes(g_document.song, notes))
        return Fail("could not make the song");
    g_document.divisionCache = kDivision;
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
        if (summary.count != notes) return Fail("the inspector did not read every note");
    }
    const Figures read = Summarise(readMs);
    std::printf("the inspector's reading of %u selected notes: median %.2f ms, slowest %.2f ms\n", notes, read.median,
                read.slowest);
    CloseDocument();
    return 0;
}
