// Undo and redo of the steps that the edit bracket records (edit_bracket.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

bool CanUndo();
bool CanRedo();
// Put the song back one step, or forward again. False when there is nothing to do, a bracket
// is open, or an engine call failed on the way.
bool Undo();
bool Redo();
// The names of every step, the undone ones after the done ones, oldest first; the first
// `HistoryPosition()` of them are done.
std::vector<std::string> HistoryStepNames();
size_t HistoryPosition();
// Undoes or redoes until the first `position` steps are done. False when a step could not be
// undone or redone, or `position` lies past the last step.
bool GoToHistoryPosition(size_t position);
// Drops every step (a new or newly opened song). The song's present state counts as saved
// when the document says it is.
void ClearHistory();
// The present state is the one on disk.
void MarkSaved();
