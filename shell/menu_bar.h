// The menu bar above the toolbar: File, Edit, View, Track, Play, Tools and Help hold every
// command of the toolbar and those of the menu alone, each with the key that runs it, and File
// the recent files. Built from one table; the recent files, the check marks of the switches and
// modes, and what can be undone are read afresh whenever a menu opens.
#pragma once

class Fl_Menu_Bar;

// Makes the menu bar as a child of the window being built, across its top.
Fl_Menu_Bar* CreateMenuBar(int width);
// The menu bar, or null before it is made and after the window is gone.
Fl_Menu_Bar* MainMenuBar();
// Reads the entries afresh (called as a menu opens; tests call it to look at them).
void RebuildMenuBar();
void ForgetMenuBar();
