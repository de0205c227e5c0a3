// Changing the current song's time resolution (ticks per quarter note, the division).
#pragma once

#include <cstdint>

// Scales every tick of the track by newDivision ÷ oldDivision, an exact half rounding down,
// and keeps ticks within 32 bits. A note whose end lands on its start ends one tick later, so
// no note vanishes. One edit, or part of the caller's bracket. False when the track could not
// be read or put back.
bool RescaleTrack(uint16_t track, uint32_t newDivision, uint32_t oldDivision);

// Scales the document's time range by newDivision ÷ oldDivision, as the play position is.
void ScaleTimeRange(uint32_t newDivision, uint32_t oldDivision);

// Sets the song's division and the document's division cache to `newDivision`. With
// `rescale`, every tick of every track, the play position and `*scrollTick` are scaled by
// new ÷ old as well (the position and scroll tick truncated, the scroll tick at most
// INT32_MAX), so the music keeps its timing; without, only the division changes and the song
// plays faster or slower. One undo step. False, with nothing changed, when `newDivision` is not
// 1-65535 or the song's division cannot be read; false also when an engine call failed.
bool ChangeResolution(uint32_t newDivision, bool rescale, int32_t* scrollTick);
