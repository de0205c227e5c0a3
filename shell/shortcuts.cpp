#include "shortcuts.h"

#include "controls.h"
#include "undo_history.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace {

constexpr int kModifiers = FL_SHIFT | FL_CTRL | FL_ALT | FL_META;

void UndoStep() { Undo(); }
void RedoStep() { Redo(); }

struct Shortcut {
    int key;
    int modifiers;
    void (*run)();
};

constexpr Shortcut kShortcuts[] = {
    {'z', FL_CTRL, UndoStep},
    {'z', FL_CTRL | FL_SHIFT, RedoStep},
    {'y', FL_CTRL, RedoStep},
};

int Dispatch(int event, Fl_Window* window) {
    if (event == FL_KEYBOARD && window != nullptr && window == MainWindow() && Fl::modal() == nullptr &&
        RunShortcut(Fl::event_key(), Fl::event_state()))
        return 1;
    return Fl::handle_(event, window);
}

}  // namespace

void InstallShortcuts() { Fl::event_dispatch(Dispatch); }

void RemoveShortcuts() {
    if (Fl::event_dispatch() == Dispatch) Fl::event_dispatch(nullptr);
}

bool RunShortcut(int key, int state) {
    for (const Shortcut& shortcut : kShortcuts) {
        if (shortcut.key != key || shortcut.modifiers != (state & kModifiers)) continue;
        shortcut.run();
        return true;
    }
    return false;
}
