// Searches of a track's or the song's events for the channel, bank and program in force.
#pragma once

#include "tonewerk_engine.h"

#include <cstdint>

// The channel state of a track up to a tick (-1: the whole track): the channel of the last
// program change, else of the last event; bank and program follow every bank select and
// program change on the way. -1 where nothing was found.
struct TrackChannelState {
    int channel = -1, bankMsb = -1, bankLsb = -1, program = -1;
};
TrackChannelState FindTrackChannelState(uint16_t track, int64_t tick);
// Reads one event into the state: only channel messages count; the channel always, bank MSB
// and LSB for control changes 0 and 32, the program for a program change.
void ClassifyChannelEvent(const MidiEvent& event, TrackChannelState& state);
// The channel of the last channel message of the track at or before `tick`; -1 when there is
// none. A new note takes this channel, so that it plays where the track plays.
int LastChannelUpTo(uint16_t track, int64_t tick);
// Whether a control change or program change of `channel` stands in the song at or before
// `tick` (-1: anywhere). `found` then holds, as at the last of them, the program of the last
// program change seen and the bank selects last seen on any channel, in track and event order.
bool FindChannelProgram(int channel, int64_t tick, TrackChannelState* found);
