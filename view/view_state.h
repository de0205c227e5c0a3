// The piano roll's state: regions, scale, scroll, pointer, drag and tools. Owned by the GUI
// thread; the view's files and the shell read and write it directly.
#pragma once

#include "grid.h"
#include "lane_values.h"

#include <cstdint>

// The view's two scroll bars, by their control ids.
constexpr int kScrollVertical = 53;
constexpr int kScrollHorizontal = 54;

// Note length modes (buttons 30-38): 30 selects and drags, 31-38 insert notes of
// NoteLengthTicks, from two whole notes down to a sixty-fourth.
enum NoteLengthMode : int { kModeSelect = 30, kModeFirstLength = 31, kModeLast = 38 };
// The length of the notes a length mode inserts, (division * 8) >> (mode - 31) ticks.
constexpr int64_t NoteLengthTicks(NoteLengthMode mode, int32_t division) {
    return (int64_t{division} * 8) >> (mode - kModeFirstLength);
}
// Event categories (buttons 39-45), edited in the event strip.
enum EventCategory : int {
    kCategoryProgram = 39, kCategoryTempo = 40, kCategoryText = 41, kCategoryLyric = 42,
    kCategoryMarker = 43, kCategoryCuePoint = 44, kCategoryOther = 45,
};
// Drag states; 2 is not used. The splitter drag sizes the lane, the overview drag moves the view.
enum DragState : int {
    kDragNone = 0, kDragRubberBand = 1, kDragResize = 3, kDragMove = 4, kDragInsert = 5, kDragStrip = 6,
    kDragLaneSplitter = 7, kDragOverview = 8,
    kDragLaneLine = 20,  // a line drawn across the lane, from the anchor to the pointer
    kDragRange = 30,     // the time range chosen in the ruler
};
// Region codes of HitTestArea. The splitter is the bar left of the horizontal scroll bar,
// between the keyboard column and the lane's left edge.
enum ViewRegion : int {
    kRegionNone = 0, kRegionRuler = 1, kRegionStrip = 2, kRegionKeyboard = 3, kRegionNotes = 4, kRegionLane = 5,
    kRegionOverview = 6, kRegionLaneSplitter = 7,
};

// The panels' sizes at start, in pixels at a UI scale of 100 %.
constexpr int32_t kStartTrackListWidth = 400, kStartLaneHeight = 129;

struct ViewRect {
    int32_t left, top, right, bottom;
};

struct ViewState {
    // Regions, set by LayoutView. The overview is empty while hidden, the lane while hidden.
    ViewRect ruler{}, strip{}, keyboard{}, notes{}, lane{};
    ViewRect overview{}, laneSplitter{}, trackList{};
    // What the window shows beside and around the piano roll; kept from song to song.
    bool trackListShown = true;
    int32_t trackListWidth = kStartTrackListWidth;  // pixels, with its scroll bar
    bool otherTracksShown = true;  // the other tracks' notes behind the current track's
    bool overviewShown = true;
    int32_t laneHeight = kStartLaneHeight;          // pixels; 0 hides the lane
    // Scale and scroll.
    double zoomPercent = 100;       // time, 5..1000 in steps of 5
    double keyZoomPercent = 100;    // the height of the key rows, 50..400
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
    DragState dragState = kDragNone;
    // What the grid snaps a drag by, set at its press: the start of the first note a move
    // carries, and the ends of the pressed note that a resize drags and leaves where it is (the
    // press may lie a few pixels inside the dragged end; the end moves as far as the pointer).
    int32_t firstMovedTick = -1;
    int32_t resizedEndTick = -1;
    int32_t resizeFixedTick = -1;
    int32_t pointerX = 0, pointerY = 0;
    int32_t lastPreviewKey = -1;     // the keyboard column's key that sounds
    bool valueTipShown = false;      // the lane value just set, beside the pointer
    int32_t valueTipValue = 0;
    int32_t cursorIndex = 0;         // 0 arrow, 1 hand, 2 up arrow, 3 size-all, 4 size west-east
    int32_t anchorLaneValue = -1;    // the lane value 0-127 where a line drag was pressed
    // Tools.
    uint16_t currentTrack = 0;
    NoteLengthMode noteLengthMode = kModeSelect;
    EventCategory eventCategory = kCategoryProgram;
    ControllerLane controllerLane = kLaneVelocity;
    GridId grid = kDefaultGrid;  // what drawing, moving, resizing and the strip snap to
    bool lineTool = false;       // a drag in the lane draws a line (so does one with Ctrl held)
    bool curvedLines = false;    // lines drawn in the lane ease in and out
    // Following playback.
    bool userScrolling = false;
    bool playStateShown = false;
};

extern ViewState g_view;
