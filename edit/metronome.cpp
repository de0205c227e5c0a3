#include "metronome.h"

#include "midi_in.h"
#include "midi_message.h"
#include "midi_out.h"
#include "timer.h"

#include <cmath>
#include <vector>

namespace {

constexpr uint64_t kPeriodMicros = 1000;
constexpr int64_t kClickMicros = 30000;  // how long a click sounds
constexpr uint64_t kNanosPerMicro = 1000;
// A jump of the play position by more than this many quarter notes is a move, not playing:
// the beats in between are not clicked.
constexpr int64_t kJumpQuarters = 8;

// Owned by the thread while it runs; the GUI thread touches it only before starting and after
// stopping it.
struct Clicker {
    ClickPlan plan;
    int countedIn = 0;
    bool started = false;
    bool following = false;  // the song has been seen playing since it last rested
    int64_t restTick = 0;    // where the song last rested
    int64_t lastTick = 0;    // the last tick whose beats were clicked, while following
    int64_t offDueMicros = -1;
    uint8_t soundingKey = 0;
    std::vector<MeterLine> lines;
};

Clicker g_clicker;
PeriodicTimer* g_timer = nullptr;

MidiOut* Output(MidiSong* song) {
    const uint64_t handle = MidiGet(song, MIDI_SONG_OUTPUT);
    return handle == MIDI_FAILURE ? nullptr : reinterpret_cast<MidiOut*>(static_cast<uintptr_t>(handle));
}

void EndClick(Clicker& c) {
    if (c.offDueMicros < 0) return;
    midi_out_send(Output(c.plan.song), ShortMessageWord(ChannelStatus(kNoteOffStatus, kClickChannel), c.soundingKey));
    c.offDueMicros = -1;
}

void Click(Clicker& c, bool accent, int64_t nowMicros) {
    EndClick(c);
    c.soundingKey = accent ? kAccentKey : kBeatKey;
    midi_out_send(Output(c.plan.song), ShortMessageWord(ChannelStatus(kNoteOnStatus, kClickChannel), c.soundingKey,
                                                       accent ? kAccentVelocity : kBeatVelocity));
    c.offDueMicros = nowMicros + kClickMicros;
}

int64_t CountInClickMicros(const Clicker& c, int beat) {
    return c.plan.countInMicros + static_cast<int64_t>(std::llround(beat * c.plan.beatMicros));
}

// The song's tick now, and whether it plays; -1 when it cannot be read.
int64_t CurrentTick(const Clicker& c, int64_t nowMicros, bool* playing) {
    MidiSong* song = c.plan.song;
    uint64_t tick;
    if (c.plan.ownClock) {
        *playing = true;
        const uint64_t songUs = c.plan.songStartUs + static_cast<uint64_t>(nowMicros - c.plan.playMicros);
        tick = MidiQuery(song, 0, MIDI_UNIT_TICKS, MIDI_UNIT_MICROSECONDS, songUs);
    } else {
        *playing = MidiGet(song, MIDI_SONG_STATE) == MIDI_STATE_PLAYING;
        tick = MidiGet(song, MIDI_SONG_POSITION_TICKS);
    }
    return tick == MIDI_FAILURE ? -1 : static_cast<int64_t>(tick);
}

void ClickBeats(Clicker& c, int64_t nowMicros) {
    bool playing = false;
    const int64_t tick = CurrentTick(c, nowMicros, &playing);
    if (tick < 0) return;
    if (!playing) {
        c.following = false;
        c.restTick = tick;
        return;
    }
    // Playing starts where the song rested, so its first beat clicks even when the song moved
    // on before this thread saw it play.
    if (!c.following) c.lastTick = c.restTick - 1;
    c.following = true;
    if (tick < c.lastTick || tick - c.lastTick > kJumpQuarters * c.plan.meter.division) c.lastTick = tick - 1;
    if (tick <= c.lastTick) return;
    MeterLinesIn(c.plan.meter, c.lastTick + 1, tick, &c.lines);
    for (const MeterLine& line : c.lines) Click(c, line.beat == 0, nowMicros);
    c.lastTick = tick;
}

// Runs on the metronome's thread.
bool Tick(void*, uint64_t* wantedWakeNanos) {
    Clicker& c = g_clicker;
    const int64_t now = midi_in_now_micros();
    while (c.countedIn < c.plan.countInBeats && now >= CountInClickMicros(c, c.countedIn)) {
        Click(c, c.countedIn == 0, now);
        ++c.countedIn;
    }
    const bool countingIn = c.plan.countInBeats > 0 && !c.started;
    if (countingIn && now >= c.plan.playMicros) {
        MidiPlay(c.plan.song);
        c.started = true;
    }
    if (!countingIn || c.started) ClickBeats(c, now);
    if (c.offDueMicros >= 0 && now >= c.offDueMicros) EndClick(c);
    // Wake on the count-in's next click or the song's start rather than up to a period late.
    if (c.countedIn < c.plan.countInBeats) {
        *wantedWakeNanos = static_cast<uint64_t>(CountInClickMicros(c, c.countedIn)) * kNanosPerMicro;
    } else if (countingIn && !c.started) {
        *wantedWakeNanos = static_cast<uint64_t>(c.plan.playMicros) * kNanosPerMicro;
    }
    return true;
}

}  // namespace

bool StartClicks(const ClickPlan& plan) {
    StopClicks();
    g_clicker = Clicker{};
    g_clicker.plan = plan;
    const uint64_t restTick = plan.ownClock
                                  ? MidiQuery(plan.song, 0, MIDI_UNIT_TICKS, MIDI_UNIT_MICROSECONDS, plan.songStartUs)
                                  : MidiGet(plan.song, MIDI_SONG_POSITION_TICKS);
    g_clicker.restTick = restTick == MIDI_FAILURE ? 0 : static_cast<int64_t>(restTick);
    g_timer = timer_start(kPeriodMicros, Tick, nullptr);
    return g_timer != nullptr;
}

void StopClicks() {
    if (g_timer == nullptr) return;
    timer_stop(g_timer);
    g_timer = nullptr;
    EndClick(g_clicker);
}

bool ClicksRunning() { return g_timer != nullptr; }

ClickPlan CountInPlan(MidiSong* song, const MeterMap& meter, uint32_t tick, int64_t nowMicros, int64_t leadMicros) {
    ClickPlan plan;
    plan.song = song;
    plan.meter = meter;
    const BarSpan bar = BarAt(meter, tick);
    const double beatTicks = BeatTicksAt(meter, tick);
    const uint64_t startUs = MidiQuery(song, 0, MIDI_UNIT_MICROSECONDS, MIDI_UNIT_TICKS, tick);
    // The tempo at the tick, from the time of a bar after it (a beat can be shorter than a tick).
    const uint64_t barUs = MidiQuery(song, 0, MIDI_UNIT_MICROSECONDS, MIDI_UNIT_TICKS,
                                     tick + static_cast<uint64_t>(std::llround(beatTicks * bar.numerator)));
    plan.countInBeats = bar.numerator;
    plan.beatMicros = startUs == MIDI_FAILURE || barUs == MIDI_FAILURE
                          ? 0
                          : static_cast<double>(barUs - startUs) / bar.numerator;
    plan.countInMicros = nowMicros + leadMicros;
    plan.playMicros = plan.countInMicros + static_cast<int64_t>(std::llround(plan.beatMicros * bar.numerator));
    plan.ownClock = true;
    plan.songStartUs = startUs == MIDI_FAILURE ? 0 : startUs;
    return plan;
}
