// The editor's state: one record for the shell and one for the piano-roll view, both owned by
// the GUI thread. Every piece of the editor reads and writes them directly.
#pragma once

#include "tonewerk_engine.h"

#include <cstdint>
#include <string>

// Control ids: toolbar buttons 0-47, combo boxes 48-52, scroll bars 53-54.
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
    kScrollVertical = 53, kScrollHorizontal = 54,
};
constexpr int kButtonCount = 48;
constexpr int kToolbarHeight = 80;  // the band of buttons and combos above the piano roll
constexpr int kControlCount = 55;
constexpr int kLastCommand = 52;

// Note length modes (buttons 30-38): 30 selects and drags, 31-38 insert notes of
// (division * 8) >> (mode - 31) ticks.
constexpr int kModeSelect = 30;
constexpr int kModeFirstLength = 31;
constexpr int kModeLast = 38;
// Event categories (buttons 39-45), edited in the event strip.
enum EventCategory : int {
    kCategoryProgram = 39, kCategoryTempo = 40, kCategoryText = 41, kCategoryLyric = 42,
    kCategoryMarker = 43, kCategoryCuePoint = 44, kCategoryOther = 45,
};
// Drag states; 2 is not used.
enum DragState : int { kDragNone = 0, kDragRubberBand = 1, kDragResize = 3, kDragMove = 4, kDragInsert = 5, kDragStrip = 6 };
// Region codes of HitTestArea.
enum ViewRegion : int { kRegionNone = 0, kRegionRuler = 1, kRegionStrip = 2, kRegionKeyboard = 3, kRegionNotes = 4, kRegionLane = 5 };
// Controller lane: -2 velocity, -1 pitch bend, 0-127 a controller.
constexpr int kLaneVelocity = -2;
constexpr int kLanePitchBend = -1;

struct ViewRect {
    int32_t left, top, right, bottom;
};

struct ViewState {
    // Regions, set by LayoutView.
    ViewRect ruler{}, strip{}, keyboard{}, notes{}, lane{};
    int32_t clientWidth = 0, clientHeight = 0;
    // Scale and scroll.
    double zoom = 100;              // percent, 5..1000 in steps of 5, both axes
    int32_t divisionCache = 16;     // the song's division
    double pixelsPerTick = 8.0;
    double pixelsPerKey = 11.0;
    int32_t scrollTick = 0;         // tick at the note area's left edge, never below 0
    int32_t visibleTicks = 0;
    int32_t keyPosition = 64;       // vertical scroll position 0..127
    int32_t topKey = 0, bottomKey = 0;
    // Pointer and drag.
    int32_t anchorTick = -1, anchorKey = -1;
    int32_t mouseTick = 0, mouseKey = 0;
    int32_t dragTickDelta = 0, dragKeyDelta = 0;
    int32_t dragState = kDragNone;
    int32_t pointerX = 0, pointerY = 0;
    bool leftButtonDown = false, rightButtonDown = false;
    int32_t lastPreviewKey = 0;
    bool valueTipShown = false;
    int32_t valueTipValue = 0;
    int32_t cursorIndex = -1;       // 0 arrow, 1 hand, 2 up arrow, 3 size-all, 4 size west-east
    // Tools.
    uint16_t currentTrack = 0;
    int32_t noteLengthMode = kModeSelect;
    int32_t eventCategory = kCategoryProgram;
    int32_t controllerLane = kLaneVelocity;
    // Following playback.
    bool userScrolling = false;
    bool playStateShown = false;
};

struct Clipboard {
    MidiEvent* events = nullptr;  // owned; released with MidiCleanEvents
    uint32_t count = 0;
    int32_t division = 16;
};

struct EditorState {
    MidiSong* song = nullptr;
    std::string currentPath;        // empty for a song never saved
    bool saved = true;
    int32_t outputDevice = MIDI_DEVICE_DEFAULT;
    bool divisionWarningPending = true;
    Clipboard clipboard;
};

extern EditorState g_editor;
extern ViewState g_view;
