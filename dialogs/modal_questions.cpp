/*
 * Puts modal questions to the user: message boxes built here, and the platform's chooser for files
 * to open or save. Each question first looks at one script shared by the whole program. While that
 * is active no window appears: the question is logged and the next prepared answer stands in for
 * the user's. Otherwise RunMessageBox or RunChooser blocks until the user has answered.
 * ModalScript starts a scripted run, and ModalScriptEnd returns to real windows and drops the log,
 * so the log has to be read before it.
 */
#include "modal_questions.h"

#include "appearance.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/filename.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <deque>
#include <memory>

namespace {

// Answers are used up from the front, one per question whatever its kind, so their order must
// match the order of the questions.
struct Script {
    bool active = false;
    std::deque<ModalScriptAnswer> answers;
    std::vector<ModalRecord> log;
};

// A static inside the function is made at the first call, so the script exists however early a
// question is asked.
Script& TheScript() {
    static Script script;
    return script;
}

// Logs the question before looking for an answer, so questions asked after the answers have run
// out are recorded too; those get a default answer.
ModalScriptAnswer NextAnswer(ModalRecord record) {
    Script& script = TheScript();
    script.log.push_back(std::move(record));
    if (script.answers.empty()) return ModalScriptAnswer{};
    ModalScriptAnswer answer = script.answers.front();
    script.answers.pop_front();
    return answer;
}

// One pattern list "*.mid;*.midi" in the chooser's notation "*.{mid,midi}".
std::string PatternText(const std::string& patterns) {
    std::vector<std::string> list;
    size_t start = 0;
    // For "*.mid;*.midi" the pieces start at 0 and 6. The last one ends at the text's length, 12,
    // which moves start to 13 and ends the loop.
    while (start <= patterns.size()) {
        size_t semicolon = patterns.find(';', start);
        if (semicolon == std::string::npos) semicolon = patterns.size();
        std::string one = patterns.substr(start, semicolon - start);
        // Empty pieces, as after a closing semicolon, are dropped. "*.*" becomes "*" because the
        // chooser would otherwise ask for a dot in the name.
        if (!one.empty()) list.push_back(one == "*.*" ? "*" : one);
        start = semicolon + 1;
    }
    // A single pattern needs no braces.
    if (list.size() == 1) return list.front();
    std::string text = "*.{";
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string& one = list[i];
        text += (i ? "," : "") + (one.rfind("*.", 0) == 0 ? one.substr(2) : one);
    }
    return text + "}";
}

// Returns true only when a name was picked; cancelling and a chooser error both give false.
bool RunChooser(int type, const std::string& title, const std::string& start,
                const std::vector<std::string>& filters, std::string* chosen) {
    Fl_Native_File_Chooser chooser;
    chooser.type(type);
    chooser.title(title.c_str());
    std::string filterText = ModalFilterText(filters);
    chooser.filter(filterText.c_str());
    if (type == Fl_Native_File_Chooser::BROWSE_SAVE_FILE)
        chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM);
    if (fl_filename_isdir(start.c_str())) {
        chooser.directory(start.c_str());
    } else {
        // Splits a file path into folder and suggested name: "/songs/a.mid" gives "/songs" and
        // "a.mid". For "/a.mid" the part before the slash is empty, so the root is named outright.
        size_t slash = start.rfind('/');
        if (slash != std::string::npos) {
            std::string folder = start.substr(0, slash);
            chooser.directory(folder.empty() ? "/" : folder.c_str());
            chooser.preset_file(start.c_str() + slash + 1);
        }
    }
    if (chooser.show() != 0 || chooser.filename() == nullptr) return false;
    *chosen = chooser.filename();
    return !chosen->empty();
}

// Message box layout, in pixels at a UI scale of 100 %.
constexpr int kBoxMargin = 12;
constexpr int kIconSize = 40;
constexpr int kTextWrapWidth = 420;
constexpr int kMinTextWidth = 200;
constexpr int kBoxButtonWidth = 90, kBoxButtonHeight = 26, kBoxButtonGap = 8;
constexpr int kBoxFontSize = 14;

struct BoxChoice {
    const char* label;
    int answer;
};

struct MessageBoxState {
    Fl_Window* window = nullptr;
    int answer = kAnswerCancel;
    std::vector<std::pair<const Fl_Widget*, int>> answers;  // each button's answer
};

// Finds the answer by the clicked button's address, so one callback serves all buttons.
void OnBoxButton(Fl_Widget* button, void* data) {
    auto* state = static_cast<MessageBoxState*>(data);
    for (const auto& [widget, answer] : state->answers)
        if (widget == button) state->answer = answer;
    state->window->hide();
}

// Closing the box (or Escape) gives the answer a box of this kind reports for it.
void OnBoxClosed(Fl_Widget*, void* data) {
    auto* state = static_cast<MessageBoxState*>(data);
    state->window->hide();
}

// The order matters: RunMessageBox lays the choices out from left to right and makes the last one
// the default. YesNoCancel leaves the switch for the final return.
std::vector<BoxChoice> ChoicesFor(ModalButtons buttons) {
    switch (buttons) {
    case ModalButtons::Ok: return {{fl_ok, kAnswerOk}};
    case ModalButtons::YesNo: return {{fl_yes, kAnswerYes}, {fl_no, kAnswerNo}};
    case ModalButtons::YesNoCancel: break;
    }
    return {{fl_yes, kAnswerYes}, {fl_no, kAnswerNo}, {fl_cancel, kAnswerCancel}};
}

const char* IconMark(ModalIcon icon) {
    switch (icon) {
    case ModalIcon::Question: return "?";
    case ModalIcon::Warning: return "!";
    case ModalIcon::Error: return "X";
    case ModalIcon::Information: break;
    }
    return "i";
}

// A modal box with the buttons in the usual order, left to right, the last one the default
// (Enter): Cancel for Yes/No/Cancel and No for Yes/No, the safe answers.
int RunMessageBox(const std::string& text, const std::string& caption, ModalButtons buttons, ModalIcon icon) {
    const std::vector<BoxChoice> choices = ChoicesFor(buttons);
    // An Ok box has no other answer, so closing it counts as OK.
    const int closeAnswer = buttons == ModalButtons::Ok ? kAnswerOk : buttons == ModalButtons::YesNo ? kAnswerNo : kAnswerCancel;

    // Measuring needs an open display and a current font, and no window may have been shown yet.
    // The font size must match the message label's, or the measured size would not fit the drawn
    // text.
    fl_open_display();
    fl_font(FL_HELVETICA, Scaled(kBoxFontSize));
    int textWidth = Scaled(kTextWrapWidth), textHeight = 0;
    // textWidth goes in as the wrap limit and comes back as the width used. The final 0 turns off
    // "@" symbols in the measuring.
    fl_measure(text.c_str(), textWidth, textHeight, 0);
    // A little room, so that drawing does not wrap a line that measuring kept whole.
    textWidth = std::max(textWidth + Scaled(kBoxMargin), Scaled(kMinTextWidth));
    textHeight = std::max(textHeight, Scaled(kIconSize));
    const int buttonsWidth =
        static_cast<int>(choices.size()) * (Scaled(kBoxButtonWidth) + Scaled(kBoxButtonGap)) - Scaled(kBoxButtonGap);
    // The wider of the two rows decides. At 100 % with the minimum text width, icon and text need
    // 40 + 200 + 36 = 276, while three buttons take 286 and 24 of margin, so the box is 310 wide.
    const int width =
        std::max(Scaled(kIconSize) + textWidth + 3 * Scaled(kBoxMargin), buttonsWidth + 2 * Scaled(kBoxMargin));
    const int height = textHeight + Scaled(kBoxButtonHeight) + 3 * Scaled(kBoxMargin);

    MessageBoxState state;
    // Set before the box is shown, because OnBoxClosed only hides the window and leaves this
    // answer standing.
    state.answer = closeAnswer;
    Fl_Window window(width, height);
    window.copy_label(caption.c_str());
    state.window = &window;
    Fl_Box mark(Scaled(kBoxMargin), Scaled(kBoxMargin), Scaled(kIconSize), Scaled(kIconSize));
    mark.box(FL_THIN_UP_BOX);
    mark.labelfont(FL_TIMES_BOLD);
    mark.labelsize(Scaled(kIconSize) * 3 / 4);
    mark.label(IconMark(icon));
    mark.labelcolor(icon == ModalIcon::Error ? FL_RED : icon == ModalIcon::Warning ? FL_DARK_YELLOW : FL_BLUE);
    Fl_Box message(2 * Scaled(kBoxMargin) + Scaled(kIconSize), Scaled(kBoxMargin), textWidth, textHeight);
    message.copy_label(text.c_str());
    message.labelsize(Scaled(kBoxFontSize));
    message.align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_WRAP);
    std::vector<std::unique_ptr<Fl_Button>> buttonWidgets;
    // Aligns the row to the right margin. In a box 310 wide with three buttons, x runs 12, 110,
    // 208, and the last button ends at 298.
    int x = width - Scaled(kBoxMargin) - buttonsWidth;
    for (size_t i = 0; i < choices.size(); ++i, x += Scaled(kBoxButtonWidth) + Scaled(kBoxButtonGap)) {
        const int y = height - Scaled(kBoxMargin) - Scaled(kBoxButtonHeight);
        bool isDefault = i + 1 == choices.size();
        std::unique_ptr<Fl_Button> button;
        if (isDefault)
            button = std::make_unique<Fl_Return_Button>(x, y, Scaled(kBoxButtonWidth), Scaled(kBoxButtonHeight));
        else
            button = std::make_unique<Fl_Button>(x, y, Scaled(kBoxButtonWidth), Scaled(kBoxButtonHeight));
        button->label(choices[i].label);
        button->callback(OnBoxButton, &state);
        state.answers.emplace_back(button.get(), choices[i].answer);
        buttonWidgets.push_back(std::move(button));
    }
    window.end();
    window.callback(OnBoxClosed, &state);
    window.set_modal();
    window.position((Fl::w() - width) / 2, (Fl::h() - height) / 2);
    window.show();
    // The focus goes to the default button too, so that the space bar presses the same one as
    // Enter.
    buttonWidgets.back()->take_focus();
    while (window.shown()) Fl::wait();
    // The widgets, made after the window, leave it as they are destroyed, before it.
    return state.answer;
}

}  // namespace

int ModalMessage(const std::string& text, const std::string& caption, ModalButtons buttons,
                 ModalIcon icon) {
    if (TheScript().active) {
        return NextAnswer(ModalRecord{ModalRecord::Message, text, caption, icon}).button;
    }
    return RunMessageBox(text, caption, buttons, icon);
}

// The filters come in pairs, a name and then its patterns; a last entry without a partner is
// skipped. "Songs", "*.mid;*.midi", "All", "*.*" gives the line "Songs", tab, "*.{mid,midi}" and
// the line "All", tab, "*".
std::string ModalFilterText(const std::vector<std::string>& filters) {
    std::string text;
    for (size_t i = 0; i + 1 < filters.size(); i += 2) {
        if (!text.empty()) text += "\n";
        text += filters[i] + "\t" + PatternText(filters[i + 1]);
    }
    return text;
}

bool ModalOpenFile(const std::string& title, const std::string& start,
                   const std::vector<std::string>& filters, std::string* chosen) {
    if (TheScript().active) {
        ModalScriptAnswer answer = NextAnswer(ModalRecord{ModalRecord::OpenFile, start, title});
        // An empty file name in the script plays a cancelled chooser, and the caller's string
        // stays as it was.
        if (answer.file.empty()) return false;
        *chosen = answer.file;
        return true;
    }
    return RunChooser(Fl_Native_File_Chooser::BROWSE_FILE, title, start, filters, chosen);
}

bool ModalSaveFile(const std::string& title, const std::string& start,
                   const std::vector<std::string>& filters, const std::string& defaultExtension,
                   std::string* chosen) {
    std::string file;
    if (TheScript().active) {
        file = NextAnswer(ModalRecord{ModalRecord::SaveFile, start, title}).file;
        if (file.empty()) return false;
    } else if (!RunChooser(Fl_Native_File_Chooser::BROWSE_SAVE_FILE, title, start, filters, &file)) {
        return false;
    }
    // Only the name after the last slash is searched for a dot, so one in a folder's name does not
    // count: with "mid", "/songs.old/take" becomes "/songs.old/take.mid". Scripted names pass
    // through here as well.
    size_t slash = file.rfind('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    if (!defaultExtension.empty() && name.find('.') == std::string::npos)
        file += "." + defaultExtension;
    *chosen = file;
    return true;
}

// Replaces answers left from an earlier script and empties the log, so each script starts afresh.
void ModalScript(const std::vector<ModalScriptAnswer>& answers) {
    Script& script = TheScript();
    script.active = true;
    script.answers.assign(answers.begin(), answers.end());
    script.log.clear();
}

void ModalScriptEnd() { TheScript() = Script{}; }

// The reference is to the live log: it grows with each scripted question and is emptied by
// ModalScript and ModalScriptEnd. Copy it to keep it longer.
const std::vector<ModalRecord>& ModalScriptLog() { return TheScript().log; }

