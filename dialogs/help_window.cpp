#include "help_window.h"

#include "text_resources.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Shared_Image.H>

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 720, kHeight = 560;
constexpr int kBarHeight = 28, kButtonWidth = 72, kButtonHeight = 24, kMargin = 2;
constexpr int kTextSize = 14;

struct HelpParts {
    std::unique_ptr<Fl_Double_Window> window;
    Fl_Help_View* view = nullptr;
    Fl_Button* back = nullptr;
    std::vector<std::string> history;  // the pages before the one on show
    bool goingBack = false;
};
HelpParts g_help;

std::string Shown() {
    const char* file = g_help.view ? g_help.view->filename() : nullptr;
    return file ? file : std::string();
}

// Every link followed, and every page shown from outside, goes on the history first. The view
// asks here for its pictures as well, which are no pages.
const char* OnLink(Fl_Widget*, const char* uri) {
    const std::string target = uri ? uri : "";
    if (target.find(".htm") == std::string::npos) return uri;
    if (!g_help.goingBack && !Shown().empty()) g_help.history.push_back(Shown());
    g_help.goingBack = false;
    if (g_help.back) g_help.back->activate();
    return uri;
}

void OnBack(Fl_Widget*, void*) { HelpGoBack(); }

void MakeWindow() {
    // The guide shows the toolbar's icons, which are PNG files.
    fl_register_images();
    g_help.window = std::make_unique<Fl_Double_Window>(kWidth, kHeight);
    g_help.window->copy_label(UiString(kUiHelpTitle).c_str());
    g_help.back = new Fl_Button(kMargin, kMargin, kButtonWidth, kButtonHeight);
    g_help.back->copy_label(UiString(kUiBack).c_str());
    g_help.back->shortcut(FL_ALT + FL_Left);
    g_help.back->callback(OnBack);
    g_help.back->deactivate();
    g_help.view = new Fl_Help_View(0, kBarHeight, kWidth, kHeight - kBarHeight);
    g_help.view->textsize(kTextSize);
    g_help.view->link(OnLink);
    g_help.window->resizable(g_help.view);
    g_help.window->end();
}

}  // namespace

void ShowHelpPage(const std::string& path) {
    if (!g_help.window) MakeWindow();
    // The view calls the link function for the page it is told to load as well.
    g_help.view->load(path.c_str());
    g_help.window->show();
}

std::string HelpPageShown() { return Shown(); }

Fl_Window* HelpWindow() { return g_help.window.get(); }

bool HelpGoBack() {
    if (g_help.history.empty()) return false;
    const std::string page = g_help.history.back();
    g_help.history.pop_back();
    g_help.goingBack = true;
    g_help.view->load(page.c_str());
    if (g_help.history.empty()) g_help.back->deactivate();
    return true;
}

void DestroyHelpWindow() {
    // The view asks for its pictures once more as it goes.
    if (g_help.view) g_help.view->link(nullptr);
    g_help = HelpParts{};
}
