// Changing the velocities of many notes at once: the selected notes of a track, or all of them
// when none is selected, set, moved, scaled, ramped, or compressed or expanded around a value,
// as one edit. Every result is kept within 1-127, as a note-on of velocity 0 ends a note.
#pragma once

#include "tonewerk_engine.h"

#include <cstdint>

enum class VelocityOperation { kSet, kAdd, kScale, kRamp, kCompress };

struct VelocityChange {
    VelocityOperation operation = VelocityOperation::kSet;
    int value = 100;     // kSet: the velocity; kAdd: added (below 0 takes away); kRamp: at the first
                         // note; kCompress: the value the velocities draw toward or spread from
    int toValue = 100;   // kRamp: at the last note
    int percent = 100;   // kScale: of each velocity; kCompress: of each one's distance from `value`
};

// The notes a change applies to, and the span of ticks their starts cover, which a ramp runs
// across (a ramp over notes all at one tick gives them its first value).
struct VelocityTargets {
    bool selectedOnly = false;  // some note is selected: only the selected notes change
    bool any = false;           // there is a note to change
    int64_t firstTick = 0, lastTick = 0;
};
VelocityTargets FindVelocityTargets(uint16_t track);

// The new velocity (1-127) of a note of `velocity` starting at `tick`.
int ChangedVelocity(const VelocityChange& change, const VelocityTargets& targets, int velocity, int64_t tick);

// Changes the velocities of the track's targets, as one edit. True when a velocity changed.
bool ChangeVelocities(uint16_t track, const VelocityChange& change);

// A change shown in the velocity lane before it is made: while it is on, the lane draws the
// notes of `track` with the velocities the change would give them. Nothing in the song changes.
// The targets are found when a preview of the track starts and kept while it is shown.
void ShowVelocityPreview(uint16_t track, const VelocityChange& change);
void EndVelocityPreview();
// The velocity the lane shows for this note-on of `track`: the previewed one where a preview
// of the track covers it, else its own.
int ShownVelocity(uint16_t track, const MidiEvent& noteOn);
