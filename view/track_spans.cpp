/*
 * Caches note spans and paint indexes per track for one state of the song. The three public
 * functions first call Follow, which compares the song's current state key with the stored one and
 * empties both caches when they differ. A track's entry is then built when first asked for, so a
 * change costs nothing for tracks that are not drawn.
 */
#include "track_spans.h"

#include "document.h"
#include "engine_copies.h"
#include "track_summaries.h"
#include "view_internal.h"

#include <algorithm>
#include <memory>

namespace {

struct SpanCache {
    SongStateKey key;
    uint64_t generation = 0;
    // Null until the track is first asked for, as in paintIndexes.
    std::vector<std::unique_ptr<TrackSpans>> tracks;
    std::vector<std::unique_ptr<TrackPaintIndex>> paintIndexes;
    TrackSpans empty;
    TrackPaintIndex emptyIndex;
};
SpanCache g_spans;

// The spans as the event filter pairs the notes, the view's own rule for the current track.
TrackSpans CopySpans(MidiSong* song, uint32_t track) {
    TrackSpans result;
    const NoteSpanCopy notes(song, track);
    result.spans.reserve(notes.spans.count);
    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        const MidiEvent& on = notes.On(s);
        // An end before its start is raised to it, so the unsigned length below cannot wrap: a
        // note-on at 480 with its partner at 470 gives 480 to 480, length 0.
        const uint32_t end = std::max(on.tick, notes.Partner(s).tick);
        result.spans.push_back({on.tick, end, on.data.bytes[0]});
        result.longestTicks = std::max(result.longestTicks, end - on.tick);
    }
    // The filter lists the notes by their note-ons, which are in tick order already.
    if (!std::is_sorted(result.spans.begin(), result.spans.end(),
                        [](const NoteSpan& a, const NoteSpan& b) { return a.startTick < b.startTick; }))
        std::stable_sort(result.spans.begin(), result.spans.end(),
                         [](const NoteSpan& a, const NoteSpan& b) { return a.startTick < b.startTick; });
    return result;
}

void Follow() {
    const SongStateKey key = CurrentSongState();
    if (key == g_spans.key) return;
    g_spans.key = key;
    ++g_spans.generation;
    // Destroys the old entries, which ends references handed out earlier; resize alone would keep
    // stale spans for the remaining tracks.
    g_spans.tracks.clear();
    g_spans.tracks.resize(static_cast<size_t>(key.trackCount));
    g_spans.paintIndexes.clear();
    g_spans.paintIndexes.resize(static_cast<size_t>(key.trackCount));
}

}  // namespace

const TrackSpans& SpansOfTrack(uint32_t track) {
    Follow();
    if (track >= g_spans.tracks.size()) return g_spans.empty;
    std::unique_ptr<TrackSpans>& entry = g_spans.tracks[track];
    if (!entry) entry = std::make_unique<TrackSpans>(CopySpans(g_document.song, track));
    return *entry;
}

const TrackPaintIndex& PaintIndexOfTrack(uint32_t track) {
    Follow();
    if (track >= g_spans.paintIndexes.size()) return g_spans.emptyIndex;
    std::unique_ptr<TrackPaintIndex>& entry = g_spans.paintIndexes[track];
    if (!entry) entry = std::make_unique<TrackPaintIndex>(MakePaintIndex(track));
    return *entry;
}

// Follows the song before reading the number, so a change shows here even if no spans were
// requested since.
uint64_t SpansGeneration() {
    Follow();
    return g_spans.generation;
}
