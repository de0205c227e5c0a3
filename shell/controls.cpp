/*
 * Keeps the main window, its widgets and the combo boxes' menu items in one record, and reaches
 * them by id. A box must be registered before it is filled or selected, because calls for a
 * missing one do nothing. The division box goes through its own functions, and the scroll bars
 * come from the view.
 */
#include "controls.h"

#include "division_combo.h"
#include "menu_entries.h"
#include "view.h"

#include <FL/Fl_Choice.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Window.H>

#include <array>

namespace {

struct Controls {
    Fl_Window* window = nullptr;
    std::array<Fl_Widget*, kControlCount> widgets{};
    // Indexed by id - kComboTrack, so box 60 uses slot 12. FLTK menus keep a pointer to their
    // items, so these must outlive their display.
    std::array<MenuEntries, kLastCommand + 1 - kComboTrack> entries;
};
Controls g_controls;

// The cast is unchecked: callers first rule out null, ids that are not boxes, and kComboDivision,
// which is not an Fl_Choice.
Fl_Choice* Choice(int id) { return static_cast<Fl_Choice*>(Control(id)); }

}  // namespace

Fl_Window* MainWindow() { return g_controls.window; }

Fl_Widget* Control(int id) {
    if (id == kScrollVertical || id == kScrollHorizontal) return ScrollBar(id);
    if (id < 0 || id >= kControlCount) return nullptr;
    return g_controls.widgets[static_cast<size_t>(id)];
}

void RegisterMainWindow(Fl_Window* window) { g_controls.window = window; }

void RegisterControl(int id, Fl_Widget* widget) {
    if (id >= 0 && id < kControlCount) g_controls.widgets[static_cast<size_t>(id)] = widget;
}

void ForgetControls() { g_controls = Controls{}; }

void SetComboEntries(int id, const std::vector<std::string>& texts) {
    if (!IsComboBox(id) || !Control(id)) return;
    const Fl_Menu_Item* items = FillMenuEntries(g_controls.entries[static_cast<size_t>(id - kComboTrack)], texts);
    if (id == kComboDivision) SetDivisionEntries(Control(id), items);
    else Choice(id)->menu(items);
}

int SelectedEntry(int id) {
    if (!IsComboBox(id) || !Control(id)) return -1;
    if (id == kComboDivision) return DivisionEntry(Control(id));
    return Choice(id)->value();
}

void SelectEntry(int id, int entry) {
    if (!IsComboBox(id) || !Control(id)) return;
    if (id == kComboDivision) SelectDivisionEntry(Control(id), entry);
    else Choice(id)->value(entry);
}
