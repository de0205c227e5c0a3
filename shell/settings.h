// What the editor remembers between runs, in settings.txt of the user's configuration folder
// ($XDG_CONFIG_HOME/tonewerk, else ~/.config/tonewerk): one "name=value" line each, under a
// first line that names the file's kind. A name may have several lines (the recent files).
// Names in use: window (x y width height), folder, output, input, zoom, keyzoom, grid, recent,
// the panels' sizes, panel.tracklist and panel.lane, cycle (merge or replace), drumhit (the grid
// value of a new drum hit's length), and the look
// (appearance_settings.h): scale, theme and middlec.
//
// Nothing about settings stops a start: a file that is missing gives none, and one that is
// damaged or cannot be read is ignored with a line on standard error. All on the GUI thread.
#pragma once

#include <string>
#include <vector>

class Fl_Window;

std::string SettingsPath();
// Replaces what is held with the file's settings, or with none.
void LoadSettings();
// Writes what is held (a temporary file moved into place); false, with a line on standard
// error, when it cannot.
bool SaveSettings();
// Forgets everything held, as before the first load.
void ClearSettings();

// The first value of `name`; empty when there is none.
std::string Setting(const std::string& name);
// The value as a whole number, or `fallback` when it is missing or not one.
int SettingNumber(const std::string& name, int fallback);
void SetSetting(const std::string& name, const std::string& value);
// Every value of `name`, in order.
const std::vector<std::string>& SettingValues(const std::string& name);
void SetSettingValues(const std::string& name, const std::vector<std::string>& values);

// The remembered window size and place, when it fits the screen; false when there is none.
bool RememberedWindowPlace(int* x, int* y, int* width, int* height);
// Takes the window's place, the view's zoom, grid and panel sizes and the names of the output and
// the input into the settings.
void KeepWindowAndView(const Fl_Window& window);
// Gives the view the remembered zoom, key height, grid and panel sizes.
void ApplyRememberedView();
// The entry of the input box that names the remembered input; -1 when none does.
int RememberedInputEntry();
// The output device whose name was remembered: its id, or -1 (the default) when there is none.
int RememberedOutputDevice();
