/*
 * Builds FLTK controls for small windows, copying their labels from the UI strings. A new control
 * joins the FLTK group open at that moment, so the call must come between that group's begin and
 * end. DialogOkCancel scales the positions it is given, while the other functions use theirs as
 * they are.
 */
#include "dialog_button.h"

#include "appearance.h"
#include "text_resources.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>

namespace {

constexpr int kFontSize = 12;  // at a UI scale of 100 %
// OK and Cancel, at a UI scale of 100 %.
constexpr int kOkCancelWidth = 64, kOkCancelHeight = 24, kOkCancelStep = 68;

class EnterPassingGroup : public Fl_Group {
public:
    EnterPassingGroup(int x, int y, int width, int height) : Fl_Group(x, y, width, height) {}
    int handle(int event) override {
        // Returning 0 tells FLTK that the event is still unused, so it is offered further up. The
        // group's own children do not get it from here, so the default button belongs outside the
        // group.
        if (event == FL_SHORTCUT && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) return 0;
        return Fl_Group::handle(event);
    }
};

}  // namespace

Fl_Button* DialogButton(int x, int y, int width, int height, int label, Fl_Callback* callback, void* data,
                        bool isDefault) {
    Fl_Button* button = isDefault ? new Fl_Return_Button(x, y, width, height) : new Fl_Button(x, y, width, height);
    button->copy_label(UiString(label).c_str());
    button->labelsize(Scaled(kFontSize));
    button->callback(callback, data);
    return button;
}

void DialogOkCancel(int okLeft, int top, Fl_Callback* ok, Fl_Callback* cancel, void* data) {
    DialogButton(Scaled(okLeft), Scaled(top), Scaled(kOkCancelWidth), Scaled(kOkCancelHeight), kUiOk, ok, data, true);
    // With okLeft 100, Cancel starts at 168, 4 units right of OK's end at 164.
    DialogButton(Scaled(okLeft + kOkCancelStep), Scaled(top), Scaled(kOkCancelWidth), Scaled(kOkCancelHeight),
                 kUiCancel, cancel, data);
}

Fl_Box* DialogLabel(int x, int y, int width, int height, int label) {
    auto* box = new Fl_Box(x, y, width, height);
    box->copy_label(UiString(label).c_str());
    box->labelsize(Scaled(kFontSize));
    box->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    return box;
}

Fl_Round_Button* DialogRadioButton(int x, int y, int width, int height, int label, Fl_Callback* callback,
                                   void* data) {
    auto* button = new Fl_Round_Button(x, y, width, height);
    button->type(FL_RADIO_BUTTON);
    button->copy_label(UiString(label).c_str());
    button->labelsize(Scaled(kFontSize));
    // Without a callback the FLTK default one stays in place.
    if (callback) button->callback(callback, data);
    return button;
}

Fl_Group* DialogGroup(int x, int y, int width, int height) { return new EnterPassingGroup(x, y, width, height); }
