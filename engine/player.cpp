// Playing a song in real time: the step that advances the position by the time that really
// passed and then sends every event it reached, and the timer that runs it about once a
// millisecond and, in between, at the moment the next event falls due.
//
// Advancing first and waking on the due time is what sends each message on time: a step sends
// what is due at its own moment, not at the previous step's, and does not wait for the next
// period of the timer.
//
// Every step runs with the song's lock held, the same lock every exported call takes, so a
// step never overlaps an edit, MidiSuspend returns only when no step runs, and MidiClose
// stops and joins the timer before the song is freed.
#include "song_model.h"

#include "clock.h"
#include "message_queue.h"
#include "midi_out.h"
#include "timer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kLoopPause{5};  // the gap before a looping song starts again
constexpr double kNanosPerMicro = 1000;
constexpr double kClocksPerQuarter = 24;
constexpr double kSixteenthsPerQuarter = 4;
constexpr uint32_t kLastSongPosition = 0x3FFF;  // the pointer's fourteen bits of sixteenths
constexpr int kSevenBits = 7;

double ClockTicks(const MidiSong& song) { return song.division / kClocksPerQuarter; }

// Every clock the position has reached, at the tempo in force: the clock is counted in ticks, so
// it follows tempo changes and never drifts from the notes.
void SendDueClocks(MidiSong& song) {
    if (song.clockOut == 0) return;
    while (song.nextClockTick <= song.positionTicks) {
        SendShort(song, kClockStatus);
        song.nextClockTick += ClockTicks(song);
    }
}

uint32_t ShortMessage(const MidiEvent& e) { return ShortMessageWord(e.status, e.data.bytes[0], e.data.bytes[1]); }

// Notes obey mute and solo; the other channel messages always go out, so controllers stay
// right for when a track is heard again.
void Act(MidiSong& song, const MidiTrack& track, const MidiEvent& e) {
    if (IsNoteStatus(e.status)) {
        bool audible = (song.soloCount == 0 || track.soloed != 0) && track.muted == 0;
        if (audible) SendShort(song, ShortMessage(e));
    } else if (IsChannelStatus(e.status)) {
        SendShort(song, ShortMessage(e));
    } else if (e.status == kMetaTempo) {
        uint32_t tempoUs;
        if (TempoEventValue(e, &tempoUs)) song.tempoUs = tempoUs;
    }
}

// The step's clock reading plus `afterUs`, as the timer's time; 0 (no wish) on the manual clock.
uint64_t TimerNanosAfterStep(const MidiSong& song, double afterUs) {
    uint64_t stepNanos = clock_timer_nanos(song.lastCounter);
    if (stepNanos == 0) return 0;
    // Rounded up, so that the wake never comes before the event is due.
    return stepNanos + static_cast<uint64_t>(std::ceil(afterUs * kNanosPerMicro));
}

// Runs on the timer thread.
bool PlayerTick(void* user, uint64_t* wantedWakeNanos) {
    auto* song = static_cast<MidiSong*>(user);
    StepResult step;
    {
        std::lock_guard<PriorityMutex> guard(song->lock);
        if (song->state != MIDI_STATE_PLAYING) {
            song->timerActive = false;
            NotifyProgress(*song, true);
            return false;
        }
        if (song->suspended) return true;
        step = PlayerStep(*song);
        if (song->state == MIDI_STATE_PLAYING) {
            NotifyProgress(*song, false);
            if (step.nextDueUs >= 0) *wantedWakeNanos = TimerNanosAfterStep(*song, step.nextDueUs);
        }
    }
    if (step.loopWait) std::this_thread::sleep_for(kLoopPause);
    return true;
}

// Microseconds from the step's clock reading until the first event not yet sent falls due, at
// the tempo in force (a tempo change is an event of its own); -1 when every track is exhausted.
double NextDueUs(const MidiSong& song) {
    bool any = false;
    double nextTick = 0;
    for (const MidiTrack& track : song.tracks) {
        if (track.playIndex >= track.eventCount) continue;
        const double tick = track.events[track.playIndex].tick;
        if (!any || tick < nextTick) nextTick = tick;
        any = true;
    }
    if (!any) return -1;
    if (song.clockOut != 0) nextTick = std::min(nextTick, song.nextClockTick);
    double aheadTicks = nextTick - song.positionTicks;
    return aheadTicks > 0 ? aheadTicks * song.tickTimeUs : 0;
}

}  // namespace

StepResult PlayerStep(MidiSong& song) {
    StepResult result;
    if (song.suspended) return result;

    // The clock first: what this step sends is what is due now. A tempo met by the previous
    // step rules this advance, at the division as it is now.
    SetTempo(song, song.tempoUs);
    uint64_t now = clock_counter();
    if (song.lastCounter == 0) song.lastCounter = now;
    double elapsedUs = static_cast<double>(now - song.lastCounter) * 1e6 / static_cast<double>(song.countsPerSecond);
    song.positionTicks += elapsedUs / song.tickTimeUs;
    song.positionUs += elapsedUs;
    song.lastCounter = now;
    double idleUs = static_cast<double>(song.timerPeriodUs) - elapsedUs;
    song.idleTimeUs = idleUs > 0 ? idleUs : 0;
    SendDueClocks(song);

    bool consumed = false;
    const size_t trackCount = song.tracks.size();
    bool allFinished = trackCount == 0;
    while (trackCount > 0) {
        size_t finished = 0, waiting = 0;
        for (size_t t = 0; t < trackCount; ++t) {
            MidiTrack& track = song.tracks[t];
            if (track.playIndex >= track.eventCount) {
                ++finished;
                continue;
            }
            if (song.positionTicks < track.events[track.playIndex].tick) {
                ++waiting;
                continue;
            }
            // One track sends all its due events before the next track is visited.
            do {
                Act(song, track, track.events[track.playIndex]);
                consumed = true;
                ++track.playIndex;
            } while (track.playIndex < track.eventCount && track.events[track.playIndex].tick <= song.positionTicks);
        }
        if (finished + waiting == trackCount) {
            allFinished = finished == trackCount;
            break;
        }
    }

    // A tempo met in this step shows at once (property 302) and rules the next advance.
    SetTempo(song, song.tempoUs);

    if (allFinished) {
        consumed = true;
        SendClockMessage(song, kClockStopStatus);
        if (song.loop != 0) {
            result.loopWait = true;
        } else {
            song.state = MIDI_STATE_STOPPED;
        }
        PlayerReset(song);
        if (song.loop != 0) StartClock(song);
    } else {
        result.nextDueUs = NextDueUs(song);
    }
    result.consumed = consumed;
    return result;
}

void SendClockMessage(MidiSong& song, uint8_t status) {
    if (song.clockOut != 0) SendShort(song, status);
}

void SendSongPosition(MidiSong& song) {
    const double sixteenthTicks = song.division / kSixteenthsPerQuarter;
    const double sixteenths = std::floor(song.positionTicks / sixteenthTicks);
    const uint32_t pointer = static_cast<uint32_t>(std::min<double>(sixteenths, kLastSongPosition));
    // Past the pointer's reach the clock goes on from the next clock of its own.
    song.nextClockTick = sixteenths <= kLastSongPosition
                             ? pointer * sixteenthTicks
                             : std::ceil(song.positionTicks / ClockTicks(song)) * ClockTicks(song);
    if (song.clockOut != 0)
        SendShort(song, ShortMessageWord(kSongPositionStatus, static_cast<uint8_t>(pointer & kDataByteMask),
                                         static_cast<uint8_t>((pointer >> kSevenBits) & kDataByteMask)));
}

void StartClock(MidiSong& song) {
    if (song.positionTicks <= 0) {
        song.nextClockTick = 0;
        SendClockMessage(song, kClockStartStatus);
        return;
    }
    SendSongPosition(song);
    SendClockMessage(song, kClockContinueStatus);
}

void PlayerReset(MidiSong& song) {
    RewindSong(song);
    for (MidiTrack& track : song.tracks) track.playIndex = 0;
    SilenceAll(song);
    midi_out_reset(song.midiOut);
}

void NotifyProgress(MidiSong& song, bool forced) {
    if (song.closing || !message_window_exists(song.notifyWindow)) return;
    if (!forced && song.notifyArmed.load() == 0) return;
    song.notifyArmed.store(0);
    message_post(song.notifyWindow, song.notifyMessage, reinterpret_cast<uintptr_t>(&song.notifyArmed),
                 reinterpret_cast<uintptr_t>(&song));
}

void PlayerShutdown(MidiSong* song) {
    PeriodicTimer* timer;
    {
        std::lock_guard<PriorityMutex> guard(song->lock);
        song->state = MIDI_STATE_STOPPED;
        song->notifyArmed.store(0);
        song->closing = true;
        timer = song->timer;
        song->timer = nullptr;
    }
    timer_stop(timer);  // its last tick may still take the lock; it posts nothing now
    if (song->notifyMessage != 0) message_remove(song->notifyMessage);
}

extern "C" {

MIDIEXPORT int32_t MIDIAPI MidiPlay(MidiSong* handle) {
    SongHandle song(handle);
    if (!song) return 0;
    uint32_t old = song->state;
    song->state = MIDI_STATE_PLAYING;
    if (old == MIDI_STATE_PLAYING) return 1;
    song->lastCounter = 0;
    StartClock(*song);
    // A timer whose last tick has not come yet goes on driving the song: never two at once.
    if (song->timerActive) return 1;
    timer_stop(song->timer);  // one that ended by itself; its thread no longer needs the lock
    song->timer = timer_start(song->timerPeriodUs, PlayerTick, handle);
    song->timerActive = song->timer != nullptr;
    return 1;
}

MIDIEXPORT int32_t MIDIAPI MidiPause(MidiSong* handle) {
    SongHandle song(handle);
    if (!song) return 0;
    if (song->state == MIDI_STATE_PLAYING) SendClockMessage(*song, kClockStopStatus);
    song->state = MIDI_STATE_PAUSED;
    song->notifyArmed.store(0);
    SilenceAll(*song);
    NotifyProgress(*song, true);
    return 1;
}

MIDIEXPORT int32_t MIDIAPI MidiStop(MidiSong* handle) {
    SongHandle song(handle);
    if (!song) return 0;
    if (song->state == MIDI_STATE_PLAYING) SendClockMessage(*song, kClockStopStatus);
    song->state = MIDI_STATE_STOPPED;
    song->notifyArmed.store(0);
    PlayerReset(*song);
    SendSongPosition(*song);
    NotifyProgress(*song, true);
    return 1;
}

MIDIEXPORT int32_t MIDIAPI MidiReset(MidiSong* handle) {
    SongHandle song(handle);
    if (!song) return 0;
    PlayerReset(*song);
    return 1;
}

MIDIEXPORT int32_t MIDIAPI MidiNext(MidiSong* handle) {
    StepResult step;
    {
        SongHandle song(handle);
        if (!song) return 0;
        step = PlayerStep(*song);
    }
    if (step.loopWait) std::this_thread::sleep_for(kLoopPause);
    return step.consumed ? 1 : 0;
}

}  // extern "C"
