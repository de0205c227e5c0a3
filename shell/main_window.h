// The main window: it builds the toolbar, the combo boxes and the piano roll, and takes them
// down again.
#pragma once

class Fl_Window;

// Builds the window and its controls (hidden) from the loaded text resources, with the view's
// drawing objects, and makes the shell the listener of change notices and shortcuts.
Fl_Window* CreateMainWindow();
void ShowMainWindow();
// Fills the device box. Listing devices loads the output modules and asks the sound system for
// its ports, so the window shows first and the list follows.
void ListOutputDevices();
// Closes the document (its recovery copy goes: the editor quits cleanly) and releases everything
// CreateMainWindow made.
void DestroyMainWindow();
