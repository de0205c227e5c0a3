// The windows of the MIDI functions that need numbers: each asks for them, keeps them for the
// rest of the run as the next window's start, and on OK runs its function (edit/midi_functions.h)
// on `track`: the selected notes, or every note when none is selected.
#pragma once

#include <cstdint>

class Fl_Window;

// Start and velocity limits; OK humanizes with a seed chosen then, which the undo step keeps
// the result of.
void OpenHumanizeWindow(Fl_Window* owner, uint16_t track);
// A grid value's length (at the song's division) or typed ticks.
void OpenFixedLengthWindow(Fl_Window* owner, uint16_t track);
// Semitones up or down; where a note would leave keys 0-127 a message says so and nothing moves.
void OpenTransposeWindow(Fl_Window* owner, uint16_t track);
// The lowest and highest key, velocity or channel (1-16) of the notes to select, in either order.
void OpenSelectKeysWindow(Fl_Window* owner, uint16_t track);
void OpenSelectVelocitiesWindow(Fl_Window* owner, uint16_t track);
void OpenSelectChannelWindow(Fl_Window* owner, uint16_t track);
