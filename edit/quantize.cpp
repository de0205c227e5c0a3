/*
 * Pulls note starts, and on request note ends, towards the lines of a grid laid over the current
 * meter map. Positions are worked out in 64 bits on a copy of the track, which replaces the
 * track's events once at the end if a note changed.
 */
#include "quantize.h"

#include "document.h"
#include "edit_bracket.h"
#include "engine_copies.h"
#include "meter_map.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kFullPercent = 100;

int Percent(int value) { return std::min(std::max(value, 0), kFullPercent); }

// `from` moved `strengthPercent` of the way to `target`; an exact half tick rounds back.
int64_t Pull(int64_t from, int64_t target, int strengthPercent) {
    const int64_t way = target - from;
    // Rounds in whole numbers on the distance without its sign, so both directions behave alike:
    // at 50 percent, 100 towards 105 gives 102, and 105 towards 100 gives 103.
    const int64_t moved = (2 * std::abs(way) * strengthPercent + kFullPercent - 1) / (2 * kFullPercent);
    return from + (way < 0 ? -moved : moved);
}

}  // namespace

bool QuantizeNotes(uint16_t track, const QuantizeSettings& settings) {
    const int grid = settings.grid;
    const int strength = Percent(settings.strengthPercent), swing = Percent(settings.swingPercent);
    if (GridValueOf(grid).noteValue == 0 || strength == 0) return false;
    const MeterMap& map = CurrentMeterMap();
    // One copy of the track: the notes move in it and it then takes the place of the track's
    // events, which the engine sorts again.
    NoteSpanCopy notes(g_document.song, track);
    const bool anyMarked = notes.AnySelected();

    bool changed = false;
    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        MidiEvent& on = notes.On(s);
        MidiEvent& partner = notes.Partner(s);
        // With a selection, the mark on the note's start decides; its end's mark is not looked at.
        if (anyMarked && !on.mark) continue;
        const bool partnerIsNote = notes.PartnerIsNote(s);
        const int64_t start = on.tick, end = partner.tick;
        const int64_t startLine = SnapNearest(map, grid, start, swing);
        const int64_t newStart = Pull(start, startLine, strength);
        int64_t newEnd = end;
        if (partnerIsNote) {
            // The end shifts with the start, which keeps the length.
            newEnd = end + (newStart - start);
            if (settings.endsToo) {
                int64_t endLine = SnapNearest(map, grid, end, swing);
                // A short note may snap both ends to one line. With lines at 0 and 480, a note
                // 10-100 aims for 0 and 480; at 50 percent it becomes 5-290.
                if (endLine <= startLine) endLine = GridLineAfter(map, grid, startLine, swing);
                newEnd = Pull(end, endLine, strength);
            }
            newEnd = std::max(newEnd, newStart + 1);
            // Nothing is written yet, so the note stays whole where it was.
            if (newEnd > UINT32_MAX) continue;
        }
        if (newStart == start && newEnd == end) continue;
        on.tick = static_cast<uint32_t>(newStart);
        partner.tick = static_cast<uint32_t>(newEnd);
        changed = true;
    }
    if (changed) EditReplaceEvents(track, notes.copy.count, notes.copy.events);
    return changed;
}
