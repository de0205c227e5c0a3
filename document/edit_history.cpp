/*
 * Frees undo records from the history down through steps to track snapshots, resetting each record
 * so that it can be released again.
 */
#include "edit_history.h"

#include <algorithm>

void ReleaseSnapshot(TrackSnapshot& snapshot) {
    // With 1000 events and blocksEnd 10, only the first 10 are gone through.
    if (snapshot.events) MidiCleanEvents(std::min(snapshot.count, snapshot.blocksEnd), snapshot.events);
    snapshot = TrackSnapshot{};
}

void ReleaseStep(EditStep& step) {
    for (TrackSlot& slot : step.slots) ReleaseSnapshot(slot.content);
    step = EditStep{};
}

void ReleaseHistory(EditHistory& history) {
    for (EditStep& step : history.undo) ReleaseStep(step);
    for (EditStep& step : history.redo) ReleaseStep(step);
    history.undo.clear();
    history.redo.clear();
    history.bytes = 0;
    // A fresh id keeps states recorded earlier from matching this one.
    history.baseStateId = history.nextStateId++;
}

uint64_t CurrentStateId(const EditHistory& history) {
    return history.undo.empty() ? history.baseStateId : history.undo.back().stateId;
}
