// Searches of a track's or the song's events for the channel, bank and program in force.
#pragma once

#include "tonewerk_engine.h"

#include <cstdint>
#include <vector>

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

// A track's program changes in event order. A channel message plays on the channel of the last
// program change at or before its tick; before the first one nothing says which channel the
// track plays on, and a message keeps its own.
struct ProgramChanges {
    std::vector<uint32_t> ticks;
    std::vector<int> channels;
};
// The program changes among `count` events of a track (a copy of it).
ProgramChanges ProgramChangesIn(const MidiEvent* events, uint32_t count);
// The program changes of the track as the song holds them, without copying its events.
ProgramChanges FindProgramChanges(uint16_t track);
// The channel of the program in force at `tick`; -1 before the first program change.
int ProgramChannelAt(const ProgramChanges& programs, uint32_t tick);
// Puts a channel message on `channel` (0-15); true when that changed it.
bool SetEventChannel(MidiEvent& event, int channel);
