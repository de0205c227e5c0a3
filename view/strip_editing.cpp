// The event strip above the notes: programs, tempos and time and key signatures edited in their
// windows, texts, lyrics, markers and cue points edited in place; each added, moved by
// dragging, and removed with the right button. An event added or dragged lands on the nearest
// grid line (snapping.cpp); one clicked on is edited where it stands.
#include "view.h"

#include "change_notice.h"
#include "edit_bracket.h"
#include "engine_copies.h"
#include "event_kinds.h"
#include "input_box.h"
#include "meta_texts.h"
#include "program_channels.h"
#include "program_window.h"
#include "signature_window.h"
#include "signatures.h"
#include "tempo_window.h"
#include "text_resources.h"
#include "view_internal.h"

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

// The tick a window opens for: the pressed tick where an event of the window's kind stands,
// else the grid line nearest to it, where the window adds one.
int64_t WindowTick(bool standsAtAnchor) {
    return standsAtAnchor ? g_view.anchorTick : SnapStripTick(g_view.anchorTick);
}

// The kind of the readable time or key signature at the tick, else 0. One that cannot be read
// stays one of the other events, shown and kept as it was read.
uint64_t SignatureKindAt(uint16_t track, int64_t tick) {
    TimeSignature time;
    KeySignature key;
    if (ReadTimeSignatureAt(track, tick, &time)) return MIDI_FLAG_TIME_SIGNATURE;
    if (ReadKeySignatureAt(track, tick, &key)) return MIDI_FLAG_KEY_SIGNATURE;
    return 0;
}

// The other events: a click on a signature opens the signature window for it, a click where
// none of the category stands opens it for a new one, and a drag moves a signature. The rest
// of the category is only shown and removed.
void EditOtherEvent(int64_t dropTick) {
    const ViewState& v = g_view;
    const uint64_t kind = SignatureKindAt(v.currentTrack, v.anchorTick);
    if (v.anchorTick != v.mouseTick) {
        if (kind && dropTick != v.anchorTick) MoveSignature(v.currentTrack, kind, v.anchorTick, dropTick);
        return;
    }
    const uint64_t tick = static_cast<uint64_t>(v.anchorTick);
    const bool empty = FilterCopy(g_document.song, v.currentTrack, tick, tick, MIDI_UNIT_TICKS, kOtherEventFlags).count == 0;
    if (kind || empty) OpenSignatureWindow(Owner(), v.currentTrack, WindowTick(!empty), kind);
}

}  // namespace

void EditStripEvent() {
    const ViewState& v = g_view;
    if (v.mouseTick < 0 || v.anchorTick < 0) return;
    const bool drag = v.anchorTick != v.mouseTick;
    const int64_t dropTick = SnapStripTick(v.mouseTick);
    // A press and release at one tick opens the window for that tick; a drag moves the event
    // pressed on, and does nothing where there is none.
    if (v.eventCategory == kCategoryProgram) {
        if (drag) {
            if (dropTick != v.anchorTick) MoveProgram(v.currentTrack, v.anchorTick, dropTick);
        } else {
            OpenProgramWindow(Owner(), v.currentTrack, WindowTick(ProgramChangeAt(v.currentTrack, v.anchorTick)));
        }
        return;
    }
    if (v.eventCategory == kCategoryTempo) {
        std::string tempo;
        const bool stands = ReadMetaBytesAt(v.currentTrack, v.anchorTick, MIDI_FLAG_TEMPO, &tempo);
        // A drag from where no tempo stands opens the window for the pressed tick.
        if (drag && stands) {
            if (dropTick != v.anchorTick) MoveMetaEvent(v.currentTrack, MIDI_FLAG_TEMPO, v.anchorTick, dropTick);
            return;
        }
        OpenTempoWindow(Owner(), v.currentTrack, static_cast<int32_t>(WindowTick(stands)));
        return;
    }
    if (v.eventCategory == kCategoryOther) {
        EditOtherEvent(dropTick);
        return;
    }
    const StripKind* kind = KindOf(v.eventCategory);
    if (!kind || kind->caption < 0) return;
    std::string text;
    const bool exists = ReadMetaBytesAt(v.currentTrack, v.anchorTick, kind->flags, &text);
    // A drag moves the event with all its bytes, however long its text.
    if (exists && drag) {
        if (dropTick != v.anchorTick) MoveMetaEvent(v.currentTrack, kind->flags, v.anchorTick, dropTick);
        return;
    }
    const std::string before = text;
    const int maxBytes = static_cast<int>(std::max<size_t>(kMaxMetaBytes, text.size()));
    // The dialog runs its own event loop, in which the pointer may move on: the ticks are taken
    // before it opens.
    const uint16_t track = v.currentTrack;
    const int32_t anchorTick = v.anchorTick;
    // A text clicked on stays where it stands; a new one goes where the pointer left it.
    const int32_t textTick = exists ? anchorTick : static_cast<int32_t>(dropTick);
    if (InputBox(Owner(), UiString(kind->caption), UiString(kind->prompt), text, maxBytes) != kInputBoxOk) return;
    if (exists && text == before) return;
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    BeginEdit();
    if (exists) AccessMetaEvent(kMetaRemove, track, anchorTick, kind->flags, nullptr, 0);
    AccessMetaEvent(kMetaInsert, track, textTick, kind->flags, bytes.data(),
                    static_cast<uint32_t>(text.size()));
    EndEdit();
}

void DeleteAtAnchor() {
    const StripKind* kind = KindOf(g_view.eventCategory);
    if (g_view.anchorTick < 0) return;
    const uint64_t signature =
        g_view.eventCategory == kCategoryOther ? SignatureKindAt(g_view.currentTrack, g_view.anchorTick) : 0;
    if (g_view.eventCategory == kCategoryProgram)
        RemoveProgram(g_view.currentTrack, g_view.anchorTick);
    else if (signature)
        RemoveSignature(g_view.currentTrack, signature, g_view.anchorTick);
    else if (kind)
        AccessMetaEvent(kMetaRemove, g_view.currentTrack, g_view.anchorTick, kind->flags, nullptr, 0);
    else
        return;
    NotifyChange(kNoticeTracks);
}
