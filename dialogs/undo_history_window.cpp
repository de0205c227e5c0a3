#include "undo_history_window.h"

#include "appearance.h"
#include "change_notice.h"
#include "document.h"
#include "text_resources.h"
#include "undo_history.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Window.H>

#include <memory>

namespace {

// Layout in pixels at a UI scale of 100 %.
constexpr int kWidth = 280, kHeight = 360, kFontSize = 12;
// The browser's format codes: "@i" slants a line, "@." shows the rest as it is, whatever it holds.
const char* const kUndoneFormat = "@i@.";
const char* const kDoneFormat = "@.";

struct UndoHistoryParts {
    std::unique_ptr<Fl_Double_Window> window;
    Fl_Window* owner = nullptr;
    Fl_Hold_Browser* browser = nullptr;
    std::vector<std::string> lines;  // as shown
    size_t chosen = 0;
    uint64_t state = 0;  // the history's present state as shown
};
UndoHistoryParts g_history;

std::vector<std::string> Lines() {
    std::vector<std::string> lines = HistoryStepNames();
    lines.insert(lines.begin(), UiString(kUiHistoryStart));
    return lines;
}

// Fills the list anew when the steps or the present state changed.
void Refresh() {
    std::vector<std::string> lines = Lines();
    const size_t chosen = HistoryPosition();
    Fl_Hold_Browser& browser = *g_history.browser;
    if (lines != g_history.lines || chosen != g_history.chosen || browser.size() != static_cast<int>(lines.size())) {
        browser.clear();
        for (size_t line = 0; line < lines.size(); ++line)
            browser.add(((line > chosen ? kUndoneFormat : kDoneFormat) + lines[line]).c_str());
        g_history.lines = std::move(lines);
        g_history.chosen = chosen;
    }
    g_history.state = CurrentStateId(g_document.history);
    browser.value(static_cast<int>(chosen) + 1);
    browser.make_visible(static_cast<int>(chosen) + 1);
}

void OnNotice(unsigned) {
    if (g_history.window && g_history.window->shown()) Refresh();
}

// A new or opened song clears the history without a notice: the list looks at each turn of the
// event loop whether the present state is still the one it shows. It goes with its owner.
void CheckHistory(void*) {
    if (!g_history.window || !g_history.window->shown()) return;
    if (g_history.owner && !g_history.owner->shown()) {
        g_history.window->hide();
        return;
    }
    const EditHistory& history = g_document.history;
    const uint64_t state = CurrentStateId(history);
    if (state != g_history.state || history.undo.size() + history.redo.size() + 1 != g_history.lines.size()) Refresh();
}

void OnChoose(Fl_Widget*, void*) {
    const int line = g_history.browser->value();
    if (line > 0) ChooseUndoHistoryLine(static_cast<size_t>(line - 1));
}

void Build() {
    g_history.window = std::make_unique<Fl_Double_Window>(Scaled(kWidth), Scaled(kHeight));
    Fl_Double_Window& window = *g_history.window;
    window.copy_label(UiString(kUiUndoHistoryTitle).c_str());
    g_history.browser = new Fl_Hold_Browser(0, 0, window.w(), window.h());
    g_history.browser->textsize(Scaled(kFontSize));
    g_history.browser->callback(OnChoose);
    window.resizable(g_history.browser);
    window.end();
    AddChangeWatcher(OnNotice);
    Fl::add_check(CheckHistory);
}

}  // namespace

void ShowUndoHistory(Fl_Window* owner) {
    if (!g_history.window) Build();
    g_history.owner = owner;
    g_history.window->show();
    Refresh();
}

Fl_Window* UndoHistoryWindow() { return g_history.window.get(); }

void DestroyUndoHistoryWindow() {
    if (!g_history.window) return;
    RemoveChangeWatcher(OnNotice);
    Fl::remove_check(CheckHistory);
    g_history = UndoHistoryParts{};
}

std::vector<std::string> UndoHistoryLines() { return g_history.lines; }
size_t UndoHistoryChosenLine() { return g_history.chosen; }

void ChooseUndoHistoryLine(size_t line) {
    GoToHistoryPosition(line);
    if (g_history.window) Refresh();
}
