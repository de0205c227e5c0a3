// The writer of this run's copy of unsaved work (recovery_copy.h): a thread of its own, so that
// the window never waits for the disk.
//
// The window's thread hands it states of the song, each a list of tracks: a track the state
// handed before also had (by its place there), or the track's events as copied from the song.
// The writer turns copied events into the track's bytes in a song of its own, keeps the state
// in memory as the tracks' chunks, and brings the files up to date: a step appended to the
// record of steps and synced, or, when there is no whole file yet or the record would grow
// past the whole file's size, the whole file again with a new, empty record. States handed
// while it writes are taken up together, so it writes only the newest. A write that failed is
// tried again, whole, a while later; the first failure is kept for the window to tell.
#pragma once

#include "recovery_file.h"
#include "engine_copies.h"
#include "tonewerk_engine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One track's events, copied a window of them at a time, in order.
struct TrackCopy {
    std::vector<EventCopy> windows;
};

// A track of a state handed to the writer: the track at place `before` of the state handed
// before, or, with `copy` set, the copied events.
struct CopySource {
    uint32_t before = 0;
    std::shared_ptr<const TrackCopy> copy;
};

struct CopyJob {
    std::string folder;    // the recovery folder
    std::string songPath;  // the path of the song copied, for the note beside the copy
    uint16_t division = 0;
    std::vector<CopySource> tracks;
};

// Each runs on the window's thread.
void HandToRecoveryWriter(CopyJob job);
// Waits until the writer has taken up and written everything handed to it.
void WaitForRecoveryWriter();
// Removes this run's files, also those the writer is writing now; the state in memory stays,
// so that the next state handed may still name its tracks.
void RemoveRecoveryFiles(const std::string& folder);
// Ends the writer once it has finished what it is writing, and forgets everything.
void StopRecoveryWriter();
// The state `song` is in this run's files now, the whole file written from it a moment ago:
// the writer goes on from there.
void SetRecoveryWriterState(const std::string& folder, const std::string& songPath, CopiedSong song);
// True once after the writer could not turn a state into tracks (memory ran out): the next
// state handed must give every track.
bool RecoveryWriterLostState();
// The system's reason for the first write that failed since the writer started, else 0.
int RecoveryWriteFailure();

// The track's chunk as saving writes it; false when the engine refuses.
bool TrackChunkOf(MidiSong* song, uint32_t track, TrackChunk* chunk);

// This run's files in `folder`: the whole song, the record of steps, the note of the song's path.
struct CopyFiles {
    std::string song, steps, note;
};
CopyFiles OwnCopyFiles(const std::string& folder);
// The files of the copy of the run whose process tag is `tag`.
CopyFiles CopyFilesOf(const std::string& folder, const std::string& tag);
// Writes `bytes` as the file `path`, whole or not at all, and syncs it.
bool WriteWholeFile(const std::string& path, const std::string& bytes);
