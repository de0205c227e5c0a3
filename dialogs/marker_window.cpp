#include "marker_window.h"

#include "appearance.h"
#include "change_notice.h"
#include "document.h"
#include "markers.h"
#include "meter_map.h"
#include "text_resources.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>

#include <memory>

namespace {

// Layout in pixels at a UI scale of 100 %.
constexpr int kWidth = 300, kHeight = 320, kFontSize = 12, kPlaceColumn = 90;
// The browser's format code "@." shows the rest of a column as it is, whatever it holds.
const char* const kPlainFormat = "@.";

struct MarkerListParts {
    std::unique_ptr<Fl_Double_Window> window;
    Fl_Hold_Browser* browser = nullptr;
    int columns[2] = {0, 0};  // the browser's column widths, ended by 0
    void (*jump)(uint32_t tick) = nullptr;
    std::vector<uint32_t> ticks;  // of the lines shown
    std::vector<std::string> lines;
    uint64_t songState = 0;  // the song's change number as listed
    const MidiSong* song = nullptr;
};
MarkerListParts g_list;

std::string Place(const MeterMap& map, uint32_t tick) {
    const MeterPosition at = MeterPositionAt(map, tick);
    return std::to_string(at.bar + 1) + "." + std::to_string(at.beat + 1) + "." + std::to_string(at.tickInBeat);
}

// Fills the list anew from the song; without a marker it says so.
void Refresh() {
    MidiSong* song = g_document.song;
    g_list.song = song;
    g_list.songState = MidiGet(song, MIDI_SONG_CHANGE_ID);
    g_list.ticks.clear();
    g_list.lines.clear();
    const MeterMap& map = CurrentMeterMap();
    for (const SongMarker& marker : ReadSongMarkers(song)) {
        g_list.ticks.push_back(marker.tick);
        g_list.lines.push_back(Place(map, marker.tick) + "\t" + marker.name);
    }
    Fl_Hold_Browser& browser = *g_list.browser;
    browser.clear();
    for (const std::string& line : g_list.lines) {
        const size_t tab = line.find('\t');
        browser.add((kPlainFormat + line.substr(0, tab + 1) + kPlainFormat + line.substr(tab + 1)).c_str());
    }
    if (g_list.lines.empty()) browser.add((kPlainFormat + UiString(kUiNoMarkers)).c_str());
}

// Edits, undo and a new or opened song each give the song a new change number.
void OnNotice(unsigned) {
    if (!g_list.window || !g_list.window->shown()) return;
    if (g_document.song != g_list.song || MidiGet(g_document.song, MIDI_SONG_CHANGE_ID) != g_list.songState) Refresh();
}

void OnChoose(Fl_Widget*, void*) {
    const int line = g_list.browser->value();
    if (line > 0) ChooseMarkerListLine(static_cast<size_t>(line - 1));
}

void Build() {
    g_list.window = std::make_unique<Fl_Double_Window>(Scaled(kWidth), Scaled(kHeight));
    Fl_Double_Window& window = *g_list.window;
    window.copy_label(UiString(kUiMarkerListTitle).c_str());
    g_list.browser = new Fl_Hold_Browser(0, 0, window.w(), window.h());
    g_list.browser->textsize(Scaled(kFontSize));
    g_list.columns[0] = Scaled(kPlaceColumn);
    g_list.browser->column_widths(g_list.columns);
    g_list.browser->column_char('\t');
    g_list.browser->callback(OnChoose);
    window.resizable(g_list.browser);
    window.end();
    AddChangeWatcher(OnNotice);
}

}  // namespace

void ShowMarkerList(void (*jump)(uint32_t tick)) {
    if (!g_list.window) Build();
    g_list.jump = jump;
    g_list.window->show();
    Refresh();
}

Fl_Window* MarkerListWindow() { return g_list.window.get(); }

void DestroyMarkerListWindow() {
    if (!g_list.window) return;
    RemoveChangeWatcher(OnNotice);
    g_list = MarkerListParts{};
}

std::vector<std::string> MarkerListLines() { return g_list.lines; }

void ChooseMarkerListLine(size_t line) {
    if (line < g_list.ticks.size() && g_list.jump) g_list.jump(g_list.ticks[line]);
}
