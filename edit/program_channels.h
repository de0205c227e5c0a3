// Programs and channels. A track's channel messages play on the channel of the program change
// that governs them, so a program is placed as three events at one tick on one channel: bank
// select MSB, bank select LSB, program change. Each function here is one edit (edit_bracket.h),
// or part of the caller's when a bracket is open.
#pragma once

#include <cstdint>

struct ProgramChoice {
    int channel = 0;  // 0-15
    int bankMsb = 0, bankLsb = 0;
    int program = 0;  // 0-127
};

// Whether a program change stands on the track at exactly `tick`.
bool ProgramChangeAt(uint16_t track, int64_t tick);

// Gives every channel message of the track the channel of the last program change at or
// before it (the bank selects at that program's tick included), and a note's end the channel
// of its start. Events before the first program change keep their own channel.
void ApplyProgramChannels(uint16_t track);

// Removes the program changes at `tick` with every bank select back to the program change
// before them, on any channel, and re-channels the track. Without a program change at `tick`
// nothing changes. False then.
bool RemoveProgram(uint16_t track, int64_t tick);

// Moves the program at `fromTick`, as in force there (a missing bank becomes MSB 121, LSB 0),
// to `toTick`. Without a program change at `fromTick` nothing changes. False then.
bool MoveProgram(uint16_t track, int64_t fromTick, int64_t toTick);

// Puts `choice` at `tick` in place of the program there, if any. False when the choice is out
// of range or the tick is.
bool PlaceProgram(uint16_t track, int64_t tick, const ProgramChoice& choice);
