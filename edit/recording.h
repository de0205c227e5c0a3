// A take: what a MIDI input played while the song ran, turned into events of one track and put
// into the song as one undo step when the take ends.
//
// Times come from the arrival clock of the input (midi_in.h). A take knows the moment that
// clock stood at the song time where it began, and turns every later arrival into the song's
// microseconds and then, through the tempo map, into the nearest tick; an arrival before that
// moment (during a count-in) lands where the take began. Channel messages take the track's
// channel, so that what was heard through is what plays back; system-exclusive messages keep
// their bytes; real-time and system-common messages are not recorded.
#pragma once

#include "midi_in.h"
#include "tonewerk_engine.h"

#include <bitset>
#include <cstdint>
#include <vector>

enum class RecordMode {
    kMerge,    // the take joins what the track holds
    kReplace,  // the track's channel messages between the take's start and end go first
};

struct RecordedEvent {
    uint32_t tick;
    std::vector<uint8_t> bytes;  // status first; a system-exclusive message from F0 to F7
};

struct Take {
    MidiSong* song = nullptr;
    uint16_t track = 0;
    RecordMode mode = RecordMode::kMerge;
    int channel = 0;           // the track's channel when the take began
    uint32_t startTick = 0;
    uint64_t startSongUs = 0;  // the song time at startTick
    int64_t startMicros = 0;   // the arrival clock when the song stood at startSongUs
    std::vector<RecordedEvent> events;  // in arrival order
    std::bitset<128> held;              // keys on and not yet off
};

// A take into `track` of `song` from `startTick`, whose song time the arrival clock reaches at
// `startMicros`.
Take BeginTake(MidiSong* song, uint16_t track, RecordMode mode, uint32_t startTick, int64_t startMicros);
// The tick nearest to the song time at which the arrival clock reads `micros`; never before the
// take's start.
uint32_t TakeTick(const Take& take, int64_t micros);
// Records one message; false when it is of a kind that is not recorded.
bool RecordMessage(Take* take, const MidiInMessage& message);
// The take under way, for the piano roll to show as it grows; null when none runs. The take
// must live until it is set back to null.
void ShowTakeInProgress(const Take* take);
const Take* TakeInProgress();
// Ends the take at `stopMicros`: keys still held get their note-off there, and the take goes
// into the song as one undo step (none when nothing was recorded). True when the song changed.
bool FinishTake(Take* take, int64_t stopMicros);
