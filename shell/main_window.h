// The main window: toolbar, combo boxes, scroll bars and the piano-roll view, and the small
// routines that keep them in step with the song.
#pragma once

class Fl_Window;
class Fl_Widget;
class Fl_Scrollbar;

Fl_Window* MainWindow();
// The child control with this id (buttons 0-47, combos 48-52, scroll bars 53-54), or null.
Fl_Widget* Control(int id);
Fl_Scrollbar* ScrollBar(int id);

void RunCommand(int id);          // a toolbar button or combo selection, by control id
void RequestRedraw();             // at most one repaint waits at any time
void RefreshToolbar();
void UpdateButtonStates();
void SetButtonCheck(int id, bool checked);
void UpdateTitle();
void SelectOutputDevice();
