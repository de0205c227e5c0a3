// The editor's document: its one song and what belongs with it (file, saved state, output
// device, clipboard, undo history). The lowest room of the editor; owned by the GUI thread.
#pragma once

#include "edit_history.h"
#include "tonewerk_engine.h"

#include <cstdint>
#include <string>
#include <vector>

// The song that a new document gets.
constexpr uint32_t kNewSongDivision = 16;

struct Clipboard {
    MidiEvent* events = nullptr;  // owned; released with MidiCleanEvents
    uint32_t count = 0;
    int32_t division = kNewSongDivision;
};

// A section of time across every track, copied to be pasted elsewhere: per track, its events with
// ticks counted from the section's start (blocks owned, the engine's: released with
// MidiFreeBuffer), the section's length and the division it was copied at. Empty while
// lengthTicks is 0.
struct SectionClip {
    std::vector<std::vector<MidiEvent>> tracks;
    uint32_t lengthTicks = 0;
    int32_t division = kNewSongDivision;
};
// Releases the section's blocks and empties it.
void ReleaseSectionClip(SectionClip& clip);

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
    SectionClip sectionClip;
    EditHistory history;
    TimeRange range;  // the song's, not a track's; cleared by New and Open
};

extern EditorDocument g_document;

// Releases the song, the clipboards and the history.
void CloseDocument();
