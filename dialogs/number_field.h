// A field for a whole number in the program's small windows, with up and down buttons a scroll
// bar wide at its right. It takes typed digits, Backspace and Delete; the Up and Down keys and
// the buttons step it; other characters are not taken. The field's callback runs on every typed
// change and the step function on every step, so the window decides what a step means (the
// tempo's two rows follow each other, a denominator doubles).
#pragma once

#include <FL/Fl_Input.H>

#include <cstdint>
#include <functional>

class NumberField : public Fl_Input {
public:
    using StepFunction = std::function<void(int direction)>;  // +1 up, -1 down

    NumberField(int x, int y, int width, int height, int64_t minimum, int64_t maximum, StepFunction step);
    // The number shown; -1 when the field is empty.
    int64_t Number() const;
    void ShowNumber(int64_t value);
    bool InRange() const;
    void Step(int direction) const;
    // Takes the keyboard focus with the whole text selected, so that typing replaces it.
    void SelectAll();
    // A number the window cannot take: a beep, and the field selected for typing it again.
    void Refuse();
    int handle(int event) override;

private:
    int64_t minimum_, maximum_;
    StepFunction step_;
};

// Adds a field `width` wide at (x, y) to the group being built, its up and down buttons after
// it, each half the field's height; the field, not they, takes the keyboard focus.
NumberField* AddNumberField(int x, int y, int width, int height, int64_t minimum, int64_t maximum,
                            NumberField::StepFunction step);
