/* tonewerk song engine: the C interface that the editor and other programs use.
 *
 * A song is reached only through a MidiSong handle. Every function first checks that the
 * handle is one the engine created and has not closed; any other value gets the function's
 * failure value and nothing is touched. Arrays and blocks the engine hands out are fresh
 * heap copies: release event arrays with MidiCleanEvents and every other block with
 * MidiFreeBuffer (never with free(), or the true size of long blocks is forgotten). */
#ifndef TONEWERK_ENGINE_H
#define TONEWERK_ENGINE_H

#include <stdint.h>

#if defined(_WIN32) && (defined(__i386__) || defined(_M_IX86))
#define MIDIAPI __stdcall
#else
#define MIDIAPI
#endif

#if defined(_WIN32)
#define MIDIEXPORT
#else
#define MIDIEXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The song record is the engine's own; callers hold only the handle. */
typedef struct MidiSong MidiSong;

/* Inline events keep up to four data bytes in `bytes`; block events (meta events, status
 * below 0x80, and the system-exclusive statuses 0xF0 and 0xF7) point at an owned block of
 * `length` bytes, or hold a null block when `length` is 0. A block longer than 255 bytes
 * shows `length` 255; event property 405 reports its true size. */
typedef union MidiEventData {
    uint8_t bytes[4];
    uint8_t* block;
} MidiEventData;

typedef struct MidiEvent {
    uint16_t mark;      /* the caller's own word; the editor's selected flag */
    uint16_t reserved0;
    uint32_t tick;      /* absolute ticks from the start of the track */
    uint8_t status;     /* meta type below 0x80, else the status byte */
    uint8_t length;     /* data bytes, 0 to 255 */
    uint16_t reserved1;
    MidiEventData data;
} MidiEvent;

typedef struct MidiTempoEntry {
    uint16_t track;
    uint32_t event;
} MidiTempoEntry;

typedef struct MidiFilterRecord {
    uint64_t kind;  /* event-kind flag, MIDI_FILTER_NOTE_SPAN, MIDI_FILTER_OTHER or MIDI_FLAG_TEMPO */
    int64_t first;  /* index of the record's first event */
    int64_t last;   /* index of its last event; equal to first for a single event */
} MidiFilterRecord;

/* Progress message of the player, posted to the receiver set by song property 313 with the id
 * of property 314: the first parameter is the address of the song's 32-bit armed word (store 1
 * there, atomically, or set property 315 to allow the next unforced message), the second is
 * the song handle. */

/* The failure value of MidiQuery and the six property functions. */
#define MIDI_FAILURE 4294967295ULL

/* Output device ids for MidiOpen and MidiCreate. */
#define MIDI_DEVICE_DEFAULT (-1)
#define MIDI_DEVICE_NONE (-2)

/* Units of MidiQuery and of the event-range functions. */
#define MIDI_UNIT_TICKS 101
#define MIDI_UNIT_MICROSECONDS 102
#define MIDI_UNIT_STATUS 103
#define MIDI_UNIT_INDEX 104
#define MIDI_UNIT_FLAG 105

/* Player states, as song property 321 reports them. */
#define MIDI_STATE_SUSPENDED 201
#define MIDI_STATE_STOPPED 202
#define MIDI_STATE_PAUSED 203
#define MIDI_STATE_PLAYING 204

/* Song properties (MidiGet, MidiSet). */
#define MIDI_SONG_DIVISION 300
#define MIDI_SONG_SOLO_TRACK 301
#define MIDI_SONG_TICK_TIME 302
#define MIDI_SONG_IDLE_TIME 303
#define MIDI_SONG_ENCODED_SIZE 305
#define MIDI_SONG_END_TICK 306
#define MIDI_SONG_LENGTH 307
#define MIDI_SONG_EVENT_COUNT 308
#define MIDI_SONG_TRACK_COUNT 309
#define MIDI_SONG_POSITION_TIME 310
#define MIDI_SONG_POSITION_TICKS 311
#define MIDI_SONG_TEMPO 312
#define MIDI_SONG_NOTIFY_WINDOW 313
#define MIDI_SONG_NOTIFY_MESSAGE 314
#define MIDI_SONG_NOTIFY_ARMED 315
#define MIDI_SONG_DEVICE_ID 316
#define MIDI_SONG_OUTPUT 317
#define MIDI_SONG_HEADER 318
#define MIDI_SONG_LOOP 319
#define MIDI_SONG_TIMER_PERIOD 320
#define MIDI_SONG_STATE 321
#define MIDI_SONG_READY 322
/* Read only, for a song read from a file: the number of tracks its header announces, and 1 when
 * a chunk was cut short by the end of the file. A song with fewer tracks than announced, or cut
 * short, was read only in part. */
#define MIDI_SONG_TRACKS_ANNOUNCED 323
#define MIDI_SONG_CUT_SHORT 324
/* Read and write: how MidiInsertTrackEvents places the events it is given. MIDI_INSERT_SORTED
 * (the default) sorts the whole track in the engine's event order (see MidiInsertTrackEvents)
 * and drops the end-of-track events given. MIDI_INSERT_AS_GIVEN takes the
 * given events in the order they come, placed by tick alone after the track's own events at the
 * same tick, end-of-track events included; the track's own events keep their order, its own
 * end-of-track events still go, and one closes the track at its last event's tick only when the
 * events do not already end with one. So a copy of a whole track, put into an emptied track,
 * gives it back exactly. */
#define MIDI_SONG_INSERT_ORDER 325
#define MIDI_INSERT_SORTED 0
#define MIDI_INSERT_AS_GIVEN 1
/* Read only: a number that changes whenever the song's tracks, their events or its division
 * change (marks, mute and solo do not count), and that no other song of the process has had.
 * Equal numbers mean an unchanged song, so a caller may keep what it drew from it. */
#define MIDI_SONG_CHANGE_ID 326
/* 1: while the song plays, its output also gets MIDI clock from the song's own timeline, 24 a
 * quarter note at the tempo in force, with Start (from the song's start) or a song position
 * pointer and Continue (from elsewhere) when it starts playing, Stop when it stops or pauses, and
 * a song position pointer whenever the position is set (Stop, the pointer and Continue while it
 * plays). A song that loops stops and starts again at its end. 0 (the default): none. */
#define MIDI_SONG_CLOCK_OUT 327
/* Read and write, in ticks: the part of the song that a looping song (property 319) plays over
 * and over, from MIDI_SONG_LOOP_START up to (not including) MIDI_SONG_LOOP_END. When the play
 * position reaches the end, the notes the player sounds are ended with note-offs, every track
 * goes to the start with what is in force there (programs, controllers and pitch bend sent as a
 * seek sends them, and the tempo), and play goes on at once with the time past the end carried
 * over, without the whole song's pause. The end may lie past the song's last event: the silence
 * up to it is played. Played from past the end, the song plays to its own end and then goes to
 * the start. An end of 0 or MIDI_FAILURE, or one not after the start, loops the whole song. Both
 * are 0 at first; a value beyond 32 bits is refused; the result is the old value. */
#define MIDI_SONG_LOOP_START 328
#define MIDI_SONG_LOOP_END 329

/* Track properties (MidiTrackGet, MidiTrackSet). */
#define MIDI_TRACK_PLAY_INDEX 300
#define MIDI_TRACK_ENCODED_DATA 301
#define MIDI_TRACK_CHUNK_HEADER 302
#define MIDI_TRACK_MUTED 303
#define MIDI_TRACK_POSITION 304
#define MIDI_TRACK_ENCODED_SIZE 305
#define MIDI_TRACK_END_TICK 306
#define MIDI_TRACK_END_TIME 307
#define MIDI_TRACK_EVENT_COUNT 308
/* Read and write: the tick of the end-of-track event that closes the track, which may lie after
 * its last other event, or MIDI_TRACK_NO_END when its last event is another or it has no events
 * (as a file may have it). Setting a tick moves that event there, or adds one where the track
 * has none; a tick before the last other event fails. Setting MIDI_TRACK_NO_END takes the event
 * away. The result is the old value. A sorted insertion or any removal of events still moves the
 * event to the last other event's tick. */
#define MIDI_TRACK_END_EVENT_TICK 309
#define MIDI_TRACK_NO_END 4294967296ULL
/* Read and write: 1 when the track is soloed, else 0 (any value but 0 solos it). While any track
 * is soloed, only soloed tracks that are not muted sound their notes. Solo and mute belong to
 * the track: they move with it when tracks are inserted, removed or swapped (property 304).
 * Song property 301 reports the lowest position of a soloed track (or the failure value when
 * none is), and setting it solos that track alone, or none. */
#define MIDI_TRACK_SOLOED 310
/* Read only: a number that changes whenever the track's events change (marks, mute and solo do
 * not count), and that no other track of the process has had. It follows the track when tracks
 * are inserted, removed or swapped, so equal numbers mean a track whose events are unchanged,
 * wherever it stands now. */
#define MIDI_TRACK_CHANGE_ID 311
/* Read and write: a number that names the track for as long as it lives, never 0. Every track
 * the engine makes (reading a file, MidiInsertTrack) gets one that no other track of the process
 * has had, and it follows the track when tracks are inserted, removed or swapped, so a caller
 * finds a track again wherever it stands now. Writing gives a track back the number it had, for
 * a caller that puts a removed track back (undo); the result is the old number, and 0 or the
 * failure value is refused. */
#define MIDI_TRACK_ID 312

/* Event properties (MidiEventGet, MidiEventSet). */
#define MIDI_EVENT_INDEX 400
#define MIDI_EVENT_TIME 401
#define MIDI_EVENT_TICK 402
#define MIDI_EVENT_STATUS 403
#define MIDI_EVENT_DATA 404
#define MIDI_EVENT_LENGTH 405
#define MIDI_EVENT_MARK 406

/* Event-kind flags: one bit per kind of event (MidiQuery 105 -> 103, MidiFilterTrackEvents). */
#define MIDI_FLAG_SEQUENCE_NUMBER 0x1ULL
#define MIDI_FLAG_TEXT 0x2ULL
#define MIDI_FLAG_COPYRIGHT 0x4ULL
#define MIDI_FLAG_TRACK_NAME 0x8ULL
#define MIDI_FLAG_INSTRUMENT_NAME 0x10ULL
#define MIDI_FLAG_LYRIC 0x20ULL
#define MIDI_FLAG_MARKER 0x40ULL
#define MIDI_FLAG_CUE_POINT 0x80ULL
#define MIDI_FLAG_CHANNEL_PREFIX 0x100ULL
#define MIDI_FLAG_END_OF_TRACK 0x200ULL
#define MIDI_FLAG_TEMPO 0x400ULL
#define MIDI_FLAG_SMPTE_OFFSET 0x800ULL
#define MIDI_FLAG_TIME_SIGNATURE 0x1000ULL
#define MIDI_FLAG_KEY_SIGNATURE 0x2000ULL
#define MIDI_FLAG_SEQUENCER_SPECIFIC 0x4000ULL
#define MIDI_FLAG_SYSTEM_EXCLUSIVE 0x8000ULL
#define MIDI_FLAG_NOTE_OFF 0x10000ULL
#define MIDI_FLAG_NOTE_ON 0x20000ULL
#define MIDI_FLAG_KEY_PRESSURE 0x40000ULL
#define MIDI_FLAG_CONTROL_CHANGE 0x80000ULL
#define MIDI_FLAG_PROGRAM_CHANGE 0x100000ULL
#define MIDI_FLAG_CHANNEL_PRESSURE 0x200000ULL
#define MIDI_FLAG_PITCH_BEND 0x400000ULL
#define MIDI_FLAG_TIME_CODE 0x800000ULL
#define MIDI_FLAG_SONG_POSITION 0x1000000ULL
#define MIDI_FLAG_SONG_SELECT 0x2000000ULL
#define MIDI_FLAG_TUNE_REQUEST 0x4000000ULL
#define MIDI_FLAG_ACTIVE_SENSING 0x8000000ULL
/* Filter-only flags. */
#define MIDI_FILTER_NOTE_SPAN 0x10000000ULL  /* notes as note-on .. note-off spans */
#define MIDI_FILTER_OTHER 0x20000000ULL      /* every status without a flag of its own */
#define MIDI_FILTER_ALL_LISTED 0x40000000ULL /* every flagged kind but tempo, singly */

/* Meta types the engine itself knows. */
#define MIDI_META_END_OF_TRACK 0x2F
#define MIDI_META_TEMPO 0x51

MIDIEXPORT int32_t MIDIAPI MidiOpen(const char* fileName, int32_t deviceId, MidiSong** result);
MIDIEXPORT int32_t MIDIAPI MidiCreate(int32_t deviceId, uint32_t division, MidiSong** result);
MIDIEXPORT int32_t MIDIAPI MidiClose(MidiSong* song);
MIDIEXPORT int32_t MIDIAPI MidiEncode(MidiSong* song, const char* fileName, int32_t overwrite);
MIDIEXPORT uint32_t MIDIAPI MidiCleanEvents(uint32_t count, MidiEvent* events);
MIDIEXPORT int32_t MIDIAPI MidiFreeBuffer(void* block);

MIDIEXPORT int32_t MIDIAPI MidiPlay(MidiSong* song);
MIDIEXPORT int32_t MIDIAPI MidiStop(MidiSong* song);
MIDIEXPORT int32_t MIDIAPI MidiPause(MidiSong* song);
MIDIEXPORT int32_t MIDIAPI MidiNext(MidiSong* song);
MIDIEXPORT int32_t MIDIAPI MidiReset(MidiSong* song);
MIDIEXPORT int32_t MIDIAPI MidiSuspend(MidiSong* song, int32_t clockFlag);
MIDIEXPORT int32_t MIDIAPI MidiResume(MidiSong* song, int32_t chaseFlag);
MIDIEXPORT int32_t MIDIAPI MidiSilence(MidiSong* song);

MIDIEXPORT int32_t MIDIAPI MidiInsertTrack(MidiSong* song, uint32_t position);
MIDIEXPORT int32_t MIDIAPI MidiRemoveTrack(MidiSong* song, uint32_t track);
/* Merges the events into the track and keeps it in the engine's event order: by tick, and at
 * one tick meta events, then system exclusive, then the other channel and system messages by
 * status, then note-offs by status, then note-ons by status, those of velocity 0 (note-offs too)
 * before the others of their status. Within that, events keep the order they stand in: the
 * track's own events first, then the given ones in the order given. Meta events keep their order
 * among themselves whatever their types, and so do system-exclusive events, F0 and F7 alike.
 * The order within one status is kept, not sorted by the data bytes, because MIDI's own
 * parameter protocols depend on it: a pitch-bend range set by RPN (controllers 101, 100, 6, 38),
 * an NRPN, a bank select before its program change, a track's name before its texts. */
MIDIEXPORT uint32_t MIDIAPI MidiInsertTrackEvents(MidiSong* song, uint32_t track, uint32_t count,
                                                  const MidiEvent* events);
MIDIEXPORT uint32_t MIDIAPI MidiRemoveTrackEvents(MidiSong* song, uint32_t track, uint64_t from,
                                                  uint64_t to, uint32_t unit);
MIDIEXPORT uint32_t MIDIAPI MidiGetTrackEvents(MidiSong* song, uint32_t track, uint64_t from,
                                               uint64_t to, uint32_t unit, MidiEvent** result);
MIDIEXPORT uint32_t MIDIAPI MidiFilterTrackEvents(MidiSong* song, uint32_t track, uint64_t from,
                                                  uint64_t to, uint32_t unit, uint64_t flags,
                                                  MidiFilterRecord** result);

MIDIEXPORT uint64_t MIDIAPI MidiQuery(MidiSong* song, uint32_t track, uint32_t resultUnit,
                                      uint32_t givenUnit, uint64_t value);
MIDIEXPORT uint64_t MIDIAPI MidiGet(MidiSong* song, uint32_t code);
MIDIEXPORT uint64_t MIDIAPI MidiSet(MidiSong* song, uint32_t code, uint64_t value);
MIDIEXPORT uint64_t MIDIAPI MidiTrackGet(MidiSong* song, uint32_t track, uint32_t code);
MIDIEXPORT uint64_t MIDIAPI MidiTrackSet(MidiSong* song, uint32_t track, uint32_t code,
                                         uint64_t value);
MIDIEXPORT uint64_t MIDIAPI MidiEventGet(MidiSong* song, uint32_t track, uint32_t index,
                                         uint32_t code);
MIDIEXPORT uint64_t MIDIAPI MidiEventSet(MidiSong* song, uint32_t track, uint32_t index,
                                         uint32_t code, uint64_t value);

MIDIEXPORT uint32_t MIDIAPI btldw(uint32_t value);
MIDIEXPORT uint32_t MIDIAPI btlw(uint32_t value);

#ifdef __cplusplus
}
#endif

#endif
