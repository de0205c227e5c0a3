// The overview above the ruler: every track as a thin row marking where it has notes, over the
// whole song, and the part of the song the note area shows as a frame. The rows are drawn once
// per state of the song, reading of its tracks and size of the strip into an image that each
// paint copies; while the tracks are read in part, they show as far as read.
#include "view.h"

#include <FL/fl_draw.H>

#include "drawing_objects.h"
#include "track_summaries.h"
#include "view_internal.h"

#include <algorithm>
#include <vector>

namespace {

struct OverviewImage {
    uint64_t readingsVersion = 0;
    uint32_t ground = 0;  // the theme's colour behind the rows
    int width = 0, height = 0;
    int64_t songTicks = 0;
    std::vector<uint8_t> rgb;
};
OverviewImage g_image;

int64_t SongTicks() {
    const uint64_t end = g_document.song ? MidiGet(g_document.song, MIDI_SONG_END_TICK) : 0;
    return end == MIDI_FAILURE || end == 0 ? 1 : static_cast<int64_t>(end);
}

// Rows: track t fills the rows from t * height / count to the next track's first, at least one;
// when tracks outnumber the rows, several share one.
void BuildImage(int width, int height, int64_t songTicks) {
    const uint32_t ground = ThemeColours().overview;
    g_image.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < g_image.rgb.size(); i += 3) {
        g_image.rgb[i] = static_cast<uint8_t>(ground >> 16);
        g_image.rgb[i + 1] = static_cast<uint8_t>(ground >> 8);
        g_image.rgb[i + 2] = static_cast<uint8_t>(ground);
    }
    const uint64_t count = CurrentSongState().trackCount;
    const int64_t readTick = ViewReadThroughTick();
    std::vector<uint8_t> columns(static_cast<size_t>(width));
    for (uint32_t track = 0; track < count; ++track) {
        const TrackSpans& spans = TrackNoteSpansThrough(track, readTick);
        if (spans.spans.empty()) continue;
        std::fill(columns.begin(), columns.end(), 0);
        // The spans come by their start, so the columns from the last span's first to `reach`
        // are all marked: a span ending before the next column adds none.
        int64_t reach = -1, nextColumnTick = 0;
        for (const NoteSpan& s : spans.spans) {
            if (s.endTick < nextColumnTick) continue;
            const int64_t first = int64_t{s.startTick} * width / songTicks;
            const int64_t last = std::min<int64_t>(int64_t{s.endTick} * width / songTicks, width - 1);
            for (int64_t c = std::max(first, reach + 1); c <= last; ++c) columns[static_cast<size_t>(c)] = 1;
            if (last <= reach) continue;
            reach = last;
            nextColumnTick = ((reach + 1) * songTicks + width - 1) / width;
        }
        const int64_t tracks = static_cast<int64_t>(count);
        const int top = static_cast<int>(int64_t{track} * height / tracks);
        const int bottom = std::max(top + 1, static_cast<int>(int64_t{track + 1} * height / tracks));
        const uint32_t colour = TrackColour(track);
        for (int y = top; y < std::min(bottom, height); ++y) {
            uint8_t* row = g_image.rgb.data() + static_cast<size_t>(y) * width * 3;
            for (int c = 0; c < width; ++c) {
                if (!columns[static_cast<size_t>(c)]) continue;
                row[c * 3] = static_cast<uint8_t>(colour >> 16);
                row[c * 3 + 1] = static_cast<uint8_t>(colour >> 8);
                row[c * 3 + 2] = static_cast<uint8_t>(colour);
            }
        }
    }
}

}  // namespace

void DrawOverview() {
    const ViewState& v = g_view;
    const int width = v.overview.right - v.overview.left, height = v.overview.bottom - v.overview.top - 1;
    if (width <= 0 || height <= 0) return;
    const int64_t songTicks = SongTicks();
    // What this paint needs read is read before the image is compared, so that it stays.
    const int64_t readTick = ViewReadThroughTick();
    for (uint32_t track = 0; track < CurrentSongState().trackCount; ++track) TrackNoteSpansThrough(track, readTick);
    const uint64_t readingsVersion = TrackReadingsVersion();
    // The tracks' colours follow their channels, which change only with the song's state and as
    // more of its tracks is read.
    if (readingsVersion != g_image.readingsVersion || width != g_image.width || height != g_image.height ||
        songTicks != g_image.songTicks || ThemeColours().overview != g_image.ground) {
        BuildImage(width, height, songTicks);
        g_image.readingsVersion = readingsVersion, g_image.width = width, g_image.height = height;
        g_image.songTicks = songTicks, g_image.ground = ThemeColours().overview;
    }
    fl_draw_image(g_image.rgb.data(), v.overview.left, v.overview.top, width, height, 3);
    DrawBox(v.overview.left, v.overview.bottom - 1, v.overview.right + 1, v.overview.bottom, kPenBlack, kBrushBlack);
    const int64_t x1 = v.overview.left + int64_t{v.scrollTick} * width / songTicks;
    const int64_t x2 = v.overview.left + (int64_t{v.scrollTick} + v.visibleTicks) * width / songTicks;
    DrawBox(static_cast<int>(std::min<int64_t>(x1, v.overview.right)), v.overview.top,
            static_cast<int>(std::min<int64_t>(std::max(x2, x1 + 2), v.overview.right + 1)), v.overview.bottom - 1,
            kPenRed, kBrushHollow);
}

int64_t OverviewTickAt(int x) {
    const ViewState& v = g_view;
    const int width = std::max(v.overview.right - v.overview.left, 1);
    // The frame's middle goes where the pointer is.
    return int64_t{x - v.overview.left} * SongTicks() / width - v.visibleTicks / 2;
}
