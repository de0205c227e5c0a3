// A small modal window that asks for one line of text.
#pragma once

#include <string>

class Fl_Window;

enum InputBoxResult : int { kInputBoxNoOwner = 0, kInputBoxOk = 1, kInputBoxCancel = 2 };

// Shows `caption`, `prompt` and an edit field holding `text`, fully selected, over `owner`
// until OK or Enter (kInputBoxOk, `text` then holds the edited line), or Cancel, Escape or
// closing the window (kInputBoxCancel, `text` unchanged). The field takes at most `maxBytes`
// bytes. A null owner shows nothing and returns kInputBoxNoOwner.
int InputBox(Fl_Window* owner, const std::string& caption, const std::string& prompt,
             std::string& text, int maxBytes);
