// What the track list and the view show of each track: its name, channels, instrument and
// number of notes, and its notes as spans, read from the song once per state of the song and
// kept until it changes. A track is read from its start a step at a time, so that a large song
// shows what is in view first and the rest follows in steps between the user's actions.
#pragma once

#include "note_spans.h"
#include "tonewerk_engine.h"

#include <cstdint>
#include <string>

// Names one state of the document's song: any change of its tracks or events, by an edit,
// undo or redo or past the edit bracket, or another song gives a new one. Cheap to take.
struct SongStateKey {
    const MidiSong* song = nullptr;
    uint64_t changeId = 0;
    uint64_t trackCount = 0;
    bool operator==(const SongStateKey& other) const {
        return song == other.song && changeId == other.changeId && trackCount == other.trackCount;
    }
    bool operator!=(const SongStateKey& other) const { return !(*this == other); }
};
SongStateKey CurrentSongState();

constexpr int kNoTrackChannel = -1;
constexpr int kPercussionChannel = 9;  // channel 10 as the user counts

struct TrackSummary {
    std::string name;          // the first track name's bytes, up to a zero byte; may be empty
    uint16_t channels = 0;     // bit c: the track holds a channel message of channel c
    // The channel the track plays on: of its first program change, else of its first channel
    // message; kNoTrackChannel for a track of meta and system events only.
    int channel = kNoTrackChannel;
    int program = -1, bankMsb = -1, bankLsb = -1;  // the last seen in the track; -1: none
    uint32_t noteCount = 0;    // note-ons with a velocity
};

// The summary of a track of the document's song, the whole track read; an empty one past its
// last track. The reference holds until the song changes.
const TrackSummary& TrackSummaryOf(uint32_t track);
// The summary of as much of the track as is read, at least its first step (so a track of a
// step's size or less is whole): what the track list shows while the rest is read.
const TrackSummary& TrackSummarySoFar(uint32_t track);
// The track's notes as the event filter pairs them (span by note-on, ending at its note-off, or
// at the track's last event where it has none), the whole track read.
const TrackSpans& TrackNoteSpans(uint32_t track);
// The track read through `tick` at least: every note starting at or before it, exactly; a note
// still sounding where the reading stopped ends, for now, at the first event not read yet, which
// lies past `tick`, and counts so in the longest span.
const TrackSpans& TrackNoteSpansThrough(uint32_t track, int64_t tick);
// Reads on in the tracks not yet whole, about `events` events; true while some remain.
bool ReadTracksStep(uint32_t events);
// True while some track is not read whole; the tracks up to the first such have their first
// step read, so a song of small tracks is whole after it.
bool TracksReadInPart();
// A number that changes whenever more of the tracks is read or the song changed.
uint64_t TrackReadingsVersion();
// The first track holding a note, or 0 when none does.
uint32_t FirstTrackWithNotes();
// The instrument the track plays as the view names it: on channel 10 the drum kit's name or
// "Drums", else the program's name or "Channel n"; empty for a track without channel.
std::string TrackInstrumentText(const TrackSummary& summary);
// The channels as the user counts them, "1", "2,10"; empty for none.
std::string TrackChannelsText(const TrackSummary& summary);
