/*
 * Wraps an Fl_Input_Choice, whose text field and list button hold separate values, behind plain
 * Fl_Widget pointers; the casts are unchecked, so only widgets from CreateDivisionCombo may be
 * passed.
 */
#include "division_combo.h"

#include <FL/Fl_Input_Choice.H>

namespace {

Fl_Input_Choice* Combo(Fl_Widget* widget) { return static_cast<Fl_Input_Choice*>(widget); }

}  // namespace

Fl_Widget* CreateDivisionCombo(int x, int y, int w, int h, int fontSize) {
    auto* combo = new Fl_Input_Choice(x, y, w, h);
    combo->textsize(fontSize);
    combo->menubutton()->textsize(fontSize);
    return combo;
}

void SetDivisionEntries(Fl_Widget* combo, const Fl_Menu_Item* items) { Combo(combo)->menubutton()->menu(items); }

int DivisionEntry(Fl_Widget* combo) { return Combo(combo)->menubutton()->value(); }

void SelectDivisionEntry(Fl_Widget* combo, int entry) { Combo(combo)->value(entry); }

void ShowDivisionText(Fl_Widget* combo, const std::string& text) {
    // Setting the text leaves the button's selection alone, so without this DivisionEntry would
    // still return the old entry.
    Combo(combo)->menubutton()->value(-1);
    Combo(combo)->value(text.c_str());
}

std::string DivisionText(Fl_Widget* combo) { return Combo(combo)->value(); }
