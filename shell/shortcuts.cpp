#include "shortcuts.h"

#include "command_table.h"
#include "controls.h"
#include "document.h"
#include "edit_bracket.h"
#include "input_commands.h"
#include "text_resources.h"
#include "track_list.h"
#include "view.h"

#include <FL/Fl.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Window.H>

namespace {

constexpr int kModifiers = FL_SHIFT | FL_CTRL | FL_ALT | FL_META;

struct Shortcut {
    int key;
    int modifiers;
    int id;  // the command it runs
};

// The first key of a command is the one its menu entry shows.
constexpr Shortcut kShortcuts[] = {
    {'z', FL_CTRL, kCmdUndo},
    {'z', FL_CTRL | FL_SHIFT, kCmdRedo},
    {'y', FL_CTRL, kCmdRedo},
    {'n', FL_CTRL, kCmdNew},
    {'o', FL_CTRL, kCmdOpen},
    {'s', FL_CTRL, kCmdSave},
    {'s', FL_CTRL | FL_SHIFT, kCmdSaveAs},
    {'e', FL_CTRL, kCmdExportAudio},
    {'q', FL_CTRL, kCmdQuit},
    {' ', 0, kCmdPlay},
    {FL_Home, 0, kCmdRewind},
    {FL_End, 0, kCmdToEnd},
    {FL_F + 1, 0, kCmdDocumentation},
    {FL_F + 8, 0, kCmdOverview},
    {FL_F + 9, 0, kCmdTrackList},
    // R is no piano letter; with Shift the take replaces what it plays over.
    {'r', 0, kCmdRecord},
    {'r', FL_SHIFT, kCmdRecord},
    // Plus is the key of "=" on most keyboards, with or without Shift.
    {'=', FL_CTRL, kCmdZoomIn},
    {'=', FL_CTRL | FL_SHIFT, kCmdZoomIn},
    {'+', FL_CTRL, kCmdZoomIn},
    {FL_KP + '+', FL_CTRL, kCmdZoomIn},
    {'-', FL_CTRL, kCmdZoomOut},
    {FL_KP + '-', FL_CTRL, kCmdZoomOut},
};

// Keys the piano roll handles itself (key_editing.cpp), shown beside their commands in the menu.
// The arrows and page keys move the selected notes as the transpose commands do (with none
// selected they scroll).
constexpr Shortcut kViewKeys[] = {
    {'x', FL_CTRL, kCmdCut},   {'c', FL_CTRL, kCmdCopy},       {'v', FL_CTRL, kCmdPaste},
    {FL_Delete, 0, kCmdDelete}, {'a', FL_CTRL, kCmdSelectAll},
    {FL_Up, 0, kCmdTransposeUp}, {FL_Down, 0, kCmdTransposeDown},
    {FL_Page_Up, 0, kCmdOctaveUp}, {FL_Page_Down, 0, kCmdOctaveDown},
    {'q', 0, kQuantizeNowEntry},
    // The time range's ends at the play position, the steps to the markers, a new marker.
    {'[', 0, kCmdRangeStart}, {']', 0, kCmdRangeEnd},
    {',', 0, kCmdPreviousMarker}, {'.', 0, kCmdNextMarker}, {'m', 0, kCmdAddMarker},
};

// Space plays, or pauses a song that plays, or ends a take.
void RunShortcutCommand(int id) {
    const bool playing = MidiGet(g_document.song, MIDI_SONG_STATE) == MIDI_STATE_PLAYING;
    if (id == kCmdPlay && Recording()) id = kCmdRecord;
    RunCommand(id == kCmdPlay && playing ? kCmdPause : id);
}

// A key that no shortcut took goes to the piano roll when the focus stands on another control
// of the window (a box just used, a button), unless that control takes typed text.
bool SendToView(int event) {
    Fl_Widget* view = ViewWidget();
    Fl_Widget* focus = Fl::focus();
    // The track list takes its own keys (Up, Down, typing a name).
    if (view == nullptr || focus == view || focus == TrackListWidget() || dynamic_cast<Fl_Input_*>(focus) != nullptr)
        return false;
    return view->handle(event) != 0;
}

// A box that takes typed text keeps the keys it types and edits with (Space, R, Home, End);
// keys with Ctrl or Alt and the function keys still run their commands.
bool TypedIntoBox() {
    const int key = Fl::event_key();
    return dynamic_cast<Fl_Input_*>(Fl::focus()) != nullptr && (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) == 0 &&
           !(key >= FL_F + 1 && key <= FL_F_Last);
}

// The menu label of the command that a key of the piano roll stands for; -1 for other keys.
int ViewKeyLabel(int key, int state) {
    for (const Shortcut& shortcut : kViewKeys)
        if (shortcut.key == key && shortcut.modifiers == (state & kModifiers))
            return shortcut.id == kQuantizeNowEntry ? kUiQuantizeTitle : CommandLabel(shortcut.id);
    return -1;
}

int HandleKey(int event, Fl_Window* window) {
    if (!TypedIntoBox() && (RunShortcut(Fl::event_key(), Fl::event_state()) || SendToView(event))) return 1;
    return Fl::handle_(event, window);
}

int Dispatch(int event, Fl_Window* window) {
    const bool main = window != nullptr && window == MainWindow() && Fl::modal() == nullptr;
    if (main && event == FL_KEYBOARD) {
        // The undo step of a piano-roll key takes the name of the command it stands for.
        const int label = ViewKeyLabel(Fl::event_key(), Fl::event_state());
        if (label >= 0) SetCommandStepName(UiString(label).c_str());
        const int handled = HandleKey(event, window);
        if (label >= 0) SetCommandStepName(nullptr);
        return handled;
    }
    if (main && event == FL_KEYUP && SendToView(event)) return 1;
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
        RunShortcutCommand(shortcut.id);
        return true;
    }
    return false;
}

int CommandShortcut(int id) {
    for (const Shortcut& shortcut : kShortcuts)
        if (shortcut.id == id) return shortcut.modifiers | shortcut.key;
    for (const Shortcut& shortcut : kViewKeys)
        if (shortcut.id == id) return shortcut.modifiers | shortcut.key;
    return 0;
}
