#include "note_operations.h"

#include "channel_search.h"
#include "document.h"
#include "edit_bracket.h"
#include "midi_message.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

MidiSong* Song() { return g_document.song; }

// A copy of all of a track's events, released on leaving.
struct TrackEvents {
    MidiEvent* events = nullptr;
    uint32_t count = 0;
    explicit TrackEvents(uint16_t track) {
        const uint64_t total = MidiTrackGet(Song(), track, MIDI_TRACK_EVENT_COUNT);
        if (total != MIDI_FAILURE && total > 0)
            count = MidiGetTrackEvents(Song(), track, 0, total - 1, MIDI_UNIT_INDEX, &events);
    }
    ~TrackEvents() {
        if (count) MidiCleanEvents(count, events);
    }
    TrackEvents(const TrackEvents&) = delete;
    TrackEvents& operator=(const TrackEvents&) = delete;
};

// The records of one kind over the whole track, released on leaving.
struct FilterRecords {
    MidiFilterRecord* records = nullptr;
    uint32_t count = 0;
    FilterRecords(uint16_t track, uint32_t eventCount, uint64_t flags) {
        if (eventCount > 0)
            count = MidiFilterTrackEvents(Song(), track, 0, eventCount - 1, MIDI_UNIT_INDEX, flags, &records);
    }
    ~FilterRecords() {
        if (records) MidiFreeBuffer(records);
    }
    FilterRecords(const FilterRecords&) = delete;
    FilterRecords& operator=(const FilterRecords&) = delete;
};

bool IsNote(const MidiEvent& event) { return IsNoteStatus(event.status); }

void SetChannel(MidiEvent& event, int channel) {
    event.status = static_cast<uint8_t>(StatusKind(event.status) | channel);
}

// Gives each channel message of `events` the channel of the track's last program change at or
// before it; before the first one an event keeps its own. Only the new events are looked at,
// so a paste costs what it pastes, not what the track holds.
void TakeProgramChannels(uint16_t track, std::vector<MidiEvent>& events) {
    const uint64_t count = MidiTrackGet(Song(), track, MIDI_TRACK_EVENT_COUNT);
    if (count == 0 || count == MIDI_FAILURE) return;
    FilterRecords programs(track, static_cast<uint32_t>(count), MIDI_FLAG_PROGRAM_CHANGE);
    std::vector<uint32_t> ticks;
    std::vector<int> channels;
    for (uint32_t p = 0; p < programs.count; ++p) {
        const uint32_t index = static_cast<uint32_t>(programs.records[p].first);
        ticks.push_back(static_cast<uint32_t>(MidiEventGet(Song(), track, index, MIDI_EVENT_TICK)));
        channels.push_back(StatusChannel(static_cast<uint8_t>(MidiEventGet(Song(), track, index, MIDI_EVENT_STATUS))));
    }
    for (MidiEvent& event : events) {
        const auto after = std::upper_bound(ticks.begin(), ticks.end(), event.tick);
        if (IsChannelStatus(event.status) && after != ticks.begin())
            SetChannel(event, channels[static_cast<size_t>(after - ticks.begin() - 1)]);
    }
}

void Rebuild(uint16_t track, const TrackEvents& copy) { EditReplaceEvents(track, copy.count, copy.events); }

}  // namespace

void SelectAllNotes(uint16_t track) {
    TrackEvents copy(track);
    // Only the marks that change are written, each a call of its own.
    for (uint32_t i = 0; i < copy.count; ++i) {
        const uint16_t mark = IsNote(copy.events[i]) ? 1 : 0;
        if (copy.events[i].mark != mark) MidiEventSet(Song(), track, i, MIDI_EVENT_MARK, mark);
    }
}

bool CopySelection(uint16_t track) {
    TrackEvents copy(track);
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
        TrackEvents copy(track);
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
    TrackEvents copy(track);
    std::vector<MidiEvent> kept;
    kept.reserve(copy.count);
    for (uint32_t i = 0; i < copy.count; ++i)
        if (copy.events[i].mark == 0) kept.push_back(copy.events[i]);
    if (kept.size() == copy.count) return;  // nothing selected: nothing to do
    EditReplaceEvents(track, static_cast<uint32_t>(kept.size()), kept.data());
}

void MoveNotes(uint16_t track, int32_t tickDelta, int32_t keyDelta) {
    if (tickDelta == 0 && keyDelta == 0) return;
    TrackEvents copy(track);
    FilterRecords spans(track, copy.count, MIDI_FILTER_NOTE_SPAN);
    FilterRecords programs(track, copy.count, MIDI_FLAG_PROGRAM_CHANGE);
    bool anyMarked = false;
    for (uint32_t s = 0; s < spans.count; ++s) anyMarked = anyMarked || copy.events[spans.records[s].first].mark;

    std::vector<uint32_t> programTicks;
    for (uint32_t p = 0; p < programs.count; ++p) programTicks.push_back(copy.events[programs.records[p].first].tick);
    for (uint32_t s = 0; s < spans.count; ++s) {
        MidiEvent& on = copy.events[spans.records[s].first];
        MidiEvent& partner = copy.events[spans.records[s].last];
        if (anyMarked && !on.mark) continue;
        const bool partnerIsNote = spans.records[s].last != spans.records[s].first && IsNote(partner);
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
        // The last program change at or before the note gives it its channel; before the first
        // one a note keeps its own.
        const auto after = std::upper_bound(programTicks.begin(), programTicks.end(), on.tick);
        if (after != programTicks.begin()) {
            const MidiEvent& program = copy.events[programs.records[after - programTicks.begin() - 1].first];
            SetChannel(on, StatusChannel(program.status));
            if (partnerIsNote) SetChannel(partner, StatusChannel(program.status));
        }
    }
    Rebuild(track, copy);
}

void ResizeNotes(uint16_t track, int32_t anchorTick, int32_t mouseTick) {
    if (mouseTick < 0) return;
    TrackEvents copy(track);
    FilterRecords spans(track, copy.count, MIDI_FILTER_NOTE_SPAN);
    const uint32_t anchor = static_cast<uint32_t>(anchorTick), mouse = static_cast<uint32_t>(mouseTick);
    for (uint32_t s = 0; s < spans.count; ++s) {
        MidiEvent& on = copy.events[spans.records[s].first];
        MidiEvent& partner = copy.events[spans.records[s].last];
        const bool partnerIsNote = spans.records[s].last != spans.records[s].first && IsNote(partner);
        if (anchorTick >= 0 && on.tick == anchor && on.mark) {
            if (mouse != partner.tick) on.tick = mouse;
        } else if (anchorTick >= 0 && partnerIsNote && partner.tick == anchor && partner.mark) {
            if (mouse != on.tick) partner.tick = mouse;
        } else {
            continue;
        }
        if (partnerIsNote && on.tick > partner.tick) std::swap(on.tick, partner.tick);
    }
    Rebuild(track, copy);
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
