// Step input: each key played adds a note at the step position, and the position moves on by
// the note length. Keys held down together make a chord: the step is put in when the last of
// them is let go, as one undo step. Stepping back removes what the last step added (one undo
// step of its own) and moves the position back to where that step began. The song's play
// position shows the step position. Step input follows its track by the track's number
// (track_identity.h) wherever it moves; when the track is gone (removed, or the song replaced),
// step input ends at the next key or step back, and adds nothing.
#pragma once

#include "tonewerk_engine.h"

#include <cstdint>
#include <vector>

struct StepNote {
    int key;
    int velocity;
};

struct StepInputState {
    bool on = false;
    uint64_t trackId = 0;  // the track's number (track_identity.h)
    int64_t positionTick = 0;
    std::vector<int> held;         // keys down now
    std::vector<StepNote> chord;   // the notes of the step being played
    struct Step {
        int64_t tick;
        std::vector<MidiEvent> added;  // the notes' events as they went in (inline bytes only)
    };
    std::vector<Step> steps;  // the steps made since step input began, oldest first
};

extern StepInputState g_stepInput;

// Begins (or ends) step input on `track` of the current song at `tick`; the steps made so far
// are forgotten.
void BeginStepInput(uint16_t track, int64_t tick);
void EndStepInput();
// Where step input's track stands now; -1 when it is gone or step input is off.
int32_t StepInputTrack();
// A key pressed and let go (0-127). A key let go that was not pressed is ignored. When the
// last held key is let go, the chord goes in with `lengthTicks` (at least 1) and the position
// moves on by that; true then. When the track is gone, step input ends instead (and tells the
// shell to show its button so).
void StepKeyDown(int key, int velocity);
bool StepKeyUp(int key, int64_t lengthTicks);
// Removes the notes of the last step and moves back to its start; with no step left, moves
// back by `lengthTicks` (not before tick 0). False when the position did not change.
bool StepBack(int64_t lengthTicks);
