// The main window: toolbar, combo boxes, scroll bars and the piano-roll view, and the small
// routines that keep them in step with the song.
#pragma once

#include <string>

class Fl_Window;
class Fl_Widget;
class Fl_Scrollbar;

// Builds the window and its controls (hidden) from the loaded text resources; the view's
// drawing objects are created too. DestroyMainWindow closes the song and releases them.
Fl_Window* CreateMainWindow();
void ShowMainWindow();
void DestroyMainWindow();

Fl_Window* MainWindow();
// The child control with this id (buttons 0-47, combos 48-52, scroll bars 53-54), or null.
Fl_Widget* Control(int id);
Fl_Scrollbar* ScrollBar(int id);
// The widget that shows the piano roll and takes the keyboard focus.
Fl_Widget* ViewWidget();

void RunCommand(int id);          // a toolbar button or combo selection, by control id
void RequestRedraw();             // at most one repaint waits at any time
bool RedrawPending();
void RefreshToolbar();
void UpdateButtonStates();
void SetButtonCheck(int id, bool checked);
bool ButtonChecked(int id);
void UpdateTitle();
std::string TitleText();
void SelectOutputDevice();
// Closing the window: asks to save, then hides it, which ends the event loop.
void RequestClose();
// Starts the playback follower when the song plays or its state changed since it last ran: it
// runs FollowPlayback about 60 times a second while the song plays, and nothing runs while idle.
void WatchPlayer();
// True while the playback follower is scheduled.
bool FollowingPlayback();

// How often the view widget has been drawn by the window system; the start-up benchmark waits
// for the first time.
unsigned ViewPaintCount();
