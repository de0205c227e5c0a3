/*
 * Steps the document back and forth through its recorded edits. The undo and redo deques each keep
 * their next step to replay at the back, and a replayed step crosses to the other deque, ready to
 * be replayed the opposite way. After each move the saved flag, the meter map and the views are
 * brought up to date.
 */
#include "undo_history.h"

#include "change_notice.h"
#include "document.h"
#include "edit_bracket.h"
#include "meter_map.h"
#include "resolution_change.h"
#include "tick_scaling.h"
#include "track_snapshot.h"

#include <deque>
#include <string>
#include <utility>

namespace {

// Replays the newest step of `from` and moves it to `to`.
bool Move(std::deque<EditStep>& from, std::deque<EditStep>& to) {
    EditHistory& history = g_document.history;
    if (from.empty() || EditDepth() > 0) return false;
    EditStep& step = from.back();
    // The replay turns the step round and may change its size, so the old size comes off the total
    // here and the new one is added afterwards.
    history.bytes -= step.bytes;
    const bool divisionChanges = step.songDivision != step.otherDivision;
    const bool ticksChange = divisionChanges && !step.slots.empty();
    // Copied before the replay, because the step holds the other side once it has run.
    const uint32_t divisionBefore = step.songDivision, divisionAfter = step.otherDivision;
    BeginEdit();
    const bool ok = ReplayStep(g_document.song, step);
    // A resolution change undone or redone takes the play position and the range along with the
    // ticks.
    if (ticksChange && divisionBefore > 0) {
        ScaleTimeRange(divisionAfter, divisionBefore);
        const uint64_t position = MidiGet(g_document.song, MIDI_SONG_POSITION_TICKS);
        if (position != MIDI_FAILURE)
            MidiSet(g_document.song, MIDI_SONG_POSITION_TICKS, ScaleTicks(position, divisionAfter, divisionBefore,
                                                                          TickRounding::Down));
    }
    EndEdit();
    if (divisionChanges) g_document.divisionCache = static_cast<int32_t>(divisionAfter);
    // A failed replay still went as far as it could; the step now holds the other side.
    history.bytes += step.bytes;
    to.push_back(std::move(step));
    from.pop_back();
    // Compared by state id, so undoing past a save and redoing back to it makes the document count
    // as saved again.
    g_document.saved = CurrentStateId(history) == g_document.savedStateId;
    RebuildMeterMap();
    NotifyChange(kNoticeRedraw | kNoticeScrollRanges | kNoticeTitle | kNoticeTracks);
    return ok;
}

}  // namespace

bool CanUndo() { return !g_document.history.undo.empty(); }
bool CanRedo() { return !g_document.history.redo.empty(); }

bool Undo() { return Move(g_document.history.undo, g_document.history.redo); }

bool Redo() { return Move(g_document.history.redo, g_document.history.undo); }

std::vector<std::string> HistoryStepNames() {
    const EditHistory& history = g_document.history;
    std::vector<std::string> names;
    for (const EditStep& step : history.undo) names.push_back(step.name);
    // The redo deque has the step undone last at its back, so it is read backwards. With A, B and
    // C done and two undone, undo holds A and redo holds C, B; the names come out as A, B, C.
    for (auto step = history.redo.rbegin(); step != history.redo.rend(); ++step) names.push_back(step->name);
    return names;
}

size_t HistoryPosition() { return g_document.history.undo.size(); }

bool GoToHistoryPosition(size_t position) {
    const EditHistory& history = g_document.history;
    if (position > history.undo.size() + history.redo.size()) return false;
    // At most one of the two loops runs, and each success changes the undo count by one. A failed
    // step ends the walk where it stands, with the steps already moved left as they are.
    while (history.undo.size() > position)
        if (!Undo()) return false;
    while (history.undo.size() < position)
        if (!Redo()) return false;
    return true;
}

void ClearHistory() {
    ReleaseHistory(g_document.history);
    // The id is taken after the release, from the emptied history. An unsaved document gets
    // kNoSavedState instead.
    g_document.savedStateId = g_document.saved ? CurrentStateId(g_document.history) : kNoSavedState;
}

void MarkSaved() {
    g_document.saved = true;
    g_document.savedStateId = CurrentStateId(g_document.history);
}
