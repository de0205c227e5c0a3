// The filter window: writes a new Standard MIDI File made of chosen tracks, kinds of events and
// a time range of the current song, or of everything but that range, optionally at 16 ticks per
// quarter note (edit/filtered_copy.h). The song in the editor does not change.
#pragma once

#include "tonewerk_engine.h"

#include <cstdint>
#include <string>
#include <vector>

// The entries of the kinds list: copyright notice, track names, sequence numbers, instrument
// names, notes, program changes, tempo changes, texts, lyrics, markers, cue points, pitch bend,
// control changes, other events.
constexpr int kFilterKindCount = 14;
uint64_t FilterKindFlags(int kind);

// What the window's fields hold. The times are minutes, seconds and milliseconds as typed;
// a field that is empty or not a number counts 0.
struct FilterForm {
    std::string outputPath;
    std::string fromMinutes = "00", fromSeconds = "00", fromMilliseconds = "000";
    std::string toMinutes, toSeconds, toMilliseconds;
    bool leaveOut = false;
    bool keepResolution = false;
    std::vector<bool> kinds;   // kFilterKindCount entries
    std::vector<bool> tracks;  // one per track
};

// The output file for the song's file `songPath`: "-filtered" before the extension of its
// name. A song never saved gets "Untitled-filtered.mid" in `folderForNewSong`.
std::string DefaultFilterOutputPath(const std::string& songPath, const std::string& folderForNewSong);
// The form as the window opens: the whole song, every track, every kind but other events.
FilterForm DefaultFilterForm(MidiSong* song, const std::string& songPath, const std::string& folderForNewSong);
// Checks the form and writes the file. 1 when it was written; 0 when the window is to stay open:
// the range is not valid, the user does not want an existing file replaced, or the write
// failed (the user is told why).
int RunFilter(MidiSong* song, const FilterForm& form);

// Shows the window for the current song and returns when it is closed. It closes itself when
// the editor's song is replaced meanwhile.
void OpenFilterWindow(const std::string& folderForNewSong);
