// The settings window: the UI scale (automatic, or 100-300 % in steps), the theme, middle C's
// name and the length of a new drum hit. It shows and returns choices; the shell keeps and
// applies them.
#pragma once

#include "appearance.h"
#include "grid.h"

class Fl_Window;

struct AppearanceChoice {
    int scalePercent = 0;  // 0: automatic, from the screen
    Theme theme = kThemeLight;
    MiddleCName middleC = kMiddleCNumbered;
    GridId drumHit = kGrid16;  // a grid value, never the grid off
};

// Shows the window modally over `owner`, starting from `choice`; true, with `choice` changed to
// what it shows, when OK closes it.
bool OpenSettingsWindow(Fl_Window* owner, AppearanceChoice* choice);
