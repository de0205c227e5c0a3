// The piano roll's widget: it paints through PaintView and keeps the pointer state that the
// view reads. Its two scroll bars belong to the view as well.
#include "view.h"

#include "appearance.h"
#include "change_notice.h"
#include "note_fields.h"
#include "note_preview.h"
#include "track_list.h"
#include "zoom.h"

#include <FL/Fl.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Widget.H>

#include <algorithm>
#include <set>

ViewState g_view;

namespace {

class PianoRollWidget : public Fl_Widget {
public:
    PianoRollWidget(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
    void draw() override;
    int handle(int event) override;
};

// Plain pointers that are never deleted here; ForgetViewWidgets only clears them.
struct ViewWidgets {
    PianoRollWidget* roll = nullptr;
    Fl_Scrollbar* vertical = nullptr;
    Fl_Scrollbar* horizontal = nullptr;
    unsigned paints = 0;
};
ViewWidgets g_widgets;

void PianoRollWidget::draw() {
    PaintView();
    ++g_widgets.paints;
}

// The view's key code of a key the toolkit reports, -1 for keys the view has no use for.
int KeyCodeOf(int flKey) {
    // The toolkit reports letters unshifted, in lower case, so 'a' (97) becomes 'A' (65), while
    // digits keep their code.
    switch (flKey) {
    case FL_Escape: return kKeyEscape;
    case FL_Page_Up: return kKeyPageUp;
    case FL_Page_Down: return kKeyPageDown;
    case FL_End: return kKeyEnd;
    case FL_Home: return kKeyHome;
    case FL_Left: return kKeyLeft;
    case FL_Up: return kKeyUp;
    case FL_Right: return kKeyRight;
    case FL_Down: return kKeyDown;
    case FL_Delete: return kKeyDelete;
    case FL_BackSpace: return kKeyBackspace;
    case ',': return kKeyComma;
    case '.': return kKeyPeriod;
    case '[': return kKeyOpenBracket;
    case ']': return kKeyCloseBracket;
    default: break;
    }
    if (flKey >= '0' && flKey <= '9') return flKey;
    if (flKey >= 'a' && flKey <= 'z') return flKey - 'a' + 'A';
    return -1;
}

// Keys held down: the toolkit reports a held key's auto-repeat as further presses.
std::set<int> g_keysDown;

// Returning 1 tells the toolkit the event was used; 0 lets it offer a key elsewhere, for example
// as a shortcut.
int PianoRollWidget::handle(int event) {
    const int x = Fl::event_x(), y = Fl::event_y();
    switch (event) {
    case FL_UNFOCUS:
        // Releases after the focus is lost go to another widget. Without clearing, the next press
        // of such a key would count as a repeat.
        g_keysDown.clear();
        ForgetPianoLetters();
        return 1;
    // Accepting focus is what brings key events here, and accepting the enter event brings pointer
    // moves.
    case FL_FOCUS:
    case FL_ENTER:
        return 1;
    case FL_PUSH:
        take_focus();
        if (Fl::event_button() == FL_LEFT_MOUSE) OnLeftButtonDown(x, y);
        else if (Fl::event_button() == FL_RIGHT_MOUSE) OnRightButtonDown(x, y);
        // Accepting the press makes the toolkit send the following drags and the release here,
        // even when the pointer leaves the widget.
        return 1;
    case FL_MOVE:
    case FL_DRAG:
        // Moves with and without a button share one handler, which tells them apart by the two
        // button flags.
        OnMouseMove(x, y, Fl::event_state(FL_BUTTON1) != 0, Fl::event_state(FL_BUTTON3) != 0);
        return 1;
    case FL_RELEASE:
        if (Fl::event_button() == FL_LEFT_MOUSE) OnLeftButtonUp();
        else if (Fl::event_button() == FL_RIGHT_MOUSE) OnRightButtonUp();
        return 1;
    case FL_MOUSEWHEEL:
        return OnMouseWheel(x) ? 1 : Fl_Widget::handle(event);
    case FL_KEYBOARD: {
        const int key = KeyCodeOf(Fl::event_key());
        if (key < 0) return 0;
        // The insert fails when the key is already in the set, which marks a repeat. The key is
        // recorded even if OnKeyDown then declines it.
        const bool repeat = !g_keysDown.insert(key).second;
        return OnKeyDown(key, repeat) ? 1 : 0;
    }
    case FL_KEYUP: {
        const int key = KeyCodeOf(Fl::event_key());
        if (key < 0) return 0;
        g_keysDown.erase(key);
        OnKeyUp(key);
        return 1;
    }
    default:
        return Fl_Widget::handle(event);
    }
}

}  // namespace

void CreateViewWidgets(int top, int windowWidth, int windowHeight) {
    // The state's defaults are for a UI scale of 100 %, so both sizes are scaled before any layout
    // uses them.
    g_view.trackListWidth = Scaled(kStartTrackListWidth);
    g_view.laneHeight = Scaled(kStartLaneHeight);
    // The roll takes the window below top; a window shorter than that gives height 0, not a
    // negative one.
    g_widgets.roll = new PianoRollWidget(0, top, windowWidth, std::max(windowHeight - top, 0));
    // LayoutView places the bars and connects them to the scroll handlers.
    g_widgets.horizontal = new Fl_Scrollbar(1, 1, 1, 1);
    g_widgets.horizontal->type(FL_HORIZONTAL);
    g_widgets.vertical = new Fl_Scrollbar(1, 1, 1, 1);
    CreateTrackList();
    CreateNoteFields();
}

// Once the pointers are null, ScrollBar returns null and FocusView does nothing, so the scroll
// setters still update g_view without touching a bar.
void ForgetViewWidgets() {
    g_keysDown.clear();
    ForgetPianoLetters();
    g_widgets.roll = nullptr;
    g_widgets.vertical = g_widgets.horizontal = nullptr;
    ForgetTrackList();
    ForgetNoteFields();
}

void ResizeView(int top, int windowWidth, int windowHeight) { LayoutView(top, windowWidth, windowHeight); }

Fl_Widget* ViewWidget() { return g_widgets.roll; }

// Null for an unknown id, and also before the bars are created or after they are forgotten, so
// callers must check.
Fl_Scrollbar* ScrollBar(int id) {
    if (id == kScrollVertical) return g_widgets.vertical;
    if (id == kScrollHorizontal) return g_widgets.horizontal;
    return nullptr;
}

void FocusView() {
    if (g_widgets.roll) g_widgets.roll->take_focus();
}

// The count rises by one after each PaintView and is not reset when the widgets are forgotten.
unsigned ViewPaintCount() { return g_widgets.paints; }
