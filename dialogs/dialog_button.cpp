#include "dialog_button.h"

#include "text_resources.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>

namespace {

constexpr int kFontSize = 12;

}  // namespace

Fl_Button* DialogButton(int x, int y, int width, int height, int label, Fl_Callback* callback, void* data,
                        bool isDefault) {
    Fl_Button* button = isDefault ? new Fl_Return_Button(x, y, width, height) : new Fl_Button(x, y, width, height);
    button->copy_label(UiString(label).c_str());
    button->labelsize(kFontSize);
    button->callback(callback, data);
    return button;
}
