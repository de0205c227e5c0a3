/*
 * Asks for one line of text and waits for the answer in an event loop of its own. InputBox builds
 * the window and its widgets as local objects and hands the address of one BoxState to the
 * callbacks. Each callback stores a result there and hides the window, which ends the loop. The
 * caller's text is written only after that, and only for OK.
 */
#include "input_box.h"

#include "appearance.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>

namespace {

// Client layout of the box, in pixels at a UI scale of 100 %.
constexpr int kWidth = 300, kHeight = 100;
constexpr int kMargin = 4;
constexpr int kFieldTop = 52, kFieldHeight = 20;
constexpr int kButtonTop = 76, kButtonWidth = 64, kButtonHeight = 20;
// The pair ends at the right margin: OK covers 164 to 228, a gap of 4 follows, and Cancel covers
// 232 to 296 of the 300.
constexpr int kOkLeft = 164, kCancelLeft = 232;
constexpr int kFontSize = 12;

struct BoxState {
    Fl_Window* window = nullptr;
    int result = kInputBoxCancel;
};

// Only hides the window and deletes nothing: window and state are locals of InputBox, which is
// still running its loop while this is called.
void Finish(BoxState* state, int result) {
    state->result = result;
    state->window->hide();
}

void OnOk(Fl_Widget*, void* data) { Finish(static_cast<BoxState*>(data), kInputBoxOk); }
// Cancel, Escape and the window's close button all arrive here.
void OnCancel(Fl_Widget*, void* data) { Finish(static_cast<BoxState*>(data), kInputBoxCancel); }

}  // namespace

int InputBox(Fl_Window* owner, const std::string& caption, const std::string& prompt,
             std::string& text, int maxBytes) {
    if (owner == nullptr) return kInputBoxNoOwner;

    BoxState state;
    Fl_Double_Window window((Fl::w() - Scaled(kWidth)) / 2, (Fl::h() - Scaled(kHeight)) / 2, Scaled(kWidth),
                            Scaled(kHeight));
    window.copy_label(caption.c_str());
    state.window = &window;
    // Widgets made from here until end() become children of the window, with positions relative to
    // it.
    Fl_Box promptBox(Scaled(kMargin), Scaled(kMargin), Scaled(kWidth) - 2 * Scaled(kMargin),
                     Scaled(kFieldTop) - Scaled(kMargin));
    promptBox.copy_label(prompt.c_str());
    promptBox.align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT | FL_ALIGN_WRAP);
    promptBox.labelsize(Scaled(kFontSize));
    Fl_Input field(Scaled(kMargin), Scaled(kFieldTop), Scaled(kWidth) - 2 * Scaled(kMargin), Scaled(kFieldHeight));
    field.textsize(Scaled(kFontSize));
    field.maximum_size(maxBytes);
    field.value(text.c_str());
    Fl_Return_Button ok(Scaled(kOkLeft), Scaled(kButtonTop), Scaled(kButtonWidth), Scaled(kButtonHeight), "OK");
    Fl_Button cancel(Scaled(kCancelLeft), Scaled(kButtonTop), Scaled(kButtonWidth), Scaled(kButtonHeight), "Cancel");
    for (Fl_Button* button : {static_cast<Fl_Button*>(&ok), &cancel}) button->labelsize(Scaled(kFontSize));
    ok.callback(OnOk, &state);
    cancel.callback(OnCancel, &state);
    window.callback(OnCancel, &state);
    window.end();
    window.set_modal();

    window.show();
    field.take_focus();
    // Puts the cursor at the end and the mark at 0, which selects the whole text, so that typing
    // replaces it.
    field.position(field.size(), 0);
    while (window.shown()) Fl::wait();

    if (state.result == kInputBoxOk) text = field.value();
    return state.result;
}
