// The song record behind a MidiSong handle, and the helpers every engine file shares.
#pragma once

#include "tonewerk_engine.h"

#include "midi_message.h"
#include "priority_mutex.h"

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

struct MidiOut;
struct PeriodicTimer;

// A number no song of the process had before: a song takes a new one at every change of its
// tracks, events or division (song property MIDI_SONG_CHANGE_ID).
uint64_t NextChangeId();

static_assert(sizeof(MidiEvent) == (sizeof(void*) == 8 ? 24 : 16), "event record layout");
static_assert(offsetof(MidiEvent, tick) == 4 && offsetof(MidiEvent, status) == 8 &&
                  offsetof(MidiEvent, length) == 9,
              "event record layout");
static_assert(offsetof(MidiEvent, data) == (sizeof(void*) == 8 ? 16 : 12), "event record layout");
static_assert(sizeof(MidiFilterRecord) == 24, "filter record layout");

struct MidiTrack {
    uint8_t chunkId[4];    // as stored; "MTrk" for tracks the engine makes
    uint32_t eventCount;
    MidiEvent* events;     // owned, from the C heap or the reader's pool, in non-decreasing tick order
    uint32_t playIndex;    // next event the player sends
    int32_t muted;
    int32_t soloed;        // 0 or 1; kept with the track, so it follows every move
    // A number no track of the process had before, new at every change of the track's events
    // (track property MIDI_TRACK_CHANGE_ID); it follows the track when tracks move.
    uint64_t changeId = NextChangeId();
    // Names the track for as long as it lives (track property MIDI_TRACK_ID): a number no track
    // of the process had before, which follows the track when tracks move.
    uint64_t id = NextChangeId();
};

// A chunk that is not a track ("MTrk"): kept byte for byte and written back before the
// track that followed it in the file, so nothing a file holds is lost on saving.
struct ForeignChunk {
    uint32_t beforeTrack;
    uint8_t id[4];
    std::vector<uint8_t> bytes;
};

// What a jump to the loop's start sends (the state in force there, as ChaseTrack sends it, track
// by track) and where it leaves each track. Worked out ahead on the caller's thread, so that the
// jump on the timer thread only sends it; it holds for the song's change number and the loop's
// start it was made for (changeId 0: none made).
struct LoopChase {
    uint64_t changeId = 0;
    uint32_t startTicks = 0;
    std::vector<uint32_t> messages;
    std::vector<uint32_t> playIndices;
};

struct MidiSong {
    // Header as stored in the file (big-endian fields kept as raw bytes).
    uint8_t headerId[4];
    uint32_t headerLengthBytes;  // big-endian
    uint16_t format;        // big-endian
    uint16_t division;      // host order, ticks per quarter note; never 0

    std::vector<MidiTrack> tracks;        // at most 65535
    std::vector<MidiTempoEntry> tempoIndex;
    std::vector<ForeignChunk> foreignChunks;
    // How the file was read: the tracks its header announces, and whether a chunk claimed more
    // bytes than the file holds. A new song announces what it has.
    uint32_t tracksAnnounced = 0;
    bool cutShort = false;
    uint32_t insertOrder = MIDI_INSERT_SORTED;  // how MidiInsertTrackEvents places events

    int32_t deviceId = kNoDevice;
    MidiOut* midiOut = nullptr;  // owned; closed by MidiClose

    // The start values of a song are these initializers; a new song then gets the tick time
    // of its division and the clock's frequency from FinishNewSong.
    uint32_t tempoUs = kDefaultTempoUs;  // microseconds per quarter note
    double positionTicks = 0;
    double positionUs = 0;
    double tickTimeUs = 0;     // microseconds per tick, from the tempo and the division
    double idleTimeUs = 0;     // left of the last step's period
    int32_t loop = 0;
    // The part a looping song plays over and over (MIDI_SONG_LOOP_START and _END): from the start
    // tick up to, not including, the end tick. An end of 0 or kLoopWholeSong, or one not after the
    // start, loops the whole song.
    uint32_t loopStartTicks = 0;
    uint32_t loopEndTicks = 0;
    // Note-ons the player sent and no note-off has ended yet, by channel and key, so that a jump
    // back to the loop's start ends exactly the notes that sound. All Sound Off clears them.
    uint8_t soundingNotes[kMidiChannels][kMidiKeys] = {};
    LoopChase loopChase;
    int32_t clockOut = 0;        // song property MIDI_SONG_CLOCK_OUT
    double nextClockTick = 0;    // where the next MIDI clock falls due while playing
    uint32_t soloCount = 0;  // tracks soloed; while none is, every unmuted track sounds
    uint64_t changeId = NextChangeId();
    uint64_t lastCounter = 0;  // counter reading of the previous step; 0 = none yet
    uint64_t countsPerSecond = 0;  // the counter's frequency
    int32_t suspended = 0;
    uint32_t state = MIDI_STATE_STOPPED;
    uint64_t timerPeriodUs = kDefaultTimerPeriodUs;
    uint64_t notifyWindow = 0;   // receiver of the progress message (message_queue.h)
    uint32_t notifyMessage = 0;
    // Atomic because the progress message hands its address to the receiver, which re-arms
    // it from its own thread without the song's lock.
    std::atomic<int32_t> notifyArmed{1};
    int32_t ready = 1;

    // The player's timer: at most one per song. `timerActive` is cleared (under the lock) by
    // the timer's last tick, so a new MidiPlay knows to join it and start another.
    PeriodicTimer* timer = nullptr;
    bool timerActive = false;
    bool closing = false;  // set by MidiClose: no progress message may name the song any more

    // Held by every exported call on this song and by each player step, so an edit and a
    // step never overlap. Taken only while the handle registry lock is held (see SongHandle).
    PriorityMutex lock;

    static constexpr int32_t kNoDevice = MIDI_DEVICE_NONE;
    static constexpr uint32_t kDefaultTempoUs = 500000;  // 120 beats per minute
    static constexpr uint32_t kNoSolo = 0xFFFFFFFFu;
    static constexpr uint64_t kDefaultTimerPeriodUs = 1000;  // also the shortest accepted
    static constexpr uint32_t kLoopWholeSong = 0xFFFFFFFFu;
};

// Whether the song loops a part of itself rather than the whole song.
inline bool LoopsRange(const MidiSong& song) {
    return song.loop != 0 && song.loopEndTicks != MidiSong::kLoopWholeSong && song.loopEndTicks > song.loopStartTicks;
}

constexpr uint8_t kMetaEndOfTrack = MIDI_META_END_OF_TRACK;
constexpr uint8_t kMetaTempo = MIDI_META_TEMPO;
constexpr uint32_t kMaxTracks = 65535;
constexpr uint64_t kFailure = MIDI_FAILURE;

struct KindFlag {
    uint64_t flag;
    uint8_t code;
};

// Each event kind's flag and the status code (meta type or status byte) it stands for.
inline constexpr KindFlag kKindFlags[] = {
    {MIDI_FLAG_SEQUENCE_NUMBER, 0x00}, {MIDI_FLAG_TEXT, 0x01},
    {MIDI_FLAG_COPYRIGHT, 0x02},       {MIDI_FLAG_TRACK_NAME, 0x03},
    {MIDI_FLAG_INSTRUMENT_NAME, 0x04}, {MIDI_FLAG_LYRIC, 0x05},
    {MIDI_FLAG_MARKER, 0x06},          {MIDI_FLAG_CUE_POINT, 0x07},
    {MIDI_FLAG_CHANNEL_PREFIX, 0x20},  {MIDI_FLAG_END_OF_TRACK, 0x2F},
    {MIDI_FLAG_TEMPO, 0x51},           {MIDI_FLAG_SMPTE_OFFSET, 0x54},
    {MIDI_FLAG_TIME_SIGNATURE, 0x58},  {MIDI_FLAG_KEY_SIGNATURE, 0x59},
    {MIDI_FLAG_SEQUENCER_SPECIFIC, 0x7F},
    {MIDI_FLAG_SYSTEM_EXCLUSIVE, kSysExStatus},
    {MIDI_FLAG_NOTE_OFF, kNoteOffStatus},
    {MIDI_FLAG_NOTE_ON, kNoteOnStatus},
    {MIDI_FLAG_KEY_PRESSURE, kKeyPressureStatus},
    {MIDI_FLAG_CONTROL_CHANGE, kControlChangeStatus},
    {MIDI_FLAG_PROGRAM_CHANGE, kProgramChangeStatus},
    {MIDI_FLAG_CHANNEL_PRESSURE, kChannelPressureStatus},
    {MIDI_FLAG_PITCH_BEND, kPitchBendStatus},
    {MIDI_FLAG_TIME_CODE, kTimeCodeStatus},
    {MIDI_FLAG_SONG_POSITION, kSongPositionStatus},
    {MIDI_FLAG_SONG_SELECT, kSongSelectStatus},
    {MIDI_FLAG_TUNE_REQUEST, kTuneRequestStatus},
    {MIDI_FLAG_ACTIVE_SENSING, kActiveSensingStatus},
};

// A meta event keeps its type, always below 0x80, as its status.
inline bool IsMetaEvent(uint8_t status) { return !IsStatusByte(status); }

// Blocks: calloc'd, with the size of every block over 255 bytes kept in a registry so that
// it survives copies handed to callers and handed back (the event's length field says 255).
uint8_t* AllocBlock(uint32_t size);
void FreeEventBlock(MidiEvent& event);
uint32_t BlockSize(const MidiEvent& event);
void ForgetBlock(const void* block);
// Gives `event` (a block event) a fresh copy of `source`'s block; false when out of memory.
bool CopyBlock(MidiEvent& event, const MidiEvent& source);
void SetBlock(MidiEvent& event, uint8_t* block, uint32_t size);

// Releases the blocks of `count` events, and an event array with every block it owns.
void FreeEventBlocks(MidiEvent* events, uint32_t count);
void FreeEvents(MidiEvent* events, uint32_t count);
// Releases an event array alone, wherever the engine allocated it: a track's array may come
// from the reader's memory pool, every other one from the C heap.
void FreeEventArray(MidiEvent* events);

// Handle registry: a song is live from creation until MidiClose. SongHandle locks a live
// song for one exported call; for any other pointer it holds nothing and converts to false.
void RegisterSong(MidiSong* song);
class SongHandle {
public:
    explicit SongHandle(MidiSong* song);
    ~SongHandle();
    SongHandle(const SongHandle&) = delete;
    SongHandle& operator=(const SongHandle&) = delete;
    explicit operator bool() const { return song_ != nullptr; }
    MidiSong* operator->() const { return song_; }
    MidiSong& operator*() const { return *song_; }

private:
    MidiSong* song_;
};
// Removes a song from the registry, waiting for any call that holds it; false when the
// handle is not live. Afterwards no exported call can reach the song.
bool UnregisterSong(MidiSong* song);

// Song-wide helpers used by several files.
uint32_t SongEventTotal(const MidiSong& song);
void RebuildTempoIndex(MidiSong& song);
// The same after a change of one track's events alone: only that track is read again, so an
// edit of one track of a large song does not cost a pass over every track.
void RebuildTrackTempos(MidiSong& song, uint16_t track);
// The tempo a tempo event sets; false for one that cannot set a tempo (fewer than three
// data bytes, or a zero tempo), which the engine then passes over.
bool TempoEventValue(const MidiEvent& event, uint32_t* tempoUs);

// A stretch of the song at one tempo: it starts at startTicks, startUs after the song's start.
struct TempoSegment {
    double startTicks;
    double startUs;
    uint32_t tempoUs;
    bool fromTempoEvent;  // false: the default tempo, from the song's start
};
enum class SongTimeUnit { Ticks, Us };
// The segment that holds a point of the song given in ticks or microseconds: the one walk over
// the tempo index, for converting between the two and for seeking.
TempoSegment FindTempoSegment(const MidiSong& song, SongTimeUnit unit, double point);
double TicksToMicros(const MidiSong& song, double ticks);
double MicrosToTicks(const MidiSong& song, double micros);

// The tempo and the tick time it gives at the song's division, which always change together.
void SetTempo(MidiSong& song, uint32_t tempoUs);
// Back to the start: the default tempo, position 0, and no clock reading yet.
void RewindSong(MidiSong& song);
// MIDI clock (song property MIDI_SONG_CLOCK_OUT): a real-time message when the song sends clock;
// the song position pointer of the play position, with the first clock due at its sixteenth; and
// what starts clock at the play position (Start at 0, else the pointer and Continue).
void SendClockMessage(MidiSong& song, uint8_t status);
void SendSongPosition(MidiSong& song);
void StartClock(MidiSong& song);
// What a new song's start values (MidiSong's initializers) leave open: its tick time and the
// clock's frequency. Call once the division is known.
void FinishNewSong(MidiSong& song);
// Float to unsigned 64-bit, truncating toward zero; NaN and negatives give 0, huge values saturate.
uint64_t TruncateToU64(double value);
// The status code an event-kind flag stands for, or kFailure.
uint64_t FlagToStatusCode(uint64_t flag);
void FreeSong(MidiSong* song);

// Output control, on a locked song.
void SendShort(MidiSong& song, uint32_t message);
void SilenceAll(MidiSong& song);
// A note-off for every note the player sent that still sounds (soundingNotes), one per note-on.
void EndSoundingNotes(MidiSong& song);
void ChaseTrack(MidiSong& song, uint16_t track);
// The loop's chase worked out for the song as it is (on the caller's thread: it allocates), when
// the song loops a range; called where the loop or the song may have changed (setting the loop or
// its ends, MidiResume).
void PrepareLoopChase(MidiSong& song);
// Sends the prepared chase and sets every track's play index by it; false, doing nothing, when
// none was prepared for the song and the loop's start as they are.
bool SendPreparedLoopChase(MidiSong& song);
// All Sound Off on the channels where `track` has (channelsWithNotes) or lacks a note-on.
void SilenceTrackChannels(MidiSong& song, uint32_t track, bool channelsWithNotes);

// The player: one step (the body of MidiNext), rewinding, progress messages.
struct StepResult {
    bool consumed = false;  // an event was due, or the song ended: MidiNext's result
    bool loopWait = false;  // a looping song began again; wait briefly after releasing the lock
    double nextDueUs = -1;  // after the step's clock reading, when the next event falls due; -1: none
};
StepResult PlayerStep(MidiSong& song);
void PlayerReset(MidiSong& song);
void NotifyProgress(MidiSong& song, bool forced);
// Ends the song's timer for MidiClose; call without the song's lock, after unregistering.
void PlayerShutdown(MidiSong* song);

// The end-of-track event that closes a track (track property MIDI_TRACK_END_EVENT_TICK): its
// tick, or MIDI_TRACK_NO_END. Setting returns the old value, or kFailure for a tick before the
// last other event or beyond 32 bits, or when memory runs out.
uint64_t TrackEndEventTick(const MidiTrack& track);
uint64_t SetTrackEndEventTick(MidiSong& song, uint16_t track, uint64_t tick);

// Event ranges shared by the range functions; false when the range does not resolve.
bool ResolveRange(const MidiTrack& track, uint64_t from, uint64_t to, uint32_t unit,
                  uint32_t* first, uint32_t* count);

// Track encoding: the size of a track's data, and the data itself into `out` (exactly that
// many bytes). `deltaOverflow` is set when a delta time does not fit the file's 28 bits.
uint32_t EncodedTrackSize(const MidiTrack& track, bool* deltaOverflow = nullptr);
// The 14 bytes of the file header as stored (header length included), track count and
// division from the song as it is now.
constexpr size_t kFileHeaderBytes = 14;  // "MThd", length, format, track count, division
constexpr uint32_t kFileHeaderDataBytes = 6;  // what the header's length counts
constexpr size_t kChunkHeaderBytes = 8;  // id and length
void PutFileHeader(const MidiSong& song, uint8_t* out);
void EncodeTrack(const MidiTrack& track, uint8_t* out);
