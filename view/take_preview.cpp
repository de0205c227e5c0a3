// The take under way (recording.h), drawn over its track as it grows: each note played so far
// as a red box, a key still held reaching to the take's present tick. The take goes into the
// song only when it ends, so the view shows it from the take itself, and only while its track
// is the current one. A take of thousands of notes a second stays quick to draw: only the notes
// that reach into view are read, and their boxes go out together.
#include "view.h"
#include "view_internal.h"

#include "drawing_objects.h"
#include "midi_in.h"
#include "midi_message.h"
#include "recording.h"
#include "track_identity.h"

#include <algorithm>
#include <vector>

void DrawTakeInProgress() {
    const Take* take = TakeInProgress();
    const ViewState& v = g_view;
    if (take == nullptr || TrackWithId(take->song, take->trackId) != static_cast<int32_t>(v.currentTrack)) return;
    const int64_t leftTick = v.scrollTick, rightTick = int64_t{v.scrollTick} + v.visibleTicks + 1;
    std::vector<ViewBox> boxes;
    auto add = [&v, &boxes](int key, int64_t from, int64_t to) {
        const int32_t top = KeyToY(key), bottom = TruncToInt(top + v.pixelsPerKey);
        const int32_t left = std::max(TickToX(static_cast<double>(from)), v.notes.left);
        const int32_t right = std::min(TickToX(static_cast<double>(std::max(to, from + 1))), v.notes.right);
        if (top >= v.notes.top && bottom <= v.notes.bottom && left < right) boxes.push_back(ViewBox{left, top, right, bottom});
    };
    const std::vector<NoteSpan>& spans = take->notes.spans;
    for (auto note = FirstReaching(take->notes, leftTick); note != spans.end() && note->startTick <= rightTick; ++note)
        if (note->endTick >= leftTick) add(note->key, note->startTick, note->endTick);
    const int64_t nowTick = TakeTick(*take, midi_in_now_micros());
    for (int key = 0; key < kMidiKeys; ++key)
        if (take->held[static_cast<size_t>(key)]) add(key, take->onTick[static_cast<size_t>(key)], nowTick);
    DrawBoxes(boxes, kPenBlack, kBrushRed);
}
