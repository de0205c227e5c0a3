/*
 * Builds the main window's menu bar from one constant table and turns each choice into a command.
 * The bar widget rebuilds its whole item array at each press or shortcut event, just before the
 * toolkit reads it, so check marks, the undo and redo states and the recent files match that
 * moment. The bar, the label texts and the items sit together in g_menu; the toolkit holds bare
 * pointers into the last two, so they have to outlive the widget's use of them.
 */
#include "menu_bar.h"

#include "command_table.h"
#include "control_ids.h"
#include "file_commands.h"
#include "recent_files.h"
#include "shortcuts.h"
#include "text_resources.h"
#include "toolbar_state.h"
#include "undo_history.h"
#include "view.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace {

// Bits that a line combines: kToggle | kDividerAfter is a checkable entry with a rule below it.
enum MenuFlag : unsigned { kPlain = 0, kDividerAfter = 1, kToggle = 2, kRadio = 4 };
// The line of the recent files' submenu.
constexpr int kRecentFilesLine = -1;

// Lines of one menu must stand next to each other: RebuildMenuBar opens a new title whenever
// `menu` differs from the line before.
struct MenuLine {
    int menu;  // the UI string of the menu's title
    int id;    // the command (control_ids.h), or kRecentFilesLine
    unsigned flags;
};

// The order here is the order on screen. Dividers do more than decorate: the toolkit ends a group
// of radio entries at a divider or at an entry that is no radio, so the one after kModeLast keeps
// the modes and the categories two separate groups.
constexpr MenuLine kMenuLines[] = {
    {kUiMenuFile, kCmdNew, kPlain},
    {kUiMenuFile, kCmdOpen, kPlain},
    {kUiMenuFile, kRecentFilesLine, kPlain},
    {kUiMenuFile, kCmdSave, kPlain},
    {kUiMenuFile, kCmdSaveAs, kDividerAfter},
    {kUiMenuFile, kCmdExportAudio, kDividerAfter},
    {kUiMenuFile, kCmdQuit, kPlain},
    {kUiMenuEdit, kCmdUndo, kPlain},
    {kUiMenuEdit, kCmdRedo, kDividerAfter},
    {kUiMenuEdit, kCmdCut, kPlain},
    {kUiMenuEdit, kCmdCopy, kPlain},
    {kUiMenuEdit, kCmdPaste, kPlain},
    {kUiMenuEdit, kCmdDelete, kPlain},
    {kUiMenuEdit, kCmdSelectAll, kDividerAfter},
    {kUiMenuEdit, kCmdTransposeUp, kPlain},
    {kUiMenuEdit, kCmdTransposeDown, kPlain},
    {kUiMenuEdit, kCmdOctaveUp, kPlain},
    {kUiMenuEdit, kCmdOctaveDown, kDividerAfter},
    {kUiMenuEdit, kQuantizeNowEntry, kPlain},
    {kUiMenuEdit, kCmdQuantize, kDividerAfter},
    {kUiMenuEdit, kCmdVelocity, kPlain},
    {kUiMenuEdit, kCmdHumanize, kPlain},
    {kUiMenuEdit, kCmdLegato, kPlain},
    {kUiMenuEdit, kCmdFixedLength, kPlain},
    {kUiMenuEdit, kCmdTransposeBy, kDividerAfter},
    {kUiMenuEdit, kCmdSelectKeys, kPlain},
    {kUiMenuEdit, kCmdSelectVelocities, kPlain},
    {kUiMenuEdit, kCmdSelectChannel, kPlain},
    {kUiMenuEdit, kCmdSelectSameKey, kDividerAfter},
    {kUiMenuEdit, kCmdInsertBars, kPlain},
    {kUiMenuEdit, kCmdInsertRangeTime, kPlain},
    {kUiMenuEdit, kCmdDeleteRangeTime, kPlain},
    {kUiMenuEdit, kCmdCopyRange, kPlain},
    {kUiMenuEdit, kCmdCutRange, kPlain},
    {kUiMenuEdit, kCmdPasteRangeInsert, kPlain},
    {kUiMenuEdit, kCmdPasteRangeOver, kPlain},
    {kUiMenuView, kCmdZoomIn, kPlain},
    {kUiMenuView, kCmdZoomOut, kPlain},
    {kUiMenuView, kCmdTallerKeys, kPlain},
    {kUiMenuView, kCmdShorterKeys, kDividerAfter},
    {kUiMenuView, kCmdTrackList, kToggle},
    {kUiMenuView, kCmdOtherTracks, kToggle},
    {kUiMenuView, kCmdOverview, kToggle},
    {kUiMenuView, kCmdNoteFields, kToggle | kDividerAfter},
    {kUiMenuView, kCmdEventList, kPlain},
    {kUiMenuView, kCmdMarkerList, kPlain},
    {kUiMenuView, kCmdUndoHistory, kDividerAfter},
    {kUiMenuView, kCmdLineTool, kToggle},
    {kUiMenuView, kCmdCurvedLines, kToggle | kDividerAfter},
    {kUiMenuView, kModeSelect, kRadio},
    {kUiMenuView, kModeSelect + 1, kRadio},
    {kUiMenuView, kModeSelect + 2, kRadio},
    {kUiMenuView, kModeSelect + 3, kRadio},
    {kUiMenuView, kModeSelect + 4, kRadio},
    {kUiMenuView, kModeSelect + 5, kRadio},
    {kUiMenuView, kModeSelect + 6, kRadio},
    {kUiMenuView, kModeSelect + 7, kRadio},
    {kUiMenuView, kModeLast, kRadio | kDividerAfter},
    {kUiMenuView, kCategoryProgram, kRadio},
    {kUiMenuView, kCategoryTempo, kRadio},
    {kUiMenuView, kCategoryText, kRadio},
    {kUiMenuView, kCategoryLyric, kRadio},
    {kUiMenuView, kCategoryMarker, kRadio},
    {kUiMenuView, kCategoryCuePoint, kRadio},
    {kUiMenuView, kCategoryOther, kRadio},
    {kUiMenuTrack, kCmdAddTrack, kPlain},
    {kUiMenuTrack, kCmdRemoveTrack, kPlain},
    {kUiMenuTrack, kCmdDuplicateTrack, kPlain},
    {kUiMenuTrack, kCmdMergeTracks, kPlain},
    {kUiMenuTrack, kCmdSplitByChannel, kPlain},
    {kUiMenuTrack, kCmdSplitByKey, kDividerAfter},
    {kUiMenuTrack, kCmdTrackName, kPlain},
    {kUiMenuTrack, kCmdTrackNumber, kPlain},
    {kUiMenuTrack, kCmdInstrumentName, kPlain},
    {kUiMenuTrack, kCmdCopyright, kDividerAfter},
    {kUiMenuTrack, kCmdMute, kToggle},
    {kUiMenuTrack, kCmdSolo, kToggle},
    {kUiMenuTrack, kCmdDrumTrack, kToggle},
    {kUiMenuPlay, kCmdPlay, kPlain},
    {kUiMenuPlay, kCmdPause, kPlain},
    {kUiMenuPlay, kCmdStop, kPlain},
    {kUiMenuPlay, kCmdRewind, kPlain},
    {kUiMenuPlay, kCmdToEnd, kDividerAfter},
    {kUiMenuPlay, kCmdLoop, kToggle | kDividerAfter},
    {kUiMenuPlay, kCmdRangeStart, kPlain},
    {kUiMenuPlay, kCmdRangeEnd, kPlain},
    {kUiMenuPlay, kCmdClearRange, kDividerAfter},
    {kUiMenuPlay, kCmdPreviousMarker, kPlain},
    {kUiMenuPlay, kCmdNextMarker, kPlain},
    {kUiMenuPlay, kCmdAddMarker, kDividerAfter},
    {kUiMenuPlay, kCmdRecord, kToggle},
    {kUiMenuPlay, kCmdCycleReplaces, kToggle},
    {kUiMenuPlay, kCmdThru, kToggle},
    {kUiMenuPlay, kCmdMetronome, kToggle},
    {kUiMenuPlay, kCmdStepInput, kToggle | kDividerAfter},
    {kUiMenuPlay, kCmdTransportOff, kRadio},
    {kUiMenuPlay, kCmdTransportFollow, kRadio},
    {kUiMenuPlay, kCmdTransportLead, kRadio | kDividerAfter},
    {kUiMenuPlay, kCmdMidiClock, kToggle},
    {kUiMenuTools, kCmdFilter, kPlain},
    {kUiMenuTools, kCmdDecoder, kDividerAfter},
    {kUiMenuTools, kCmdSettings, kPlain},
    {kUiMenuHelp, kCmdDocumentation, kPlain},
    {kUiMenuHelp, kCmdHelp, kDividerAfter},
    {kUiMenuHelp, kCmdAbout, kPlain},
};

// Opens the menus on a press or their Alt key, with their entries read afresh.
class MenuBarWidget : public Fl_Menu_Bar {
public:
    MenuBarWidget(int x, int y, int w, int h) : Fl_Menu_Bar(x, y, w, h) {}
    int handle(int event) override {
        // Before the base class, which opens the menu or looks for a matching shortcut in the
        // array as it then stands.
        if (event == FL_PUSH || event == FL_SHORTCUT) RebuildMenuBar();
        return Fl_Menu_Bar::handle(event);
    }
};

struct MenuParts {
    MenuBarWidget* bar = nullptr;
    std::deque<std::string> labels;  // a deque keeps the texts in place while it grows
    // Handed to the bar by address, so it may grow only inside a rebuild, which hands it over
    // again at the end.
    std::vector<Fl_Menu_Item> items;
};
MenuParts g_menu;

// The number itself travels in the pointer; it is cast back in the callbacks and never
// dereferenced.
void* IdData(intptr_t value) { return reinterpret_cast<void*>(value); }

void OnCommand(Fl_Widget*, void* id) { RunCommand(static_cast<int>(reinterpret_cast<intptr_t>(id))); }
void OnQuantizeNow(Fl_Widget*, void*) { QuantizeCurrentTrack(); }
// The index counts in the list as the last rebuild read it.
void OnRecentFile(Fl_Widget*, void* index) { OpenRecentSong(static_cast<size_t>(reinterpret_cast<intptr_t>(index))); }

// The pointer holds until the labels are cleared, at the next rebuild or in ForgetMenuBar.
const char* Keep(const std::string& label) { return g_menu.labels.emplace_back(label).c_str(); }

// A path as a menu shows it: "&" is the menu's underline mark, so a path's own is doubled.
std::string MenuText(const std::string& text) {
    std::string shown;
    // "R&B.mid" becomes "R&&B.mid", which shows as "R&B.mid".
    for (char c : text) shown += c == '&' ? std::string("&&") : std::string(1, c);
    return shown;
}

// Filling the fields directly, not through the menu's add(), keeps a "/" in a path from being read
// as a submenu separator. The fields left at zero make the entry take the bar's own font and text
// size.
Fl_Menu_Item Item(const char* label, int shortcut, Fl_Callback* callback, void* data, int flags) {
    Fl_Menu_Item item{};
    item.text = label;
    item.shortcut_ = shortcut;
    item.callback_ = callback;
    item.user_data_ = data;
    item.flags = flags;
    return item;
}

// A submenu's entries follow its title in the same flat array, up to an empty item. With no files
// the title is dimmed, and the empty item still follows.
void AddRecentFiles(int flags) {
    const std::vector<std::string> files = RecentFiles();
    g_menu.items.push_back(Item(Keep(UiString(kUiRecentFiles)), 0, nullptr, nullptr,
                                FL_SUBMENU | flags | (files.empty() ? FL_MENU_INACTIVE : 0)));
    // k = 0 gets the digit 1 and k = 9 the digit 0; from k = 10 the digits repeat.
    for (size_t k = 0; k < files.size(); ++k) {
        // The digit underlined: Alt+F, R, 1 opens the newest.
        const std::string label = "&" + std::to_string((k + 1) % 10) + "  " + MenuText(files[k]);
        g_menu.items.push_back(Item(Keep(label), 0, OnRecentFile, IdData(static_cast<intptr_t>(k)), 0));
    }
    g_menu.items.push_back(Fl_Menu_Item{});
}

// A checked toggle with a divider yields FL_MENU_DIVIDER | FL_MENU_TOGGLE | FL_MENU_VALUE. Plain
// lines never ask for a checked state.
int CommandFlags(const MenuLine& line) {
    int flags = (line.flags & kDividerAfter) ? FL_MENU_DIVIDER : 0;
    if (line.flags & kToggle) flags |= FL_MENU_TOGGLE;
    if (line.flags & kRadio) flags |= FL_MENU_RADIO;
    if ((line.flags & (kToggle | kRadio)) && ButtonChecked(line.id)) flags |= FL_MENU_VALUE;
    if ((line.id == kCmdUndo && !CanUndo()) || (line.id == kCmdRedo && !CanRedo())) flags |= FL_MENU_INACTIVE;
    return flags;
}

}  // namespace

Fl_Menu_Bar* CreateMenuBar(int width) {
    // The window still under construction adopts the new widget and deletes it; g_menu.bar only
    // refers to it.
    g_menu.bar = new MenuBarWidget(0, 0, width, MenuBarHeight());
    RebuildMenuBar();
    return g_menu.bar;
}

// Null before CreateMenuBar and after ForgetMenuBar, so callers that may run then have to test it.
Fl_Menu_Bar* MainMenuBar() { return g_menu.bar; }

void RebuildMenuBar() {
    if (!g_menu.bar) return;
    // From here until menu() below, the bar's array is out of date, so nothing in between may let
    // the toolkit draw or handle events.
    g_menu.labels.clear();
    g_menu.items.clear();
    int menu = -1;
    for (const MenuLine& line : kMenuLines) {
        if (line.menu != menu) {
            // Ends the menu before; the first title has none before it, which the start value -1
            // tells.
            if (menu >= 0) g_menu.items.push_back(Fl_Menu_Item{});
            menu = line.menu;
            g_menu.items.push_back(Item(Keep(UiString(menu)), 0, nullptr, nullptr, FL_SUBMENU));
        }
        if (line.id == kRecentFilesLine) {
            AddRecentFiles((line.flags & kDividerAfter) ? FL_MENU_DIVIDER : 0);
            continue;
        }
        // This entry takes its label from a UI string and calls QuantizeCurrentTrack directly,
        // where the other commands go through RunCommand.
        const bool quantizeNow = line.id == kQuantizeNowEntry;
        const int label = quantizeNow ? kUiQuantizeTitle : CommandLabel(line.id);
        g_menu.items.push_back(Item(Keep(UiString(label)), CommandShortcut(line.id), quantizeNow ? OnQuantizeNow : OnCommand,
                                    IdData(line.id), CommandFlags(line)));
    }
    // Two empty items: the first ends the last menu, the second the whole bar.
    g_menu.items.push_back(Fl_Menu_Item{});
    g_menu.items.push_back(Fl_Menu_Item{});
    // Last, because the bar keeps this address without copying the items, and each push_back above
    // may have moved them.
    g_menu.bar->menu(g_menu.items.data());
}

// Call it after the window is destroyed, since the bar reads these texts and items until then. It
// deletes no widget, and a later RebuildMenuBar returns at once.
void ForgetMenuBar() { g_menu = MenuParts{}; }
