// Notes as spans of ticks, kept by their start with the longest length, so that those reaching
// into a range of ticks are found without reading the rest: the view's notes of other tracks and
// a take under way both keep them so.
#pragma once

#include <algorithm>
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

// The first span that may reach `tick`: spans start in order, none is longer than the longest.
inline std::vector<NoteSpan>::const_iterator FirstReaching(const TrackSpans& track, int64_t tick) {
    const int64_t from = tick - static_cast<int64_t>(track.longestTicks);
    return std::lower_bound(track.spans.begin(), track.spans.end(), from,
                            [](const NoteSpan& s, int64_t t) { return static_cast<int64_t>(s.startTick) < t; });
}
