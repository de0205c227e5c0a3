// Whole-track operations: duplicating a track, merging tracks into one, splitting a track by
// channel or by key, and moving a track to another place. Each is one undo step that touches
// only the tracks it changes: sequence numbers stay with their tracks rather than being made the
// new indices, which would rewrite every track after the place.
#pragma once

#include <cstdint>
#include <vector>

enum class TrackOperationResult {
    kDone,
    kTooManyTracks,   // the song would hold more than kMaxSongTracks (new_tracks.h)
    kNothingToSplit,  // the track holds no channel message (by channel) or no note (by key)
    kTooFewTracks,    // a merge of less than two tracks
    kFailed,          // the engine refused; the song is as it was
};

// Puts a copy of the track right after it, every event and byte of it in its order, but with
// its selection cleared, without the sequence number (which numbers the original) and with its
// name (when it has one) followed by the copy suffix of the editor's texts. The copy is at
// track + 1.
TrackOperationResult DuplicateTrack(uint32_t track);
// Merges the tracks into the first of them (the lowest index), which keeps its place, mute and
// solo, name and sequence number: every other event of each, in time order (the first track's
// first at a shared tick; notes overlapping on one key all kept), each track's end-of-track event
// dropped and one closing the merged track at the latest of their ends. The others are removed.
// Indices past the song's last track are left out.
TrackOperationResult MergeTracks(std::vector<uint32_t> tracks);
// Moves each channel's messages to a new track of its own, in ascending channel order right
// after the track, named with the track's name and the channel; meta and system-exclusive
// events stay in the track. The new tracks close where the track does.
TrackOperationResult SplitTrackByChannel(uint32_t track);
// Moves each key's notes (note-ons, note-offs and key pressure) to a new track of its own, in
// ascending key order right after the track, named with the track's name and the key: the
// General MIDI percussion name on a channel-10 track where there is one, else the note name.
// Every other event stays in the track. The new tracks close where the track does.
TrackOperationResult SplitTrackByKey(uint32_t track);
// Moves the track to position `to`; the tracks between shift by one toward its old place.
TrackOperationResult MoveTrack(uint32_t from, uint32_t to);
