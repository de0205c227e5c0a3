// The view's pens, brushes, font and event icons, in the palette of the theme. Shapes follow one
// rule throughout, the one the layout's pixel positions are given in: a box (left, top, right,
// bottom) covers left..right-1 and top..bottom-1 with its outline on those edges, and a line
// leaves out its end point.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum Pen : int {
    kPenBlack, kPenRed, kPenGreen, kPenDotted, kPenNull,
    kPenGrid1, kPenGrid2, kPenGrid3, kPenGrid4, kPenGrid5, kPenBar,
};
enum Brush : int { kBrushRed, kBrushBlue, kBrushBlack, kBrushWhite, kBrushHollow, kBrushButtonFace };

// Text colours as 0xRRGGBB. Black text is drawn in the theme's text colour.
constexpr uint32_t kTextBlack = 0x000000;
constexpr uint32_t kTextRed = 0xFF0000;

// The colours of the current theme (appearance.h) beyond pens and brushes, as 0xRRGGBB: text,
// the track list's rows (even, odd) and their text, the overview's ground, and the ground the
// other tracks' lighter colours blend toward; and how far coloured text is lightened toward white,
// in percent, to stay readable on the theme's ground.
struct ViewColours {
    uint32_t text, listRowEven, listRowOdd, listText, overview, otherTracksGround;
    int textLiftPercent;
};
const ViewColours& ThemeColours();

// The view font's cell height in pixels at a UI scale of 100 %, the "height 14" of the layout;
// ViewTextCellHeight is the scale's.
constexpr int kViewFontHeight = 14;
int ViewTextCellHeight();

// Pen, font and text state for a pass of drawing into the back buffer; call it first in the
// pass, since other drawing may have changed them.
void BeginBackBufferPass();
// Leaves the line style solid again for the toolkit's own drawing, which shares the pen.
void EndBackBufferPass();

void DrawBox(int left, int top, int right, int bottom, Pen pen, Brush brush);
struct ViewBox {
    int left, top, right, bottom;
};
// Many boxes of one pen and brush that do not overlap, drawn as DrawBox draws each: every fill
// first, then every outline, so that the toolkit sends them as a few requests rather than two
// colours a box.
void DrawBoxes(const std::vector<ViewBox>& boxes, Pen pen, Brush brush);
// A vertical line from (x, top) down to bottom, bottom left out.
void DrawVerticalLine(int x, int top, int bottom, Pen pen);
// Lines joining the points one after the other, drawn only inside `clip`.
struct ViewPoint {
    int x, y;
};
void DrawLinesThrough(const std::vector<ViewPoint>& points, ViewBox clip, Pen pen);
// Text whose cell's top edge is at y. Centred text has x in its middle; an opaque text first
// fills its cell with white.
void DrawViewText(int x, int y, const std::string& text, uint32_t colour, bool centred, bool opaque);
int ViewTextWidth(const std::string& text);
// Text in the small plain font that names fit the keyboard column in, cell top at y, left at x.
void DrawSmallViewText(int x, int y, const std::string& text, uint32_t colour);
// The view font's ascent: how far below a text cell's top its baseline lies.
int ViewTextAscent();
// The event icon of a category (39-45) with its top-left corner at (x, y); a selected icon is
// blended with the selection colour.
void DrawEventIcon(int category, int x, int y, bool selected);
