// The mouse on the piano roll: a press records where it happened, a drag shows what would
// happen (the outlines drawn from the anchor and mouse fields), the release carries it out.
#include "view.h"

#include "appearance.h"
#include "change_notice.h"
#include "drum_tracks.h"
#include "edit_bracket.h"
#include "engine_copies.h"
#include "lane_values.h"
#include "note_fields.h"
#include "note_operations.h"
#include "note_preview.h"
#include "text_resources.h"
#include "view_internal.h"

#include <FL/Fl.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double kAutoScrollPixels = 6;   // a drag past the edge scrolls this far per move
constexpr int kAutoScrollRightMargin = 8;
constexpr int kLaneTop = 127;
constexpr int kLaneCentre = 64;  // Shift sets the middle value
// How far inside a note its ends take a press, to resize it, at any zoom.
constexpr double kEndGrabPixels = 4;

enum CursorIndex : int {
    kCursorArrow = 0, kCursorHand = 1, kCursorUpArrow = 2, kCursorMove = 3, kCursorResize = 4, kCursorSplit = 5,
};

MidiSong* Song() { return g_document.song; }

bool Playing() { return MidiGet(Song(), MIDI_SONG_STATE) == MIDI_STATE_PLAYING; }

void Redraw() { NotifyChange(kNoticeRedraw); }

// The undo step that a mouse action makes takes the action's name, as a command's takes its label.
void AsStep(int name, const std::function<void()>& edit) {
    SetCommandStepName(UiString(name).c_str());
    edit();
    SetCommandStepName(nullptr);
}

void TakeFocus() { FocusView(); }

void SetLaneValueAt(int y) {
    int value = LaneValueAtY(y);
    if (value < 0 || value > kLaneTop) return;
    if (Fl::event_state(FL_SHIFT)) value = kLaneCentre;
    g_view.valueTipValue = value;
    g_view.valueTipShown = true;
    SetLaneValue(g_view.currentTrack, g_view.controllerLane, g_view.mouseTick, value);
}

void MovePlayPosition() {
    if (g_view.mouseTick < 0) return;
    BeginEdit();
    MidiSet(Song(), MIDI_SONG_POSITION_TICKS, static_cast<uint64_t>(g_view.mouseTick));
    EndEdit();
}

// While dragging past the note area's left or right edge the view follows, six pixels' worth
// of ticks per move; past the song's end the scroll range grows with it.
void AutoScrollHorizontally() {
    ViewState& v = g_view;
    const int32_t step = TruncToInt(Scaled(kAutoScrollPixels) / v.pixelsPerTick);
    int64_t p = v.scrollTick;
    if (v.pointerX < v.notes.left) p -= step;
    else if (v.pointerX > v.notes.right - Scaled(kAutoScrollRightMargin)) p += step;
    if (p < 0 || p == v.scrollTick || p > INT32_MAX) return;
    v.mouseTick += static_cast<int32_t>(p - v.scrollTick);
    SetScrollTick(p);
    Fl_Scrollbar* bar = ScrollBar(kScrollHorizontal);
    const uint64_t end = MidiGet(Song(), MIDI_SONG_END_TICK);
    if (bar && end != MIDI_FAILURE && static_cast<uint64_t>(p) > end)
        bar->Fl_Slider::bounds(0, static_cast<double>(int64_t{v.visibleTicks} + v.scrollTick));
}

void AutoScrollVertically() {
    ViewState& v = g_view;
    int32_t q = v.keyPosition;
    if (v.pointerY > v.notes.bottom) q += 1;
    else if (v.pointerY < v.notes.top) q -= 1;
    else return;
    if (q < 0 || q > 127) return;
    v.mouseKey += v.keyPosition - q;
    SetKeyPosition(q);
}

// The part of a note a press at x takes: an end, which a drag resizes, or the middle, which a
// drag moves. Each end takes a few pixels inside the note, a short note's outer thirds only, so
// that every note keeps a middle to move it by; a press beyond the end's pixel, still on its
// tick, takes the end.
enum class NotePart { kStart, kEnd, kMiddle };
NotePart PartAt(int64_t startTick, int64_t endTick, int x) {
    const double start = TickToRealX(static_cast<double>(startTick)), end = TickToRealX(static_cast<double>(endTick));
    const double grab = std::min(Scaled(kEndGrabPixels), (end - start) / 3);
    const double fromStart = x - start, toEnd = end - x;
    if (fromStart >= grab && toEnd >= grab) return NotePart::kMiddle;
    return fromStart < toEnd ? NotePart::kStart : NotePart::kEnd;
}

// One copy of the current track's notes for all that one mouse move needs, made when first
// needed: a band selection and the hover cursor read it, a move or resize drag needs none.
struct NotesOfOneMove {
    std::unique_ptr<NoteSpanCopy> notes;
    const NoteSpanCopy& Get() {
        if (!notes) notes = std::make_unique<NoteSpanCopy>(Song(), g_view.currentTrack);
        return *notes;
    }
};

int HoverCursor(NotesOfOneMove& copy) {
    if (g_view.dragState == kDragMove) return kCursorMove;
    if (g_view.dragState == kDragResize) return kCursorResize;
    const NoteSpanCopy& notes = copy.Get();
    const uint32_t tick = static_cast<uint32_t>(g_view.mouseTick);
    for (uint32_t s = 0; g_view.mouseTick >= 0 && s < notes.spans.count; ++s) {
        const MidiEvent& on = notes.On(s);
        if (on.data.bytes[0] != g_view.mouseKey) continue;
        const uint32_t end = notes.Partner(s).tick;
        if (tick < on.tick || end < tick) continue;
        return PartAt(on.tick, end, g_view.pointerX) == NotePart::kMiddle ? kCursorMove : kCursorResize;
    }
    return kCursorArrow;
}

int CursorFor(int area, NotesOfOneMove& copy) {
    switch (area) {
    case kRegionRuler: return kCursorUpArrow;
    case kRegionStrip:
    case kRegionKeyboard: return kCursorHand;
    case kRegionNotes: return g_view.noteLengthMode == kModeSelect ? HoverCursor(copy) : kCursorHand;
    case kRegionLaneSplitter: return kCursorSplit;
    default: return kCursorArrow;
    }
}

void ApplyCursor(int index) {
    static const Fl_Cursor kCursors[] = {FL_CURSOR_DEFAULT, FL_CURSOR_HAND, FL_CURSOR_N,
                                         FL_CURSOR_MOVE,    FL_CURSOR_WE,   FL_CURSOR_NS};
    Fl_Widget* view = ViewWidget();
    if (view && view->window()) view->window()->cursor(kCursors[index]);
}

void ShowCursor(int index) {
    if (index == g_view.cursorIndex) return;
    g_view.cursorIndex = index;
    ApplyCursor(index);
}

// The start of the first note a move drag carries: of the marked notes, or of every note when
// none is marked, as MoveNotes moves them.
int32_t FirstMovedTick(const NoteSpanCopy& notes, const std::vector<uint16_t>& marks) {
    int64_t firstMarked = -1, first = -1;
    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        const int64_t tick = notes.On(s).tick;
        if (first < 0 || tick < first) first = tick;
        if (marks[static_cast<size_t>(notes.spans.records[s].first)] && (firstMarked < 0 || tick < firstMarked))
            firstMarked = tick;
    }
    return static_cast<int32_t>(std::min<int64_t>(firstMarked >= 0 ? firstMarked : first, INT32_MAX));
}

// The drag a press in the note area starts, from the notes under the press and the band from
// the anchor to the mouse; writes the marks that change.
DragState SelectNotesIn(const NoteSpanCopy& notes) {
    ViewState& v = g_view;
    const int32_t minTick = std::min(v.anchorTick, v.mouseTick), maxTick = std::max(v.anchorTick, v.mouseTick);
    const int32_t minKey = std::min(v.anchorKey, v.mouseKey), maxKey = std::max(v.anchorKey, v.mouseKey);
    const bool ctrl = Fl::event_state(FL_CTRL) != 0, shift = Fl::event_state(FL_SHIFT) != 0;
    const uint16_t markTo = ctrl ? 0 : 1;
    std::vector<uint16_t> marks(notes.copy.count);
    for (uint32_t i = 0; i < notes.copy.count; ++i) marks[i] = notes.copy.events[i].mark;
    auto mark = [&](uint32_t s, uint16_t value) {
        marks[static_cast<size_t>(notes.spans.records[s].first)] = value;
        marks[static_cast<size_t>(notes.spans.records[s].last)] = value;
    };

    DragState result = kDragRubberBand;
    int64_t hit = -1, hitEnd = -1, hitOtherEnd = -1;
    bool keep = false;
    if (v.dragState == kDragNone) {
        for (uint32_t s = 0; s < notes.spans.count; ++s) {
            const MidiEvent& on = notes.On(s);
            const int64_t a = on.tick, b = notes.Partner(s).tick;
            if (a > minTick || minTick > b || on.data.bytes[0] != v.anchorKey) continue;
            hit = s;
            const NotePart part = PartAt(a, b, v.pointerX);
            result = part == NotePart::kMiddle ? kDragMove : kDragResize;
            hitEnd = part == NotePart::kStart ? a : b;
            hitOtherEnd = part == NotePart::kStart ? b : a;
            mark(s, markTo);
            // A press on a note already selected leaves the rest of the selection alone, so
            // that all of it can be moved or resized.
            if (on.mark) keep = true;
        }
    }
    if (!keep && (v.dragState == kDragNone || v.dragState == kDragRubberBand)) {
        for (uint32_t s = 0; s < notes.spans.count; ++s) {
            const MidiEvent& on = notes.On(s);
            const int key = on.data.bytes[0];
            const bool inBand = on.tick >= static_cast<int64_t>(minTick) &&
                                notes.Partner(s).tick <= static_cast<int64_t>(maxTick) && minKey <= key && key <= maxKey;
            if (inBand) mark(s, markTo);
            else if (!ctrl && !shift && static_cast<int64_t>(s) != hit) mark(s, 0);
        }
    }
    // Only the marks that change are written: a band dragged over a long track stays quick.
    for (uint32_t i = 0; i < notes.copy.count; ++i)
        if (marks[i] != notes.copy.events[i].mark) MidiEventSet(Song(), v.currentTrack, i, MIDI_EVENT_MARK, marks[i]);
    if (v.dragState == kDragNone) {
        v.resizedEndTick = result == kDragResize ? static_cast<int32_t>(hitEnd) : -1;
        v.resizeFixedTick = result == kDragResize ? static_cast<int32_t>(hitOtherEnd) : -1;
        v.firstMovedTick = result == kDragMove ? FirstMovedTick(notes, marks) : -1;
    }
    return result;
}

// Whether the current track has a note under the press, as SelectNotesIn hits one.
bool CurrentTrackNoteAt(int32_t tick, int32_t key) {
    const NoteSpanCopy notes(Song(), g_view.currentTrack);
    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        const MidiEvent& on = notes.On(s);
        const auto at = static_cast<uint32_t>(tick);
        if (on.data.bytes[0] == key && on.tick <= at && at <= notes.Partner(s).tick) return true;
    }
    return false;
}

// A press on another track's note, where the current track has none, makes that track current;
// the press then selects the note there.
void TakeTrackOfNoteAt(int32_t tick, int32_t key) {
    if (tick < 0 || CurrentTrackNoteAt(tick, key)) return;
    const int32_t track = OtherTrackAt(tick, key);
    if (track < 0) return;
    SelectTrack(static_cast<uint32_t>(track));
    NotifyChange(kNoticeButtons);
}

// The lane takes the height from the pointer down to the view's bottom; dragged near the
// bottom it goes.
void DragLaneSplitter(int y) {
    constexpr int kHideBelowPixels = 12;
    const int height = g_view.lane.bottom - y - ScrollBarWidth() / 2 - NoteFieldsHeight();
    SetLaneHeight(height < Scaled(kHideBelowPixels) ? 0 : height);
}

void MoveViewFromOverview(int x) { SetScrollTick(OverviewTickAt(x)); }

// A click of a draw mode on a drum track: on a hit (its diamond reaches half a key row either
// side of its start) it removes the hit, elsewhere it adds one of the drum hit length.
void ClickDrumHit(uint16_t track) {
    const ViewState& v = g_view;
    const int64_t reach = TruncToInt(v.pixelsPerKey / 2 / v.pixelsPerTick);
    if (RemoveDrumHit(track, v.mouseKey, int64_t{v.mouseTick} - reach, int64_t{v.mouseTick} + reach)) return;
    InsertNote(track, SnapDrawnNoteTick(v.mouseTick), v.mouseKey, DrumHitTicks(ViewDivision()));
}

}  // namespace

DragState SelectNotes() {
    // The notes with their marks, for the press to hit and select.
    const NoteSpanCopy notes(Song(), g_view.currentTrack);
    return SelectNotesIn(notes);
}

void OnLeftButtonDown(int x, int y) {
    ViewState& v = g_view;
    UpdateViewScale();
    v.pointerX = x, v.pointerY = y;
    v.anchorTick = v.mouseTick = XToTick(x);
    v.anchorKey = v.mouseKey = YToKey(y);
    switch (HitTestArea(x, y)) {
    case kRegionRuler:
        // A press moves the play position and may begin a range; Shift extends the range alone.
        if (!BeginRangeDrag()) MovePlayPosition();
        v.dragState = kDragRange;
        break;
    case kRegionStrip: v.dragState = kDragStrip; break;
    case kRegionKeyboard:
        PreviewNoteOn(v.anchorKey);
        v.lastPreviewKey = v.anchorKey;
        break;
    case kRegionNotes:
        if (v.noteLengthMode == kModeSelect) TakeTrackOfNoteAt(v.anchorTick, v.anchorKey);
        v.dragState = v.noteLengthMode == kModeSelect ? SelectNotes() : kDragInsert;
        break;
    case kRegionLane:
        if (!StartLaneLine(y)) AsStep(kUiStepLaneValue, [y] { SetLaneValueAt(y); });
        break;
    case kRegionOverview:
        v.dragState = kDragOverview;
        MoveViewFromOverview(x);
        break;
    case kRegionLaneSplitter: v.dragState = kDragLaneSplitter; break;
    default: break;
    }
    TakeFocus();
    Redraw();
}

void OnMouseMove(int x, int y, bool leftButtonDown, bool rightButtonDown) {
    ViewState& v = g_view;
    UpdateViewScale();
    const int area = HitTestArea(x, y);
    v.pointerX = x, v.pointerY = y;
    v.mouseTick = XToTick(x);
    v.mouseKey = YToKey(y);
    // The release happened outside the window: nothing is carried out.
    if (!leftButtonDown) v.dragState = kDragNone;
    if (area == kRegionKeyboard) {
        if (!leftButtonDown) {
            AllSoundOff();
        } else if (v.mouseKey != v.lastPreviewKey) {
            AllSoundOff();
            v.lastPreviewKey = v.mouseKey;
            PreviewNoteOn(v.mouseKey);
        }
    }
    NotesOfOneMove copy;
    if (v.dragState == kDragLaneSplitter) {
        DragLaneSplitter(y);
    } else if (v.dragState == kDragOverview) {
        MoveViewFromOverview(x);
    } else if (v.dragState != kDragNone) {
        if (v.dragState == kDragRubberBand) SelectNotesIn(copy.Get());
        AutoScrollHorizontally();
        if (v.dragState == kDragRange) FollowRangeDrag();
        if (v.dragState != kDragStrip && v.dragState != kDragLaneLine && v.dragState != kDragRange)
            AutoScrollVertically();
        UpdateViewScale();
    } else if (area == kRegionLane) {
        if (leftButtonDown) AsStep(kUiStepLaneValue, [y] { SetLaneValueAt(y); });
        else if (rightButtonDown)
            AsStep(kUiStepEraseLane, [&v] { EraseLaneEvents(v.currentTrack, v.controllerLane, v.mouseTick); });
    }
    ShowCursor(CursorFor(area, copy));
    // While the song plays, the follower repaints.
    if (!Playing()) Redraw();
}

void OnLeftButtonUp() {
    ViewState& v = g_view;
    AllSoundOff();
    const uint16_t track = v.currentTrack;
    switch (v.dragState) {
    case kDragResize:
        AsStep(kUiStepNoteLength, [&v, track] { ResizeNotes(track, v.resizedEndTick, v.resizedEndTick + DragTickDelta()); });
        break;
    case kDragMove: AsStep(kUiStepMoveNotes, [&v, track] { MoveNotes(track, DragTickDelta(), v.mouseKey - v.anchorKey); }); break;
    case kDragInsert:
        if (IsDrumTrack(track)) {
            AsStep(kUiStepDrumHit, [track] { ClickDrumHit(track); });
        } else {
            AsStep(kUiStepDrawNote, [&v, track] {
                InsertNote(track, SnapDrawnNoteTick(v.mouseTick), v.mouseKey, NoteLengthTicks(v.noteLengthMode, ViewDivision()));
            });
        }
        break;
    case kDragStrip: AsStep(kUiStepStripEvent, EditStripEvent); break;
    case kDragRange: EndRangeDrag(); break;
    case kDragLaneLine: AsStep(kUiStepLaneLine, FinishLaneLine); break;
    default: break;
    }
    v.valueTipShown = false;
    v.dragState = kDragNone;
    v.anchorTick = v.anchorKey = -1;
    Redraw();
}

void OnRightButtonDown(int x, int y) {
    ViewState& v = g_view;
    v.valueTipShown = false;
    UpdateViewScale();
    v.anchorTick = v.mouseTick = XToTick(x);
    v.anchorKey = v.mouseKey = YToKey(y);
    switch (HitTestArea(x, y)) {
    case kRegionStrip: AsStep(kUiStepEraseStripEvent, DeleteAtAnchor); break;
    case kRegionLane:
        AsStep(kUiStepEraseLane, [&v] { EraseLaneEvents(v.currentTrack, v.controllerLane, v.mouseTick); });
        break;
    default: break;
    }
    TakeFocus();
    Redraw();
}

void OnRightButtonUp() {
    ViewState& v = g_view;
    v.dragState = kDragNone;
    v.anchorTick = v.anchorKey = -1;
    v.valueTipShown = false;
    Redraw();
}
