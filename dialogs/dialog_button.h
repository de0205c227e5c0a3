// The parts of the program's small windows, their labels from the UI strings in the windows'
// font size: push buttons (for the default button, Enter is its key), labels, radio buttons and
// groups of controls.
#pragma once

#include <FL/Fl_Widget.H>

class Fl_Box;
class Fl_Button;
class Fl_Group;
class Fl_Round_Button;

Fl_Button* DialogButton(int x, int y, int width, int height, int label, Fl_Callback* callback, void* data,
                        bool isDefault = false);
// OK (the default button) and Cancel beside it, at a left and top given at a UI scale of 100 %.
void DialogOkCancel(int okLeft, int top, Fl_Callback* ok, Fl_Callback* cancel, void* data);
// Text at the left of its box, beside the field it names.
Fl_Box* DialogLabel(int x, int y, int width, int height, int label);
// One of a set: the radio buttons of one group turn each other off.
Fl_Round_Button* DialogRadioButton(int x, int y, int width, int height, int label, Fl_Callback* callback = nullptr,
                                   void* data = nullptr);
// A group of controls (a set of radio buttons, rows enabled together), to be ended by the
// caller. Enter passes it by for the window's default button: a plain group would take Enter
// to move the focus on whenever the pointer lies over it.
Fl_Group* DialogGroup(int x, int y, int width, int height);
