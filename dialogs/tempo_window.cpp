#include "tempo_window.h"

#include "change_notice.h"
#include "appearance.h"
#include "dialog_button.h"
#include "meta_texts.h"
#include "number_field.h"
#include "text_resources.h"
#include "tonewerk_engine.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>

#include <algorithm>
#include <string>

namespace {

// Client layout, in pixels at a UI scale of 100 %. The fields end where the up-down buttons, a scroll bar wide, begin.
constexpr int kWidth = 236, kHeight = 80;
constexpr int kLabelLeft = 4, kLabelWidth = 144;
constexpr int kFieldRight = 168, kFieldWidth = 64;
constexpr int kRowTops[2] = {4, 28};
constexpr int kRowHeight = 20;
constexpr int kButtonTop = 52, kButtonWidth = 64, kButtonHeight = 24;
constexpr int kDeleteLeft = 4, kOkLeft = 100, kCancelLeft = 168;

constexpr int64_t kMicrosPerMinute = 60000000;
enum Row : int { kBpmRow = 0, kTempoRow = 1 };
// The beats per minute stop at 4, the slowest that three bytes of microseconds can hold.
constexpr int64_t kRowMinimum[2] = {4, 1};
constexpr int64_t kRowMaximum[2] = {kMicrosPerMinute, kMaxTempoUs};

struct TempoForm {
    Fl_Window* window = nullptr;
    NumberField* fields[2] = {};
    int64_t values[2] = {};  // as shown; a stored tempo of 0 shows 0 in both until stepped; -1 for an empty field
    int typedRow = -1;       // the row typed into last, until a step puts both rows in range
    uint16_t track = 0;
    int32_t tick = 0;
};

void Show(TempoForm& form, int row, int64_t value) {
    form.values[row] = value;
    form.fields[row]->ShowNumber(value);
}

// One step of a row within its range; the other row follows it. A value outside the range
// (a tempo of 0, or slower than 4 beats per minute) steps into it or stays.
void Step(TempoForm& form, int row, int direction) {
    const int64_t value = form.values[row];
    if (direction > 0 ? value >= kRowMaximum[row] : value <= kRowMinimum[row]) return;
    const int64_t stepped = direction > 0 ? std::max(value + 1, kRowMinimum[row]) : std::min(value - 1, kRowMaximum[row]);
    Show(form, row, stepped);
    Show(form, 1 - row, kMicrosPerMinute / stepped);
    form.typedRow = -1;
}

// A typed number: the other row follows it while it lies within its range.
void OnTyped(Fl_Widget* widget, void* data) {
    TempoForm& form = *static_cast<TempoForm*>(data);
    const int row = widget == form.fields[kBpmRow] ? kBpmRow : kTempoRow;
    form.values[row] = form.fields[row]->Number();
    form.typedRow = row;
    if (form.fields[row]->InRange()) Show(form, 1 - row, kMicrosPerMinute / form.values[row]);
}

// What was typed last is stored, or refused when it lies outside its row's range.
void OnOk(Fl_Widget*, void* data) {
    TempoForm& form = *static_cast<TempoForm*>(data);
    if (form.typedRow >= 0 && !form.fields[form.typedRow]->InRange()) {
        form.fields[form.typedRow]->Refuse();
        return;
    }
    const uint32_t tempoUs = static_cast<uint32_t>(std::clamp<int64_t>(form.values[kTempoRow], 1, kMaxTempoUs));
    uint8_t bytes[3] = {static_cast<uint8_t>(tempoUs >> 16), static_cast<uint8_t>(tempoUs >> 8),
                        static_cast<uint8_t>(tempoUs)};
    AccessMetaEvent(kMetaReplace, form.track, form.tick, MIDI_FLAG_TEMPO, bytes, sizeof bytes);
    NotifyChange(kNoticeTracks);
    form.window->hide();
}

void OnDelete(Fl_Widget*, void* data) {
    TempoForm& form = *static_cast<TempoForm*>(data);
    AccessMetaEvent(kMetaRemove, form.track, form.tick, MIDI_FLAG_TEMPO, nullptr, 0);
    NotifyChange(kNoticeTracks);
    form.window->hide();
}

// Cancel, Escape and the window's close button.
void OnCancel(Fl_Widget*, void* data) { static_cast<TempoForm*>(data)->window->hide(); }

// The tempo of the first tempo event at `tick` (kWholeTrack: anywhere in the track), or -1.
int64_t ReadTempo(uint16_t track, int32_t tick) {
    uint8_t bytes[3] = {};
    if (!AccessMetaEvent(kMetaRead, track, tick, MIDI_FLAG_TEMPO, bytes, sizeof bytes)) return -1;
    return int64_t{bytes[0]} << 16 | int64_t{bytes[1]} << 8 | bytes[2];
}

Fl_Button* Button(int left, int label, Fl_Callback* callback, TempoForm* form, bool isDefault = false) {
    return DialogButton(left, Scaled(kButtonTop), Scaled(kButtonWidth), Scaled(kButtonHeight), label, callback, form,
                        isDefault);
}

}  // namespace

void OpenTempoWindow(Fl_Window* owner, uint16_t track, int32_t tick) {
    if (owner == nullptr || tick < 0) return;
    TempoForm form;
    form.track = track;
    form.tick = tick;
    const int64_t existing = ReadTempo(track, tick);
    int64_t tempoUs = existing >= 0 ? existing : ReadTempo(track, kWholeTrack);
    if (tempoUs < 0) tempoUs = kDefaultTempoUs;

    Fl_Double_Window window(Fl::w() / 2 - Scaled(kWidth) / 2, Fl::h() / 2 - Scaled(kHeight) / 2, Scaled(kWidth),
                            Scaled(kHeight));
    window.copy_label(UiString(existing >= 0 ? kUiChangeTempo : kUiInsertTempo).c_str());
    form.window = &window;
    const int spinWidth = Fl::scrollbar_size();
    const int labels[2] = {kUiBeatsPerMinute, kUiMicrosPerBeat};
    for (int row = 0; row < 2; ++row) {
        const int top = Scaled(kRowTops[row]);
        DialogLabel(Scaled(kLabelLeft), top, Scaled(kLabelWidth), Scaled(kRowHeight), labels[row]);
        auto step = [&form, row](int direction) { Step(form, row, direction); };
        form.fields[row] = AddNumberField(Scaled(kFieldRight) - spinWidth, top, Scaled(kFieldWidth), Scaled(kRowHeight),
                                          kRowMinimum[row], kRowMaximum[row], step);
        form.fields[row]->callback(OnTyped, &form);
    }
    Show(form, kTempoRow, tempoUs);
    Show(form, kBpmRow, tempoUs > 0 ? kMicrosPerMinute / tempoUs : 0);
    Fl_Button* remove = Button(Scaled(kDeleteLeft), kUiDelete, OnDelete, &form);
    if (existing < 0) remove->deactivate();
    Button(Scaled(kOkLeft), kUiOk, OnOk, &form, true);
    Button(Scaled(kCancelLeft), kUiCancel, OnCancel, &form);
    window.callback(OnCancel, &form);
    window.end();
    window.set_modal();

    window.show();
    form.fields[kBpmRow]->SelectAll();
    while (window.shown()) Fl::wait();
}
