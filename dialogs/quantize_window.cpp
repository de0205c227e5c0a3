/*
 * Keeps the quantize settings in memory for the run and shows the modal window that edits them.
 * OpenQuantizeWindow fills its controls from QuantizeSettingsForRun, and OnOk checks the two
 * percentages, stores the result in g_run and quantizes the given track if there is one. Later
 * calls of QuantizeSettingsForRun read g_run, so the last OK decides what they return. Cancelling
 * leaves g_run alone.
 */
#include "quantize_window.h"

#include "appearance.h"
#include "dialog_button.h"
#include "grid_names.h"
#include "menu_entries.h"
#include "number_field.h"
#include "text_resources.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Client layout, in pixels at a UI scale of 100 %; the number fields end where their up-down buttons begin.
constexpr int kWidth = 248, kHeight = 156;
constexpr int kLabelLeft = 4, kLabelWidth = 132;
constexpr int kControlLeft = 136, kControlWidth = 108;
constexpr int kGridTop = 4, kStrengthTop = 28, kSwingTop = 52, kRowHeight = 20;
constexpr int kEndsTop = 80, kEndsWidth = 240;  // the two choices for the ends, one below the other
constexpr int kButtonTop = 128;
constexpr int kOkLeft = 112;
constexpr int kFontSize = 12;
constexpr int kMaxPercent = 100;

// The settings of the window's last OK. Its grid counts only when it differed from the grid
// box's: until then Q follows the grid box.
struct RunSettings {
    QuantizeSettings settings;
    bool ownGrid = false;
};
// Until the first OK this holds the defaults of QuantizeSettings, with the grid taken from the
// grid box.
RunSettings g_run;

// Lives on the stack of OpenQuantizeWindow for as long as the window does; the callbacks and the
// percent fields' step functions point into it.
struct QuantizeForm {
    Fl_Window* window = nullptr;
    Fl_Choice* grid = nullptr;
    MenuEntries gridEntries;
    NumberField* strength = nullptr;
    NumberField* swing = nullptr;
    // The other choice of the pair needs no pointer: the two are one radio set, so this button
    // alone tells which is chosen.
    Fl_Round_Button* endsToo = nullptr;
    // The grid box's grid when the window opened, which OnOk compares with the chosen one.
    GridId gridBoxGrid = kDefaultGrid;
    // Negative when there is no track to quantize on OK.
    int32_t track = -1;
};

// Stops at both ends, so a step up from 100 stays at 100. An emptied field reads as -1, and a step
// either way from it shows 0.
void StepPercent(NumberField* field, int direction) {
    field->ShowNumber(std::clamp<int64_t>(field->Number() + direction, 0, kMaxPercent));
}

// `top` comes already scaled. `field` must outlive the widget, because the step function keeps
// that address and reads the pointer through it at each step; here it is a member of the form.
void AddPercentField(int top, int label, NumberField** field, int value) {
    DialogLabel(Scaled(kLabelLeft), top, Scaled(kLabelWidth), Scaled(kRowHeight), label);
    const int spinWidth = Fl::scrollbar_size();
    *field = AddNumberField(Scaled(kControlLeft), top, Scaled(kControlWidth) - spinWidth, Scaled(kRowHeight), 0,
                            kMaxPercent, [field](int direction) { StepPercent(*field, direction); });
    (*field)->ShowNumber(value);
}

// Numbers outside 0-100 are refused; what the window shows is kept for the run.
void OnOk(Fl_Widget*, void* data) {
    QuantizeForm& form = *static_cast<QuantizeForm*>(data);
    // Both fields are checked before anything is stored, so a refusal leaves the settings of the
    // last OK in force.
    for (NumberField* field : {form.strength, form.swing}) {
        if (!field->InRange()) {
            field->Refuse();
            return;
        }
    }
    QuantizeSettings settings;
    // The list holds the grids in order from 0, so the entry's index is the grid's number.
    settings.grid = form.grid->value();
    settings.strengthPercent = static_cast<int>(form.strength->Number());
    settings.swingPercent = static_cast<int>(form.swing->Number());
    settings.endsToo = form.endsToo->value() != 0;
    // Choosing the grid box's own grid, even after an earlier OK with another, makes the settings
    // follow the grid box again. With 3 in the grid box, choosing 5 sets ownGrid and choosing 3
    // clears it.
    g_run = RunSettings{settings, settings.grid != form.gridBoxGrid};
    form.window->hide();
    if (form.track >= 0) QuantizeNotes(static_cast<uint16_t>(form.track), settings);
}

// Cancel, Escape and the window's close button.
void OnCancel(Fl_Widget*, void* data) { static_cast<QuantizeForm*>(data)->window->hide(); }

}  // namespace

QuantizeSettings QuantizeSettingsForRun(GridId gridBoxGrid) {
    QuantizeSettings settings = g_run.settings;
    // Only the grid is replaced; strength, swing and the choice for the ends still come from the
    // last OK.
    if (!g_run.ownGrid) settings.grid = gridBoxGrid;
    return settings;
}

void OpenQuantizeWindow(Fl_Window* owner, GridId gridBoxGrid, int32_t track) {
    if (owner == nullptr) return;
    const QuantizeSettings start = QuantizeSettingsForRun(gridBoxGrid);
    QuantizeForm form;
    form.gridBoxGrid = gridBoxGrid;
    form.track = track;

    Fl_Double_Window window(Fl::w() / 2 - Scaled(kWidth) / 2, Fl::h() / 2 - Scaled(kHeight) / 2, Scaled(kWidth),
                            Scaled(kHeight));
    window.copy_label(UiString(kUiQuantizeTitle).c_str());
    form.window = &window;
    DialogLabel(Scaled(kLabelLeft), Scaled(kGridTop), Scaled(kLabelWidth), Scaled(kRowHeight), kUiGridLabel);
    form.grid = new Fl_Choice(Scaled(kControlLeft), Scaled(kGridTop), Scaled(kControlWidth), Scaled(kRowHeight));
    form.grid->textsize(Scaled(kFontSize));
    std::vector<std::string> names;
    for (int grid = 0; grid < kGridCount; ++grid) names.push_back(GridName(grid));
    form.grid->menu(FillMenuEntries(form.gridEntries, names));
    form.grid->value(GridValueOf(start.grid).id);
    AddPercentField(Scaled(kStrengthTop), kUiStrengthLabel, &form.strength, start.strengthPercent);
    AddPercentField(Scaled(kSwingTop), kUiSwingLabel, &form.swing, start.swingPercent);
    // A group of their own makes the two ends choices one radio set.
    Fl_Group* ends = DialogGroup(Scaled(kLabelLeft), Scaled(kEndsTop), Scaled(kEndsWidth), 2 * Scaled(kRowHeight));
    DialogRadioButton(Scaled(kLabelLeft), Scaled(kEndsTop), Scaled(kEndsWidth), Scaled(kRowHeight), kUiStartsOnly)
        ->value(start.endsToo ? 0 : 1);
    // The top is the sum of two scaled values, as the group's height is twice a scaled row, so
    // rounding cannot push this button out of the group.
    form.endsToo = DialogRadioButton(Scaled(kLabelLeft), Scaled(kEndsTop) + Scaled(kRowHeight), Scaled(kEndsWidth),
                                     Scaled(kRowHeight), kUiStartsAndEnds);
    form.endsToo->value(start.endsToo ? 1 : 0);
    // Closes the group, so that the widgets made after it go into the window and not into the
    // radio set.
    ends->end();
    DialogOkCancel(kOkLeft, kButtonTop, OnOk, OnCancel, &form);
    window.callback(OnCancel, &form);
    window.end();
    window.set_modal();

    window.show();
    form.grid->take_focus();
    while (window.shown()) Fl::wait();
}
