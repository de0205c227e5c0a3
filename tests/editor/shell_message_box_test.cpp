#include "shell_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <cstring>

namespace {

// How the open box is answered: a key, or a click on the button with this label.
struct BoxReply {
    int key;            // FL_Enter, FL_Escape, or 0 for a click
    const char* label;  // the button to click
};

void Reply(void* data) {
    auto* reply = static_cast<BoxReply*>(data);
    Fl_Window* box = Fl::modal();
    if (box == nullptr) {
        Fl::repeat_timeout(0.01, Reply, data);
        return;
    }
    if (reply->key) {
        Fl::e_keysym = reply->key;
        Fl::e_text = const_cast<char*>(reply->key == FL_Enter ? "\r" : "\033");
        Fl::e_length = 1;
        Fl::handle(FL_KEYBOARD, box);
        return;
    }
    for (int i = 0; i < box->children(); ++i) {
        auto* button = dynamic_cast<Fl_Button*>(box->child(i));
        if (button && button->label() && std::strcmp(button->label(), reply->label) == 0) {
            button->do_callback();
            return;
        }
    }
    box->hide();  // no such button: let the test fail on the answer
}

struct MessageCase {
    const char* name;
    ModalButtons buttons;
    BoxReply reply;
    int answer;
};

class MessageBoxTest : public ::testing::TestWithParam<MessageCase> {
protected:
    void SetUp() override { ModalScriptEnd(); }
};

TEST_P(MessageBoxTest, AnswersByKeyAndButton) {
    MessageCase c = GetParam();
    Fl::add_timeout(0, Reply, &c.reply);
    EXPECT_EQ(ModalMessage("A question^with two lines", "Caption", c.buttons, ModalIcon::Question), c.answer);
    EXPECT_EQ(Fl::modal(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, MessageBoxTest,
    ::testing::Values(
        // Enter takes the safe default: Cancel keeps the changes, No keeps the track.
        MessageCase{"EnterCancelsTheSaveQuestion", ModalButtons::YesNoCancel, {FL_Enter, nullptr}, kAnswerCancel},
        MessageCase{"EnterSaysNo", ModalButtons::YesNo, {FL_Enter, nullptr}, kAnswerNo},
        MessageCase{"EscapeCancels", ModalButtons::YesNoCancel, {FL_Escape, nullptr}, kAnswerCancel},
        MessageCase{"EscapeOnAQuestionWithoutCancelSaysNo", ModalButtons::YesNo, {FL_Escape, nullptr}, kAnswerNo},
        MessageCase{"EscapeOnANoteIsOk", ModalButtons::Ok, {FL_Escape, nullptr}, kAnswerOk},
        MessageCase{"Yes", ModalButtons::YesNoCancel, {0, fl_yes}, kAnswerYes},
        MessageCase{"No", ModalButtons::YesNoCancel, {0, fl_no}, kAnswerNo},
        MessageCase{"Ok", ModalButtons::Ok, {0, fl_ok}, kAnswerOk}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

}  // namespace
