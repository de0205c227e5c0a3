// The main window's keyboard shortcuts. They are seen before the widget with the focus, so a
// shortcut works from the piano roll, a combo box or a button alike, and never reaches the
// piano roll as a note letter. The piano roll's own keys (arrows, Delete, Ctrl+A/C/X/V, the
// letters) reach it from any control of the window but a text field.
#pragma once

void InstallShortcuts();
void RemoveShortcuts();
// Runs the shortcut of `key` (an FLTK key code) with the modifier state `state`; false when
// no shortcut has that key.
bool RunShortcut(int key, int state);
// The menu's entry for the piano roll's Q, which quantizes at once (the quantize button opens
// the settings): it has no control of its own.
constexpr int kQuantizeNowEntry = -2;
// The key that runs command `id` (control_ids.h, or kQuantizeNowEntry), as the menu shows it:
// an FLTK shortcut value, modifiers plus key; 0 for a command without one.
int CommandShortcut(int id);
