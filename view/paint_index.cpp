/*
 * Makes a track's paint index when it is first asked for and keeps it until a request finds the
 * song's state changed, which drops the indexes of all tracks.
 */
#include "paint_index.h"

#include "track_summaries.h"
#include "view_internal.h"

#include <memory>

namespace {

struct PaintIndexCache {
    SongStateKey key;
    // Null until that track is asked for.
    std::vector<std::unique_ptr<TrackPaintIndex>> tracks;
    TrackPaintIndex empty;
};
PaintIndexCache g_indexes;

void Follow() {
    const SongStateKey key = CurrentSongState();
    if (key == g_indexes.key) return;
    g_indexes.key = key;
    g_indexes.tracks.clear();
    g_indexes.tracks.resize(static_cast<size_t>(key.trackCount));
}

}  // namespace

// The returned reference ends with the first call after a change of the song's state, whichever
// track that call names.
const TrackPaintIndex& PaintIndexOfTrack(uint32_t track) {
    Follow();
    if (track >= g_indexes.tracks.size()) return g_indexes.empty;
    std::unique_ptr<TrackPaintIndex>& entry = g_indexes.tracks[track];
    if (!entry) entry = std::make_unique<TrackPaintIndex>(MakePaintIndex(track));
    return *entry;
}
