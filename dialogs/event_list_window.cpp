/*
 * Shows the events of the current track as a table and lets the user select, edit, add and remove
 * them. The window's state is in g_list; the table draws from g_list.rows, a reading of the song
 * that RefreshRows renews. Change notices, CheckSong and the window's own edits lead there,
 * followed by RedrawIfChanged, which repaints when a signature differs. Typing runs through
 * OpenCell, CommitCell and FollowEvent, which reads the rows again before it looks for the event.
 * ShowEventList builds the window once and shows it again later, until DestroyEventListWindow
 * clears g_list.
 */
#include "event_list_window.h"

#include "appearance.h"
#include "change_notice.h"
#include "channel_search.h"
#include "dialog_button.h"
#include "document.h"
#include "midi_message.h"
#include "modal_questions.h"
#include "text_resources.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Table.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Layout in pixels at a UI scale of 100 %.
constexpr int kWidth = 800, kHeight = 480;
constexpr int kBarHeight = 30, kMargin = 3, kControlHeight = 24;
constexpr int kLabelWidth = 72, kChoiceWidth = 150, kButtonWidth = 72, kFollowWidth = 200;
constexpr int kRowHeight = 20, kHeaderHeight = 22, kFontSize = 12, kTextInset = 4;
constexpr int kColumnWidths[kEventColumns] = {84, 80, 120, 60, 70, 60, 60, 230};

class EventTable;

// The one text field for typing, moved over the cell being edited. Enter commits, Escape drops the
// text, and other events go to Fl_Input.
class CellInput : public Fl_Input {
public:
    CellInput(int x, int y, int w, int h) : Fl_Input(x, y, w, h) {}
    int handle(int event) override;
};

// table, input, kinds and follow belong to window as its child widgets and go with it; they are
// null until Build has run. owner is not owned here.
struct EventList {
    std::unique_ptr<Fl_Double_Window> window;
    EventTable* table = nullptr;
    CellInput* input = nullptr;
    Fl_Choice* kinds = nullptr;
    Fl_Check_Button* follow = nullptr;
    Fl_Window* owner = nullptr;
    CurrentTrackSource currentTrack = nullptr;
    EventRows rows;
    std::vector<std::string> headers;
    // Both are row numbers, not event indices. anchorRow is the fixed end of a range extended with
    // Shift.
    size_t cursorRow = 0, anchorRow = 0;
    EventColumn cursorColumn = kColumnPosition;
    bool editing = false;
    size_t editRow = 0;
    EventColumn editColumn = kColumnPosition;
    uint64_t shownSignature = 0;
};
EventList g_list;

uint32_t CurrentTrack() { return g_list.currentTrack ? g_list.currentTrack() : 0; }
size_t RowCount() { return g_list.rows.rows.size(); }

class EventTable : public Fl_Table {
public:
    EventTable(int x, int y, int w, int h) : Fl_Table(x, y, w, h) {}
    int handle(int event) override;
    // The first and last rows shown, and whether `row` is among them whole.
    void Shown(int* first, int* last) {
        int c1 = 0, c2 = 0;
        visible_cells(*first, *last, c1, c2);
    }
    bool RowShown(size_t row) {
        int first = 0, last = 0;
        Shown(&first, &last);
        int x = 0, y = 0, w = 0, h = 0;
        if (static_cast<int>(row) < first || static_cast<int>(row) > last) return false;
        find_cell(CONTEXT_CELL, static_cast<int>(row), 0, x, y, w, h);
        // A row cut off at the edge does not count: in an area 200 high, a row of 20 starting at
        // 190 would end at 210.
        return y >= tiy && y + h <= tiy + tih;
    }
    void KeepShown(size_t row) {
        // Leaves the scroll position alone when the row is already whole in view. The bound covers
        // an empty list, where the cursor row is still 0.
        if (row < RowCount() && !RowShown(row)) row_position(static_cast<int>(row));
    }
    bool CellPlace(size_t row, EventColumn column, int* x, int* y, int* w, int* h) {
        return find_cell(CONTEXT_CELL, static_cast<int>(row), column, *x, *y, *w, *h) == 0;
    }
    // The data column takes the room the others leave.
    void FitDataColumn() {
        int others = 0;
        for (int column = 0; column < kColumnData; ++column) others += col_width(column);
        // When the other columns leave less than the width in kColumnWidths, that width is kept
        // and the table scrolls sideways.
        col_width(kColumnData, std::max(tiw - others, Scaled(kColumnWidths[kColumnData])));
    }
    void resize(int x, int y, int w, int h) override {
        // The base class works out tiw anew, which FitDataColumn then reads.
        Fl_Table::resize(x, y, w, h);
        FitDataColumn();
    }

protected:
    void draw_cell(TableContext context, int row, int column, int x, int y, int w, int h) override;
};

void DrawText(const std::string& text, int x, int y, int w, int h, Fl_Color colour) {
    fl_color(colour);
    // The last 0 turns off FLTK's symbols, so an @ in an event's text is drawn as it stands.
    fl_draw(text.c_str(), x + Scaled(kTextInset), y, w - 2 * Scaled(kTextInset), h, FL_ALIGN_LEFT | FL_ALIGN_CLIP,
            nullptr, 0);
}

void EventTable::draw_cell(TableContext context, int row, int column, int x, int y, int w, int h) {
    switch (context) {
    // Comes before the cells are drawn, so the font set here serves headers and cells.
    case CONTEXT_STARTPAGE: fl_font(FL_HELVETICA, Scaled(kFontSize)); return;
    case CONTEXT_COL_HEADER:
        fl_push_clip(x, y, w, h);
        fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, FL_BACKGROUND_COLOR);
        DrawText(column < static_cast<int>(g_list.headers.size()) ? g_list.headers[column] : std::string(), x, y, w,
                 h, FL_FOREGROUND_COLOR);
        fl_pop_clip();
        return;
    case CONTEXT_CELL: {
        fl_push_clip(x, y, w, h);
        const bool selected = EventRowSelected(g_list.rows, static_cast<size_t>(row));
        const Fl_Color back = selected ? FL_SELECTION_COLOR : FL_BACKGROUND2_COLOR;
        fl_color(back);
        fl_rectf(x, y, w, h);
        DrawText(EventCellText(g_list.rows, static_cast<size_t>(row), static_cast<EventColumn>(column)), x, y, w, h,
                 fl_contrast(FL_FOREGROUND_COLOR, back));
        fl_color(FL_LIGHT2);
        fl_line(x, y + h - 1, x + w - 1, y + h - 1);
        fl_line(x + w - 1, y, x + w - 1, y + h - 1);
        // While a cell is being typed into, the input has the focus and no cursor is drawn.
        if (static_cast<size_t>(row) == g_list.cursorRow && column == g_list.cursorColumn && Fl::focus() == this) {
            fl_color(fl_contrast(FL_FOREGROUND_COLOR, back));
            fl_line_style(FL_DOT);
            fl_rect(x + 1, y + 1, w - 2, h - 2);
            // The line style stays in force for later drawing, so it is set back.
            fl_line_style(FL_SOLID);
        }
        fl_pop_clip();
        return;
    }
    default: return;
    }
}

// What the rows shown depend on beyond the track's events: the song's state (a signature on
// another track moves the bars), the rows shown and their marks.
uint64_t Signature() {
    uint64_t signature = MidiGet(g_document.song, MIDI_SONG_CHANGE_ID) * 1000003u + g_list.rows.track;
    int first = 0, last = -1;
    g_list.table->Shown(&first, &last);
    signature = signature * 31 + static_cast<uint64_t>(first);
    // A marked row adds 1, another 2, after a multiplication by 3, so the order counts: from s,
    // marked then unmarked gives 9s + 5, the reverse 9s + 7. Only rows in view are read, which
    // keeps the cost low in a long track.
    for (int row = std::max(first, 0); row <= last; ++row)
        signature = signature * 3 + (EventRowSelected(g_list.rows, static_cast<size_t>(row)) ? 1 : 2);
    return signature;
}

// Drops what was typed. Without the first test, calls made when no cell is open would pull the
// focus to the table, and RefreshRows makes such calls from the event loop.
void CloseCell() {
    if (!g_list.editing) return;
    g_list.editing = false;
    g_list.input->hide();
    g_list.table->take_focus();
}

// Reads the rows again when the track or its events changed.
void RefreshRows() {
    if (!RefreshEventRows(g_list.rows, g_document.song, CurrentTrack())) return;
    // The event being typed into may be another now.
    CloseCell();
    g_list.table->rows(static_cast<int>(RowCount()));
    // With the cursor at 9 and 5 rows left, it goes to 4. The anchor is held to the cursor, not to
    // the last row, so afterwards it is not greater than the cursor row.
    g_list.cursorRow = std::min(g_list.cursorRow, RowCount() > 0 ? RowCount() - 1 : 0);
    g_list.anchorRow = std::min(g_list.anchorRow, g_list.cursorRow);
    g_list.shownSignature = 0;
}

// Repaints when what the rows shown depend on changed.
void RedrawIfChanged() {
    const uint64_t signature = Signature();
    if (signature == g_list.shownSignature) return;
    g_list.shownSignature = signature;
    g_list.table->redraw();
}

void Refresh() {
    if (!g_list.window) return;
    RefreshRows();
    RedrawIfChanged();
}

// Scrolls the first row at or after the play position into view.
void ShowPlayPosition() {
    const uint64_t position = MidiGet(g_document.song, MIDI_SONG_POSITION_TICKS);
    if (position == MIDI_FAILURE || RowCount() == 0) return;
    g_list.table->KeepShown(std::min(FirstRowAtOrAfter(g_list.rows, position), RowCount() - 1));
}

void KeepPlayPositionShown() {
    if (g_list.follow->value() && MidiGet(g_document.song, MIDI_SONG_STATE) == MIDI_STATE_PLAYING) ShowPlayPosition();
}

void OnNotice(unsigned notices) {
    if (!g_list.window || !g_list.window->shown()) return;
    // Row numbers must be current before the scroll, and the scroll comes before RedrawIfChanged
    // because the top row is part of the signature.
    RefreshRows();
    if (notices & kNoticeRedraw) KeepPlayPositionShown();
    RedrawIfChanged();
}

// Not every change comes with a notice (the track box choosing a track, a menu command selecting
// notes): at each turn of the event loop the list looks whether what it shows still stands,
// which costs a few reads of the song. It goes with its owner.
void CheckSong(void*) {
    if (!g_list.window || !g_list.window->shown()) return;
    if (g_list.owner && !g_list.owner->shown()) {
        CloseCell();
        g_list.window->hide();
    } else {
        Refresh();
    }
}

// Selection and anchor are the caller's to set.
void MoveCursor(size_t row, EventColumn column) {
    g_list.cursorRow = row;
    g_list.cursorColumn = column;
    g_list.table->KeepShown(row);
    g_list.table->redraw();
}

// After an edit the cursor follows the event it made or changed.
void FollowEvent(int64_t index) {
    // index names an event, and its row is known only from rows read after the edit. When it has
    // no row, the cursor stays.
    Refresh();
    const int64_t row = RowOfEvent(g_list.rows, index);
    if (row >= 0) {
        g_list.anchorRow = static_cast<size_t>(row);
        MoveCursor(static_cast<size_t>(row), g_list.cursorColumn);
    }
}

// False when the cell cannot be edited or has no place in the table. In the first case the cursor
// stays where it was, in the second it has already moved.
bool OpenCell(size_t row, EventColumn column) {
    CloseCell();
    if (!EventCellEditable(g_list.rows, row, column)) return false;
    MoveCursor(row, column);
    // The table places its cells as it draws them.
    g_list.table->row_position(g_list.table->row_position());
    int x = 0, y = 0, w = 0, h = 0;
    if (!g_list.table->CellPlace(row, column, &x, &y, &w, &h)) return false;
    g_list.editing = true;
    g_list.editRow = row;
    g_list.editColumn = column;
    const std::string text = EventCellText(g_list.rows, row, column);
    g_list.input->resize(x, y, w, h);
    g_list.input->value(text.c_str());
    // Cursor at the end and mark at 0 select the whole text, so typing replaces it.
    g_list.input->position(static_cast<int>(text.size()), 0);
    // FLTK gives the focus to visible widgets only, so show comes before take_focus.
    g_list.input->show();
    g_list.input->take_focus();
    g_list.window->redraw();
    return true;
}

// Keeps what was typed; a refusal is named and the cell stays open.
bool CommitCell() {
    if (!g_list.editing || g_list.editRow >= RowCount()) return false;
    const uint32_t index = g_list.rows.rows[g_list.editRow].index;
    const EventEditResult result = EditEventCell(g_list.rows.track, index, g_list.editColumn, g_list.input->value());
    if (!result.accepted) {
        if (!result.refusal.empty())
            ModalMessage(result.refusal, UiString(kUiEventListTitle), ModalButtons::Ok, ModalIcon::Warning);
        // The rows may have been refreshed, and the cell closed, while the message was up.
        if (g_list.editing) g_list.input->take_focus();
        return false;
    }
    CloseCell();
    FollowEvent(result.index);
    return true;
}

int CellInput::handle(int event) {
    if (event == FL_KEYBOARD) {
        const int key = Fl::event_key();
        if (key == FL_Enter || key == FL_KP_Enter) {
            CommitCell();
            return 1;
        }
        // Handled here because FLTK would otherwise take Escape as a request to close the window.
        if (key == FL_Escape) {
            CloseCell();
            return 1;
        }
    }
    return Fl_Input::handle(event);
}

// After a click on row 3, Shift on 6 selects 3 to 6 and leaves the anchor at 3, so Shift on 1 then
// spans 1 to 3. Ctrl goes first when both keys are held. A double click opens the cell and leaves
// the selection alone.
void Click(size_t row, EventColumn column, int keys, bool twice) {
    CloseCell();
    if (row >= RowCount()) return;
    if (twice) {
        OpenCell(row, column);
        return;
    }
    if (keys & FL_CTRL) {
        ToggleEventRow(g_list.rows, row);
        g_list.anchorRow = row;
    } else if (keys & FL_SHIFT) {
        SelectEventRows(g_list.rows, g_list.anchorRow, row, true);
    } else {
        SelectEventRows(g_list.rows, row, row, true);
        g_list.anchorRow = row;
    }
    MoveCursor(row, column);
}

void RemoveSelected() {
    CloseCell();
    RemoveSelectedEvents(g_list.rows.track);
    Refresh();
}

// True means the key was used, which keeps it from Fl_Table's own key handling.
bool Key(int key, int keys) {
    const size_t count = RowCount();
    // A table 450 high with a scaled row height of 20 gives 22 - 1 = 21 rows; a very low one still
    // moves by 1.
    const int page = std::max(g_list.table->h() / Scaled(kRowHeight) - 1, 1);
    // Signed, so that Up from row 0 gives -1, which the clamp below turns into 0.
    int64_t row = static_cast<int64_t>(g_list.cursorRow);
    switch (key) {
    case FL_Up: --row; break;
    case FL_Down: ++row; break;
    case FL_Page_Up: row -= page; break;
    case FL_Page_Down: row += page; break;
    case FL_Home: row = 0; break;
    case FL_End: row = static_cast<int64_t>(count) - 1; break;
    case FL_Left:
    case FL_Right: {
        // Moves the cursor within its row and stops at the first and last columns; the selection
        // stays.
        const int column = std::clamp(g_list.cursorColumn + (key == FL_Left ? -1 : 1), 0, kEventColumns - 1);
        MoveCursor(g_list.cursorRow, static_cast<EventColumn>(column));
        return true;
    }
    case FL_Enter:
    case FL_KP_Enter:
    case FL_F + 2: OpenCell(g_list.cursorRow, g_list.cursorColumn); return true;
    case FL_Delete: RemoveSelected(); return true;
    default: return false;
    }
    // An empty list would give clamp an upper limit of -1, below its lower limit.
    if (count == 0) return true;
    row = std::clamp<int64_t>(row, 0, static_cast<int64_t>(count) - 1);
    const size_t to = static_cast<size_t>(row);
    if (!(keys & FL_SHIFT)) g_list.anchorRow = to;
    SelectEventRows(g_list.rows, g_list.anchorRow, to, true);
    MoveCursor(to, g_list.cursorColumn);
    return true;
}

int EventTable::handle(int event) {
    switch (event) {
    case FL_PUSH: {
        int row = 0, column = 0;
        ResizeFlag resize = RESIZE_NONE;
        if (cursor2rowcol(row, column, resize) == CONTEXT_CELL && resize == RESIZE_NONE) {
            // Focus comes before Click, because a double click gives it to the cell's input.
            take_focus();
            const bool twice = Fl::event_clicks() > 0;
            Click(static_cast<size_t>(row), static_cast<EventColumn>(column), Fl::event_state(), twice);
            return 1;
        }
        // The open cell would stay where it is while the rows scroll or the columns size.
        CloseCell();
        break;
    }
    case FL_MOUSEWHEEL: CloseCell(); break;
    // The dotted cursor depends on the focus, and returning 1 accepts it.
    case FL_FOCUS:
    case FL_UNFOCUS: redraw(); return 1;
    case FL_KEYBOARD:
        if (Key(Fl::event_key(), Fl::event_state())) return 1;
        break;
    default: break;
    }
    return Fl_Table::handle(event);
}

void OnAdd(Fl_Widget*, void*) {
    CloseCell();
    MidiSong* song = g_document.song;
    const uint32_t track = g_list.rows.track;
    // A selected cursor row lends its tick, and its channel if it has one; otherwise the play
    // position is used.
    const bool atRow = g_list.cursorRow < RowCount() && EventRowSelected(g_list.rows, g_list.cursorRow);
    uint64_t tick = MidiGet(song, MIDI_SONG_POSITION_TICKS);
    int channel = -1;
    if (atRow) {
        const MidiEvent& event = g_list.rows.notes->copy.events[g_list.rows.rows[g_list.cursorRow].index];
        tick = event.tick;
        if (IsChannelStatus(event.status)) channel = event.status & kStatusChannelMask;
    }
    // A failed read or a tick beyond 32 bits becomes 0. This must precede the channel lookup,
    // which uses the tick.
    if (tick == MIDI_FAILURE || tick > UINT32_MAX) tick = 0;
    if (channel < 0) channel = std::max(LastChannelUpTo(static_cast<uint16_t>(track), static_cast<int64_t>(tick)), 0);
    const EventEditResult result =
        AddEvent(track, static_cast<size_t>(std::max(g_list.kinds->value(), 0)), static_cast<uint32_t>(tick), channel);
    if (result.accepted) FollowEvent(result.index);
}

void OnRemove(Fl_Widget*, void*) { RemoveSelected(); }

void OnFollow(Fl_Widget*, void*) {
    // Ticking the box scrolls at once, even when the song is not playing.
    if (g_list.follow->value()) ShowPlayPosition();
}

// Hides the window but keeps it, with rows and cursor, for the next ShowEventList.
void OnClose(Fl_Widget* window, void*) {
    CloseCell();
    window->hide();
}

void Build() {
    const int width = Scaled(kWidth), height = Scaled(kHeight);
    g_list.window = std::make_unique<Fl_Double_Window>(width, height);
    Fl_Double_Window& window = *g_list.window;
    window.copy_label(UiString(kUiEventListTitle).c_str());
    window.callback(OnClose);
    const int top = Scaled(kMargin);
    auto* bar = new Fl_Group(0, 0, width, Scaled(kBarHeight));
    int x = Scaled(kMargin);
    DialogLabel(x, top, Scaled(kLabelWidth), Scaled(kControlHeight), kUiNewEventLabel);
    x += Scaled(kLabelWidth);
    g_list.kinds = new Fl_Choice(x, top, Scaled(kChoiceWidth), Scaled(kControlHeight));
    g_list.kinds->textsize(Scaled(kFontSize));
    // OnAdd passes the chosen position in this menu to AddEvent, so the order must stay that of
    // AddableEventKinds.
    for (const std::string& kind : AddableEventKinds()) g_list.kinds->add(kind.c_str(), 0, nullptr, nullptr, 0);
    g_list.kinds->value(0);
    x += Scaled(kChoiceWidth + kMargin);
    DialogButton(x, top, Scaled(kButtonWidth), Scaled(kControlHeight), kUiAddEvent, OnAdd, nullptr);
    x += Scaled(kButtonWidth + kMargin);
    DialogButton(x, top, Scaled(kButtonWidth), Scaled(kControlHeight), kUiRemoveEvents, OnRemove, nullptr);
    x += Scaled(kButtonWidth + kMargin * 3);
    g_list.follow = new Fl_Check_Button(x, top, Scaled(kFollowWidth), Scaled(kControlHeight));
    g_list.follow->copy_label(UiString(kUiFollowPlayPosition).c_str());
    g_list.follow->labelsize(Scaled(kFontSize));
    g_list.follow->callback(OnFollow);
    const int spaceLeft = x + Scaled(kFollowWidth);
    // The empty group takes up the extra width, so the controls before it keep their size. At 100
    // % it starts at 584 of 800.
    auto* space = new Fl_Group(spaceLeft, 0, std::max(width - spaceLeft, 1), Scaled(kBarHeight));
    space->end();
    bar->resizable(space);
    bar->end();

    g_list.table = new EventTable(0, Scaled(kBarHeight), width, height - Scaled(kBarHeight));
    EventTable& table = *g_list.table;
    table.cols(kEventColumns);
    table.col_header(1);
    table.col_header_height(Scaled(kHeaderHeight));
    table.col_resize(1);
    for (int column = 0; column < kEventColumns; ++column) table.col_width(column, Scaled(kColumnWidths[column]));
    table.row_height_all(Scaled(kRowHeight));
    table.FitDataColumn();
    // Ends the table as the current group, so that the input becomes a child of the window and not
    // of the table.
    table.end();
    // The cell being typed into lies over the table, so it comes after it.
    g_list.input = new CellInput(0, 0, 1, 1);
    g_list.input->textsize(Scaled(kFontSize));
    g_list.input->hide();
    window.resizable(table);
    window.end();
    g_list.headers = UiStringParts(kUiEventColumns);
    AddChangeWatcher(OnNotice);
    Fl::add_check(CheckSong);
}

}  // namespace

void ShowEventList(Fl_Window* owner, CurrentTrackSource currentTrack) {
    g_list.owner = owner;
    // Set before Refresh, which asks it for the track to read.
    g_list.currentTrack = currentTrack;
    if (!g_list.window) Build();
    g_list.window->show();
    Refresh();
    g_list.table->KeepShown(g_list.cursorRow);
    g_list.table->take_focus();
}

Fl_Window* EventListWindow() { return g_list.window.get(); }

void DestroyEventListWindow() {
    if (!g_list.window) return;
    // Both callbacks use g_list, so they go before it is cleared.
    RemoveChangeWatcher(OnNotice);
    Fl::remove_check(CheckSong);
    // Frees the window with its widgets and leaves null pointers, so the next ShowEventList builds
    // anew.
    g_list = EventList{};
}

uint32_t EventListTrack() { return g_list.rows.track; }
size_t EventListRowCount() { return RowCount(); }

size_t EventListTopRow() {
    int first = 0, last = 0;
    if (!g_list.table) return 0;
    g_list.table->Shown(&first, &last);
    return static_cast<size_t>(std::max(first, 0));
}

void ScrollEventList(size_t topRow) {
    if (g_list.table && topRow < RowCount()) g_list.table->row_position(static_cast<int>(topRow));
}

std::string EventListCell(size_t row, EventColumn column) { return EventCellText(g_list.rows, row, column); }
bool EventListRowSelected(size_t row) { return EventRowSelected(g_list.rows, row); }
size_t EventListCursorRow() { return g_list.cursorRow; }

void ClickEventListRow(size_t row, int keys) { Click(row, g_list.cursorColumn, keys, false); }

bool TypeIntoEventList(size_t row, EventColumn column, const std::string& text) {
    // Takes the same way as typing by hand, so a refusal can show its message and leaves the cell
    // open.
    if (!g_list.window || !OpenCell(row, column)) return false;
    g_list.input->value(text.c_str());
    return CommitCell();
}

void FollowPlayPosition(bool follow) {
    if (!g_list.follow) return;
    g_list.follow->value(follow ? 1 : 0);
    // Setting the value in code does not run FLTK's callback, so it is called here.
    OnFollow(g_list.follow, nullptr);
}
