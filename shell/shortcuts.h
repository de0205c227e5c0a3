// The main window's keyboard shortcuts. They are seen before the widget with the focus, so a
// shortcut works from the piano roll, a combo box or a button alike, and never reaches the
// piano roll as a note letter.
#pragma once

void InstallShortcuts();
void RemoveShortcuts();
// Runs the shortcut of `key` (an FLTK key code) with the modifier state `state`; false when
// no shortcut has that key.
bool RunShortcut(int key, int state);
