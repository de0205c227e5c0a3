// The notes of every track as the view draws them behind the current track's and in the
// overview: spans copied once per state of the song (track_summaries.h) and kept until it
// changes, so that a paint reads no events of the other tracks.
#pragma once

#include <cstdint>
#include <vector>

struct NoteSpan {
    uint32_t startTick, endTick;
    uint8_t key;
};

struct TrackSpans {
    std::vector<NoteSpan> spans;  // by start tick
    uint32_t longestTicks = 0;    // the longest span, to find those reaching into a range
};

// The spans of a track of the document's song, made on first use; an empty set past its
// last track. The reference holds until the song changes.
const TrackSpans& SpansOfTrack(uint32_t track);
// The number of the state the spans were made for; it changes whenever they are made anew.
uint64_t SpansGeneration();
