/*
 * Builds a modal window from a list of rows, waits until it is hidden and reports whether OK
 * closed it. AskNumbers makes one number field or list per row and keeps them in a NumberForm on
 * its stack, which the button callbacks reach through their data pointer. OnOk checks the number
 * fields before it copies anything into the caller's rows, so a cancelled or refused window leaves
 * them as they were.
 */
#include "number_dialog.h"

#include "appearance.h"
#include "dialog_button.h"
#include "menu_entries.h"
#include "number_field.h"
#include "text_resources.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>

#include <algorithm>
#include <vector>

namespace {

// Client layout, in pixels at a UI scale of 100 %; the number fields end where their up-down
// buttons begin.
constexpr int kWidth = 300;
constexpr int kLeft = 4, kLabelWidth = 168, kControlLeft = 176, kControlWidth = 120;
constexpr int kRowTop = 4, kRowHeight = 20, kRowStep = 24;
constexpr int kButtonGap = 8, kButtonHeight = 24, kBottomMargin = 4;
constexpr int kOkLeft = 164;
constexpr int kFontSize = 12;

// Index i means the same row in fields, lists, entries and rows, and one of fields[i] and lists[i]
// is set.
struct NumberForm {
    Fl_Window* window = nullptr;
    std::vector<NumberField*> fields;  // one per row; null for a list
    std::vector<Fl_Choice*> lists;     // one per row; null for a number
    std::vector<MenuEntries> entries;
    std::vector<DialogRow>* rows = nullptr;
    bool accepted = false;
};

void OnOk(Fl_Widget*, void* data) {
    NumberForm& form = *static_cast<NumberForm*>(data);
    for (NumberField* field : form.fields) {
        if (field && !field->InRange()) {
            field->Refuse();
            return;
        }
    }
    for (size_t i = 0; i < form.rows->size(); ++i)
        (*form.rows)[i].value = form.fields[i] ? form.fields[i]->Number() : form.lists[i]->value();
    form.accepted = true;
    form.window->hide();
}

// Cancel, Escape and the window's close button.
void OnCancel(Fl_Widget*, void* data) { static_cast<NumberForm*>(data)->window->hide(); }

}  // namespace

bool AskNumbers(Fl_Window* owner, int title, std::vector<DialogRow>& rows) {
    if (owner == nullptr || rows.empty()) return false;
    const int count = static_cast<int>(rows.size());
    // Two rows put the buttons at 4 + 2 * 24 + 8 = 60 and make the window 60 + 24 + 4 = 88 high,
    // before scaling.
    const int buttonTop = kRowTop + count * kRowStep + kButtonGap;
    const int height = buttonTop + kButtonHeight + kBottomMargin;
    NumberForm form;
    form.rows = &rows;
    // Sized for all rows before any widget is made: the step functions keep addresses of elements
    // in fields, which a later reallocation would leave dangling.
    form.fields.assign(rows.size(), nullptr);
    form.lists.assign(rows.size(), nullptr);
    form.entries.resize(rows.size());

    Fl_Double_Window window(Fl::w() / 2 - Scaled(kWidth) / 2, Fl::h() / 2 - Scaled(height) / 2, Scaled(kWidth),
                            Scaled(height));
    window.copy_label(UiString(title).c_str());
    form.window = &window;
    const int spinWidth = Fl::scrollbar_size();
    for (int i = 0; i < count; ++i) {
        DialogRow& row = rows[static_cast<size_t>(i)];
        const int top = Scaled(kRowTop + i * kRowStep);
        DialogLabel(Scaled(kLeft), top, Scaled(kLabelWidth), Scaled(kRowHeight), row.label);
        if (!row.entries.empty()) {
            auto* list = new Fl_Choice(Scaled(kControlLeft), top, Scaled(kControlWidth), Scaled(kRowHeight));
            list->textsize(Scaled(kFontSize));
            list->menu(FillMenuEntries(form.entries[static_cast<size_t>(i)], row.entries));
            const int64_t last = static_cast<int64_t>(row.entries.size()) - 1;
            // A value that names no entry moves to the nearest one, so 7 among three entries
            // selects entry 2.
            list->value(static_cast<int>(std::clamp<int64_t>(row.value, 0, last)));
            form.lists[static_cast<size_t>(i)] = list;
            continue;
        }
        NumberField** slot = &form.fields[static_cast<size_t>(i)];
        // clamp needs minimum <= maximum, which the caller must see to. An emptied field counts as
        // -1, so with a range of 1 to 16 a step either way from it shows 1.
        const int64_t minimum = row.minimum, maximum = row.maximum;
        *slot = AddNumberField(Scaled(kControlLeft), top, Scaled(kControlWidth) - spinWidth, Scaled(kRowHeight),
                               minimum, maximum, [slot, minimum, maximum](int direction) {
                                   (*slot)->ShowNumber(std::clamp((*slot)->Number() + direction, minimum, maximum));
                               });
        (*slot)->ShowNumber(std::clamp(row.value, minimum, maximum));
    }
    DialogOkCancel(kOkLeft, buttonTop, OnOk, OnCancel, &form);
    window.callback(OnCancel, &form);
    window.end();
    window.set_modal();

    window.show();
    if (form.fields[0]) form.fields[0]->SelectAll();
    else form.lists[0]->take_focus();
    while (window.shown()) Fl::wait();
    return form.accepted;
}
