// The take under way (recording.h), drawn over the track as it grows: each note played so far
// as a red box, a key still held reaching to the take's present tick. The take goes into the
// song only when it ends, so the view shows it from the take itself.
#include "view.h"
#include "view_internal.h"

#include "drawing_objects.h"
#include "midi_in.h"
#include "midi_message.h"
#include "recording.h"

#include <algorithm>
#include <array>

void DrawTakeInProgress() {
    const Take* take = TakeInProgress();
    if (take == nullptr) return;
    const ViewState& v = g_view;
    const int64_t nowTick = TakeTick(*take, midi_in_now_micros());
    std::array<int64_t, kMidiKeys> startOf;
    startOf.fill(-1);
    auto draw = [&v](int key, int64_t from, int64_t to) {
        const int32_t top = KeyToY(key), bottom = TruncToInt(top + v.pixelsPerKey);
        const int32_t left = std::max(TickToX(static_cast<double>(from)), v.notes.left);
        const int32_t right = std::min(TickToX(static_cast<double>(std::max(to, from + 1))), v.notes.right);
        if (top >= v.notes.top && bottom <= v.notes.bottom && left < right)
            DrawBox(left, top, right, bottom, kPenBlack, kBrushRed);
    };
    for (const RecordedEvent& event : take->events) {
        const std::vector<uint8_t>& b = event.bytes;
        if (b.size() != 3 || !IsNoteStatus(b[0])) continue;
        const bool on = StatusKind(b[0]) == kNoteOnStatus && b[2] != 0;
        if (startOf[b[1]] >= 0) draw(b[1], startOf[b[1]], event.tick);
        startOf[b[1]] = on ? event.tick : -1;
    }
    for (int key = 0; key < kMidiKeys; ++key)
        if (startOf[static_cast<size_t>(key)] >= 0) draw(key, startOf[static_cast<size_t>(key)], nowTick);
}
