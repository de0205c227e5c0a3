// The main window's controls by id: toolbar buttons 0-47, 56-59 and 61-64 (the mode and category
// buttons 30-45 are the view's, see view_state.h), combo boxes 48-52, 55 and 60, the view's scroll
// bars 53-54; 65-72 are commands of the menu bar alone.
#pragma once

#include "appearance.h"
#include "ui_strings.h"
#include "view_state.h"

// The menu bar at the window's top, in pixels at a UI scale of 100 %.
constexpr int kMenuBarHeight = 24;
// The band above the piano roll: the menu bar, then the toolbar's four rows of buttons and boxes.
constexpr int kToolbarHeight = kMenuBarHeight + 108;
// Both as the UI scale lays them out.
inline int MenuBarHeight() { return Scaled(kMenuBarHeight); }
inline int ToolbarHeight() { return Scaled(kToolbarHeight); }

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
    // Every track in view.
    kCmdTrackList = 57, kCmdOtherTracks = 58, kCmdOverview = 59,
    // Playing a part in.
    kComboInput = 60, kCmdRecord = 61, kCmdThru = 62, kCmdMetronome = 63, kCmdStepInput = 64,
    // Commands of the menu bar alone, without a toolbar control.
    kCmdUndo = 65, kCmdRedo = 66, kCmdExportAudio = 67, kCmdZoomIn = 68, kCmdZoomOut = 69,
    kCmdTallerKeys = 70, kCmdShorterKeys = 71, kCmdQuit = 72,
    // Later commands of the menu bar alone, labelled from kUiFirstLateCommandLabel on.
    kCmdSettings = 73, kCmdTransportOff = 74, kCmdTransportFollow = 75, kCmdTransportLead = 76,
    kCmdMidiClock = 77,
    // Commands of the menu bar alone from here on are labelled from kUiFirstMoreCommandLabel on.
    // Sections: the time range, markers, whole-section edits.
    kCmdRangeStart = 78, kCmdRangeEnd = 79, kCmdClearRange = 80, kCmdPreviousMarker = 81, kCmdNextMarker = 82,
    kCmdAddMarker = 83, kCmdMarkerList = 84,
    kCmdInsertBars = 85, kCmdInsertRangeTime = 86, kCmdDeleteRangeTime = 87, kCmdCopyRange = 88, kCmdCutRange = 89,
    kCmdPasteRangeInsert = 90, kCmdPasteRangeOver = 91,
    // Track operations.
    kCmdDuplicateTrack = 92, kCmdMergeTracks = 93, kCmdSplitByChannel = 94, kCmdSplitByKey = 95, kCmdDrumTrack = 96,
    // Shaping a performance: the lane's lines, velocities, the note fields, MIDI functions.
    kCmdLineTool = 97, kCmdCurvedLines = 98, kCmdVelocity = 99,
    kCmdNoteFields = 100, kCmdHumanize = 101, kCmdLegato = 102, kCmdFixedLength = 103, kCmdTransposeBy = 104,
    kCmdSelectKeys = 105, kCmdSelectVelocities = 106, kCmdSelectChannel = 107, kCmdSelectSameKey = 108,
    kCmdEventList = 109, kCmdUndoHistory = 110,
    kCmdCycleReplaces = 111,
};
// Ids below this may have a toolbar control and take their labels, icons and tips by id.
constexpr int kControlCount = 73;
constexpr int kLastCommand = kCmdCycleReplaces;
constexpr int kFirstMoreCommand = kCmdRangeStart;
// The first id without a toolbar control.
constexpr int kFirstMenuOnly = kCmdUndo;

constexpr bool IsButton(int id) {
    return (id >= 0 && id < kComboTrack) || (id >= kCmdQuantize && id < kFirstMenuOnly && id != kComboInput);
}
constexpr bool IsComboBox(int id) {
    return (id >= kComboTrack && id <= kComboLane) || id == kComboGrid || id == kComboInput;
}

// The UI string of a command's menu entry.
constexpr int CommandLabel(int id) {
    return id < kControlCount      ? kUiFirstCommandLabel + id
           : id < kFirstMoreCommand ? kUiFirstLateCommandLabel + (id - kControlCount)
                                    : kUiFirstMoreCommandLabel + (id - kFirstMoreCommand);
}
