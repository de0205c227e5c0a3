/*
 * Converts the song in g_document from one number of ticks per quarter note to another inside a
 * single edit bracket. The division is set first, then each track is copied, rescaled in the copy
 * and put back whole. The time range, scroll tick and division cache follow only while every step
 * so far has succeeded.
 */
#include "resolution_change.h"

#include "document.h"
#include "edit_bracket.h"
#include "engine_copies.h"
#include "midi_message.h"
#include "tick_scaling.h"

#include <algorithm>

namespace {

MidiSong* Song() { return g_document.song; }

}  // namespace

bool RescaleTrack(uint16_t track, uint32_t newDivision, uint32_t oldDivision) {
    if (newDivision == 0 || oldDivision == 0) return false;
    const uint32_t total = TrackEventCount(Song(), track);
    // An empty track succeeds here, before total - 1 could wrap around.
    if (total == 0) return true;
    EventCopy copy(Song(), track, 0, total - 1);
    // The copy later replaces the whole track, so a partial one would drop events.
    if (copy.count != total) return false;
    // Spans are read by index from event 0, so their first and last index straight into the copy.
    FilterCopy spans(Song(), track, 0, total - 1, MIDI_UNIT_INDEX, MIDI_FILTER_NOTE_SPAN);

    bool changed = false;
    for (uint32_t i = 0; i < copy.count; ++i) {
        MidiEvent& event = copy.events[i];
        // From 480 to 240, tick 7 gives 3.5 and becomes 3.
        const uint64_t scaled = ScaleTicks(event.tick, newDivision, oldDivision, TickRounding::HalfDown);
        const uint32_t tick = static_cast<uint32_t>(std::min<uint64_t>(scaled, UINT32_MAX));
        changed = changed || tick != event.tick;
        event.tick = tick;
    }
    // Runs after all ticks are scaled, since it compares new ticks: from 480 to 96, a note at
    // 10-11 becomes 2-2 and then 2-3.
    for (uint32_t s = 0; s < spans.count; ++s) {
        const MidiEvent& start = copy.events[spans.records[s].first];
        MidiEvent& end = copy.events[spans.records[s].last];
        // A span without its own end runs to the end of the track, which is no note event.
        if (end.tick == start.tick && IsNoteStatus(end.status) && start.tick < UINT32_MAX) {
            end.tick = start.tick + 1;
            changed = true;
        }
    }
    return !changed || EditReplaceEvents(track, copy.count, copy.events);
}

void ScaleTimeRange(uint32_t newDivision, uint32_t oldDivision) {
    TimeRange& range = g_document.range;
    const uint64_t startTick = ScaleTicks(range.startTick, newDivision, oldDivision, TickRounding::Down);
    const uint64_t endTick = ScaleTicks(range.endTick, newDivision, oldDivision, TickRounding::Down);
    range = TimeRange{static_cast<uint32_t>(std::min<uint64_t>(startTick, UINT32_MAX)),
                      static_cast<uint32_t>(std::min<uint64_t>(endTick, UINT32_MAX))};
}

bool ChangeResolution(uint32_t newDivision, bool rescale, int32_t* scrollTick) {
    const uint64_t oldDivision = MidiGet(Song(), MIDI_SONG_DIVISION);
    if (newDivision == 0 || newDivision > UINT16_MAX || oldDivision == 0 || oldDivision == MIDI_FAILURE)
        return false;
    // No bracket is opened here; only the cache is refreshed.
    if (newDivision == oldDivision) {
        g_document.divisionCache = static_cast<int32_t>(newDivision);
        return true;
    }
    const uint32_t old = static_cast<uint32_t>(oldDivision);
    BeginEdit();
    // Read while the old division still holds, because the scaling below converts from it.
    uint64_t positionTicks = MidiGet(Song(), MIDI_SONG_POSITION_TICKS);
    bool done = EditSetDivision(newDivision) != MIDI_FAILURE;
    if (done && rescale) {
        const uint64_t trackCount = MidiGet(Song(), MIDI_SONG_TRACK_COUNT);
        for (uint32_t track = 0; done && trackCount != MIDI_FAILURE && track < trackCount; ++track)
            done = RescaleTrack(static_cast<uint16_t>(track), newDivision, old);
        // A failed read must stay MIDI_FAILURE, or the check before MidiSet would not recognise
        // it.
        if (positionTicks != MIDI_FAILURE)
            positionTicks = ScaleTicks(positionTicks, newDivision, old, TickRounding::Down);
        if (done) ScaleTimeRange(newDivision, old);
        // A negative scroll tick counts as 0; the pointer is read only when rescaling.
        const uint64_t scroll = ScaleTicks(static_cast<uint64_t>(std::max(*scrollTick, 0)), newDivision, old,
                                           TickRounding::Down);
        if (done) *scrollTick = static_cast<int32_t>(std::min<uint64_t>(scroll, INT32_MAX));
    }
    // Also without rescaling: the same tick now lies at another time.
    if (done && positionTicks != MIDI_FAILURE) MidiSet(Song(), MIDI_SONG_POSITION_TICKS, positionTicks);
    EndEdit();
    if (done) g_document.divisionCache = static_cast<int32_t>(newDivision);
    return done;
}
