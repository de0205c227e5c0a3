// The editor's texts, read at start-up from five files in the data folder. Every caption,
// message, tool tip, controller and instrument name comes from here by line number.
#pragma once

#include <string>

constexpr int kUiStringCount = 88;
constexpr int kButtonIconCount = 48;
constexpr int kTipCount = 53;
constexpr int kControllerNameCount = 130;
constexpr int kInstrumentNameCount = 1408;

// The data folder: the executable's folder when it holds strings.txt (a build tree), else the
// installed share/tonewerk folder. Files and help pages are resolved against it.
const std::string& DataFolder();
std::string DataFile(const std::string& relative);

// Reads all five files; a missing file leaves its texts empty.
void LoadTextResources();

// Line n of each file; empty for a line that is missing or out of range.
const std::string& UiString(int n);
const std::string& TipText(int n);
const std::string& ControllerName(int n);
const std::string& InstrumentName(int n);
const std::string& ButtonIconFile(int n);
