// Undo and redo of one large edit: every note of a 100,000-note track moved up a semitone in one
// edit bracket, then undone and redone ROUNDS times (default 21). Prints the median and the
// slowest of each, and the memory the undo step holds beside the track's own event array.
//   undo_transpose [ROUNDS] [NOTES]
#include "bench_songs.h"
#include "bench_timing.h"
#include "document.h"
#include "edit_bracket.h"
#include "engine_copies.h"
#include "midi_message.h"
#include "undo_history.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kStepTicks = 120;

using Clock = std::chrono::steady_clock;

// What a transpose of the whole track does: copy the events, change the keys, put them back.
void TransposeAll() {
    EventCopy copy(g_document.song, 0);
    for (uint32_t i = 0; i < copy.count; ++i) {
        MidiEvent& event = copy.events[i];
        const uint8_t kind = StatusKind(event.status);
        if (IsChannelStatus(event.status) && (kind == kNoteOnStatus || kind == kNoteOffStatus)) ++event.data.bytes[0];
    }
    BeginEdit();
    EditReplaceEvents(0, copy.count, copy.events);
    EndEdit();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const uint32_t notes = argc > 2 ? static_cast<uint32_t>(std::max(1, std::atoi(argv[2]))) : 100000;
    g_document.song = MakeOneTrackSong(NoteRowEvents(notes, kStepTicks, kStepTicks / 2));
    if (!g_document.song) {
        std::fprintf(stderr, "undo_transpose: could not make the song\n");
        return 1;
    }
    const uint64_t events = MidiTrackGet(g_document.song, 0, MIDI_TRACK_EVENT_COUNT);

    const Clock::time_point editStart = Clock::now();
    TransposeAll();
    const double editMs = MillisSince(editStart);
    if (g_document.history.undo.size() != 1) {
        std::fprintf(stderr, "undo_transpose: the edit recorded no step\n");
        return 1;
    }
    const size_t stepBytes = g_document.history.undo.back().bytes;

    std::vector<double> undoMs, redoMs;
    for (int r = 0; r < rounds; ++r) {
        Clock::time_point start = Clock::now();
        Undo();
        undoMs.push_back(MillisSince(start));
        start = Clock::now();
        Redo();
        redoMs.push_back(MillisSince(start));
    }
    const Figures undo = Summarise(undoMs), redo = Summarise(redoMs);
    const double arrayMb = static_cast<double>(events * sizeof(MidiEvent)) / 1e6;
    std::printf("track: %u notes, %llu events, event array %.2f MB\n", notes,
                static_cast<unsigned long long>(events), arrayMb);
    std::printf("transpose edit (copy, change, replace, record): %.2f ms\n", editMs);
    std::printf("undo over %d rounds: median %.2f ms, slowest %.2f ms\n", rounds, undo.medianMs, undo.slowestMs);
    std::printf("redo over %d rounds: median %.2f ms, slowest %.2f ms\n", rounds, redo.medianMs, redo.slowestMs);
    std::printf("undo step holds %.2f MB: %.2f x the event array\n", static_cast<double>(stepBytes) / 1e6,
                static_cast<double>(stepBytes) / 1e6 / arrayMb);
    CloseDocument();
    return 0;
}
