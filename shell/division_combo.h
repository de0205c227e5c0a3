// The editable division box (combo 51): an input field with a drop-down list of divisions.
#pragma once

#include <string>

class Fl_Widget;
struct Fl_Menu_Item;

Fl_Widget* CreateDivisionCombo(int x, int y, int w, int h, int fontSize);
// The entries; `items` stays the caller's and must live as long as it is shown.
void SetDivisionEntries(Fl_Widget* combo, const Fl_Menu_Item* items);
// Selected entry, -1 when the field shows a value that is not an entry.
int DivisionEntry(Fl_Widget* combo);
void SelectDivisionEntry(Fl_Widget* combo, int entry);
// Shows `text` in the field with no entry selected.
void ShowDivisionText(Fl_Widget* combo, const std::string& text);
std::string DivisionText(Fl_Widget* combo);
