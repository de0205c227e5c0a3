// The marker list: a window of its own beside the main one listing the song's markers (any
// track's) in the order of time, each with its place as bar.beat.tick (bar and beat counted
// from 1) and its name. Choosing one calls the function the window was shown with, which moves
// the play position there. The list follows every change of the song.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Fl_Window;

// Makes the window the first time, then shows and raises it; `jump` gets a chosen marker's tick.
void ShowMarkerList(void (*jump)(uint32_t tick));
// Null before the first showing.
Fl_Window* MarkerListWindow();
void DestroyMarkerListWindow();

// What the list shows, for tests: a line per marker, its place, a tab and its name.
std::vector<std::string> MarkerListLines();
// Chooses a line as a click does.
void ChooseMarkerListLine(size_t line);
