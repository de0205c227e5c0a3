// The files of a copy of unsaved work (recovery_copy.h): the song as a whole Standard MIDI File,
// and beside it a record of the steps made since, each holding only the tracks it changed, so
// that keeping the copy up to date costs what an edit changed, not the whole song.
//
// The record starts with the size and a checksum of the whole file it goes with: a record left
// beside a newer whole file (a run that ended between writing the one and the other) is not
// applied to it. Each step then holds the song's division and, for each of its tracks, either
// the track of the state before that it is, or the track's chunk; a checksum closes each step.
// Plain bytes in and out: nothing here touches the song or the window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One track as a file holds it: its whole chunk, header and data.
using TrackChunk = std::shared_ptr<const std::string>;

// A state of the song as the copy holds it. States that share a track share its chunk.
struct CopiedSong {
    uint16_t division = 0;
    std::vector<TrackChunk> tracks;
};

// The song as a file of format 1.
std::string SongFileBytes(const CopiedSong& song);
// The start of a record of steps that goes with the whole file `fileBytes`.
std::string StepsHeader(const std::string& fileBytes);
// The step from `before` to `after`: a track of `after` whose chunk `before` holds (the same
// chunk, not equal bytes) is named by its place there, every other one is given whole.
std::string StepBytes(const CopiedSong& before, const CopiedSong& after);

// What reading a record of steps found.
struct StepsRead {
    // A step whose bytes are there but wrong: it and the steps after it were not applied. A
    // step cut short by the end of the file is no damage: its writing was interrupted.
    bool damaged = false;
    uint64_t damagedAtByte = 0;
};
// Applies to `song`, read from the whole file `fileBytes`, the steps of the record at `path`
// that goes with that file. Reads at most one step's bytes at a time; a file that is missing,
// not a regular file or of another file is no record.
StepsRead ApplySteps(const std::string& path, const std::string& fileBytes, CopiedSong* song);
