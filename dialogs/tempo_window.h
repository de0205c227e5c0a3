// The tempo window: sets, changes or deletes the tempo event at one tick of a track. It shows
// the tempo twice, as beats per minute and as microseconds per quarter note, each typed or
// stepped with up and down buttons, and keeps the two in step; the microseconds are what is
// stored. OK refuses a typed number outside its row's range.
#pragma once

#include <cstdint>

class Fl_Window;

constexpr uint32_t kDefaultTempoUs = 500000;
constexpr uint32_t kMaxTempoUs = 0xFFFFFF;  // three bytes

// Shows the window modally over `owner` for the tempo event at `tick` of `track` and returns
// when it is closed. It starts from the event there, else from the track's first tempo event,
// else from 120 beats per minute. OK stores the tempo at `tick` and delete removes the event
// there, each as one edit. A null owner or a negative tick shows nothing.
void OpenTempoWindow(Fl_Window* owner, uint16_t track, int32_t tick);
