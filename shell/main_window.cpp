#include "main_window.h"

#include "change_notice.h"
#include "combo_values.h"
#include "command_table.h"
#include "controls.h"
#include "division_combo.h"
#include "document.h"
#include "event_list_window.h"
#include "file_commands.h"
#include "grid_names.h"
#include "help_window.h"
#include "marker_window.h"
#include "idle_loop.h"
#include "input_commands.h"
#include "menu_bar.h"
#include "midi_out.h"
#include "recovery_copy.h"
#include "settings.h"
#include "shortcuts.h"
#include "text_resources.h"
#include "toolbar_state.h"
#include "track_list.h"
#include "track_list_menu.h"
#include "transport_sync.h"
#include "undo_history_window.h"
#include "view.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Toolbar geometry, in pixels at a UI scale of 100 %, from the top of the toolbar below the menu
// bar; Scaled() lays it out.
constexpr int kButtonSize = 24;
constexpr int kSecondRowTop = 28;
constexpr int kComboTop = 56;
constexpr int kComboHeight = 22;
// The fourth row: the input box, recording and input switches, and the views of every track.
constexpr int kFourthRowTop = 84;
constexpr int kFontSize = 12;
// A checked (active) mode or switch button shows pressed and tinted.
const Fl_Color kCheckedColour = fl_rgb_color(176, 204, 240);


// Runs of toolbar buttons: ids first..last side by side from (x, y).
struct ButtonRun {
    int first, last, x, y;
};
constexpr ButtonRun kButtonRuns[] = {
    {kCmdNew, kCmdSaveAs, 0, 0},          {kCmdFilter, kCmdDecoder, 96, 0},
    {kCmdPlay, kCmdStop, 148, 0},         {kCmdMute, kCmdLoop, 272, 0},
    {kCmdAddTrack, kCmdRemoveTrack, 348, 0}, {kCmdCopyright, kCmdInstrumentName, 400, 0},
    {kCmdHelp, kCmdHelp, 500, 0},         {kCmdDocumentation, kCmdDocumentation, 524, 0},
    {kCmdAbout, kCmdAbout, 548, 0},       {kCmdCut, kCmdSelectAll, 0, kSecondRowTop},
    {kCmdTransposeUp, kCmdOctaveDown, 124, kSecondRowTop}, {kCmdQuantize, kCmdQuantize, 220, kSecondRowTop},
    {kModeSelect, kModeLast, 248, kSecondRowTop}, {kCategoryProgram, kCategoryOther, 468, kSecondRowTop},
    {kCmdRecord, kCmdStepInput, 132, kFourthRowTop}, {kCmdTrackList, kCmdOverview, 236, kFourthRowTop},
};

struct ComboPlace {
    int id, x, y, width;
};
// The grid box is wide enough for "1/16 dotted"; the device box, whose names are long anyway,
// gave it room.
constexpr ComboPlace kCombos[] = {
    {kComboTrack, 0, kComboTop, 128}, {kComboDevice, 132, kComboTop, 104}, {kComboZoom, 240, kComboTop, 64},
    {kComboDivision, 308, kComboTop, 96}, {kComboLane, 408, kComboTop, 128}, {kComboGrid, 540, kComboTop, 96},
    {kComboInput, 0, kFourthRowTop + 1, 128},
};

// Single-buffered: the view paints through a back buffer of its own.
class MainWindowWidget : public Fl_Window {
public:
    MainWindowWidget(int x, int y, int w, int h) : Fl_Window(x, y, w, h) {}
    // Files dropped anywhere on the window are opened.
    int handle(int event) override {
        switch (event) {
        case FL_DND_ENTER:
        case FL_DND_DRAG:
        case FL_DND_LEAVE:
            return 1;
        case FL_DND_RELEASE:
            // The dropped text comes as a paste to the widget below the pointer: this window.
            Fl::belowmouse(this);
            return 1;
        case FL_PASTE:
            OpenDroppedFile(Fl::event_text() ? Fl::event_text() : "");
            return 1;
        default:
            return Fl_Window::handle(event);
        }
    }
    void resize(int x, int y, int w, int h) override {
        // The toolbar keeps its pixel positions; only the piano roll follows the window's size,
        // and a window that only moved keeps its layout.
        const bool sized = w != this->w() || h != this->h();
        Fl_Widget::resize(x, y, w, h);
        if (sized && MainMenuBar()) MainMenuBar()->size(w, MenuBarHeight());
        if (sized) ResizeView(ToolbarHeight(), w, h);
    }
};

struct WindowParts {
    std::unique_ptr<MainWindowWidget> window;
    std::vector<std::unique_ptr<Fl_PNG_Image>> icons;
};
WindowParts g_parts;

void OnControl(Fl_Widget*, void* id) { RunCommand(static_cast<int>(reinterpret_cast<intptr_t>(id))); }

void OnCloseRequest(Fl_Widget*, void*) {
    // FLTK also closes a window on Escape; here Escape belongs to the piano roll.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    RequestClose();
}

void* IdData(int id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }

void BuildButtons() {
    for (const ButtonRun& run : kButtonRuns) {
        for (int id = run.first; id <= run.last; ++id) {
            const int size = Scaled(kButtonSize);
            auto* button = new Fl_Button(Scaled(run.x + (id - run.first) * kButtonSize),
                                         MenuBarHeight() + Scaled(run.y), size, size);
            button->down_box(FL_DOWN_BOX);
            button->selection_color(kCheckedColour);
            button->callback(OnControl, IdData(id));
            // Buttons 0-17 and the quantize button hand the keyboard back to the piano roll; the
            // mode buttons keep it.
            if (id <= kCmdInstrumentName || id == kCmdQuantize) button->clear_visible_focus();
            RegisterControl(id, button);
        }
    }
}

void LoadIcons() {
    for (int id = 0; id < kControlCount; ++id) {
        const std::string& file = ButtonIconFile(id);
        if (!IsButton(id) || file.empty()) continue;
        auto icon = std::make_unique<Fl_PNG_Image>(DataFile(ScaledIconFile(file)).c_str());
        if (icon->fail()) continue;
        Control(id)->image(icon.get());
        g_parts.icons.push_back(std::move(icon));
    }
}

// Entry 0 is the default device (-1), which has no name of its own: the box's tool tip
// ("MIDI output device") names it.
std::string DefaultDeviceEntry() { return TipText(kComboDevice); }

void BuildCombos() {
    for (const ComboPlace& place : kCombos) {
        Fl_Widget* widget;
        const int x = Scaled(place.x), y = MenuBarHeight() + Scaled(place.y);
        if (place.id == kComboDivision) {
            widget = CreateDivisionCombo(x, y, Scaled(place.width), Scaled(kComboHeight), Scaled(kFontSize));
        } else {
            auto* combo = new Fl_Choice(x, y, Scaled(place.width), Scaled(kComboHeight));
            combo->textsize(Scaled(kFontSize));
            widget = combo;
        }
        widget->callback(OnControl, IdData(place.id));
        RegisterControl(place.id, widget);
    }
    std::vector<std::string> zoom, division, lanes, grids;
    for (int k = 0; k < ComboEntryCount(kComboZoom); ++k) zoom.push_back(std::to_string(ComboValue(kComboZoom, k)) + "%");
    for (int k = 0; k < ComboEntryCount(kComboDivision); ++k)
        division.push_back(std::to_string(ComboValue(kComboDivision, k)) + UiString(kUiTicks));
    for (int k = 0; k < ComboEntryCount(kComboLane); ++k) lanes.push_back(ControllerName(k));
    for (int k = 0; k < ComboEntryCount(kComboGrid); ++k) grids.push_back(GridName(ComboValue(kComboGrid, k)));
    SetComboEntries(kComboZoom, zoom);
    SetComboEntries(kComboDivision, division);
    SetComboEntries(kComboLane, lanes);
    SetComboEntries(kComboGrid, grids);
    SetComboEntries(kComboDevice, {DefaultDeviceEntry()});
    // The inputs are listed after the first paint; until then, and whenever none is chosen, the
    // box says so.
    SetComboEntries(kComboInput, {UiString(kUiNoInput)});
    SelectEntry(kComboInput, 0);
}

struct WindowPlace {
    int x, y, w, h;
};

// The remembered size and place, else the whole screen.
WindowPlace StartPlace() {
    int x, y, w, h;
    if (RememberedWindowPlace(&x, &y, &w, &h))
        return {x, y, std::max(w, Scaled(kSmallestWindowWidth)), std::max(h, Scaled(kSmallestWindowHeight))};
    return {Fl::x(), Fl::y(), Fl::w(), Fl::h()};
}

}  // namespace

Fl_Window* CreateMainWindow() {
    // Made where it shows: a window the system has placed once may hear of that place only
    // after a move asked for later.
    const WindowPlace place = StartPlace();
    g_parts.window = std::make_unique<MainWindowWidget>(place.x, place.y, place.w, place.h);
    MainWindowWidget* window = g_parts.window.get();
    RegisterMainWindow(window);
    ListenForChanges();
    InstallShortcuts();
    window->copy_label(UiString(kUiProgramName).c_str());
    window->callback(OnCloseRequest);
    CreateViewWidgets(ToolbarHeight(), window->w(), window->h());
    SetTrackListMenu(ShowTrackListMenu);
    CreateMenuBar(window->w())->textsize(Scaled(kFontSize + 2));
    BuildCombos();
    BuildButtons();
    window->end();
    window->size_range(Scaled(kSmallestWindowWidth), Scaled(kSmallestWindowHeight));

    LoadIcons();
    for (int id = 0; id < kTipCount; ++id)
        if (!TipText(id).empty() && Control(id)) Control(id)->tooltip(TipText(id).c_str());
    CreateDrawingObjects();
    LayoutView(ToolbarHeight(), window->w(), window->h());
    return window;
}

void ListOutputDevices() {
    // Where a JACK server runs, the system's MIDI ports the default would open are heard by no
    // program of JACK's: the entry says so.
    std::vector<std::string> devices{midi_out_default_unheard() ? UiString(kUiDefaultOutputUnderJack) : DefaultDeviceEntry()};
    for (int32_t device = 0; device < midi_out_count(); ++device) devices.push_back(midi_out_name(device));
    SetComboEntries(kComboDevice, devices);
    SelectEntry(kComboDevice, g_document.outputDevice + 1);
}

void ShowMainWindow() {
    Fl_Window* window = MainWindow();
    const WindowPlace place = StartPlace();
    window->resize(place.x, place.y, place.w, place.h);
    window->show();
    FocusView();
}

void DestroyMainWindow() {
    StopTransportSync();
    CloseInput();
    StopRecoveryCopies();
    StopIdleWork();
    RemoveShortcuts();
    SetChangeListener(nullptr);
    // The window goes first: until its controls are destroyed they read the item arrays, icons
    // and song that the lines below release.
    g_parts.window.reset();
    DestroyHelpWindow();
    DestroyMarkerListWindow();
    DestroyEventListWindow();
    DestroyUndoHistoryWindow();
    ForgetMenuBar();
    ForgetViewWidgets();
    ForgetControls();
    g_parts = WindowParts{};
    ReleaseDrawingObjects();
    CloseDocument();
}
