// The piano roll's widget: it paints through PaintView and keeps the pointer state that the
// view reads. Its two scroll bars belong to the view as well.
#include "view.h"

#include "change_notice.h"

#include <FL/Fl.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Widget.H>

#include <algorithm>

ViewState g_view;

namespace {

class PianoRollWidget : public Fl_Widget {
public:
    PianoRollWidget(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
    void draw() override;
    int handle(int event) override;
};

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

int PianoRollWidget::handle(int event) {
    switch (event) {
    case FL_FOCUS:
    case FL_UNFOCUS:
        return 1;
    case FL_ENTER:
    case FL_MOVE:
    case FL_DRAG:
    case FL_PUSH:
    case FL_RELEASE:
        g_view.pointerX = Fl::event_x();
        g_view.pointerY = Fl::event_y();
        if (event == FL_PUSH) take_focus();
        UpdateViewScale();
        g_view.mouseTick = XToTick(g_view.pointerX);
        g_view.mouseKey = YToKey(g_view.pointerY);
        NotifyChange(kNoticeRedraw);
        return 1;
    default:
        return Fl_Widget::handle(event);
    }
}

}  // namespace

void CreateViewWidgets(int windowWidth, int windowHeight) {
    g_widgets.roll = new PianoRollWidget(0, kToolbarHeight, windowWidth, std::max(windowHeight - kToolbarHeight, 0));
    // LayoutView places the bars and connects them to the scroll handlers.
    g_widgets.horizontal = new Fl_Scrollbar(1, 1, 1, 1);
    g_widgets.horizontal->type(FL_HORIZONTAL);
    g_widgets.vertical = new Fl_Scrollbar(1, 1, 1, 1);
}

void ForgetViewWidgets() {
    g_widgets.roll = nullptr;
    g_widgets.vertical = g_widgets.horizontal = nullptr;
}

void ResizeView(int windowWidth, int windowHeight) {
    if (g_widgets.roll)
        g_widgets.roll->resize(0, kToolbarHeight, windowWidth, std::max(windowHeight - kToolbarHeight, 0));
    LayoutView(windowWidth, windowHeight);
}

Fl_Widget* ViewWidget() { return g_widgets.roll; }

Fl_Scrollbar* ScrollBar(int id) {
    if (id == kScrollVertical) return g_widgets.vertical;
    if (id == kScrollHorizontal) return g_widgets.horizontal;
    return nullptr;
}

void FocusView() {
    if (g_widgets.roll) g_widgets.roll->take_focus();
}

unsigned ViewPaintCount() { return g_widgets.paints; }
