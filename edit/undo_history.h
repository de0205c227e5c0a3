// Undo and redo of the steps that the edit bracket records (edit_bracket.h).
#pragma once

bool CanUndo();
bool CanRedo();
// Put the song back one step, or forward again. False when there is nothing to do, a bracket
// is open, or an engine call failed on the way.
bool Undo();
bool Redo();
// Drops every step (a new or newly opened song). The song's present state counts as saved
// when the document says it is.
void ClearHistory();
// The present state is the one on disk.
void MarkSaved();
