#include "main_window.h"

#include "division_combo.h"
#include "editor_state.h"
#include "file_commands.h"
#include "input_box.h"
#include "meta_texts.h"
#include "midi_out.h"
#include "modal_questions.h"
#include "text_resources.h"
#include "view.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Scrollbar.H>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Toolbar geometry, in pixels.
constexpr int kButtonSize = 24;
constexpr int kSecondRowTop = 28;
constexpr int kComboTop = 56;
constexpr int kComboHeight = 22;
constexpr int kMinimumWidth = 640, kMinimumHeight = 400;
constexpr int kFontSize = 12;
// A checked (active) mode or switch button shows pressed and tinted.
const Fl_Color kCheckedColour = fl_rgb_color(176, 204, 240);

constexpr int kZoomEntries = 200;      // 5% .. 1000%
constexpr int kZoomStep = 5;
constexpr int kDivisionEntries = 200;  // 16 .. 3200 ticks
constexpr int kDivisionStep = 16;
constexpr int kFollowRate = 60;        // repaints per second while the song plays
constexpr int kMaxTextBytes = 255;     // a meta event's text

// UI strings of the main window.
enum : int {
    kUiChannelPrefix = 9, kUiError = 29, kUiProgramName = 38, kUiTicks = 43, kUiModified = 44,
    kUiQuitCaption = 45, kUiCopyrightTitle = 46, kUiCopyrightPrompt = 47, kUiTrackNameTitle = 48,
    kUiTrackNamePrompt = 49, kUiTrackNumberTitle = 50, kUiTrackNumberPrompt = 51, kUiNoSuchTrack = 52,
    kUiInstrumentTitle = 53, kUiInstrumentPrompt = 54, kUiAboutText = 55, kUiAboutCaption = 56,
    kUiUntitled = 57,
};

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
    {kCmdTransposeUp, kCmdOctaveDown, 124, kSecondRowTop}, {kModeSelect, kModeLast, 224, kSecondRowTop},
    {kCategoryProgram, kCategoryOther, 444, kSecondRowTop},
};

struct ComboPlace {
    int id, x, width;
};
constexpr ComboPlace kCombos[] = {
    {kComboTrack, 0, 128}, {kComboDevice, 132, 180}, {kComboZoom, 316, 64},
    {kComboDivision, 384, 96}, {kComboLane, 484, 128},
};

// The piano roll: paints through the view and keeps the pointer state the view reads.
unsigned viewPaints = 0;  // paints of the view widget, for the start-up benchmark

class PianoRollWidget : public Fl_Widget {
public:
    PianoRollWidget(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
    void draw() override {
        PaintView();
        ++viewPaints;
    }
    int handle(int event) override;
};

// Single-buffered: the view paints through a back buffer of its own.
class MainWindowWidget : public Fl_Window {
public:
    MainWindowWidget(int w, int h) : Fl_Window(w, h) {}
    void resize(int x, int y, int w, int h) override;
};

// A combo's entries. The widget points into `items`, whose texts point into `labels`, so both
// stay until the next fill. (Fl_Menu_::add would merge entries of equal text and drop empty
// ones, which would break the link between entry and track or device.)
struct ComboEntries {
    std::vector<std::string> labels;
    std::vector<Fl_Menu_Item> items;
};

struct MainWindowParts {
    std::unique_ptr<MainWindowWidget> window;
    PianoRollWidget* view = nullptr;
    std::array<Fl_Widget*, kControlCount> controls{};
    std::vector<std::unique_ptr<Fl_PNG_Image>> icons;
    std::array<ComboEntries, kLastCommand + 1 - kComboTrack> entries;
    std::string title;
    bool redrawPending = false;
    bool following = false;
    int lastPlayerState = 0;
};

MainWindowParts& Parts() {
    static MainWindowParts parts;
    return parts;
}

ComboEntries& EntriesOf(int id) { return Parts().entries[static_cast<size_t>(id - kComboTrack)]; }

MidiSong* Song() { return g_editor.song; }

Fl_Choice* Choice(int id) { return static_cast<Fl_Choice*>(Control(id)); }
Fl_Widget* DivisionCombo() { return Control(kComboDivision); }

void Suspend() {
    MidiSuspend(Song(), 1);
    MidiSilence(Song());
}

void Resume() { MidiResume(Song(), 1); }

const Fl_Menu_Item* FillEntries(int id, const std::vector<std::string>& texts) {
    ComboEntries& entries = EntriesOf(id);
    entries.labels.clear();
    for (const std::string& text : texts) {
        std::string label;
        for (char c : text) label += c == '&' ? "&&" : std::string(1, c);  // '&' marks a shortcut
        entries.labels.push_back(label);
    }
    entries.items.assign(texts.size() + 1, Fl_Menu_Item{});
    for (size_t i = 0; i < texts.size(); ++i) entries.items[i].text = entries.labels[i].c_str();
    return entries.items.data();
}

void SetEntries(int id, const std::vector<std::string>& texts) {
    const Fl_Menu_Item* items = FillEntries(id, texts);
    if (id == kComboDivision) SetDivisionEntries(Control(id), items);
    else Choice(id)->menu(items);
}

void Repaint() {
    if (Parts().view) Parts().view->redraw();
}

void FocusView() {
    if (Parts().view) Parts().view->take_focus();
}

void FollowTimer(void*);

// Schedules the follower when the song plays or its state changed since the follower last ran.
void KeepFollowing() {
    MainWindowParts& parts = Parts();
    if (parts.following) return;
    int state = static_cast<int>(MidiGet(Song(), MIDI_SONG_STATE));
    if (state == MIDI_STATE_PLAYING || state != parts.lastPlayerState) {
        parts.following = true;
        Fl::add_timeout(0, FollowTimer);
    }
}

void FollowTimer(void*) {
    MainWindowParts& parts = Parts();
    int state = static_cast<int>(MidiGet(Song(), MIDI_SONG_STATE));
    if (state != parts.lastPlayerState || state == MIDI_STATE_PLAYING) FollowPlayback();
    parts.lastPlayerState = state;
    if (state == MIDI_STATE_PLAYING) {
        Fl::repeat_timeout(1.0 / kFollowRate, FollowTimer);
    } else {
        parts.following = false;
    }
}

// Every change that asks for a redraw may also have started or stopped the player.
void RedrawTimer(void*) {
    Parts().redrawPending = false;
    Repaint();
    KeepFollowing();
}

void OnButton(Fl_Widget*, void* id) { RunCommand(static_cast<int>(reinterpret_cast<intptr_t>(id))); }

void OnCloseRequest(Fl_Widget*, void*) {
    // FLTK also closes a window on Escape; here Escape belongs to the piano roll.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    RequestClose();
}

void EditText(uint16_t track, uint64_t flag, int titleLine, int promptLine, bool refresh) {
    std::string text = ReadMetaText(track, flag);
    if (InputBox(MainWindow(), UiString(titleLine), UiString(promptLine), text, kMaxTextBytes) == kInputBoxOk) {
        Suspend();
        ReplaceMetaText(track, flag, text);
        Resume();
        if (refresh) RefreshToolbar();
    }
    Repaint();
}

void EditTrackNumber() {
    uint8_t buffer[kMaxTextBytes + 1] = {};
    long number = -1;
    if (AccessMetaEvent(kMetaRead, g_view.currentTrack, kWholeTrack, MIDI_FLAG_SEQUENCE_NUMBER, buffer,
                        sizeof buffer))
        number = (buffer[0] << 8) | buffer[1];
    std::string text = std::to_string(number);
    if (InputBox(MainWindow(), UiString(kUiTrackNumberTitle), UiString(kUiTrackNumberPrompt), text,
                 kMaxTextBytes) != kInputBoxOk) {
        Repaint();
        return;
    }
    uint16_t target = static_cast<uint16_t>(std::strtoll(text.c_str(), nullptr, 10));
    if (target >= MidiGet(Song(), MIDI_SONG_TRACK_COUNT)) {
        modal_message(UiString(kUiNoSuchTrack), UiString(kUiError), ModalButtons::Ok, ModalIcon::Information);
        return;
    }
    Suspend();
    MidiTrackSet(Song(), g_view.currentTrack, MIDI_TRACK_POSITION, target);
    g_view.currentTrack = target;
    RenumberTracks();
    Resume();
    RefreshToolbar();
    Repaint();
}

void GoToEnd() {
    Suspend();
    int64_t end = static_cast<int64_t>(MidiGet(Song(), MIDI_SONG_END_TICK));
    int64_t position = std::max<int64_t>(end - g_view.visibleTicks, 0);
    g_view.scrollTick = static_cast<int32_t>(position);
    MidiSet(Song(), MIDI_SONG_POSITION_TICKS, static_cast<uint64_t>(position));
    if (Fl_Scrollbar* bar = ScrollBar(kScrollHorizontal)) bar->value(static_cast<int>(position));
    Resume();
}

void Rewind() {
    Suspend();
    MidiReset(Song());
    g_view.scrollTick = 0;
    if (Fl_Scrollbar* bar = ScrollBar(kScrollHorizontal)) bar->value(0);
    Resume();
}

int SelectedIndex(int id) {
    if (id == kComboDivision) return DivisionEntry(DivisionCombo());
    return Choice(id)->value();
}

void RunComboCommand(int id) {
    int index = SelectedIndex(id);
    switch (id) {
    case kComboTrack:
        if (index >= 0) g_view.currentTrack = static_cast<uint16_t>(index);
        UpdateButtonStates();
        break;
    case kComboDevice:
        if (index >= 0) SelectOutputDevice();
        break;
    case kComboZoom:
        if (index >= 0) g_view.zoom = kZoomStep * index + kZoomStep;
        break;
    case kComboLane:
        if (index >= 0) g_view.controllerLane = index - 2;
        break;
    default:  // the division box: rescaling the song is not wired yet
        break;
    }
    RequestRedraw();
}

void BuildButtons(MainWindowParts& parts) {
    for (const ButtonRun& run : kButtonRuns) {
        for (int id = run.first; id <= run.last; ++id) {
            auto* button = new Fl_Button(run.x + (id - run.first) * kButtonSize, run.y, kButtonSize, kButtonSize);
            button->down_box(FL_DOWN_BOX);
            button->selection_color(kCheckedColour);
            button->callback(OnButton, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
            // Buttons 0-17 hand the keyboard back to the piano roll; the mode buttons keep it.
            if (id <= kCmdInstrumentName) button->clear_visible_focus();
            parts.controls[static_cast<size_t>(id)] = button;
        }
    }
}

void LoadIcons(MainWindowParts& parts) {
    for (int id = 0; id < kButtonCount; ++id) {
        const std::string& file = ButtonIconFile(id);
        if (file.empty()) continue;
        auto icon = std::make_unique<Fl_PNG_Image>(DataFile(file).c_str());
        if (icon->fail()) continue;
        parts.controls[static_cast<size_t>(id)]->image(icon.get());
        parts.icons.push_back(std::move(icon));
    }
}

void BuildCombos(MainWindowParts& parts) {
    for (const ComboPlace& place : kCombos) {
        Fl_Widget* widget;
        if (place.id == kComboDivision) {
            widget = CreateDivisionCombo(place.x, kComboTop, place.width, kComboHeight, kFontSize);
        } else {
            auto* combo = new Fl_Choice(place.x, kComboTop, place.width, kComboHeight);
            combo->textsize(kFontSize);
            widget = combo;
        }
        widget->callback(OnButton, reinterpret_cast<void*>(static_cast<intptr_t>(place.id)));
        parts.controls[static_cast<size_t>(place.id)] = widget;
    }
    std::vector<std::string> zoom, division, lanes, devices;
    for (int k = 0; k < kZoomEntries; ++k) zoom.push_back(std::to_string(kZoomStep * (k + 1)) + "%");
    for (int k = 0; k < kDivisionEntries; ++k)
        division.push_back(std::to_string(kDivisionStep * (k + 1)) + UiString(kUiTicks));
    for (int n = 0; n < kControllerNameCount; ++n) lanes.push_back(ControllerName(n));
    // Entry 0 is the default device (-1), which has no name of its own: the box's tool tip
    // ("MIDI output device") names it.
    devices.push_back(TipText(kComboDevice));
    for (int32_t device = 0; device < midi_out_count(); ++device) devices.push_back(midi_out_name(device));
    SetEntries(kComboZoom, zoom);
    SetEntries(kComboDivision, division);
    SetEntries(kComboLane, lanes);
    SetEntries(kComboDevice, devices);
}

// The view places the bars and connects them to its scroll handlers (LayoutView).
void BuildScrollBars(MainWindowParts& parts) {
    for (int id : {kScrollHorizontal, kScrollVertical}) {
        auto* bar = new Fl_Scrollbar(1, 1, 1, 1);
        if (id == kScrollHorizontal) bar->type(FL_HORIZONTAL);
        parts.controls[static_cast<size_t>(id)] = bar;
    }
}

}  // namespace

int PianoRollWidget::handle(int event) {
    switch (event) {
    case FL_FOCUS:
    case FL_UNFOCUS:
        return 1;
    case FL_ENTER:
    case FL_MOVE:
    case FL_DRAG:
    case FL_PUSH:
    case FL_RELEASE:
        g_view.pointerX = Fl::event_x();
        g_view.pointerY = Fl::event_y();
        g_view.leftButtonDown = Fl::event_state(FL_BUTTON1) != 0;
        g_view.rightButtonDown = Fl::event_state(FL_BUTTON3) != 0;
        if (event == FL_PUSH) take_focus();
        UpdateViewScale();
        g_view.mouseTick = XToTick(g_view.pointerX);
        g_view.mouseKey = YToKey(g_view.pointerY);
        RequestRedraw();
        return 1;
    default:
        return Fl_Widget::handle(event);
    }
}

void MainWindowWidget::resize(int x, int y, int w, int h) {
    // The toolbar keeps its pixel positions; only the piano roll follows the window's size.
    Fl_Widget::resize(x, y, w, h);
    MainWindowParts& parts = Parts();
    if (parts.view) parts.view->resize(0, kToolbarHeight, w, std::max(h - kToolbarHeight, 0));
    LayoutView(w, h);
}

Fl_Window* CreateMainWindow() {
    MainWindowParts& parts = Parts();
    parts.window = std::make_unique<MainWindowWidget>(Fl::w(), Fl::h());
    MainWindowWidget* window = parts.window.get();
    window->copy_label(UiString(kUiProgramName).c_str());
    window->callback(OnCloseRequest);
    parts.view = new PianoRollWidget(0, kToolbarHeight, window->w(), window->h() - kToolbarHeight);
    BuildCombos(parts);
    BuildScrollBars(parts);
    BuildButtons(parts);
    window->end();
    window->size_range(kMinimumWidth, kMinimumHeight);

    LoadIcons(parts);
    for (int id = 0; id < kTipCount; ++id)
        if (!TipText(id).empty()) parts.controls[static_cast<size_t>(id)]->tooltip(TipText(id).c_str());
    CreateDrawingObjects();
    LayoutView(window->w(), window->h());
    return window;
}

void ShowMainWindow() {
    Fl_Window* window = MainWindow();
    window->resize(Fl::x(), Fl::y(), Fl::w(), Fl::h());
    window->show();
    FocusView();
}

void DestroyMainWindow() {
    MainWindowParts& parts = Parts();
    Fl::remove_timeout(FollowTimer);
    Fl::remove_timeout(RedrawTimer);
    MidiClose(g_editor.song);
    g_editor.song = nullptr;
    MidiCleanEvents(g_editor.clipboard.count, g_editor.clipboard.events);
    g_editor.clipboard = Clipboard{};
    parts.window.reset();
    parts = MainWindowParts{};
    ReleaseDrawingObjects();
}

Fl_Window* MainWindow() { return Parts().window.get(); }

Fl_Widget* Control(int id) {
    if (id < 0 || id >= kControlCount) return nullptr;
    return Parts().controls[static_cast<size_t>(id)];
}

Fl_Scrollbar* ScrollBar(int id) {
    if (id != kScrollHorizontal && id != kScrollVertical) return nullptr;
    return static_cast<Fl_Scrollbar*>(Control(id));
}

Fl_Widget* ViewWidget() { return Parts().view; }

unsigned ViewPaintCount() { return viewPaints; }

void RunCommand(int id) {
    if (id < 0 || id > kLastCommand || !MainWindow()) return;
    if (id <= kCmdInstrumentName) FocusView();
    switch (id) {
    case kCmdNew: NewSong(); break;
    case kCmdOpen: OpenSong(); break;
    case kCmdSave: SaveSong(g_editor.currentPath); break;
    case kCmdSaveAs: SaveSong(""); break;
    case kCmdPlay: MidiPlay(Song()); UpdateButtonStates(); break;
    case kCmdRewind: Rewind(); break;
    case kCmdPause: MidiPause(Song()); UpdateButtonStates(); break;
    case kCmdToEnd: GoToEnd(); break;
    case kCmdStop: MidiStop(Song()); UpdateButtonStates(); break;
    case kCmdMute:
        MidiTrackSet(Song(), g_view.currentTrack, MIDI_TRACK_MUTED,
                     MidiTrackGet(Song(), g_view.currentTrack, MIDI_TRACK_MUTED) == 0 ? 1 : 0);
        UpdateButtonStates();
        break;
    case kCmdSolo:
        MidiSet(Song(), MIDI_SONG_SOLO_TRACK,
                MidiGet(Song(), MIDI_SONG_SOLO_TRACK) == g_view.currentTrack ? MIDI_FAILURE : g_view.currentTrack);
        UpdateButtonStates();
        break;
    case kCmdLoop:
        MidiSet(Song(), MIDI_SONG_LOOP, MidiGet(Song(), MIDI_SONG_LOOP) == 0 ? 1 : 0);
        UpdateButtonStates();
        break;
    case kCmdAddTrack: AddTrack(); break;
    case kCmdRemoveTrack: RemoveCurrentTrack(); break;
    case kCmdCopyright:
        EditText(0, MIDI_FLAG_COPYRIGHT, kUiCopyrightTitle, kUiCopyrightPrompt, false);
        break;
    case kCmdTrackName:
        EditText(g_view.currentTrack, MIDI_FLAG_TRACK_NAME, kUiTrackNameTitle, kUiTrackNamePrompt, true);
        break;
    case kCmdTrackNumber: EditTrackNumber(); return;
    case kCmdInstrumentName:
        EditText(g_view.currentTrack, MIDI_FLAG_INSTRUMENT_NAME, kUiInstrumentTitle, kUiInstrumentPrompt, true);
        break;
    case kCmdHelp: modal_open_document(DataFile("help.html")); break;
    case kCmdAbout:
        modal_message(UiString(kUiAboutText), UiString(kUiAboutCaption), ModalButtons::Ok, ModalIcon::Information);
        break;
    case kCmdDocumentation: modal_open_document(DataFile("documentation/index.html")); break;
    case kComboTrack:
    case kComboDevice:
    case kComboZoom:
    case kComboDivision:
    case kComboLane:
        RunComboCommand(id);
        KeepFollowing();
        return;
    default:
        if (id >= kModeSelect && id <= kModeLast) {
            g_view.noteLengthMode = id;
            UpdateButtonStates();
        } else if (id >= kCategoryProgram && id <= kCategoryOther) {
            g_view.eventCategory = id;
            UpdateButtonStates();
        }
        // The note edits (21-29), the filter window (46) and the decoder (47) come later.
        break;
    }
    Repaint();
    KeepFollowing();
}

void RequestRedraw() {
    MainWindowParts& parts = Parts();
    if (parts.redrawPending) return;
    parts.redrawPending = true;
    Fl::add_timeout(0, RedrawTimer);
}

bool RedrawPending() { return Parts().redrawPending; }

void SetButtonCheck(int id, bool checked) {
    if (id < 0 || id >= kButtonCount || !Control(id)) return;
    static_cast<Fl_Button*>(Control(id))->value(checked ? 1 : 0);
}

bool ButtonChecked(int id) {
    if (id < 0 || id >= kButtonCount || !Control(id)) return false;
    return static_cast<Fl_Button*>(Control(id))->value() != 0;
}

void UpdateButtonStates() {
    for (int id = kModeSelect; id <= kModeLast; ++id) SetButtonCheck(id, id == g_view.noteLengthMode);
    for (int id = kCategoryProgram; id <= kCategoryOther; ++id) SetButtonCheck(id, id == g_view.eventCategory);
    SetButtonCheck(kCmdMute, MidiTrackGet(Song(), g_view.currentTrack, MIDI_TRACK_MUTED) == 1);
    SetButtonCheck(kCmdSolo, MidiGet(Song(), MIDI_SONG_SOLO_TRACK) == g_view.currentTrack);
    SetButtonCheck(kCmdLoop, MidiGet(Song(), MIDI_SONG_LOOP) == 1);
    uint64_t state = MidiGet(Song(), MIDI_SONG_STATE);
    SetButtonCheck(kCmdPlay, state == MIDI_STATE_PLAYING);
    SetButtonCheck(kCmdPause, state == MIDI_STATE_PAUSED);
    SetButtonCheck(kCmdStop, state == MIDI_STATE_STOPPED);
}

void RefreshToolbar() {
    if (!MainWindow()) return;
    g_view.dragState = kDragNone;
    UpdateScrollRanges();

    std::vector<std::string> tracks;
    uint64_t trackCount = MidiGet(Song(), MIDI_SONG_TRACK_COUNT);
    for (uint32_t track = 0; trackCount != MIDI_FAILURE && track < trackCount; ++track) {
        std::string entry = ReadMetaText(static_cast<uint16_t>(track), MIDI_FLAG_TRACK_NAME);
        TrackChannelState state = FindTrackChannelState(static_cast<uint16_t>(track), -1);
        if (state.channel >= 0) {
            std::string instrument =
                state.program >= 0 ? LookupInstrumentName(state.bankMsb, state.bankLsb, state.program) : "";
            if (instrument.empty()) instrument = UiString(kUiChannelPrefix) + std::to_string(state.channel);
            entry += " (" + instrument + ")";
        }
        tracks.push_back(entry);
    }
    SetEntries(kComboTrack, tracks);

    int divisionEntry = g_view.divisionCache / kDivisionStep - 1;
    if (g_view.divisionCache % kDivisionStep == 0 && divisionEntry >= 0 && divisionEntry < kDivisionEntries) {
        SelectDivisionEntry(DivisionCombo(), divisionEntry);
    } else {
        ShowDivisionText(DivisionCombo(), std::to_string(g_view.divisionCache) + UiString(kUiTicks));
    }

    Choice(kComboTrack)->value(g_view.currentTrack);
    Choice(kComboDevice)->value(g_editor.outputDevice + 1);
    Choice(kComboZoom)->value(static_cast<int>(g_view.zoom) / kZoomStep - 1);
    Choice(kComboLane)->value(g_view.controllerLane + 2);

    UpdateButtonStates();
    UpdateTitle();
    FocusView();
    RequestRedraw();
}

std::string TitleText() {
    MidiSong* song = Song();
    std::string title = UiString(kUiProgramName) + " [";
    const std::string& path = g_editor.currentPath;
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    title += name.empty() ? UiString(kUiUntitled) : name;
    if (!g_editor.saved) title += UiString(kUiModified);
    title += "] - ";

    bool playing = MidiGet(song, MIDI_SONG_STATE) == MIDI_STATE_PLAYING;
    uint64_t micros = 0, tick = 0;
    if (playing) {
        micros = MidiGet(song, MIDI_SONG_POSITION_TIME);
        tick = MidiGet(song, MIDI_SONG_POSITION_TICKS);
    } else if (g_view.mouseTick >= 0) {
        tick = static_cast<uint64_t>(g_view.mouseTick);
        micros = MidiQuery(song, 0, MIDI_UNIT_MICROSECONDS, MIDI_UNIT_TICKS, tick);
    }
    if (micros == MIDI_FAILURE) micros = 0;
    title += FormatClockTime(micros) + "/" + FormatClockTime(MidiGet(song, MIDI_SONG_LENGTH));
    title += " - " + std::to_string(tick) + "/" + std::to_string(MidiGet(song, MIDI_SONG_END_TICK));
    title += UiString(kUiTicks);
    return title;
}

void UpdateTitle() {
    MainWindowParts& parts = Parts();
    if (!parts.window) return;
    std::string title = TitleText();
    if (title == parts.title) return;
    parts.title = title;
    parts.window->copy_label(title.c_str());
}

void SelectOutputDevice() {
    g_editor.outputDevice = Choice(kComboDevice)->value() - 1;
    MidiSet(Song(), MIDI_SONG_OUTPUT, 0);
    MidiOut* out = nullptr;
    if (midi_out_open(g_editor.outputDevice, &out))
        MidiSet(Song(), MIDI_SONG_OUTPUT, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(out)));
    Suspend();
    MidiSet(Song(), MIDI_SONG_POSITION_TICKS, MidiGet(Song(), MIDI_SONG_POSITION_TICKS));
    Resume();
}

void RequestClose() {
    if (!ConfirmDiscard(UiString(kUiQuitCaption))) return;
    if (MainWindow()) MainWindow()->hide();
}

void WatchPlayer() { KeepFollowing(); }

bool FollowingPlayback() { return Parts().following; }
