// The main window's controls by id: toolbar buttons 0-47 and 56 (the mode and category buttons
// 30-45 are the view's, see view_state.h), combo boxes 48-52 and 55, the view's scroll bars 53-54.
#pragma once

#include "view_state.h"

enum ControlId : int {
    kCmdNew = 0, kCmdOpen = 1, kCmdSave = 2, kCmdSaveAs = 3,
    kCmdPlay = 4, kCmdRewind = 5, kCmdPause = 6, kCmdToEnd = 7, kCmdStop = 8,
    kCmdMute = 9, kCmdSolo = 10, kCmdLoop = 11,
    kCmdAddTrack = 12, kCmdRemoveTrack = 13,
    kCmdCopyright = 14, kCmdTrackName = 15, kCmdTrackNumber = 16, kCmdInstrumentName = 17,
    kCmdHelp = 18, kCmdAbout = 19, kCmdDocumentation = 20,
    kCmdCut = 21, kCmdCopy = 22, kCmdPaste = 23, kCmdDelete = 24, kCmdSelectAll = 25,
    kCmdTransposeUp = 26, kCmdTransposeDown = 27, kCmdOctaveUp = 28, kCmdOctaveDown = 29,
    kCmdFilter = 46, kCmdDecoder = 47,
    kComboTrack = 48, kComboDevice = 49, kComboZoom = 50, kComboDivision = 51, kComboLane = 52,
    kComboGrid = 55, kCmdQuantize = 56,
};
constexpr int kControlCount = 57;
constexpr int kLastCommand = kCmdQuantize;

constexpr bool IsButton(int id) { return (id >= 0 && id < kComboTrack) || id == kCmdQuantize; }
constexpr bool IsComboBox(int id) { return (id >= kComboTrack && id <= kComboLane) || id == kComboGrid; }
