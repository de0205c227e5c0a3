// The other tracks' notes behind the current track's, lighter and in their tracks' colours,
// and the click that finds one of them.
#include "view.h"

#include <FL/fl_draw.H>

#include "drawing_objects.h"
#include "track_summaries.h"
#include "view_internal.h"

#include <algorithm>

namespace {

// A colour per channel the track plays on, as a track keeps its channel through every move;
// grey for a track without channel.
constexpr uint32_t kChannelColours[16] = {
    0x1F77B4, 0xD62728, 0x2CA02C, 0xFF7F0E, 0x9467BD, 0x8C564B, 0xE377C2, 0x17BECF,
    0xBCBD22, 0x505050, 0x1A55A0, 0xA01A50, 0x3C8C3C, 0xC08000, 0x6040A0, 0x008080,
};
constexpr uint32_t kNoChannelColour = 0x909090;
constexpr int kLightPercent = 40;  // of the track's colour, the rest the theme's ground

uint8_t Light(uint32_t colour, uint32_t ground, int shift) {
    const int channel = static_cast<int>(colour >> shift & 0xFF), under = static_cast<int>(ground >> shift & 0xFF);
    return static_cast<uint8_t>((channel * kLightPercent + under * (100 - kLightPercent)) / 100);
}

}  // namespace

// While a track is read in part, its colour follows the channel as far as read.
uint32_t TrackColour(uint32_t track) {
    const int channel = TrackSummarySoFar(track).channel;
    return channel == kNoTrackChannel ? kNoChannelColour : kChannelColours[channel];
}

uint32_t LightTrackColour(uint32_t track) {
    const uint32_t colour = TrackColour(track), ground = ThemeColours().otherTracksGround;
    return uint32_t{Light(colour, ground, 16)} << 16 | uint32_t{Light(colour, ground, 8)} << 8 |
           Light(colour, ground, 0);
}

void DrawOtherTracks() {
    const ViewState& v = g_view;
    if (!v.otherTracksShown) return;
    const uint64_t count = CurrentSongState().trackCount;
    const int64_t leftTick = v.scrollTick, rightTick = int64_t{v.scrollTick} + v.visibleTicks;
    const int64_t readTick = ViewReadThroughTick();
    const int keyTop = std::min(v.topKey, 127), keyBottom = std::max(YToKey(v.notes.bottom), 0);
    fl_push_clip(v.notes.left + 1, v.notes.top + 1, v.notes.right - v.notes.left - 1, v.notes.bottom - v.notes.top - 1);
    for (uint32_t track = 0; track < count; ++track) {
        if (track == v.currentTrack) continue;
        const TrackSpans& spans = TrackNoteSpansThrough(track, readTick);
        if (spans.spans.empty()) continue;
        const uint32_t colour = LightTrackColour(track);
        fl_color(static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour));
        for (auto s = FirstReaching(spans, leftTick); s != spans.spans.end() && s->startTick <= rightTick; ++s) {
            if (s->endTick < leftTick || s->key > keyTop || s->key < keyBottom) continue;
            const int32_t x1 = std::max(TickToX(s->startTick), v.notes.left - 1);
            const int32_t x2 = std::min(TickToX(s->endTick), v.notes.right + 1);
            const int32_t y = KeyToY(s->key);
            fl_rectf(x1, y, std::max(x2 - x1, 1), std::max(TruncToInt(v.pixelsPerKey), 1));
        }
    }
    fl_pop_clip();
}

int64_t ViewReadThroughTick() {
    // A note still sounding there ends, as far as read, right of the note area's edge, where it
    // is cut as the note's true end would be.
    constexpr int kPastEdgePixels = 2;
    return int64_t{XToTick(g_view.notes.right + kPastEdgePixels)} + 1;
}

int32_t OtherTrackAt(int32_t tick, int32_t key) {
    const ViewState& v = g_view;
    if (!v.otherTracksShown || tick < 0 || key < 0 || key > 127) return -1;
    const uint64_t count = CurrentSongState().trackCount;
    for (uint32_t track = 0; track < count; ++track) {
        if (track == v.currentTrack) continue;
        const TrackSpans& spans = TrackNoteSpansThrough(track, tick);
        const auto at = static_cast<uint32_t>(tick);
        for (auto s = FirstReaching(spans, tick); s != spans.spans.end() && s->startTick <= at; ++s)
            if (s->key == key && s->endTick >= at) return static_cast<int32_t>(track);
    }
    return -1;
}
