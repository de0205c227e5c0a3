/*
 * Draws the song's tracks as a scrolling list of rows, and turns clicks, drags, the wheel and
 * typing into a current track, a set of chosen tracks, mute and solo switches and track moves. The
 * current track lives in g_view, the chosen ids in g_choice and the top row in g_first; input
 * changes these and draw() reads them back. FollowCurrentTrack ties the first two together
 * whenever the choice is queried, so the current track is always put back among the chosen ones.
 * Signature sums up what the rows show, which lets RedrawTrackList skip a list that would look the
 * same. The widget pointer g_list is null before CreateTrackList and after ForgetTrackList.
 */
#include "track_list.h"

#include "appearance.h"
#include "change_notice.h"
#include "document.h"
#include "drawing_objects.h"
#include "track_identity.h"
#include "track_operations.h"
#include "track_summaries.h"
#include "view.h"
#include "view_internal.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <set>

namespace {

// Pixels at a UI scale of 100 %, laid out through Scaled().
constexpr int kRowHeight = 20;
constexpr int kGripWidth = 5;       // the right edge that a drag sizes the list by
constexpr int kMinListWidth = 120;
constexpr int kFontSize = 12;
constexpr int kNumberRight = 38, kSwatchLeft = 42, kSwatchWidth = 8, kNameLeft = 54;
constexpr int kSwitchWidth = 20, kNotesWidth = 52, kChannelsWidth = 36, kGap = 4, kSwitchGap = 2;
constexpr double kTypingPauseSeconds = 1.0;  // a longer pause starts a new search
const Fl_Color kSwitchOnColour = fl_rgb_color(255, 200, 64);

MidiSong* Song() { return g_document.song; }

uint32_t TrackCount() { return static_cast<uint32_t>(CurrentSongState().trackCount); }

// The chosen tracks by their numbers, the track a Shift-click runs from, and a count of the
// choice's changes for the list's drawing.
struct Choice {
    // Ids rather than row indices, because a row's index shifts when tracks are moved or removed.
    // ChosenTracks turns them back into rows.
    std::set<uint64_t> ids;
    // May name a track that has since left the song; ChooseRun then starts from the current track
    // instead.
    uint64_t anchorId = 0;
    // Signature reads this count and not the ids, so a change to the choice that should show has
    // to raise it.
    uint64_t version = 0;
};
Choice g_choice;
TrackListMenu g_menu = nullptr;

void ChooseAlone(uint32_t track) {
    g_choice.ids = {TrackId(Song(), track)};
    g_choice.anchorId = TrackId(Song(), track);
    ++g_choice.version;
}

// A current track that is not chosen was made current elsewhere: it is chosen alone.
void FollowCurrentTrack() {
    // Done when the choice is read, so code elsewhere can change g_view.currentTrack without
    // knowing of the choice.
    if (!g_choice.ids.count(TrackId(Song(), g_view.currentTrack))) ChooseAlone(g_view.currentTrack);
}

// Column bounds of a row of a list whose rows are `width` pixels wide.
struct Columns {
    int nameRight, channelsRight, instrumentRight, notesRight, muteLeft, soloLeft;
};
// Offsets count from the row's left edge. Fixed columns are taken off the right, then name and
// instrument share the rest. At 100 % and a width of 300: solo starts at 278, mute at 256, notes
// end at 252 and start at 200; of the 110 left between 54 and 200 after 36 for channels, the name
// gets 54 to 109 and the instrument 145 to 200. In a narrow list the rest is held at 0, and
// DrawCell skips cells without width.
Columns ColumnsFor(int width) {
    Columns c;
    c.soloLeft = width - Scaled(kSwitchWidth + kSwitchGap);
    c.muteLeft = c.soloLeft - Scaled(kSwitchWidth + kSwitchGap);
    c.notesRight = c.muteLeft - Scaled(kGap);
    const int textRight = c.notesRight - Scaled(kNotesWidth);
    const int rest = std::max(textRight - Scaled(kNameLeft) - Scaled(kChannelsWidth), 0);
    c.nameRight = Scaled(kNameLeft) + rest / 2;
    c.channelsRight = c.nameRight + Scaled(kChannelsWidth);
    c.instrumentRight = textRight;
    return c;
}

class TrackListBox : public Fl_Group {
public:
    TrackListBox(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {
        // The Fl_Group constructor leaves the group open, so the bar becomes its child; end()
        // below stops later widgets from joining it too.
        bar_ = new Fl_Scrollbar(x + w - Scaled(kGripWidth) - Fl::scrollbar_size(), y, Fl::scrollbar_size(), h);
        bar_->type(FL_VERTICAL);
        bar_->callback([](Fl_Widget* bar, void*) {
            g_first = static_cast<uint32_t>(static_cast<Fl_Scrollbar*>(bar)->value());
            bar->parent()->redraw();
        });
        end();
    }
    void resize(int x, int y, int w, int h) override {
        // Calls Fl_Widget's resize, not Fl_Group's, which would scale the bar along with the list.
        // The bar keeps its width and stays beside the grip.
        Fl_Widget::resize(x, y, w, h);
        bar_->resize(x + w - Scaled(kGripWidth) - Fl::scrollbar_size(), y, Fl::scrollbar_size(), h);
    }
    void draw() override;
    int handle(int event) override;
    int RowsWidth() const { return w() - Scaled(kGripWidth) - Fl::scrollbar_size(); }
    // Whole rows only: a height of 110 with rows of 20 gives 5, though draw() also paints the
    // cut-off sixth. At least 1, so paging by keys still moves in a very low list.
    int PageRows() const { return std::max(h() / Scaled(kRowHeight), 1); }
    void UpdateBar();
    void KeepCurrentInView();
    // What the rows shown depend on, to redraw only when it changed.
    uint64_t Signature() const;
    // The Signature at the last draw, which RedrawTrackList compares with the present one.
    uint64_t shownSignature = 0;

    // Static, so the scroll position can be read and set without a widget and outlasts one.
    static uint32_t g_first;

private:
    void DrawRow(uint32_t track, int top, const Columns& columns);
    void Choose(uint32_t track);
    void ChooseOneMoreOrLess(uint32_t track);
    void ChooseRun(uint32_t track);
    void Chosen();
    // The row under client y, kept within the song's tracks.
    uint32_t RowAt(int y) const;
    void DrawDropLine();
    void FindTyped(const char* text);
    Fl_Scrollbar* bar_;
    bool sizing_ = false;
    // A row pressed with the plain left button, which a drag moves to the row under the pointer.
    int64_t draggedTrack_ = -1, dropTrack_ = -1;
    // No row has this index, so the first draw brings the current track into view.
    uint32_t shownCurrent_ = UINT32_MAX;
    // Kept in lower case, as FindName expects.
    std::string typed_;
    std::chrono::steady_clock::time_point lastTyped_{};
};
uint32_t TrackListBox::g_first = 0;

TrackListBox* g_list = nullptr;

// Text cut at its cell's edge: a name of any length or bytes never runs into the next cell.
void DrawCell(const std::string& text, int left, int right, int top, Fl_Align align) {
    if (right <= left || text.empty()) return;
    fl_push_clip(left, top, right - left, Scaled(kRowHeight));
    // The final 0 turns off FLTK's @ symbols, so a name holding an @ is drawn as it is written.
    fl_draw(text.c_str(), left, top, right - left, Scaled(kRowHeight), align, nullptr, 0);
    fl_pop_clip();
}

Fl_Color Colour(uint32_t rgb) {
    // Each cast keeps the low byte of the shifted value: 0xFF8000 gives 255, 128, 0. Bits above
    // the lowest 24 are dropped.
    return fl_rgb_color(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

void DrawSwitch(const char* letter, bool on, int left, int top) {
    const int y = top + Scaled(2), size = Scaled(kRowHeight - 4);
    fl_draw_box(on ? FL_DOWN_BOX : FL_UP_BOX, left, y, Scaled(kSwitchWidth), size,
                on ? kSwitchOnColour : FL_BACKGROUND_COLOR);
    fl_color(on ? FL_BLACK : FL_FOREGROUND_COLOR);
    fl_draw(letter, left, y, Scaled(kSwitchWidth), size, FL_ALIGN_CENTER, nullptr, 0);
}

void TrackListBox::DrawRow(uint32_t track, int top, const Columns& c) {
    const TrackRow row = TrackListRow(track);
    const bool current = track == g_view.currentTrack;
    const ViewColours& colours = ThemeColours();
    const Fl_Color ground = Colour(track % 2 ? colours.listRowOdd : colours.listRowEven);
    // Tracks chosen beside the current one lie half in its colour.
    fl_color(current ? FL_SELECTION_COLOR : TrackChosen(track) ? fl_color_average(FL_SELECTION_COLOR, ground, 0.5f) : ground);
    fl_rectf(x(), top, RowsWidth(), Scaled(kRowHeight));
    // Set once for the five cells below, since DrawCell draws in whatever colour is current.
    fl_color(current ? FL_WHITE : Colour(colours.listText));
    const int left = x();
    DrawCell(row.number, left, left + Scaled(kNumberRight), top, FL_ALIGN_RIGHT);
    DrawCell(row.name, left + Scaled(kNameLeft), left + c.nameRight - Scaled(kGap), top, FL_ALIGN_LEFT);
    DrawCell(row.channels, left + c.nameRight, left + c.channelsRight - Scaled(kGap), top, FL_ALIGN_LEFT);
    DrawCell(row.instrument, left + c.channelsRight, left + c.instrumentRight - Scaled(kGap), top, FL_ALIGN_LEFT);
    DrawCell(row.notes, left + c.instrumentRight, left + c.notesRight, top, FL_ALIGN_RIGHT);
    fl_color(Colour(row.colour));
    fl_rectf(left + Scaled(kSwatchLeft), top + Scaled(4), Scaled(kSwatchWidth), Scaled(kRowHeight - 8));
    DrawSwitch("M", row.muted, left + c.muteLeft, top);
    DrawSwitch("S", row.soloed, left + c.soloLeft, top);
}

// Mixes each value into one running hash. Anything new that a row displays must be mixed in here
// as well, or RedrawTrackList will not notice it change.
uint64_t TrackListBox::Signature() const {
    const SongStateKey key = CurrentSongState();
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
    mix(reinterpret_cast<uintptr_t>(key.song));
    mix(key.changeId);
    mix(key.trackCount);
    mix(g_view.currentTrack);
    mix(g_choice.version);
    mix(static_cast<uint64_t>(dropTrack_));
    mix(g_first);
    mix(TrackReadingsVersion());
    mix(CurrentTheme());
    // Width goes in the upper 32 bits and height in the lower; the unsigned cast keeps a sign from
    // spreading over the width.
    mix(static_cast<uint64_t>(w()) << 32 | static_cast<uint32_t>(h()));
    // One row more than a page, for the row cut off at the bottom, but never past the last track.
    // Each row adds its two switches as one number: muted alone is 2, soloed alone 1, both 3.
    const uint32_t last = static_cast<uint32_t>(std::min<uint64_t>(g_first + PageRows() + 1, key.trackCount));
    for (uint32_t track = g_first; track < last; ++track)
        mix(MidiTrackGet(Song(), track, MIDI_TRACK_MUTED) * 2 + MidiTrackGet(Song(), track, MIDI_TRACK_SOLOED));
    return hash;
}

void TrackListBox::draw() {
    shownSignature = Signature();
    // Scrolls only when the current track has changed since the last draw. Doing it each time
    // would pull the list back whenever the user scrolls away from the current track.
    if (shownCurrent_ != g_view.currentTrack) {
        shownCurrent_ = g_view.currentTrack;
        KeepCurrentInView();
    }
    // Comes before the rows are drawn because it may lower g_first, for example after tracks were
    // removed.
    UpdateBar();
    fl_push_clip(x(), y(), w(), h());
    fl_font(FL_HELVETICA, Scaled(kFontSize));
    const Columns columns = ColumnsFor(RowsWidth());
    const uint32_t count = TrackCount();
    int top = y();
    for (uint32_t track = g_first; track < count && top < y() + h(); ++track, top += Scaled(kRowHeight))
        DrawRow(track, top, columns);
    fl_color(Colour(ThemeColours().listRowEven));
    // Paints the space under the last row, where old rows would otherwise stay visible.
    if (top < y() + h()) fl_rectf(x(), top, RowsWidth(), y() + h() - top);
    DrawDropLine();
    // The grip that sizes the list.
    fl_draw_box(FL_UP_BOX, x() + w() - Scaled(kGripWidth), y(), Scaled(kGripWidth), h(), FL_BACKGROUND_COLOR);
    fl_pop_clip();
    // This draw() replaces Fl_Group's, which would have drawn the children, so the bar is drawn by
    // hand.
    draw_child(*bar_);
}

void TrackListBox::UpdateBar() {
    const uint32_t count = TrackCount();
    const uint32_t page = static_cast<uint32_t>(PageRows());
    // The highest top row that still fills the page: 30 tracks and a page of 8 give 22, so a
    // g_first of 25 is pulled back to 22. A song that fits the page gives 0.
    const uint32_t last = count > page ? count - page : 0;
    g_first = std::min(g_first, last);
    // An empty song is passed to the bar as one line of one, so its range is never zero.
    bar_->value(static_cast<int>(g_first), static_cast<int>(std::min(page, std::max(count, 1u))), 0,
                static_cast<int>(std::max(count, 1u)));
}

void TrackListBox::KeepCurrentInView() {
    // Scrolls by the least that is needed. With g_first 10 and a page of 8, current track 20 gives
    // 13, placing it on the last whole row; current track 4 gives 4, placing it on top.
    const uint32_t current = g_view.currentTrack, page = static_cast<uint32_t>(PageRows());
    if (current < g_first) g_first = current;
    else if (current >= g_first + page) g_first = current - page + 1;
}

// Where a dragged row goes: a line at the top edge of the row it takes the place of when it
// moves up, at the bottom edge when it moves down.
void TrackListBox::DrawDropLine() {
    if (draggedTrack_ < 0 || dropTrack_ < 0 || dropTrack_ == draggedTrack_ || dropTrack_ < g_first) return;
    // At 100 % with g_first 0, dragging row 2 to row 5 gives 6 and a line at 118 to 120, the foot
    // of row 5. Dragging row 5 to row 2 gives 2 and a line from 40, the top of row 2.
    const int row = static_cast<int>(dropTrack_ - g_first) + (dropTrack_ > draggedTrack_ ? 1 : 0);
    const int lineY = y() + row * Scaled(kRowHeight) - (dropTrack_ > draggedTrack_ ? Scaled(2) : 0);
    if (lineY >= y() + h()) return;
    fl_color(FL_FOREGROUND_COLOR);
    fl_rectf(x(), lineY, RowsWidth(), Scaled(2));
}

uint32_t TrackListBox::RowAt(int pointerY) const {
    // Floor, because integer division rounds toward zero: 5 pixels above the list must be row -1
    // from the top, not row 0. A drag can so reach rows just outside the view.
    const int64_t row = g_first + static_cast<int64_t>(std::floor(double(pointerY - y()) / Scaled(kRowHeight)));
    // Without tracks the upper bound is still 0, as clamp needs bounds in order.
    return static_cast<uint32_t>(std::clamp<int64_t>(row, 0, std::max<int64_t>(TrackCount(), 1) - 1));
}

void TrackListBox::Chosen() {
    // Scrolls by g_view.currentTrack, so callers select the track before they call Chosen.
    KeepCurrentInView();
    redraw();
    NotifyChange(kNoticeButtons | kNoticeRedraw);
}

void TrackListBox::Choose(uint32_t track) {
    SelectTrack(track);
    // Reads the current track back after SelectTrack, so the choice and g_view agree.
    ChooseAlone(g_view.currentTrack);
    Chosen();
}

// Ctrl-click: a track not chosen is added and becomes current; a chosen one is left out, and
// when it was current the first chosen track left becomes current. The last one stays. A run
// of Shift-click then starts from the current track.
void TrackListBox::ChooseOneMoreOrLess(uint32_t track) {
    // Taken before the ids change: it first brings the choice in line with the current track and
    // drops removed tracks, so the size test below counts real ones.
    const std::vector<uint32_t> chosen = ChosenTracks();
    const uint64_t id = TrackId(Song(), track);
    if (!g_choice.ids.count(id)) {
        // Added before SelectTrack makes it current. In the other order, a read of the choice in
        // between would find the current track missing and choose it alone, losing the rest.
        g_choice.ids.insert(id);
        g_choice.anchorId = id;
        SelectTrack(track);
    } else if (chosen.size() > 1) {
        g_choice.ids.erase(id);
        // The rows were listed before the erase and are in ascending order. With 2, 5 and 7
        // chosen, leaving out a current 2 selects 5, and leaving out a current 5 selects 2. A
        // current track outside the ids would be chosen alone again at the next read.
        if (track == g_view.currentTrack) SelectTrack(chosen.front() == track ? chosen[1] : chosen.front());
        g_choice.anchorId = TrackId(Song(), g_view.currentTrack);
    }
    ++g_choice.version;
    Chosen();
}

// Shift-click: the tracks from the last one clicked to this one, which becomes current.
void TrackListBox::ChooseRun(uint32_t track) {
    // If the current track was changed elsewhere, this also moves the anchor to it, so the run
    // does not start from an outdated click.
    FollowCurrentTrack();
    const int32_t anchor = TrackWithId(Song(), g_choice.anchorId);
    const uint32_t from = anchor < 0 ? g_view.currentTrack : static_cast<uint32_t>(anchor);
    g_choice.ids.clear();
    // Works in both directions, ends included. The anchor stays where it is, so with anchor 3 a
    // Shift-click on 6 chooses 3 to 6, and another on 1 then chooses 1 to 3.
    for (uint32_t t = std::min(from, track); t <= std::max(from, track); ++t) g_choice.ids.insert(TrackId(Song(), t));
    ++g_choice.version;
    SelectTrack(track);
    Chosen();
}

std::string Lower(std::string text) {
    // The unsigned cast matters for bytes above 127, since tolower is undefined for negative
    // values other than EOF.
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// The first track from the current one on whose name holds `wanted` (lower case), so that
// typing more of a name keeps the track found.
bool FindName(const std::string& wanted, uint32_t* found) {
    const uint32_t count = TrackCount();
    for (uint32_t k = 0; k < count; ++k) {
        // Wraps past the end: with 5 tracks and current track 3 the order is 3, 4, 0, 1, 2. With
        // no tracks the loop never runs, so there is no division by zero.
        const uint32_t track = (g_view.currentTrack + k) % count;
        if (Lower(TrackSummaryOf(track).name).find(wanted) != std::string::npos) {
            *found = track;
            return true;
        }
    }
    return false;
}

void TrackListBox::FindTyped(const char* text) {
    const auto now = std::chrono::steady_clock::now();
    if (std::chrono::duration<double>(now - lastTyped_).count() > kTypingPauseSeconds) typed_.clear();
    lastTyped_ = now;
    // Text that no name holds starts a new search with what was typed last.
    uint32_t track = 0;
    // After "ba", typing "x" looks for "bax"; if no name holds it, the search starts over with
    // "x". If that fails too, the choice stays and "x" is kept for the next key to extend.
    typed_ += Lower(text);
    if (!FindName(typed_, &track)) {
        typed_ = Lower(text);
        if (!FindName(typed_, &track)) return;
    }
    Choose(track);
}

int TrackListBox::handle(int event) {
    const int ex = Fl::event_x(), ey = Fl::event_y();
    switch (event) {
    case FL_PUSH: {
        if (ex >= x() + w() - Scaled(kGripWidth)) {
            sizing_ = true;
            return 1;
        }
        // A press on the scrollbar goes on to Fl_Group, which hands it to the bar.
        if (ex >= x() + RowsWidth()) break;
        // Without the focus, the arrow keys and typing would not reach this widget.
        take_focus();
        const uint32_t track = g_first + static_cast<uint32_t>((ey - y()) / Scaled(kRowHeight));
        if (track >= TrackCount()) return 1;
        if (Fl::event_button() == FL_RIGHT_MOUSE) {
            // A right click on a chosen track keeps the whole choice, so the menu can open over
            // several tracks.
            if (!TrackChosen(track)) Choose(track);
            if (g_menu) g_menu(ex, ey);
            return 1;
        }
        // The same bounds DrawRow uses, so clicks land on the switches as drawn. A switch works on
        // its own row and leaves the choice alone.
        const Columns c = ColumnsFor(RowsWidth());
        const int column = ex - x();
        if (column >= c.muteLeft && column < c.muteLeft + Scaled(kSwitchWidth)) {
            MidiTrackSet(Song(), track, MIDI_TRACK_MUTED, MidiTrackGet(Song(), track, MIDI_TRACK_MUTED) == 1 ? 0 : 1);
        } else if (column >= c.soloLeft && column < c.soloLeft + Scaled(kSwitchWidth)) {
            MidiTrackSet(Song(), track, MIDI_TRACK_SOLOED, MidiTrackGet(Song(), track, MIDI_TRACK_SOLOED) == 1 ? 0 : 1);
        } else if (Fl::event_state(FL_CTRL)) {
            ChooseOneMoreOrLess(track);
            return 1;
        } else if (Fl::event_state(FL_SHIFT)) {
            ChooseRun(track);
            return 1;
        } else {
            Choose(track);
            // Only this plain press arms a drag; after a switch, Ctrl or Shift press draggedTrack_
            // stays -1 and moving the pointer does nothing.
            draggedTrack_ = dropTrack_ = track;
            return 1;
        }
        redraw();
        NotifyChange(kNoticeButtons | kNoticeRedraw);
        return 1;
    }
    case FL_DRAG:
        if (draggedTrack_ >= 0 && RowAt(ey) != dropTrack_) {
            dropTrack_ = RowAt(ey);
            redraw();
        }
        if (!sizing_) return 1;
        g_view.trackListWidth = std::max(ex - x(), Scaled(kMinListWidth));
        RelayoutView();
        return 1;
    case FL_RELEASE: {
        sizing_ = false;
        const int64_t from = draggedTrack_, to = dropTrack_;
        // Cleared before the move, so a redraw from here on shows no drop line.
        draggedTrack_ = dropTrack_ = -1;
        // A release on the pressed row is a plain click and moves nothing. After a move that
        // succeeded, the track is chosen at its new row.
        if (from >= 0 && to >= 0 && from != to &&
            MoveTrack(static_cast<uint32_t>(from), static_cast<uint32_t>(to)) == TrackOperationResult::kDone)
            Choose(static_cast<uint32_t>(to));
        redraw();
        return 1;
    }
    case FL_MOUSEWHEEL:
        ScrollTrackList(Fl::event_dy() * 3);
        return 1;
    case FL_FOCUS:
    case FL_UNFOCUS:
        return 1;
    case FL_KEYBOARD: {
        const uint32_t count = TrackCount(), current = g_view.currentTrack;
        const uint32_t page = static_cast<uint32_t>(PageRows());
        // Another key ends a search by typing.
        if (Fl::event_key() == FL_Up || Fl::event_key() == FL_Down || Fl::event_key() == FL_Page_Up ||
            Fl::event_key() == FL_Page_Down)
            typed_.clear();
        switch (Fl::event_key()) {
        case FL_Up: if (current > 0) Choose(current - 1); return 1;
        case FL_Down: if (current + 1 < count) Choose(current + 1); return 1;
        // Compared before subtracting because the values are unsigned: 5 minus a page of 8 would
        // wrap to a huge row.
        case FL_Page_Up: Choose(current > page ? current - page : 0); return 1;
        case FL_Page_Down: if (count > 0) Choose(std::min(current + page, count - 1)); return 1;
        default: break;
        }
        const char* text = Fl::event_text();
        // Shortcuts and control characters such as Tab or Escape are refused with 0, so FLTK can
        // offer them elsewhere. The unsigned cast keeps UTF-8 bytes above 127 from counting as
        // control characters.
        if (Fl::event_state(FL_CTRL | FL_ALT | FL_META) || !text || !*text || static_cast<unsigned char>(text[0]) < ' ')
            return 0;
        FindTyped(text);
        return 1;
    }
    default: break;
    }
    return Fl_Group::handle(event);
}

}  // namespace

// One pixel in size until PlaceTrackList gives it an area. As an FLTK widget it joins the group
// that is open at the time of the call.
void CreateTrackList() { g_list = new TrackListBox(0, 0, 1, 1); }

// Drops the pointer only and deletes nothing; the functions here that use g_list then do nothing
// or return an empty result.
void ForgetTrackList() { g_list = nullptr; }

void PlaceTrackList(const ViewRect& area, bool shown) {
    if (!g_list) return;
    g_list->resize(area.left, area.top, std::max(area.right - area.left, 1), std::max(area.bottom - area.top, 1));
    if (shown) g_list->show();
    else g_list->hide();
    g_list->redraw();
}

Fl_Widget* TrackListWidget() { return g_list; }

void RedrawTrackList() {
    if (g_list && g_list->visible() && g_list->Signature() != g_list->shownSignature) g_list->redraw();
}

// A row shows its track as far as read; the list is drawn again as more is read.
TrackRow TrackListRow(uint32_t track) {
    const TrackSummary& summary = TrackSummarySoFar(track);
    TrackRow row;
    row.number = std::to_string(track);
    row.name = summary.name;
    row.channels = TrackChannelsText(summary);
    row.instrument = TrackInstrumentText(summary);
    row.notes = std::to_string(summary.noteCount);
    row.colour = TrackColour(track);
    row.muted = MidiTrackGet(Song(), track, MIDI_TRACK_MUTED) == 1;
    row.soloed = MidiTrackGet(Song(), track, MIDI_TRACK_SOLOED) == 1;
    return row;
}

uint32_t TrackListFirstRow() { return TrackListBox::g_first; }

void ScrollTrackList(int64_t rows) {
    const int64_t first = static_cast<int64_t>(TrackListBox::g_first) + rows;
    // The sum is signed, so scrolling up 3 rows from row 2 gives -1 and then 0 instead of
    // wrapping. The upper bound here is loose; UpdateBar lowers it to the last full page.
    TrackListBox::g_first = static_cast<uint32_t>(std::clamp<int64_t>(first, 0, TrackCount()));
    if (g_list) {
        g_list->UpdateBar();
        g_list->redraw();
    }
}

int TrackListPageRows() { return g_list ? g_list->PageRows() : 0; }

ViewRect TrackListCellRect(uint32_t track, TrackListCell cell) {
    // An empty rectangle means there is no list or the row is out of view; a row cut off at the
    // bottom counts as out of view too.
    if (!g_list || track < TrackListBox::g_first) return {};
    const int64_t row = track - TrackListBox::g_first;
    if (row >= g_list->PageRows()) return {};
    const int top = g_list->y() + static_cast<int>(row) * Scaled(kRowHeight), bottom = top + Scaled(kRowHeight);
    const Columns c = ColumnsFor(g_list->RowsWidth());
    const int left = g_list->x();
    switch (cell) {
    case kCellMute: return {left + c.muteLeft, top, left + c.muteLeft + Scaled(kSwitchWidth), bottom};
    case kCellSolo: return {left + c.soloLeft, top, left + c.soloLeft + Scaled(kSwitchWidth), bottom};
    default: return {left, top, left + g_list->RowsWidth(), bottom};
    }
}

std::vector<uint32_t> ChosenTracks() {
    FollowCurrentTrack();
    std::vector<uint32_t> tracks;
    std::vector<uint64_t> found;
    const uint32_t count = TrackCount();
    // Rows come out in ascending order, and the walk ends as soon as every chosen id is found: ids
    // at rows 1, 4 and 6 need no look past row 6.
    for (uint32_t track = 0; track < count && found.size() < g_choice.ids.size(); ++track) {
        const uint64_t id = TrackId(Song(), track);
        if (!g_choice.ids.count(id)) continue;
        tracks.push_back(track);
        found.push_back(id);
    }
    // Tracks removed since leave the choice.
    if (found.size() < g_choice.ids.size()) g_choice.ids = std::set<uint64_t>(found.begin(), found.end());
    return tracks;
}

bool TrackChosen(uint32_t track) {
    // This query can therefore change the choice, even while a row is being drawn.
    FollowCurrentTrack();
    return g_choice.ids.count(TrackId(Song(), track)) != 0;
}

void SetTrackListMenu(TrackListMenu menu) { g_menu = menu; }
