// A take: what a MIDI input played while the song ran, turned into events of one track and put
// into the song as one undo step when the take ends.
//
// Times come from the arrival clock of the input (midi_in.h). A take knows the moment that
// clock stood at the song time where it began (the downbeat after the count-in), and turns every
// later arrival into the song's microseconds and then, through the tempo map, into the nearest
// tick. Channel messages take the track's channel, so that what was heard through is what plays
// back; system-exclusive messages keep their bytes; real-time and system-common messages are not
// recorded. Every recorded note ends, at least one tick after it began (a note-off at the tick of
// its note-on would sort before it and leave the note sounding); a note-off whose note-on was
// not recorded is dropped.
//
// The count-in: a note played before the downbeat lands on it when it is still held there, or
// when it began within a sixteenth note before it (then keeping its length); a key struck several
// times counts once. Of controllers, programs, channel pressure and pitch bend only the last of
// each is kept, at the downbeat, in the order they last came; system exclusive is kept whole.
//
// A take follows its track by the track's number (track_identity.h), not by its position; a
// take whose track is gone goes into a new track at the end of the song.
//
// A take may have a range of the song's time. Then only what is played inside it is recorded (a
// punch): a note still held at the range's end ends there, and replacing clears only the range.
// A cycle take has the song looping the range: each pass over it counts from the range's start
// again, a note held across the jump ends at the range's end, and each pass either joins the
// passes before or, once it records anything, takes their place.
#pragma once

#include "midi_in.h"
#include "note_spans.h"
#include "tonewerk_engine.h"

#include <array>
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
    uint32_t pass = 0;           // the pass over a cycle's range it was played in, from 0
};

// Where a take records: a range (empty when startTick >= endTick: all of the song), whether the
// song loops it, and whether a pass that records replaces the passes before it.
struct TakeRange {
    uint32_t startTick = 0;
    uint32_t endTick = 0;
    bool cycle = false;
    bool passReplaces = false;
};

// A note of the take from its note-on to its note-off, as the piano roll draws it.
// A note the count-in heard, waiting for the downbeat.
struct CountInNote {
    bool played = false;
    uint8_t velocity = 0;
    int64_t onMicros = 0;
    bool ended = false;          // let go before the downbeat, within its grace
    int64_t offMicros = 0;
    std::vector<uint8_t> off;    // the note-off as played
};

struct Take {
    MidiSong* song = nullptr;
    uint64_t trackId = 0;      // the track it goes into, wherever that moves (track_identity.h)
    RecordMode mode = RecordMode::kMerge;
    int channel = 0;           // the track's channel when the take began
    uint32_t startTick = 0;
    uint64_t startSongUs = 0;  // the song time at startTick
    int64_t startMicros = 0;   // the arrival clock when the song stood at startSongUs: the downbeat
    int64_t graceMicros = 0;   // a sixteenth note there: a note begun this much before still counts
    TakeRange range;
    uint64_t rangeStartUs = 0, rangeEndUs = 0;  // the song times of the range's ends
    uint32_t pass = 0;                          // the pass the take has reached
    uint32_t keptPass = 0;                      // passes before it were replaced
    std::array<uint32_t, 128> onPass{};         // the pass in which each held key's note began
    std::vector<RecordedEvent> events;  // from the downbeat, in arrival order
    // The notes that ended: a drawing of the take reads only those that reach into view.
    TrackSpans notes;
    std::bitset<128> held;              // keys on and not yet off
    std::array<uint32_t, 128> onTick{};    // where each held key's note began
    std::array<uint32_t, 128> freeTick{};  // where each key's last note ended; its next begins there or later

    // What the count-in heard; it goes into `events` once the downbeat has come (`settled`).
    bool settled = false;
    std::array<CountInNote, 128> countInNotes;
    std::vector<std::vector<uint8_t>> countInValues;  // the last of each controller etc., system exclusive
};

// A take into `track` of `song` from `startTick`, whose song time the arrival clock reaches at
// `startMicros`.
// With a cycle range, `startTick` is the range's start.
Take BeginTake(MidiSong* song, uint16_t track, RecordMode mode, uint32_t startTick, int64_t startMicros,
               const TakeRange& range = {});
// The tick nearest to the song time at which the arrival clock reads `micros`; never before the
// take's start, and inside a cycle's range.
uint32_t TakeTick(const Take& take, int64_t micros);
// Records one message; false when it is of a kind that is not recorded.
bool RecordMessage(Take* take, const MidiInMessage& message);
// The arrival clock reads `nowMicros`: once that is past the downbeat, what the count-in kept
// goes into the take (it shows from then on); once a cycle's pass is over, the keys held end at
// the range's end. Arrivals and the end of the take do this too.
void TakeReached(Take* take, int64_t nowMicros);
// The take under way, for the piano roll to show as it grows; null when none runs. The take
// must live until it is set back to null.
void ShowTakeInProgress(const Take* take);
const Take* TakeInProgress();
// Ends the take at `stopMicros`: keys still held get their note-off there, and the take goes
// into its track (into a new track at the end when its track is gone) as one undo step, none
// when nothing was recorded. True when the song changed; `newTrack`, when given, receives the
// number of the track made for it, or -1.
bool FinishTake(Take* take, int64_t stopMicros, int32_t* newTrack = nullptr);
