// The editor's look as the settings, the environment and the screen choose it at start (UI
// scale, theme, middle C's name), and the settings window's command that changes it. GUI thread.
// Settings: scale (a percent, or "auto"), theme (light or dark), middlec (C3, C4 or C5; none
// names key 60 "05-C").
#pragma once

#include "appearance.h"

#include <string>

// Chooses the scale once (settings > TONEWERK_SCALE > GDK_SCALE > Xft.dpi > 100 %, within the
// screen's work area), the theme and middle C's name, before any window is made.
void ChooseAppearanceAtStart();
// Lays out everything made from now on at `percent`: the toolkit's font size and scroll bars
// too. The start and the tests call it; a window already made keeps its sizes.
void ApplyUiScale(int percent);
// The window colours of the theme (the toolkit's scheme colours) on every window; the view
// paints in the theme's palette from its next paint.
void ApplyTheme(Theme theme);
// The theme and middle C's name that setting texts give (anything else: light, "05-C").
Theme ThemeOfSetting(const std::string& text);
MiddleCName MiddleCNameOfSetting(const std::string& text);
// Tools > Settings...: OK saves the settings, applies the theme and middle C's name at once,
// and the scale at the next start.
void OpenSettings();
