// The undo history's records. The edit room fills and replays them (edit/undo_history.h); they
// live with the document because New and Open replace them along with the song.
#pragma once

#include "tonewerk_engine.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// A copy of one track's events, with what the copy alone does not tell.
struct TrackSnapshot {
    MidiEvent* events = nullptr;  // owned; released with MidiCleanEvents
    uint32_t count = 0;
    // The true sizes of the blocks that show length 255, in event order: a long block's copy
    // cannot tell its size, the song can.
    std::vector<uint32_t> longBlockSizes;
    bool muted = false;
    bool soloed = false;
    uint64_t id = 0;  // the number that names the track (MIDI_TRACK_ID), which it keeps across undo
    size_t bytes = 0;  // memory the copy holds
    // The events from this index on hold no block, so that releasing a large copy reads no
    // further.
    uint32_t blocksEnd = UINT32_MAX;
};

// One track across an edit step: its index in the state the song shows now and in the state
// the step holds (-1 where the track does not exist on that side). `content` holds the other
// side's events where they differ from the song's, and wherever the track exists on the other
// side only.
struct TrackSlot {
    int32_t songIndex = -1;
    int32_t otherIndex = -1;
    bool hasContent = false;
    TrackSnapshot content;
};

// One undo step. Undoing and redoing replay the same record, which then holds the other side.
struct EditStep {
    uint64_t stateId = 0;  // names the song's state once the step is done
    std::vector<TrackSlot> slots;
    uint32_t songDivision = 0, otherDivision = 0;
    size_t bytes = 0;
    std::string name;  // what the step did, as the undo history lists it
};

// The oldest steps go first when either limit is passed.
constexpr size_t kHistoryStepLimit = 200;
constexpr size_t kHistoryByteLimit = size_t{256} << 20;
constexpr uint64_t kNoSavedState = UINT64_MAX;

struct EditHistory {
    std::deque<EditStep> undo, redo;  // the newest step at the back of each
    uint64_t baseStateId = 0;         // the state before the oldest undo step
    uint64_t nextStateId = 1;
    size_t bytes = 0;
};

void ReleaseSnapshot(TrackSnapshot& snapshot);
void ReleaseStep(EditStep& step);
// Drops every step; the song's present state gets a new id.
void ReleaseHistory(EditHistory& history);
// The id of the state the song is in now.
uint64_t CurrentStateId(const EditHistory& history);
