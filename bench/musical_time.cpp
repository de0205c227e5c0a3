// Musical time on large songs: the meter map of a song with 3,000 time signatures (alone, and
// beside a 100,000-note track that the event filter must pass over too), and quantize of
// 100,000 selected notes with its undo. Each is run ROUNDS times (default 21); prints the
// median and the slowest.
//   musical_time [ROUNDS] [NOTES] [SIGNATURES]
#include "bench_songs.h"
#include "bench_timing.h"
#include "document.h"
#include "meter_map.h"
#include "midi_message.h"
#include "quantize.h"
#include "undo_history.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kDivision = kNoteRowDivision;
constexpr uint32_t kNoteTicks = 120;
constexpr uint32_t kOffGridTicks = 7;  // every note starts this far past a sixteenth
constexpr uint8_t kTimeSignatureType = 0x58;

using Clock = std::chrono::steady_clock;

// Time signatures of 3/4 and 7/8 by turns, each for two bars of 3/4 or one of 7/8 and a
// sixteenth more, so that every other one starts a bar off the last one's bar lines.
bool InsertSignatures(MidiSong* song, uint32_t track, uint32_t count) {
    std::vector<MidiEvent> events(count);
    std::vector<uint8_t> bytes(size_t{count} * 4);
    uint32_t tick = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* signature = &bytes[size_t{i} * 4];
        signature[0] = i % 2 ? 7 : 3;
        signature[1] = i % 2 ? 3 : 2;
        signature[2] = 24;
        signature[3] = 8;
        events[i].tick = tick;
        events[i].status = kTimeSignatureType;
        events[i].length = 4;
        events[i].data.block = signature;
        tick += i % 2 ? 7 * kDivision / 2 + kDivision / 4 : 6 * kDivision;
    }
    return MidiInsertTrackEvents(song, track, count, events.data()) != 0;
}

// Notes a sixteenth apart and half as long, each kOffGridTicks late, all selected.
bool InsertNotes(MidiSong* song, uint32_t track, uint32_t notes) {
    std::vector<MidiEvent> events = NoteRowEvents(notes, kNoteTicks, kNoteTicks / 2);
    for (MidiEvent& event : events) {
        event.tick += kOffGridTicks;
        event.mark = 1;
    }
    return MidiInsertTrackEvents(song, track, static_cast<uint32_t>(events.size()), events.data()) != 0;
}

MidiSong* MakeSong(uint32_t tracks) {
    MidiSong* song = nullptr;
    if (!MidiCreate(MIDI_DEVICE_NONE, kDivision, &song)) return nullptr;
    for (uint32_t t = 0; t < tracks; ++t)
        if (!MidiInsertTrack(song, t)) {
            MidiClose(song);
            return nullptr;
        }
    return song;
}

int Fail(const char* what) {
    std::fprintf(stderr, "musical_time: %s\n", what);
    CloseDocument();
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const uint32_t notes = argc > 2 ? static_cast<uint32_t>(std::max(1, std::atoi(argv[2]))) : 100000;
    const uint32_t signatures = argc > 3 ? static_cast<uint32_t>(std::max(1, std::atoi(argv[3]))) : 3000;

    // The meter map: a conductor track of signatures alone, then with a track of notes beside it.
    g_document.song = MakeSong(2);
    if (!g_document.song || !InsertSignatures(g_document.song, 0, signatures)) return Fail("could not make the song");
    size_t segments = 0;
    const Figures alone = TimeRounds(rounds, [&] {
        RebuildMeterMap();
        segments = CurrentMeterMap().segments.size();
    });
    if (!InsertNotes(g_document.song, 1, notes)) return Fail("could not add the notes");
    const Figures beside = TimeRounds(rounds, RebuildMeterMap);
    std::printf("meter map of %u signatures (%zu segments), built from the song:\n", signatures, segments);
    std::printf("  signatures alone:                     median %.3f ms, slowest %.3f ms\n", alone.medianMs,
                alone.slowestMs);
    std::printf("  beside a track of %u notes:       median %.3f ms, slowest %.3f ms\n", notes, beside.medianMs,
                beside.slowestMs);
    CloseDocument();

    // Quantize: every note selected and 7 ticks late, to sixteenths in 4/4; then undo.
    g_document.song = MakeSong(1);
    if (!g_document.song || !InsertNotes(g_document.song, 0, notes)) return Fail("could not make the song");
    RebuildMeterMap();
    std::vector<double> quantizeMs, undoMs;
    for (int r = 0; r < rounds; ++r) {
        Clock::time_point start = Clock::now();
        const bool moved = QuantizeNotes(0, QuantizeSettings{});
        quantizeMs.push_back(MillisSince(start));
        start = Clock::now();
        const bool undone = Undo();
        undoMs.push_back(MillisSince(start));
        if (!moved || !undone) return Fail("quantize moved nothing or did not undo");
    }
    const Figures quantize = Summarise(quantizeMs), undo = Summarise(undoMs);
    std::printf("quantize of %u selected notes over %d rounds: median %.2f ms, slowest %.2f ms\n", notes, rounds,
                quantize.medianMs, quantize.slowestMs);
    std::printf("its undo:                                   median %.2f ms, slowest %.2f ms\n", undo.medianMs,
                undo.slowestMs);
    CloseDocument();
    return 0;
}
