/*
 * Filters what reaches a text input so that it holds a whole number, and turns the arrow keys and
 * two side buttons into calls of one step function. Keys and buttons meet in Step, which changes
 * nothing itself: the owner's function reads Number and calls ShowNumber. The range is not
 * enforced while typing; the owner asks InRange and calls Refuse.
 */
#include "number_field.h"

#include "appearance.h"

#include <FL/Fl.H>
#include <FL/Fl_Repeat_Button.H>
#include <FL/fl_ask.H>

#include <string>
#include <utility>

namespace {

constexpr int kFontSize = 12;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 300 gives 3 and 0 gives 1. With a maximum of 300 the field still accepts 999, which InRange then
// rejects.
int DigitCount(int64_t value) {
    int digits = 1;
    for (; value >= 10; value /= 10) ++digits;
    return digits;
}

bool AllDigits(const char* text, int length) {
    for (int i = 0; i < length; ++i)
        if (!IsDigit(text[i])) return false;
    return true;
}

void OnUp(Fl_Widget*, void* field) { static_cast<NumberField*>(field)->Step(1); }
void OnDown(Fl_Widget*, void* field) { static_cast<NumberField*>(field)->Step(-1); }

}  // namespace

NumberField::NumberField(int x, int y, int width, int height, int64_t minimum, int64_t maximum, StepFunction step)
    : Fl_Input(x, y, width, height), minimum_(minimum), maximum_(maximum), step_(std::move(step)) {
    // The largest number's digits bound the text, so a number never overflows.
    maximum_size(DigitCount(maximum));
    textsize(Scaled(kFontSize));
    when(FL_WHEN_CHANGED);
}

// The text is tested first because stoll throws on an empty string.
int64_t NumberField::Number() const {
    const int length = size();
    if (length == 0 || !AllDigits(value(), length)) return -1;
    return std::stoll(value());
}

void NumberField::ShowNumber(int64_t number) { value(std::to_string(number).c_str()); }

// An empty field counts as -1 and so fails whenever the minimum is 0 or more.
bool NumberField::InRange() const {
    const int64_t number = Number();
    return number >= minimum_ && number <= maximum_;
}

void NumberField::Step(int direction) const {
    if (step_) step_(direction);
}

void NumberField::SelectAll() {
    take_focus();
    position(size(), 0);
}

void NumberField::Refuse() {
    fl_beep();
    SelectAll();
}

int NumberField::handle(int event) {
    if (event == FL_KEYBOARD) {
        const int key = Fl::event_key();
        if (key == FL_Up || key == FL_Down) {
            Step(key == FL_Up ? 1 : -1);
            return 1;
        }
        // Unsigned, so that the bytes of non-ASCII letters compare above the space and are
        // swallowed too. Backspace, Tab and Enter lie below it and pass on, as do combinations
        // with Ctrl, Alt or Meta, such as those for copy and paste.
        const unsigned char typed = Fl::event_length() > 0 ? static_cast<unsigned char>(Fl::event_text()[0]) : 0;
        const bool command = (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) != 0;
        // Taken here rather than passed on, so a letter never works as a shortcut of the window.
        if (!command && typed >= ' ' && typed != 0x7F && !IsDigit(static_cast<char>(typed))) return 1;
    } else if (event == FL_PASTE && !AllDigits(Fl::event_text(), Fl::event_length())) {
        // One character that is no digit drops the whole paste, even a trailing space as in "12 ".
        return 1;
    }
    return Fl_Input::handle(event);
}

NumberField* AddNumberField(int x, int y, int width, int height, int64_t minimum, int64_t maximum,
                            NumberField::StepFunction step) {
    auto* field = new NumberField(x, y, width, height, minimum, maximum, std::move(step));
    const int buttonWidth = Fl::scrollbar_size();
    for (int half = 0; half < 2; ++half) {
        // At height 20 the buttons start at y and y + 10, each 10 high.
        auto* button = new Fl_Repeat_Button(x + width, y + half * height / 2, buttonWidth, height / 2,
                                            half == 0 ? "@-18>" : "@-12>");
        button->visible_focus(0);
        button->callback(half == 0 ? OnUp : OnDown, field);
    }
    return field;
}
