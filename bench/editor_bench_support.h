// What the editor's benchmarks share: a song of one dense track of notes, and the main window
// shown at 1920 x 1080 with that song in it.
#pragma once

#include "tonewerk_engine.h"

// Four voices of sixteenths at division 96 with random keys and velocities (fixed seed), after
// a program change at tick 0.
constexpr uint32_t kDenseDivision = 96;
constexpr int kBenchWidth = 1920, kBenchHeight = 1080;

// Null when the engine refuses.
MidiSong* MakeDenseNoteSong(int notes);
// Opens the display, builds and shows the main window, and makes a song of `notes` dense notes
// the document's, at zoom 100 on its first track. False, after saying why, when it could not.
bool ShowBenchWindow(int notes, const char* program);
// Returns once the X server has done everything asked of it so far.
void WaitForServer();
