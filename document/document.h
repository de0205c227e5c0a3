// The editor's document: its one song and what belongs with it (file, saved state, output
// device, clipboard, undo history). The lowest room of the editor; owned by the GUI thread.
#pragma once

#include "edit_history.h"
#include "tonewerk_engine.h"

#include <cstdint>
#include <string>

// The song that a new document gets.
constexpr uint32_t kNewSongDivision = 16;

struct Clipboard {
    MidiEvent* events = nullptr;  // owned; released with MidiCleanEvents
    uint32_t count = 0;
    int32_t division = kNewSongDivision;
};

// A range of the song's time across every track, from startTick up to (not including) endTick.
// Empty (endTick <= startTick) when none is chosen.
struct TimeRange {
    uint32_t startTick = 0;
    uint32_t endTick = 0;
};
inline bool RangeChosen(const TimeRange& range) { return range.endTick > range.startTick; }

struct EditorDocument {
    MidiSong* song = nullptr;
    std::string currentPath;        // empty for a song never saved
    bool saved = true;
    // The history state that was last saved, or kNoSavedState; undo and redo compare with it.
    uint64_t savedStateId = 0;
    int32_t outputDevice = MIDI_DEVICE_DEFAULT;
    int32_t divisionCache = kNewSongDivision;  // the song's division, as the view scales by it
    Clipboard clipboard;
    EditHistory history;
    TimeRange range;  // the song's, not a track's; cleared by New and Open
};

extern EditorDocument g_document;

// Releases the song, the clipboard and the history.
void CloseDocument();
