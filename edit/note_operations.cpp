#include "note_operations.h"

#include "channel_search.h"
#include "document.h"
#include "edit_bracket.h"
#include "engine_copies.h"
#include "midi_message.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

MidiSong* Song() { return g_document.song; }

bool IsNote(const MidiEvent& event) { return IsNoteStatus(event.status); }

// Gives each channel message of `events` the channel of the program in force at its tick. Only
// the new events are looked at, so a paste costs what it pastes, not what the track holds.
void TakeProgramChannels(uint16_t track, std::vector<MidiEvent>& events) {
    const ProgramChanges programs = FindProgramChanges(track);
    for (MidiEvent& event : events) {
        const int channel = ProgramChannelAt(programs, event.tick);
        if (IsChannelStatus(event.status) && channel >= 0) SetEventChannel(event, channel);
    }
}

}  // namespace

void SelectAllNotes(uint16_t track) {
    EventCopy copy(Song(), track);
    // Only the marks that change are written, each a call of its own.
    for (uint32_t i = 0; i < copy.count; ++i) {
        const uint16_t mark = IsNote(copy.events[i]) ? 1 : 0;
        if (copy.events[i].mark != mark) MidiEventSet(Song(), track, i, MIDI_EVENT_MARK, mark);
    }
}

bool CopySelection(uint16_t track) {
    EventCopy copy(Song(), track);
    uint32_t marked = 0;
    for (uint32_t i = 0; i < copy.count; ++i) marked += copy.events[i].mark != 0;
    if (marked == 0) return false;
    // The marked events move to the front of the copy, which the clipboard then owns with their
    // blocks: it outlives the song it came from. The blocks of the others go now.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < copy.count; ++i) {
        MidiEvent& event = copy.events[i];
        if (event.mark) {
            copy.events[kept++] = event;
        } else if (IsBlockStatus(event.status) && event.data.block) {
            MidiFreeBuffer(event.data.block);
        }
    }
    Clipboard& clipboard = g_document.clipboard;
    if (clipboard.count) MidiCleanEvents(clipboard.count, clipboard.events);
    clipboard.events = copy.events;
    clipboard.count = kept;
    clipboard.division = g_document.divisionCache;
    copy.events = nullptr;
    copy.count = 0;
    return true;
}

void CutSelection(uint16_t track) {
    if (CopySelection(track)) DeleteSelection(track);
}

void PasteClipboard(uint16_t track) {
    const Clipboard& clipboard = g_document.clipboard;
    if (clipboard.count == 0) return;
    BeginEdit();
    if (EditKeepMarks(track)) {
        // The old selection goes; only the marks that are set are written.
        EventCopy copy(Song(), track);
        for (uint32_t i = 0; i < copy.count; ++i)
            if (copy.events[i].mark) MidiEventSet(Song(), track, i, MIDI_EVENT_MARK, 0);
    }
    const uint64_t position = MidiGet(Song(), MIDI_SONG_POSITION_TICKS);
    const double positionTicks = position == MIDI_FAILURE ? 0 : static_cast<double>(position);
    // A division of 0 on either side cannot scale: the ticks are pasted as they are.
    const bool scale = clipboard.division > 0 && g_document.divisionCache > 0;
    const double factor = scale ? static_cast<double>(g_document.divisionCache) / clipboard.division : 1.0;
    std::vector<MidiEvent> pasted(clipboard.events, clipboard.events + clipboard.count);
    const double firstTick = clipboard.events[0].tick;
    for (MidiEvent& event : pasted) {
        const double offset = (event.tick - firstTick) * factor;
        // A note-off rounds up, everything else down, so that no note gets shorter than it must.
        const double rounded = StatusKind(event.status) == kNoteOffStatus && IsChannelStatus(event.status)
                                   ? std::ceil(offset) : std::floor(offset);
        event.tick = static_cast<uint32_t>(std::min(positionTicks + rounded, double{UINT32_MAX}));
    }
    TakeProgramChannels(track, pasted);
    EditInsertEvents(track, static_cast<uint32_t>(pasted.size()), pasted.data());
    EndEdit();
}

void DeleteSelection(uint16_t track) {
    EventCopy copy(Song(), track);
    std::vector<MidiEvent> kept;
    kept.reserve(copy.count);
    for (uint32_t i = 0; i < copy.count; ++i)
        if (copy.events[i].mark == 0) kept.push_back(copy.events[i]);
    if (kept.size() == copy.count) return;  // nothing selected: nothing to do
    EditReplaceEvents(track, static_cast<uint32_t>(kept.size()), kept.data());
}

void MoveNotes(uint16_t track, int32_t tickDelta, int32_t keyDelta) {
    if (tickDelta == 0 && keyDelta == 0) return;
    // One copy of the track: the notes move in it, and it then takes the place of the track's
    // events. The filter's spans say which events make one note; the program changes are read
    // from the copy. The bracket copies the track once more, as it was, for the undo step, and
    // at its end reads the track back until the first difference to tell that it changed.
    NoteSpanCopy notes(Song(), track);
    const ProgramChanges programs = ProgramChangesIn(notes.copy.events, notes.copy.count);
    const bool anyMarked = notes.AnySelected();

    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        MidiEvent& on = notes.On(s);
        MidiEvent& partner = notes.Partner(s);
        if (anyMarked && !on.mark) continue;
        const bool partnerIsNote = notes.PartnerIsNote(s);
        const int64_t tick = int64_t{on.tick} + tickDelta;
        const int key = on.data.bytes[0] + keyDelta;
        const int64_t partnerTick = int64_t{partner.tick} + tickDelta;
        if (tick >= 0 && key >= 0 && key < kMidiKeys && tick <= UINT32_MAX && (!partnerIsNote || partnerTick <= UINT32_MAX)) {
            on.tick = static_cast<uint32_t>(tick);
            on.data.bytes[0] = static_cast<uint8_t>(key);
            if (partnerIsNote) {
                partner.tick = static_cast<uint32_t>(partnerTick);
                partner.data.bytes[0] = static_cast<uint8_t>(key);
            }
        }
        const int channel = ProgramChannelAt(programs, on.tick);
        if (channel >= 0) {
            SetEventChannel(on, channel);
            if (partnerIsNote) SetEventChannel(partner, channel);
        }
    }
    EditReplaceEvents(track, notes.copy.count, notes.copy.events);
}

void ResizeNotes(uint16_t track, int32_t anchorTick, int32_t mouseTick) {
    if (mouseTick < 0) return;
    NoteSpanCopy notes(Song(), track);
    const uint32_t anchor = static_cast<uint32_t>(anchorTick), mouse = static_cast<uint32_t>(mouseTick);
    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        MidiEvent& on = notes.On(s);
        MidiEvent& partner = notes.Partner(s);
        const bool partnerIsNote = notes.PartnerIsNote(s);
        if (anchorTick >= 0 && on.tick == anchor && on.mark) {
            if (mouse != partner.tick) on.tick = mouse;
        } else if (anchorTick >= 0 && partnerIsNote && partner.tick == anchor && partner.mark) {
            if (mouse != on.tick) partner.tick = mouse;
        } else {
            continue;
        }
        if (partnerIsNote && on.tick > partner.tick) std::swap(on.tick, partner.tick);
    }
    EditReplaceEvents(track, notes.copy.count, notes.copy.events);
}

bool InsertNote(uint16_t track, int64_t tick, int key, int64_t lengthTicks) {
    constexpr uint8_t kInsertVelocity = 64;
    const int64_t length = std::max<int64_t>(lengthTicks, 1);
    if (tick < 0 || key < 0 || key >= kMidiKeys || tick + length > UINT32_MAX) return false;
    const int channel = std::max(LastChannelUpTo(track, tick), 0);
    MidiEvent note[2] = {};
    for (MidiEvent& event : note) {
        event.status = static_cast<uint8_t>(kNoteOnStatus | channel);
        event.length = 2;
        event.data.bytes[0] = static_cast<uint8_t>(key);
    }
    note[0].tick = static_cast<uint32_t>(tick);
    note[0].data.bytes[1] = kInsertVelocity;
    note[1].tick = static_cast<uint32_t>(tick + length);
    return EditInsertEvents(track, 2, note) != 0;
}
