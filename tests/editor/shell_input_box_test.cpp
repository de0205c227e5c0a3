/*
 * Drives the modal text box through its ways of closing and checks the result code and the
 * caller's string. AnswerNextInputBox has to be called before InputBox, which returns only after
 * the box has closed. OK and Enter hand back the typed text, while the other ways out leave the
 * string as it was.
 */
#include "shell_support.h"

#include "input_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace {

struct BoxCase {
    const char* name;
    BoxAnswer answer;
    int result;
    // What the caller's string holds once the box has closed.
    std::string after;
};

class InputBoxTest : public ::testing::TestWithParam<BoxCase> {
protected:
    void SetUp() override { owner_.show(); }
    Fl_Window owner_{100, 100};
};

TEST_P(InputBoxTest, AnswersAndText) {
    const BoxCase& c = GetParam();
    std::string text = "before";
    std::string seen;
    // Puts what the field held when the box opened into seen, which shows that the caller's text
    // is offered for editing.
    AnswerNextInputBox(c.answer, "typed", &seen);
    EXPECT_EQ(InputBox(&owner_, "Caption", "Prompt", text, 255), c.result);
    EXPECT_EQ(seen, "before");
    EXPECT_EQ(text, c.after);
    // A modal window left behind would keep input from the other windows.
    EXPECT_EQ(Fl::modal(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, InputBoxTest,
                         ::testing::Values(BoxCase{"Ok", BoxAnswer::OkButton, kInputBoxOk, "typed"},
                                           BoxCase{"Enter", BoxAnswer::EnterKey, kInputBoxOk, "typed"},
                                           BoxCase{"Escape", BoxAnswer::EscapeKey, kInputBoxCancel, "before"},
                                           BoxCase{"Cancel", BoxAnswer::CancelButton, kInputBoxCancel, "before"},
                                           BoxCase{"Close", BoxAnswer::CloseWindow, kInputBoxCancel, "before"}),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST(InputBox, WithoutOwnerShowsNothing) {
    std::string text = "kept";
    // No answer is queued, because the call has to return without opening a box.
    EXPECT_EQ(InputBox(nullptr, "Caption", "Prompt", text, 255), kInputBoxNoOwner);
    EXPECT_EQ(text, "kept");
}

TEST(InputBox, OpensTwiceInARowAndKeepsLongTextsWhole) {
    Fl_Window owner(100, 100);
    owner.show();
    // 1000 characters stay under the limit of 2000 passed below, so none may be cut.
    std::string longText(1000, 'x');
    std::string text = "first";
    AnswerNextInputBox(BoxAnswer::OkButton, longText.c_str());
    EXPECT_EQ(InputBox(&owner, "One", "Prompt", text, 2000), kInputBoxOk);
    EXPECT_EQ(text, longText);
    AnswerNextInputBox(BoxAnswer::EnterKey, "second");
    EXPECT_EQ(InputBox(&owner, "Two", "Prompt", text, 2000), kInputBoxOk);
    EXPECT_EQ(text, "second");
}

}  // namespace
