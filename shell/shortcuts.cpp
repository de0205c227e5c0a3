#include "shortcuts.h"

#include "command_table.h"
#include "controls.h"
#include "document.h"
#include "file_commands.h"
#include "undo_history.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace {

constexpr int kModifiers = FL_SHIFT | FL_CTRL | FL_ALT | FL_META;

void UndoStep() { Undo(); }
void RedoStep() { Redo(); }
void New() { RunCommand(kCmdNew); }
void Open() { RunCommand(kCmdOpen); }
void Save() { RunCommand(kCmdSave); }
void SaveAs() { RunCommand(kCmdSaveAs); }
void Quit() { RequestClose(); }
void UserGuide() { RunCommand(kCmdDocumentation); }
void Rewind() { RunCommand(kCmdRewind); }
void ToEnd() { RunCommand(kCmdToEnd); }

void PlayOrPause() {
    const bool playing = MidiGet(g_document.song, MIDI_SONG_STATE) == MIDI_STATE_PLAYING;
    RunCommand(playing ? kCmdPause : kCmdPlay);
}

struct Shortcut {
    int key;
    int modifiers;
    void (*run)();
};

constexpr Shortcut kShortcuts[] = {
    {'z', FL_CTRL, UndoStep},
    {'z', FL_CTRL | FL_SHIFT, RedoStep},
    {'y', FL_CTRL, RedoStep},
    {'n', FL_CTRL, New},
    {'o', FL_CTRL, Open},
    {'s', FL_CTRL, Save},
    {'s', FL_CTRL | FL_SHIFT, SaveAs},
    {'q', FL_CTRL, Quit},
    {' ', 0, PlayOrPause},
    {FL_Home, 0, Rewind},
    {FL_End, 0, ToEnd},
    {FL_F + 1, 0, UserGuide},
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
