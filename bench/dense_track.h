// The song the editor's benchmarks work on: one track of dense notes, four voices of
// sixteenths at division 96 with random keys and velocities (fixed seed), after a program
// change at tick 0.
#pragma once

#include "tonewerk_engine.h"

constexpr uint32_t kDenseDivision = 96;

// Null when the engine refuses.
MidiSong* MakeDenseNoteSong(int notes);
