/*
 * Shows the appearance settings in a modal window and writes them back to the caller's
 * AppearanceChoice on OK. OpenSettingsWindow turns each setting into a list index, waits until the
 * window is hidden, then turns the indexes back into settings. The callbacks do no more than set
 * the accepted flag and hide the window, so the reading happens in one place, after the loop. Each
 * list's order must therefore match the conversions in both directions.
 */
#include "settings_window.h"

#include "dialog_button.h"
#include "grid_names.h"
#include "menu_entries.h"
#include "text_resources.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>

#include <string>
#include <vector>

namespace {

// Client layout, in pixels at a UI scale of 100 %.
constexpr int kWidth = 360, kHeight = 156;
constexpr int kLabelLeft = 4, kLabelWidth = 176;
constexpr int kControlLeft = 184, kControlWidth = 172;
constexpr int kScaleTop = 4, kNoteTop = 26, kThemeTop = 52, kMiddleCTop = 76, kDrumHitTop = 100, kRowHeight = 20;
constexpr int kButtonTop = 128;
constexpr int kOkLeft = 224;
constexpr int kFontSize = 12;
// Middle C, whose name each naming's entry shows.
constexpr int kMiddleC = 60;

struct SettingsForm {
    Fl_Window* window = nullptr;
    Fl_Choice* scale = nullptr;
    Fl_Choice* theme = nullptr;
    Fl_Choice* middleC = nullptr;
    Fl_Choice* drumHit = nullptr;  // entry n is grid value n + 1: the grid off is no length
    // The lists' entries are kept here, in a form declared before the window, so that they outlive
    // the widgets showing them.
    MenuEntries scaleEntries, themeEntries, middleCEntries, drumHitEntries;
    bool accepted = false;
};

// Entry 0 is automatic, then 100 % upward in the scale's steps.
int ScaleEntryOf(int percent) {
    // A percentage outside the scale's range, such as the 0 that stands for automatic, selects
    // entry 0.
    if (percent < kUiScaleMin || percent > kUiScaleMax) return 0;
    // The division rounds down, so a percentage between two steps shows the lower one. Were the
    // step 25, both 150 and 160 would give 1 + 2 = 3.
    return 1 + (percent - kUiScaleMin) / kUiScaleStep;
}
// The inverse of ScaleEntryOf for percentages that lie on a step; entry 0 gives 0, which means
// automatic.
int PercentOfScaleEntry(int entry) { return entry <= 0 ? 0 : kUiScaleMin + (entry - 1) * kUiScaleStep; }

// `top` is unscaled here and `value` is the index of the entry to select. `entries` must live as
// long as the list.
Fl_Choice* AddChoice(int top, int label, MenuEntries& entries, const std::vector<std::string>& texts, int value) {
    DialogLabel(Scaled(kLabelLeft), Scaled(top), Scaled(kLabelWidth), Scaled(kRowHeight), label);
    auto* choice = new Fl_Choice(Scaled(kControlLeft), Scaled(top), Scaled(kControlWidth), Scaled(kRowHeight));
    choice->textsize(Scaled(kFontSize));
    choice->menu(FillMenuEntries(entries, texts));
    choice->value(value);
    return choice;
}

void OnOk(Fl_Widget*, void* data) {
    auto* form = static_cast<SettingsForm*>(data);
    form->accepted = true;
    form->window->hide();
}

// Cancel, Escape and the window's close button.
void OnCancel(Fl_Widget*, void* data) { static_cast<SettingsForm*>(data)->window->hide(); }

}  // namespace

bool OpenSettingsWindow(Fl_Window* owner, AppearanceChoice* choice) {
    if (owner == nullptr || choice == nullptr) return false;
    SettingsForm form;
    const int width = Scaled(kWidth), height = Scaled(kHeight);
    Fl_Double_Window window(Fl::w() / 2 - width / 2, Fl::h() / 2 - height / 2, width, height);
    window.copy_label(UiString(kUiSettingsTitle).c_str());
    form.window = &window;

    // The loop runs over the same minimum and step that ScaleEntryOf counts with, after the
    // automatic entry; a change to one must be made in the other.
    std::vector<std::string> scales{UiString(kUiScaleAutomatic)};
    for (int percent = kUiScaleMin; percent <= kUiScaleMax; percent += kUiScaleStep)
        scales.push_back(std::to_string(percent) + " %");
    form.scale = AddChoice(kScaleTop, kUiScaleLabel, form.scaleEntries, scales, ScaleEntryOf(choice->scalePercent));
    // The scale lays out the windows as they are made, so a new one shows at the next start.
    Fl_Box* note = DialogLabel(Scaled(kControlLeft), Scaled(kNoteTop), Scaled(kControlWidth), Scaled(kRowHeight),
                               kUiScaleAtNextStart);
    // Two units smaller than the lists' text, subtracted before scaling: 10 at 100 %.
    note->labelsize(Scaled(kFontSize - 2));
    // Entry 1 is dark; a theme other than kThemeDark shows as light.
    form.theme = AddChoice(kThemeTop, kUiThemeLabel, form.themeEntries,
                           {UiString(kUiThemeLight), UiString(kUiThemeDark)}, choice->theme == kThemeDark ? 1 : 0);
    // Entries follow the numbers of MiddleCName, so the index converts straight to the enum and
    // back.
    std::vector<std::string> names;
    for (int naming = 0; naming < kMiddleCNameCount; ++naming)
        names.push_back(KeyName(kMiddleC, static_cast<MiddleCName>(naming)));
    form.middleC = AddChoice(kMiddleCTop, kUiMiddleCLabel, form.middleCEntries, names, choice->middleC);
    std::vector<std::string> lengths;
    for (int grid = kGridOff + 1; grid < kGridCount; ++grid) lengths.push_back(GridName(grid));
    // One less than the grid value, because the list leaves out the grid off: value 3 selects
    // entry 2, and reading entry 2 back adds 1 again.
    form.drumHit = AddChoice(kDrumHitTop, kUiDrumHitLabel, form.drumHitEntries, lengths, choice->drumHit - 1);
    DialogOkCancel(kOkLeft, kButtonTop, OnOk, OnCancel, &form);
    window.callback(OnCancel, &form);
    window.end();
    window.set_modal();

    window.show();
    form.scale->take_focus();
    while (window.shown()) Fl::wait();
    // Returning before the first assignment keeps the caller's choice unchanged on cancel.
    if (!form.accepted) return false;
    // Hiding the window does not destroy its widgets, so the lists can still be read here.
    choice->scalePercent = PercentOfScaleEntry(form.scale->value());
    choice->theme = form.theme->value() == 1 ? kThemeDark : kThemeLight;
    choice->middleC = static_cast<MiddleCName>(form.middleC->value());
    choice->drumHit = static_cast<GridId>(form.drumHit->value() + 1);
    return true;
}
