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

constexpr std::chrono::milliseconds kLoopPause{5};  // the gap before a whole song that loops starts again
constexpr double kNanosPerMicro = 1000;
constexpr double kClocksPerQuarter = 24;
constexpr double kSixteenthsPerQuarter = 4;
constexpr uint32_t kLastSongPosition = 0x3FFF;  // the pointer's fourteen bits of sixteenths
constexpr int kSevenBits = 7;

double ClockTicks(const MidiSong& song) { return song.division / kClocksPerQuarter; }

// Every clock the position has reached, before `limitTicks`, at the tempo in force: the clock is
// counted in ticks, so it follows tempo changes and never drifts from the notes.
void SendDueClocks(MidiSong& song, double limitTicks) {
    if (song.clockOut == 0) return;
    while (song.nextClockTick <= song.positionTicks && song.nextClockTick < limitTicks) {
        SendShort(song, kClockStatus);
        song.nextClockTick += ClockTicks(song);
    }
}

uint32_t ShortMessage(const MidiEvent& e) { return ShortMessageWord(e.status, e.data.bytes[0], e.data.bytes[1]); }

// Keeps count of the notes that sound, for the loop's jump to end them.
void CountSounding(MidiSong& song, const MidiEvent& e) {
    uint8_t& sounding = song.soundingNotes[StatusChannel(e.status)][e.data.bytes[0] & kDataByteMask];
    const bool on = StatusKind(e.status) == kNoteOnStatus && e.data.bytes[1] != 0;
    if (on && sounding < UINT8_MAX) ++sounding;
    else if (!on && sounding > 0) --sounding;
}

// Notes obey mute and solo; the other channel messages always go out, so controllers stay
// right for when a track is heard again.
void Act(MidiSong& song, const MidiTrack& track, const MidiEvent& e) {
    if (IsNoteStatus(e.status)) {
        bool audible = (song.soloCount == 0 || track.soloed != 0) && track.muted == 0;
        if (!audible) return;
        SendShort(song, ShortMessage(e));
        CountSounding(song, e);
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
// the tempo in force (a tempo change is an event of its own), or the loop's end; -1 when every
// track is exhausted and no loop's end lies ahead.
double NextDueUs(const MidiSong& song) {
    bool any = false;
    double nextTick = 0;
    for (const MidiTrack& track : song.tracks) {
        if (track.playIndex >= track.eventCount) continue;
        const double tick = track.events[track.playIndex].tick;
        if (!any || tick < nextTick) nextTick = tick;
        any = true;
    }
    if (LoopsRange(song) && song.positionTicks < song.loopEndTicks) {
        nextTick = any ? std::min<double>(nextTick, song.loopEndTicks) : song.loopEndTicks;
        any = true;
    }
    if (!any) return -1;
    if (song.clockOut != 0) nextTick = std::min(nextTick, song.nextClockTick);
    double aheadTicks = nextTick - song.positionTicks;
    return aheadTicks > 0 ? aheadTicks * song.tickTimeUs : 0;
}

struct Sent {
    bool consumed = false;
    bool allFinished = false;  // every track exhausted (also for a song without tracks)
};

// The emission passes: every event due at the position and before `limitTicks`, track by track,
// until a pass meets none.
Sent SendDueEvents(MidiSong& song, double limitTicks) {
    Sent sent;
    const size_t trackCount = song.tracks.size();
    sent.allFinished = trackCount == 0;
    auto due = [&](const MidiTrack& track) {
        const double tick = track.events[track.playIndex].tick;
        return tick <= song.positionTicks && tick < limitTicks;
    };
    while (trackCount > 0) {
        size_t finished = 0, waiting = 0;
        for (size_t t = 0; t < trackCount; ++t) {
            MidiTrack& track = song.tracks[t];
            if (track.playIndex >= track.eventCount) {
                ++finished;
                continue;
            }
            if (!due(track)) {
                ++waiting;
                continue;
            }
            // One track sends all its due events before the next track is visited.
            do {
                Act(song, track, track.events[track.playIndex]);
                sent.consumed = true;
                ++track.playIndex;
            } while (track.playIndex < track.eventCount && due(track));
        }
        if (finished + waiting == trackCount) {
            sent.allFinished = finished == trackCount;
            break;
        }
    }
    return sent;
}

// The loop's jump, `carriedUs` after the loop's end: the notes that sound end, every track goes
// to the loop's start with what is in force there (programs, controllers, pitch bend, tempo), and
// the position goes on from the start by the time carried, so the loop keeps its beat.
void JumpToLoopStart(MidiSong& song, double carriedUs) {
    EndSoundingNotes(song);
    SendClockMessage(song, kClockStopStatus);
    song.positionTicks = song.loopStartTicks;
    song.positionUs = TicksToMicros(song, song.positionTicks);
    if (!SendPreparedLoopChase(song))
        for (size_t t = 0; t < song.tracks.size(); ++t) ChaseTrack(song, static_cast<uint16_t>(t));
    SetTempo(song, FindTempoSegment(song, SongTimeUnit::Ticks, song.positionTicks).tempoUs);
    StartClock(song);
    // A loop shorter than the time carried starts again from its start.
    const double carriedTicks = carriedUs / song.tickTimeUs;
    if (song.positionTicks + carriedTicks < song.loopEndTicks) {
        song.positionTicks += carriedTicks;
        song.positionUs += carriedUs;
    }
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
    const double startTicks = song.positionTicks;
    song.positionTicks += elapsedUs / song.tickTimeUs;
    song.positionUs += elapsedUs;
    song.lastCounter = now;
    double idleUs = static_cast<double>(song.timerPeriodUs) - elapsedUs;
    song.idleTimeUs = idleUs > 0 ? idleUs : 0;

    // A loop's end reached in this step: what lies before it goes out, then the player jumps.
    const bool loopsRange = LoopsRange(song);
    const double loopEnd = song.loopEndTicks;
    const bool reachesLoopEnd = loopsRange && startTicks < loopEnd && song.positionTicks >= loopEnd;
    const double limitTicks = reachesLoopEnd ? loopEnd : HUGE_VAL;
    // The time past the end, at the tempo this advance ran at.
    const double carriedUs = reachesLoopEnd ? (song.positionTicks - loopEnd) * song.tickTimeUs : 0;
    SendDueClocks(song, limitTicks);
    Sent sent = SendDueEvents(song, limitTicks);
    // A tempo met in this step shows at once (property 302) and rules the next advance.
    SetTempo(song, song.tempoUs);
    // Played from past a loop's end, the song goes to the loop's start at its own end; a loop's
    // end past the song's last event is waited for.
    if (reachesLoopEnd || (loopsRange && sent.allFinished && startTicks >= loopEnd)) {
        JumpToLoopStart(song, carriedUs);
        SendDueClocks(song, loopEnd);
        SendDueEvents(song, loopEnd);
        SetTempo(song, song.tempoUs);
        sent.consumed = true;
    }

    if (sent.allFinished && !loopsRange) {
        sent.consumed = true;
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
    result.consumed = sent.consumed;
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
