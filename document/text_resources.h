// The editor's texts, read at start-up from five files in the data folder. Every caption,
// message, tool tip, controller and instrument name comes from here by line number.
#pragma once

#include "ui_strings.h"

#include <string>
#include <vector>

constexpr int kButtonIconCount = 73;  // one line per control id; the boxes' and scroll bars' are empty
constexpr int kTipCount = 73;
constexpr int kControllerNameCount = 130;
constexpr int kInstrumentNameCount = 1408;
constexpr int kUiSlotSize = 512;
constexpr int kShortSlotSize = 256;

// The data folder: the executable's folder when it holds strings.txt (a build tree), else the
// installed share/tonewerk folder, until texts are loaded from another folder, which then
// becomes the data folder. Icons and help pages are resolved against it.
const std::string& DataFolder();
std::string DataFile(const std::string& relative);

// Reads one text file into `slotCount` slots, slot n holding line n: CR LF (or a bare LF) ends
// a line, a last line without its LF is dropped, lines are cut to slotSize - 1 bytes, and "^"
// becomes LF, "~" CR and the byte 0xA8 a zero byte. A missing file gives empty slots.
std::vector<std::string> LoadTextFile(const std::string& path, int slotCount, int slotSize);

// Reads all five files from `folder` and makes it the data folder; a missing file leaves its
// texts empty.
void LoadTextResources(const std::string& folder = DataFolder());

// Line n of each file up to its first zero byte; empty for a line that is missing or out of
// range.
const std::string& UiString(int n);
const std::string& TipText(int n);
const std::string& ControllerName(int n);
const std::string& InstrumentName(int n);
const std::string& ButtonIconFile(int n);
// The zero-separated parts of UI string n (the file-dialog filter's description/pattern pairs).
std::vector<std::string> UiStringParts(int n);

// What the user reads when a file could not be opened or written: UI string `headline`, a blank
// line and `path` (just the path where the strings file lacks that line), then the system's
// reason for error number `reason` on a line of its own (none for 0).
std::string FileFailureText(int headline, const std::string& path, int reason);
