#include "drum_tracks.h"

#include "document.h"
#include "edit_bracket.h"
#include "engine_copies.h"
#include "track_identity.h"
#include "track_summaries.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Marks the user set, by track number: true marks a drum track, false one that is none.
std::map<uint64_t, bool> g_marks;
GridId g_hitGrid = kGrid16;

// The span of the hit on `key` that starts within fromTick..toTick, the latest; -1 for none.
int64_t HitSpan(const NoteSpanCopy& notes, int key, int64_t fromTick, int64_t toTick) {
    int64_t found = -1;
    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        const MidiEvent& on = notes.On(s);
        if (on.data.bytes[0] != key || on.tick < fromTick || on.tick > toTick) continue;
        if (found < 0 || on.tick >= notes.On(static_cast<uint32_t>(found)).tick) found = s;
    }
    return found;
}

}  // namespace

bool IsDrumTrack(uint32_t track) {
    const auto mark = g_marks.find(TrackId(g_document.song, track));
    if (mark != g_marks.end()) return mark->second;
    return TrackSummarySoFar(track).channel == kPercussionChannel;
}

void MarkDrumTrack(uint32_t track, bool drums) {
    const uint64_t id = TrackId(g_document.song, track);
    if (id != 0) g_marks[id] = drums;
}

GridId DrumHitGrid() { return g_hitGrid; }

void SetDrumHitGrid(int grid) {
    if (grid > kGridOff && grid < kGridCount) g_hitGrid = static_cast<GridId>(grid);
}

int64_t DrumHitTicks(int64_t division) {
    return std::max<int64_t>(std::llround(GridStepTicks(g_hitGrid, division)), 1);
}

bool RemoveDrumHit(uint32_t track, int key, int64_t fromTick, int64_t toTick) {
    const NoteSpanCopy notes(g_document.song, track);
    const int64_t span = HitSpan(notes, key, fromTick, toTick);
    if (span < 0) return false;
    const uint64_t on = static_cast<uint64_t>(notes.spans.records[span].first);
    const uint64_t end = static_cast<uint64_t>(notes.spans.records[span].last);
    BeginEdit();
    // The later index first, so that the other stays where it was.
    if (notes.PartnerIsNote(static_cast<uint32_t>(span))) EditRemoveEvents(track, end, end, MIDI_UNIT_INDEX);
    EditRemoveEvents(track, on, on, MIDI_UNIT_INDEX);
    EndEdit();
    return true;
}
