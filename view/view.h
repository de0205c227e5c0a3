// The piano-roll view: geometry, painting, scrolling and zoom. Runs on the GUI thread and
// reaches the song only through the engine's exported functions.
#pragma once

#include "editor_state.h"

#include <cstdint>
#include <string>

// Geometry.
void UpdateViewScale();
int HitTestArea(int x, int y);
int32_t TickToX(double tick);
int32_t KeyToY(int32_t key);        // top of the key's row
int32_t XToTick(int32_t x);
int32_t YToKey(int32_t y);
std::string FormatKeyName(int key);          // key 60 reads "05-C"
std::string FormatClockTime(uint64_t micros);  // 65.042 s reads "01:05:042"

// Painting into the back buffer and onto the window.
void CreateDrawingObjects();
void ReleaseDrawingObjects();
void LayoutView(int width, int height);
void PaintView();
// The back buffer's pixel at client (x, y) as 0xRRGGBB, for tests.
uint32_t BackBufferPixel(int x, int y);

// Track content; returns the value-tip number or -1.
int32_t DrawTrackContent();
std::string LookupInstrumentName(int bankMsb, int bankLsb, int program);

// Scrolling, zoom and following playback.
void UpdateScrollRanges();
void OnVerticalScroll(int request, int trackPosition);
void OnHorizontalScroll(int request, int trackPosition);
void FollowPlayback();

// The channel state of a track up to a tick (-1: the whole track): the channel of the last
// program change, else of the last event; bank and program follow every bank select and
// program change on the way. -1 where nothing was found.
struct TrackChannelState {
    int channel = -1, bankMsb = -1, bankLsb = -1, program = -1;
};
TrackChannelState FindTrackChannelState(uint16_t track, int64_t tick);
