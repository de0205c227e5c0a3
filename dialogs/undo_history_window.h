// The undo history: a window of its own beside the main one listing the song's undo steps by
// name, oldest first, after a first line for the state before them. The line of the song's
// present state is chosen; the steps after it are undone and shown slanted. Choosing a line
// undoes or redoes every step on the way to it. The list follows every change of the history.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class Fl_Window;

// Makes the window the first time, then shows and raises it. It hides when `owner` (the main
// window) does.
void ShowUndoHistory(Fl_Window* owner);
// Null before the first showing.
Fl_Window* UndoHistoryWindow();
void DestroyUndoHistoryWindow();

// What the list shows, for tests: a line per state, the first before every step.
std::vector<std::string> UndoHistoryLines();
// The line of the present state.
size_t UndoHistoryChosenLine();
// Chooses a line as a click does.
void ChooseUndoHistoryLine(size_t line);
