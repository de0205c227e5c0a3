#include "help_window.h"

#include "appearance.h"
#include "text_resources.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Shared_Image.H>

#include <memory>
#include <vector>

namespace {

// Layout in pixels at a UI scale of 100 %.
constexpr int kWidth = 720, kHeight = 560;
constexpr int kBarHeight = 28, kButtonWidth = 72, kButtonHeight = 24, kMargin = 2;
constexpr int kTextSize = 14;

// A place in the guide: a page and how far down it the view stands, in pixels.
struct HelpPlace {
    std::string page;
    int topLine = 0;
};

struct HelpParts {
    std::unique_ptr<Fl_Double_Window> window;
    Fl_Help_View* view = nullptr;
    Fl_Button* back = nullptr;
    std::vector<HelpPlace> history;  // the places before the one on show
    HelpPlace here;                  // the place on show, as the view last told it
};
HelpParts g_help;

std::string Shown() {
    const char* file = g_help.view ? g_help.view->filename() : nullptr;
    return file ? file : std::string();
}

bool operator!=(const HelpPlace& a, const HelpPlace& b) { return a.page != b.page || a.topLine != b.topLine; }

void Remember(const HelpPlace& place) {
    if (place.page.empty()) return;
    g_help.history.push_back(place);
    g_help.back->activate();
}

// The view calls this whenever what it shows moves: a scroll, a page loaded, a link followed. A
// link followed (the view marks itself changed as it follows one) first puts the place it left
// on the history: a link to an anchor of the same page loads nothing, so only this sees it.
void OnViewMoved(Fl_Widget*, void*) {
    const HelpPlace now{Shown(), g_help.view->topline()};
    if (g_help.view->changed()) {
        g_help.view->clear_changed();
        if (now != g_help.here) Remember(g_help.here);
    }
    g_help.here = now;
}

void OnBack(Fl_Widget*, void*) { HelpGoBack(); }

void MakeWindow() {
    // The guide shows the toolbar's icons, which are PNG files.
    fl_register_images();
    g_help.window = std::make_unique<Fl_Double_Window>(Scaled(kWidth), Scaled(kHeight));
    g_help.window->copy_label(UiString(kUiHelpTitle).c_str());
    g_help.back = new Fl_Button(Scaled(kMargin), Scaled(kMargin), Scaled(kButtonWidth), Scaled(kButtonHeight));
    g_help.back->copy_label(UiString(kUiBack).c_str());
    g_help.back->shortcut(FL_ALT + FL_Left);
    g_help.back->callback(OnBack);
    g_help.back->deactivate();
    g_help.view = new Fl_Help_View(0, Scaled(kBarHeight), Scaled(kWidth), Scaled(kHeight) - Scaled(kBarHeight));
    g_help.view->textsize(Scaled(kTextSize));
    g_help.view->callback(OnViewMoved);
    g_help.window->resizable(g_help.view);
    g_help.window->end();
}

}  // namespace

void ShowHelpPage(const std::string& path) {
    if (!g_help.window) MakeWindow();
    Remember(g_help.here);
    g_help.view->load(path.c_str());
    g_help.window->show();
}

std::string HelpPageShown() { return Shown(); }

Fl_Window* HelpWindow() { return g_help.window.get(); }

bool HelpGoBack() {
    if (g_help.history.empty()) return false;
    const HelpPlace place = g_help.history.back();
    g_help.history.pop_back();
    if (place.page != Shown()) g_help.view->load(place.page.c_str());
    g_help.view->topline(place.topLine);
    if (g_help.history.empty()) g_help.back->deactivate();
    return true;
}

int HelpTopLine() { return g_help.view ? g_help.view->topline() : 0; }

void DestroyHelpWindow() { g_help = HelpParts{}; }
