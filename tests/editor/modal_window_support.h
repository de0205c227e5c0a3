// Driving the editor's modal windows from inside their own event loop: act on the next one that
// opens, find its widgets, and send it keys as the toolkit would.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <functional>
#include <string>

struct PendingModalAct {
    std::function<void(Fl_Window*)> act;
    bool done = false;
    bool leftOpen = false;
};

inline PendingModalAct& ModalAct() {
    static PendingModalAct pending;
    return pending;
}

inline void PollModal(void*) {
    Fl_Window* window = Fl::modal();
    if (window == nullptr) {  // not open yet
        Fl::repeat_timeout(0.01, PollModal);
        return;
    }
    auto act = std::move(ModalAct().act);
    ModalAct().done = true;
    act(window);
    // A window the act should have closed would otherwise hold the test for ever.
    if (window->shown()) {
        ModalAct().leftOpen = true;
        window->hide();
    }
}

// Runs `act` on the next modal window once it is open. The act is to close the window.
inline void WhenModalOpens(std::function<void(Fl_Window*)> act) {
    Fl::remove_timeout(PollModal);
    ModalAct() = PendingModalAct{std::move(act), false};
    Fl::add_timeout(0, PollModal);
}

// Whether the act ran and closed the window; stops waiting for a window that never opened.
inline bool ModalActed() {
    Fl::remove_timeout(PollModal);
    ModalAct().act = nullptr;
    return ModalAct().done && !ModalAct().leftOpen;
}

// The n-th widget of type T in the window, in the order it holds them.
template <typename T>
T* NthWidget(Fl_Group* group, int n, int* seen = nullptr) {
    int count = 0;
    if (seen == nullptr) seen = &count;
    for (int i = 0; i < group->children(); ++i) {
        Fl_Widget* child = group->child(i);
        if (auto* found = dynamic_cast<T*>(child))
            if ((*seen)++ == n) return found;
        if (Fl_Group* inner = child->as_group())
            if (T* found = NthWidget<T>(inner, n, seen)) return found;
    }
    return nullptr;
}

inline Fl_Button* ButtonLabelled(Fl_Group* group, const std::string& label) {
    for (int n = 0; Fl_Button* button = NthWidget<Fl_Button>(group, n); ++n)
        if (button->label() && button->label() == label) return button;
    return nullptr;
}

// A key pressed while the window is active: to the widget with the focus first, then as a
// shortcut (Enter for the default button, Escape for the window's close). A printable key
// types its character.
inline void PressKey(Fl_Window* window, int key) {
    static char text[2];
    text[0] = key == FL_Enter ? '\r' : key == FL_Escape ? '\033' : key == FL_Tab ? '\t' : '\0';
    if (key == FL_BackSpace) text[0] = '\b';
    if (key >= ' ' && key < 0x7F) text[0] = static_cast<char>(key);
    Fl::e_keysym = key;
    Fl::e_text = text;
    Fl::e_length = text[0] ? 1 : 0;
    Fl::e_state = 0;
    Fl::handle(FL_KEYBOARD, window);
}

// Types the characters of `keys` one key after the other.
inline void TypeKeys(Fl_Window* window, const std::string& keys) {
    for (char key : keys) PressKey(window, key);
}
