// The main window and its controls by id, as CreateMainWindow registers them, and the entries
// of the combo boxes.
#pragma once

#include "control_ids.h"

#include <string>
#include <vector>

class Fl_Window;
class Fl_Widget;

Fl_Window* MainWindow();
// The control with this id (control_ids.h), or null.
Fl_Widget* Control(int id);
void RegisterMainWindow(Fl_Window* window);
void RegisterControl(int id, Fl_Widget* widget);
// The window is gone: every pointer is dropped.
void ForgetControls();

// Fills a combo box with `texts`, one entry each, empty and equal texts included.
void SetComboEntries(int id, const std::vector<std::string>& texts);
// The selected entry of a combo box; -1 when the division box shows a value of its own.
int SelectedEntry(int id);
void SelectEntry(int id, int entry);
