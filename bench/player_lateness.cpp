// How late the player sends each message against its ideal time (ticks converted through the
// song's tempo map), over a dense song played in real time to the capture device; and, in the
// same run, two floors: how late a bare 1 ms absolute-deadline timer wakes, and how late the same
// timer wakes when asked to wake at each of the song's message times and do nothing else (sampled
// per message, as the player is, so a stall of the machine counts as often in both). Each is
// measured idle and with another process keeping a core busy; the CPU figure is this process's
// own less the probe thread's, so it is the player's.
//
// Usage: player_lateness [seconds]   (default 120, the length of the song)
// The busy process is this program started again with --spin; a fresh program, not a fork, so
// that no page is shared copy-on-write and every first write after the fork costs a fault.
#include "bench_songs.h"
#include "bench_timing.h"
#include "clock.h"
#include "midi_message.h"
#include "midi_out.h"
#include "timer.h"
#include "tonewerk_engine.h"

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr uint16_t kDivision = 480;
constexpr int kTracks = 8;        // one channel each
constexpr uint32_t kNoteTicks = 20;  // a note-on or note-off every 20 ticks per track, staggered
constexpr double kPeriodMicros = 1000;
constexpr const char* kSpinOption = "--spin";

double CpuSeconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

MidiSong* DenseSong(double seconds) {
    MidiSong* song = nullptr;
    MidiCreate(MIDI_DEVICE_NONE, kDivision, &song);
    // 120 quarter notes a minute for the first half, then 150: the tempo map is exercised.
    uint32_t halfTicks = static_cast<uint32_t>(seconds / 2 * 1e6 / (500000.0 / kDivision));
    uint32_t endTicks = halfTicks + static_cast<uint32_t>(seconds / 2 * 1e6 / (400000.0 / kDivision));
    for (int t = 0; t < kTracks; ++t) {
        MidiInsertTrack(song, t);
        std::vector<MidiEvent> events;
        if (t == 0) {
            static uint8_t tempo[2][3] = {{0x07, 0xA1, 0x20}, {0x06, 0x1A, 0x80}};
            for (int i = 0; i < 2; ++i) {
                MidiEvent e{};
                e.tick = i == 0 ? 0 : halfTicks;
                e.status = MIDI_META_TEMPO;
                e.length = 3;
                e.data.block = tempo[i];
                events.push_back(e);
            }
        }
        const std::vector<MidiEvent> notes = AlternatingNoteEvents(t, kNoteTicks, endTicks);
        events.insert(events.end(), notes.begin(), notes.end());
        MidiInsertTrackEvents(song, t, static_cast<uint32_t>(events.size()), events.data());
    }
    return song;
}

struct PlayerResult {
    Spread late;
    Spread alongside;    // the message-time timer that ran beside the player
    double driftMicros;  // median lateness of the last tenth minus that of the first tenth
    double cpuPercent;
    size_t messages;
};

double CounterMicros(uint64_t counter) { return static_cast<double>(counter) * 1e6 / static_cast<double>(clock_frequency()); }

// A timer that wakes when each message of the song falls due, as the player's does, and does
// nothing else: how late a wake at a message's time comes on this machine, sampled per message
// as the player is.
struct DueProbe {
    std::vector<double> dueMicros;  // from the start, sorted
    double startMicros = 0;
    size_t next = 0;
    std::vector<double> lateness;
    double cpuSeconds = 0;  // the probe thread's own, up to its last wake
};

bool WakeAtDue(void* user, uint64_t* wantedWakeNanos) {
    auto* probe = static_cast<DueProbe*>(user);
    probe->cpuSeconds = ThreadMillis() / 1e3;
    uint64_t counter = clock_counter();
    double nowMicros = CounterMicros(counter);
    if (probe->startMicros == 0) probe->startMicros = nowMicros;
    while (probe->next < probe->dueMicros.size() && probe->startMicros + probe->dueMicros[probe->next] <= nowMicros)
        probe->lateness.push_back(nowMicros - probe->startMicros - probe->dueMicros[probe->next++]);
    if (probe->next == probe->dueMicros.size()) return false;
    double aheadMicros = probe->startMicros + probe->dueMicros[probe->next] - nowMicros;
    *wantedWakeNanos = clock_timer_nanos(counter) + static_cast<uint64_t>(std::ceil(aheadMicros * 1000));
    return true;
}

// Starts a timer that wakes at the given times from its first tick, each moved by `offsetMicros`.
PeriodicTimer* StartDueTimer(DueProbe& probe, const std::vector<double>& dueMicros, double offsetMicros) {
    probe.dueMicros = dueMicros;
    std::sort(probe.dueMicros.begin(), probe.dueMicros.end());
    for (double& due : probe.dueMicros) due += offsetMicros;
    probe.lateness.reserve(probe.dueMicros.size());
    return timer_start(static_cast<uint64_t>(kPeriodMicros), WakeAtDue, &probe);
}

// Ideal send time of each message, per channel, in the order the track holds them.
std::vector<std::vector<double>> IdealTimes(MidiSong* song) {
    std::vector<std::vector<double>> ideal(kTracks);
    for (int t = 0; t < kTracks; ++t) {
        uint64_t count = MidiTrackGet(song, t, MIDI_TRACK_EVENT_COUNT);
        for (uint32_t i = 0; i < count; ++i)
            if (IsNoteStatus(static_cast<uint8_t>(MidiEventGet(song, t, i, MIDI_EVENT_STATUS))))
                ideal[t].push_back(static_cast<double>(MidiEventGet(song, t, i, MIDI_EVENT_TIME)));
    }
    return ideal;
}

PlayerResult PlaySong(double seconds) {
    MidiSong* song = DenseSong(seconds);
    MidiOut* out = midi_out_open_capture();
    MidiSet(song, MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(out));
    const std::vector<std::vector<double>> ideal = IdealTimes(song);
    std::vector<double> dueMicros;
    for (const std::vector<double>& channel : ideal) dueMicros.insert(dueMicros.end(), channel.begin(), channel.end());
    midi_out_clear_captured(out);
    // The message-time timer runs beside the player, so that both meet the same stalls of the
    // machine; half a millisecond after each message, so that the two rarely wake together.
    DueProbe alongside;
    double cpuBefore = CpuSeconds();
    auto wallBefore = std::chrono::steady_clock::now();
    PeriodicTimer* probeTimer = StartDueTimer(alongside, dueMicros, kPeriodMicros / 2);
    MidiPlay(song);
    while (MidiGet(song, MIDI_SONG_STATE) == MIDI_STATE_PLAYING) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    timer_stop(probeTimer);
    // The player's share: the process's time less the probe thread's.
    double cpuSeconds = CpuSeconds() - cpuBefore - alongside.cpuSeconds;

    // Playback starts at the first step, which sends the events at tick 0: that is time 0.
    std::vector<CapturedMessage> captured = midi_out_captured(out);
    double startMicros = 0;
    for (const CapturedMessage& m : captured)
        if (!m.reset && IsNoteStatus(static_cast<uint8_t>(m.message))) {
            startMicros = static_cast<double>(m.timeMicros);
            break;
        }
    std::vector<size_t> next(kTracks, 0);
    std::vector<double> lateness;
    std::vector<std::pair<double, double>> byTime;
    for (const CapturedMessage& m : captured) {
        uint8_t status = static_cast<uint8_t>(m.message);
        int channel = StatusChannel(status);
        if (m.reset || !IsNoteStatus(status) || channel >= kTracks || next[channel] >= ideal[channel].size()) continue;
        double expectedMicros = ideal[channel][next[channel]++];
        double lateMicros = static_cast<double>(m.timeMicros) - startMicros - expectedMicros;
        lateness.push_back(lateMicros);
        byTime.push_back({expectedMicros, lateMicros});
    }
    MidiClose(song);
    std::sort(byTime.begin(), byTime.end());
    size_t tenth = byTime.size() / 10;
    std::vector<double> first, last;
    for (size_t i = 0; i < tenth; ++i) {
        first.push_back(byTime[i].second);
        last.push_back(byTime[byTime.size() - 1 - i].second);
    }
    return {SpreadOf(lateness), SpreadOf(alongside.lateness), SpreadOf(last).median - SpreadOf(first).median,
            100.0 * cpuSeconds / wallSeconds, lateness.size()};
}

struct TimerProbe {
    std::vector<double> wakesMicros;
};

bool RecordWake(void* user, uint64_t*) {
    static_cast<TimerProbe*>(user)->wakesMicros.push_back(CounterMicros(clock_counter()));
    return true;
}

Spread BareTimer(double seconds) {
    TimerProbe probe;
    probe.wakesMicros.reserve(static_cast<size_t>(seconds * 1000) + 100);
    PeriodicTimer* timer = timer_start(static_cast<uint64_t>(kPeriodMicros), RecordWake, &probe);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double originMicros = static_cast<double>(timer_origin_nanos(timer)) / 1000;
    timer_stop(timer);
    // Each wake is late by its distance from the deadline it waited for: the first period after
    // the origin, then the first whole period after the previous wake (a stalled timer goes on at
    // the next period still ahead), so a stall of several periods counts whole.
    std::vector<double> lateness;
    double deadlineMicros = originMicros + kPeriodMicros;
    for (double wakeMicros : probe.wakesMicros) {
        lateness.push_back(wakeMicros - deadlineMicros);
        deadlineMicros = originMicros + (std::floor((wakeMicros - originMicros) / kPeriodMicros) + 1) * kPeriodMicros;
    }
    return SpreadOf(lateness);
}

void Print(const char* what, const Spread& s) {
    std::printf("  %-28s median %7.0f us   p99 %7.0f us   max %7.0f us\n", what, s.median, s.p99, s.max);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kSpinOption) == 0) {
        volatile unsigned long sink = 0;
        for (;;) sink = sink + 1;
    }
    double seconds = argc > 1 ? std::atof(argv[1]) : 120;
    if (seconds < 2) seconds = 2;
    for (bool busy : {false, true}) {
        pid_t load = -1;
        char* spinArgv[] = {argv[0], const_cast<char*>(kSpinOption), nullptr};
        if (busy && posix_spawn(&load, argv[0], nullptr, nullptr, spinArgv, environ) != 0) load = -1;
        std::printf("%s (%.0f s song, %d tracks, %.0f s bare timer):\n", busy ? "other core busy" : "idle",
                    seconds, kTracks, seconds / 4);
        Spread floor = BareTimer(seconds / 4);
        PlayerResult player = PlaySong(seconds);
        Print("bare 1 ms timer wake", floor);
        Print("player message lateness", player.late);
        Print("message-time timer beside it", player.alongside);
        std::printf("  %-28s median %+7.0f us   p99 %+7.0f us\n", "player minus bare timer", player.late.median - floor.median,
                    player.late.p99 - floor.p99);
        std::printf("  %-28s median %+7.0f us   p99 %+7.0f us\n", "player minus message timer",
                    player.late.median - player.alongside.median, player.late.p99 - player.alongside.p99);
        std::printf("  %-28s %zu messages, drift %+.0f us (last tenth vs first), player CPU %.2f %% of one core\n",
                    "", player.messages, player.driftMicros, player.cpuPercent);
        if (load > 0) {
            kill(load, SIGKILL);
            waitpid(load, nullptr, 0);
        }
    }
    return 0;
}
