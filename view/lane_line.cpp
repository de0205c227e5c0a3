// Lines drawn across the lane: with the line tool on, or Ctrl held at the press, a drag in the
// lane shows a line from the press to the pointer, and the release sets the lane's values along
// it (lane_values.h). Ctrl, as Shift already sets the lane's middle value and Alt places freely.
#include "view.h"

#include "appearance.h"
#include "drawing_objects.h"
#include "lane_values.h"
#include "view_internal.h"

#include <FL/Fl.H>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kLaneTop = 127;
constexpr int kCurveSegmentPixels = 4;  // a curve is drawn as straight pieces this wide

// The line from the press to the pointer, its ticks kept within the song's.
LaneLine LineOfDrag() {
    const ViewState& v = g_view;
    return LaneLine{std::max(v.anchorTick, 0), std::max(v.mouseTick, 0), v.anchorLaneValue,
                    std::clamp(LaneValueAtY(v.pointerY), 0, kLaneTop), v.curvedLines};
}

int LaneY(double value) { return TruncToInt(g_view.lane.top + Scaled(kLaneTop - value)); }

}  // namespace

int LaneValueAtY(int y) {
    // A value a pixel at 100 %, as many as the UI scale gives it above.
    return kLaneTop - TruncToInt(std::floor((y - g_view.lane.top) / Scaled(1.0)));
}

bool StartLaneLine(int y) {
    ViewState& v = g_view;
    if (!v.lineTool && !Fl::event_state(FL_CTRL)) return false;
    v.dragState = kDragLaneLine;
    v.anchorLaneValue = std::clamp(LaneValueAtY(y), 0, kLaneTop);
    return true;
}

void FinishLaneLine() {
    LaneLine line = LineOfDrag();
    // Controller and bend lines start and end on the grid, as the strip's events land; the
    // velocity lane takes the notes under the line as drawn.
    if (g_view.controllerLane != kLaneVelocity) {
        line.fromTick = std::max<int64_t>(SnapStripTick(line.fromTick), 0);
        line.toTick = std::max<int64_t>(SnapStripTick(line.toTick), 0);
    }
    SetLaneLine(g_view.currentTrack, g_view.controllerLane, line, g_view.grid);
}

void DrawLaneLine() {
    const ViewState& v = g_view;
    const LaneLine line = LineOfDrag();
    const int x1 = TickToX(static_cast<double>(line.fromTick)), x2 = TickToX(static_cast<double>(line.toTick));
    // A straight line is one piece; a curve a piece every few pixels.
    const int pieces = line.curved ? std::max(1, std::abs(x2 - x1) / Scaled(kCurveSegmentPixels)) : 1;
    std::vector<ViewPoint> points;
    for (int k = 0; k <= pieces; ++k) {
        const int64_t tick = line.fromTick + (line.toTick - line.fromTick) * k / pieces;
        const double value = line.fromValue + (line.toValue - line.fromValue) * LineShare(line, tick);
        points.push_back({TickToX(static_cast<double>(tick)), LaneY(value)});
    }
    DrawLinesThrough(points, ViewBox{v.lane.left, v.lane.top, v.lane.right, v.lane.bottom}, kPenRed);
}
