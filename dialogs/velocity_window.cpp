#include "velocity_window.h"

#include "appearance.h"
#include "change_notice.h"
#include "dialog_button.h"
#include "number_field.h"
#include "text_resources.h"
#include "velocity_tools.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>

#include <algorithm>
#include <array>

namespace {

// Client layout, in pixels at a UI scale of 100 %; a number field's up-down buttons follow it.
constexpr int kWidth = 384, kHeight = 220;
constexpr int kLeft = 8, kTop = 8, kRowHeight = 24, kFieldHeight = 20;
constexpr int kChoiceWidth = 184;
constexpr int kFirstFieldLeft = 196, kFieldWidth = 44;
constexpr int kSecondLabelLeft = 264, kSecondLabelWidth = 48, kSecondFieldLeft = 312;
constexpr int kTargetsTop = 156, kTargetsWidth = 368;
constexpr int kButtonTop = 188, kOkLeft = 244;
constexpr int kMaxVelocity = 127, kMaxPercent = 400;

// The window's rows, one a change, each with its numbers.
enum Row : int { kRowSet, kRowAdd, kRowSubtract, kRowScale, kRowRamp, kRowCompress, kRowCount };

struct NumberLimits {
    int low, high;
};
struct RowLayout {
    int label;
    int secondLabel;  // -1: the row has one number
    NumberLimits first, second;
};
constexpr RowLayout kRows[kRowCount] = {
    {kUiVelocitySet, -1, {1, kMaxVelocity}, {}},
    {kUiVelocityAdd, -1, {0, kMaxVelocity}, {}},
    {kUiVelocitySubtract, -1, {0, kMaxVelocity}, {}},
    {kUiVelocityScale, -1, {0, kMaxPercent}, {}},
    {kUiVelocityRampFrom, kUiVelocityRampTo, {1, kMaxVelocity}, {1, kMaxVelocity}},
    {kUiVelocityCompress, kUiVelocityCompressBy, {1, kMaxVelocity}, {0, kMaxPercent}},
};

// The numbers of row r are fields 2r and 2r + 1.
constexpr int kFieldCount = 2 * kRowCount;

// What the window shows when it opens: at first these, then what the last OK took.
struct Shown {
    Row row = kRowSet;
    std::array<int, kFieldCount> numbers{100, 0, 10, 0, 10, 0, 100, 0, 64, 100, 64, 50};
};
Shown g_shown;

struct VelocityForm {
    Fl_Window* window = nullptr;
    std::array<Fl_Round_Button*, kRowCount> choices{};
    std::array<NumberField*, kFieldCount> fields{};  // null where a row has one number
    uint16_t track = 0;
};

Row ChosenRow(const VelocityForm& form) {
    for (int r = 0; r < kRowCount; ++r)
        if (form.choices[r]->value()) return static_cast<Row>(r);
    return kRowSet;
}

// The change the chosen row shows; false, with the field at fault, when a number is out of range.
bool ReadChange(const VelocityForm& form, VelocityChange* change, NumberField** refused) {
    const Row row = ChosenRow(form);
    NumberField* first = form.fields[2 * row];
    NumberField* second = form.fields[2 * row + 1];
    for (NumberField* field : {first, second}) {
        if (field && !field->InRange()) {
            *refused = field;
            return false;
        }
    }
    const int a = static_cast<int>(first->Number()), b = second ? static_cast<int>(second->Number()) : 0;
    switch (row) {
    case kRowSet: *change = {VelocityOperation::kSet, a, a, 100}; break;
    case kRowAdd: *change = {VelocityOperation::kAdd, a, a, 100}; break;
    case kRowSubtract: *change = {VelocityOperation::kAdd, -a, -a, 100}; break;
    case kRowScale: *change = {VelocityOperation::kScale, 0, 0, a}; break;
    case kRowRamp: *change = {VelocityOperation::kRamp, a, b, 100}; break;
    case kRowCompress: *change = {VelocityOperation::kCompress, a, a, b}; break;
    default: return false;
    }
    return true;
}

// The lane shows what OK would do, or the velocities as they are while a number is out of range.
void Preview(const VelocityForm& form) {
    VelocityChange change;
    NumberField* refused = nullptr;
    if (ReadChange(form, &change, &refused))
        ShowVelocityPreview(form.track, change);
    else
        EndVelocityPreview();
    NotifyChange(kNoticeRedraw);
}

// A number typed or stepped chooses its row.
void OnNumberChanged(VelocityForm& form, int field) {
    form.choices[field / 2]->setonly();
    Preview(form);
}

void OnTyped(Fl_Widget* widget, void* data) {
    VelocityForm& form = *static_cast<VelocityForm*>(data);
    for (int f = 0; f < kFieldCount; ++f)
        if (form.fields[f] == widget) OnNumberChanged(form, f);
}

void OnChoice(Fl_Widget*, void* data) { Preview(*static_cast<VelocityForm*>(data)); }

void OnOk(Fl_Widget*, void* data) {
    VelocityForm& form = *static_cast<VelocityForm*>(data);
    VelocityChange change;
    NumberField* refused = nullptr;
    if (!ReadChange(form, &change, &refused)) {
        refused->Refuse();
        return;
    }
    g_shown.row = ChosenRow(form);
    for (int f = 0; f < kFieldCount; ++f)
        if (form.fields[f]) g_shown.numbers[f] = static_cast<int>(form.fields[f]->Number());
    // The preview goes first, so that no paint shows it over the changed velocities.
    EndVelocityPreview();
    form.window->hide();
    ChangeVelocities(form.track, change);
}

// Cancel, Escape and the window's close button.
void OnCancel(Fl_Widget*, void* data) { static_cast<VelocityForm*>(data)->window->hide(); }

void AddField(VelocityForm& form, int field, int left, int top, NumberLimits limits) {
    NumberField* added =
        AddNumberField(Scaled(left), top, Scaled(kFieldWidth), Scaled(kFieldHeight), limits.low, limits.high,
                       [&form, field, limits](int direction) {
                           NumberField* self = form.fields[field];
                           self->ShowNumber(std::clamp<int64_t>(self->Number() + direction, limits.low, limits.high));
                           OnNumberChanged(form, field);
                       });
    added->ShowNumber(g_shown.numbers[field]);
    added->callback(OnTyped, &form);
    form.fields[field] = added;
}

}  // namespace

void OpenVelocityWindow(Fl_Window* owner, uint16_t track) {
    if (owner == nullptr) return;
    VelocityForm form;
    form.track = track;
    Fl_Double_Window window(Fl::w() / 2 - Scaled(kWidth) / 2, Fl::h() / 2 - Scaled(kHeight) / 2, Scaled(kWidth),
                            Scaled(kHeight));
    window.copy_label(UiString(kUiVelocityTitle).c_str());
    form.window = &window;
    // One group makes the rows' choices one radio set.
    Fl_Group* rows = DialogGroup(Scaled(kLeft), Scaled(kTop), Scaled(kTargetsWidth), kRowCount * Scaled(kRowHeight));
    for (int r = 0; r < kRowCount; ++r) {
        const RowLayout& layout = kRows[r];
        const int top = Scaled(kTop) + r * Scaled(kRowHeight);
        form.choices[r] = DialogRadioButton(Scaled(kLeft), top, Scaled(kChoiceWidth), Scaled(kFieldHeight), layout.label,
                                            OnChoice, &form);
        AddField(form, 2 * r, kFirstFieldLeft, top, layout.first);
        if (layout.secondLabel < 0) continue;
        DialogLabel(Scaled(kSecondLabelLeft), top, Scaled(kSecondLabelWidth), Scaled(kFieldHeight), layout.secondLabel);
        AddField(form, 2 * r + 1, kSecondFieldLeft, top, layout.second);
    }
    rows->end();
    form.choices[g_shown.row]->setonly();
    DialogLabel(Scaled(kLeft), Scaled(kTargetsTop), Scaled(kTargetsWidth), Scaled(kFieldHeight),
                FindVelocityTargets(track).selectedOnly ? kUiVelocityOfSelected : kUiVelocityOfEvery);
    DialogOkCancel(kOkLeft, kButtonTop, OnOk, OnCancel, &form);
    window.callback(OnCancel, &form);
    window.end();
    window.set_modal();

    Preview(form);
    window.show();
    form.fields[2 * g_shown.row]->SelectAll();
    while (window.shown()) Fl::wait();
    // However the window closed, the lane shows the song's own velocities again.
    EndVelocityPreview();
    NotifyChange(kNoticeRedraw);
}
