// Keeping the copy of unsaved work of a large song: the dense 20 MB song (make_dense_song, 16
// tracks, 6.4 million events) is edited ROUNDS times (default 41), each time a note drawn in
// the next track, as the user draws one; after each edit the event loop runs, as the window's
// does, until the copy on disk holds the edit. Measured:
//   - the longest pause of the event loop while the copy is kept: a timer asks to be called
//     every millisecond, and the pause is how much later than asked it runs at worst (on a busy
//     machine that includes the times the system ran other programs); and the most processor
//     time the window's thread spent in one pass of the loop, which other programs do not touch;
//   - the time from the end of the edit to the step being synced to disk.
// The first edit copies the whole song; the others their own track, as steps of the record
// beside it (now and then the whole song again, when the record has grown to its size). The
// copies go to STATE_FOLDER (default $TMPDIR/tonewerk-bench/state), which should lie on the disk
// the user's state folder lies on, since syncing is part of the time.
//   recovery_copy_speed SONG.mid [ROUNDS] [STATE_FOLDER]
#include "bench_timing.h"
#include "document.h"
#include "meter_map.h"
#include "note_operations.h"
#include "recovery_copy.h"
#include "recovery_writer.h"
#include "undo_history.h"

#include <FL/Fl.H>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBeatSeconds = 0.001;

// The heartbeat: how late, at worst, a timeout due every millisecond ran.
struct Heartbeat {
    Clock::time_point due;
    double worstLateMs = 0;
};
Heartbeat g_beat;

void Beat(void*) {
    const Clock::time_point now = Clock::now();
    g_beat.worstLateMs = std::max(g_beat.worstLateMs, std::chrono::duration<double, std::milli>(now - g_beat.due).count());
    g_beat.due = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kBeatSeconds));
    Fl::repeat_timeout(kBeatSeconds, Beat);
}

struct Round {
    double safeMs;     // edit done to the step synced
    double handedMs;   // edit done to the window's part done
    double worstPauseMs;
    double worstPassMs;  // processor time of the window's thread
};

// One pass of the event loop; returns the processor time it took.
double Pass() {
    const double start = ThreadMillis();
    Fl::wait(kBeatSeconds);
    return ThreadMillis() - start;
}

// One edit and the event loop until the copy holds it.
Round EditAndKeep(uint16_t track, uint32_t tick) {
    InsertNote(track, tick, 60 + track, 120);
    const Clock::time_point edited = Clock::now();
    g_beat = Heartbeat{};
    g_beat.due = edited + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kBeatSeconds));
    Fl::add_timeout(kBeatSeconds, Beat);
    Round round{};
    while (!RecoveryCopyCurrent()) round.worstPassMs = std::max(round.worstPassMs, Pass());
    round.handedMs = MillisSince(edited);
    // The writer's work is waited for on a thread of its own, while the loop goes on running.
    std::atomic<bool> written{false};
    std::thread waiter([&] {
        WaitForRecoveryWriter();
        written = true;
    });
    while (!written) round.worstPassMs = std::max(round.worstPassMs, Pass());
    waiter.join();
    round.safeMs = MillisSince(edited);
    Fl::remove_timeout(Beat);
    round.worstPauseMs = g_beat.worstLateMs;
    return round;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: recovery_copy_speed SONG.mid [ROUNDS] [STATE_FOLDER]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(2, std::atoi(argv[2])) : 41;
    const char* temporary = std::getenv("TMPDIR");
    const std::string state = argc > 3 ? argv[3] : std::string(temporary ? temporary : "/tmp") + "/tonewerk-bench/state";
    std::filesystem::remove_all(state + "/tonewerk");
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    if (!MidiOpen(argv[1], MIDI_DEVICE_NONE, &g_document.song)) {
        std::fprintf(stderr, "recovery_copy_speed: cannot read %s\n", argv[1]);
        return 1;
    }
    g_document.divisionCache = static_cast<int32_t>(MidiGet(g_document.song, MIDI_SONG_DIVISION));
    RebuildMeterMap();
    ClearHistory();
    const uint64_t tracks = MidiGet(g_document.song, MIDI_SONG_TRACK_COUNT);
    StartRecoveryCopies();

    const Round first = EditAndKeep(0, 0);
    std::vector<double> safe, handed, pauses;
    double worstPause = first.worstPauseMs, worstPass = first.worstPassMs;
    for (int r = 1; r < rounds; ++r) {
        const Round round = EditAndKeep(static_cast<uint16_t>(r % tracks), static_cast<uint32_t>(r) * 480);
        safe.push_back(round.safeMs);
        handed.push_back(round.handedMs);
        worstPause = std::max(worstPause, round.worstPauseMs);
        worstPass = std::max(worstPass, round.worstPassMs);
        pauses.push_back(round.worstPauseMs);
    }
    std::printf("song: %llu events in %llu tracks\n",
                static_cast<unsigned long long>(MidiGet(g_document.song, MIDI_SONG_EVENT_COUNT)),
                static_cast<unsigned long long>(tracks));
    std::printf("first change (the whole song): on disk after %.0f ms (the window's part %.0f ms), longest pause %.1f ms, "
                "longest pass %.1f ms\n",
                first.safeMs, first.handedMs, first.worstPauseMs, first.worstPassMs);
    std::printf("one track changed, %d rounds: on disk after median %.0f ms, slowest %.0f ms (the window's part median %.0f ms)\n",
                rounds - 1, Median(safe), Slowest(safe), Median(handed));
    std::printf("longest pause of the event loop: %.1f ms (median of the rounds' longest %.1f ms); longest pass "
                "%.1f ms of the thread's processor time\n",
                worstPause, Median(pauses), worstPass);
    StopRecoveryCopies();
    CloseDocument();
    return 0;
}
