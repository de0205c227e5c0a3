// The event strip above the notes: programs and tempos edited in their windows, texts, lyrics,
// markers and cue points edited in place; each added, moved by dragging, and removed with the
// right button.
#include "view.h"

#include "change_notice.h"
#include "edit_bracket.h"
#include "event_kinds.h"
#include "input_box.h"
#include "meta_texts.h"
#include "program_channels.h"
#include "program_window.h"
#include "tempo_window.h"
#include "text_resources.h"

#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <vector>

namespace {

// The kinds of event each category of the strip stands for, and the texts that ask for one.
struct StripKind {
    EventCategory category;
    uint64_t flags;
    int caption, prompt;  // UI strings; -1 where the category has no text to ask for
};
constexpr StripKind kStripKinds[] = {
    {kCategoryTempo, MIDI_FLAG_TEMPO, -1, -1},
    {kCategoryText, MIDI_FLAG_TEXT, kUiTextCaption, kUiTextPrompt},
    {kCategoryLyric, MIDI_FLAG_LYRIC, kUiLyricCaption, kUiLyricPrompt},
    {kCategoryMarker, MIDI_FLAG_MARKER, kUiMarkerCaption, kUiMarkerPrompt},
    {kCategoryCuePoint, MIDI_FLAG_CUE_POINT, kUiCuePointCaption, kUiCuePointPrompt},
    {kCategoryOther, kOtherEventFlags, -1, -1},
};

const StripKind* KindOf(EventCategory category) {
    for (const StripKind& kind : kStripKinds)
        if (kind.category == category) return &kind;
    return nullptr;
}

Fl_Window* Owner() { return ViewWidget() ? ViewWidget()->window() : nullptr; }

}  // namespace

void EditStripEvent() {
    const ViewState& v = g_view;
    if (v.mouseTick < 0 || v.anchorTick < 0) return;
    // A press and release at one tick opens the window for that tick; a drag moves the event
    // pressed on, and does nothing where there is none.
    if (v.eventCategory == kCategoryProgram) {
        if (v.anchorTick != v.mouseTick) MoveProgram(v.currentTrack, v.anchorTick, v.mouseTick);
        else OpenProgramWindow(Owner(), v.currentTrack, v.anchorTick);
        return;
    }
    if (v.eventCategory == kCategoryTempo) {
        // A drag from where no tempo stands opens the window for the pressed tick.
        if (v.anchorTick == v.mouseTick || !MoveMetaEvent(v.currentTrack, MIDI_FLAG_TEMPO, v.anchorTick, v.mouseTick))
            OpenTempoWindow(Owner(), v.currentTrack, v.anchorTick);
        return;
    }
    const StripKind* kind = KindOf(v.eventCategory);
    if (!kind || kind->caption < 0) return;
    std::string text;
    const bool exists = ReadMetaBytesAt(v.currentTrack, v.anchorTick, kind->flags, &text);
    // A drag moves the event with all its bytes, however long its text.
    if (exists && v.anchorTick != v.mouseTick) {
        MoveMetaEvent(v.currentTrack, kind->flags, v.anchorTick, v.mouseTick);
        return;
    }
    const std::string before = text;
    const int maxBytes = static_cast<int>(std::max<size_t>(kMaxMetaBytes, text.size()));
    // The dialog runs its own event loop, in which the pointer may move on: the ticks are taken
    // before it opens.
    const uint16_t track = v.currentTrack;
    const int32_t anchorTick = v.anchorTick, mouseTick = v.mouseTick;
    if (InputBox(Owner(), UiString(kind->caption), UiString(kind->prompt), text, maxBytes) != kInputBoxOk) return;
    if (exists && text == before) return;
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    BeginEdit();
    if (exists) AccessMetaEvent(kMetaRemove, track, anchorTick, kind->flags, nullptr, 0);
    AccessMetaEvent(kMetaInsert, track, mouseTick, kind->flags, bytes.data(),
                    static_cast<uint32_t>(text.size()));
    EndEdit();
}

void DeleteAtAnchor() {
    const StripKind* kind = KindOf(g_view.eventCategory);
    if (g_view.anchorTick < 0) return;
    if (g_view.eventCategory == kCategoryProgram)
        RemoveProgram(g_view.currentTrack, g_view.anchorTick);
    else if (kind)
        AccessMetaEvent(kMetaRemove, g_view.currentTrack, g_view.anchorTick, kind->flags, nullptr, 0);
    else
        return;
    NotifyChange(kNoticeTracks);
}
