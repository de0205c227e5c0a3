// A push button of the program's small windows: its label from the UI strings, the windows' font
// size, and, for the default button, Enter as its key.
#pragma once

#include <FL/Fl_Widget.H>

class Fl_Button;

Fl_Button* DialogButton(int x, int y, int width, int height, int label, Fl_Callback* callback, void* data,
                        bool isDefault = false);
