#include "view.h"

#include <FL/fl_draw.H>

#include "appearance.h"
#include "back_buffer.h"
#include "change_notice.h"
#include "drawing_objects.h"
#include "meter_map.h"
#include "note_fields.h"
#include "program_names.h"
#include "track_list.h"
#include "track_summaries.h"
#include "view_internal.h"

#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

// Pixels at a UI scale of 100 %, laid out through Scaled().
constexpr int kRulerHeight = 20;
constexpr int kStripHeight = 20;
constexpr int kKeyboardWidth = 96;
constexpr int kOverviewHeight = 48;
constexpr int kMinNotesHeight = 32;   // the lane never takes the note area below this
constexpr int kMinRollWidth = 240;    // the track list leaves the piano roll at least this
constexpr int kPercussionNameX = 2;
constexpr int kMinPercussionRowPixels = 9;  // rows lower than this show no percussion names
constexpr int kMinLabelSpacing = 96;  // pixels between two ruler labels at least
constexpr int kRulerLabelOffset = 3;   // a label starts this far right of its mark
// The baselines of a ruler label's two rows, below the ruler's top: its place in the song
// above its clock time, each in the 8 pixels that the view font's digits fill.
constexpr int kRulerPlaceBaseline = 9, kRulerTimeBaseline = 18;
constexpr int kQuartersPerWhole = 4;
constexpr int kIconOffsetX = 4, kIconOffsetY = 2;
constexpr int kKeyNameX = 50;
constexpr int kGridLevels = 5;
constexpr double kMinGridSpacing = 4;  // pixels between lines of one level at least
// The beat lines, then the beat's halves, quarters, eighths and sixteenths.
constexpr Pen kGridPens[kGridLevels] = {kPenGrid1, kPenGrid2, kPenGrid3, kPenGrid4, kPenGrid5};

bool IsBlackKey(int key) {
    switch (key % 12) {
    case 1: case 3: case 6: case 8: case 10: return true;
    default: return false;
    }
}

// A beat of the meter of `bar` in ticks, exactly: a whole note over 2^exponent.
TickFraction BeatTicks(const MeterMap& map, const BarSpan& bar) {
    return {kQuartersPerWhole * map.division, int64_t{1} << bar.denominatorExponent};
}

double Pixels(TickFraction ticks) {
    return static_cast<double>(ticks.num) / static_cast<double>(ticks.den) * g_view.pixelsPerTick;
}

// The bar among `bars` (in order) that a line of the meter (in order) belongs to, walking on
// from the last one found.
const BarSpan& BarOfLine(const std::vector<BarSpan>& bars, const MeterLine& line, size_t* k) {
    while (*k + 1 < bars.size() && bars[*k].bar < line.bar) ++*k;
    return bars[*k];
}

// The halves of a bar's beats down to their sixteenths, as far as their lines stand 4 pixels
// apart, in the pen of the coarsest level each lies on. They are counted from the bar's start
// and drawn only where they fall on a whole tick (a sixteenth of a beat of 120 ticks is not).
void DrawBeatSubdivisions(const MeterMap& map, const BarSpan& bar, int64_t fromTick, int64_t toTick, int row) {
    const TickFraction beat = BeatTicks(map, bar);
    const double spacing = Scaled(kMinGridSpacing);
    int levels = 0;
    while (levels + 1 < kGridLevels && Pixels({beat.num, beat.den << (levels + 1)}) >= spacing) ++levels;
    if (levels == 0) return;
    const int64_t step = beat.num / std::gcd(beat.num, beat.den << levels);
    const int64_t last = std::min(toTick, bar.endTick - 1) - bar.startTick;
    for (int64_t offset = (std::max<int64_t>(fromTick - bar.startTick, 0) + step - 1) / step * step; offset <= last;
         offset += step) {
        // The offset is a multiple of the level's spacing exactly when offset * den is one of num.
        for (int level = 1; level <= levels; ++level) {
            if (offset * (beat.den << level) % beat.num == 0) {
                DrawVerticalLine(TickToX(static_cast<double>(bar.startTick + offset)), row, row + 1, kGridPens[level]);
                break;
            }
        }
    }
}

// The note area's lines by the meter map: beat subdivisions, beat lines and the darker bar
// lines, each level where its lines stand 4 pixels apart. Every line spans the same rows, so
// they are drawn on the first row of the note area's inside only and that row is then copied
// down, doubling the rows each time: a few large copies instead of hundreds of thin columns.
void DrawGrid(const MeterMap& map) {
    const ViewState& v = g_view;
    const int gridTop = v.notes.top + 1, gridBottom = v.notes.bottom - 1;  // bottom row left out
    if (gridBottom <= gridTop) return;
    const int64_t fromTick = v.scrollTick, toTick = int64_t{v.scrollTick} + v.visibleTicks;
    std::vector<BarSpan> bars;
    std::vector<MeterLine> lines;
    BarsIn(map, fromTick, toTick, &bars);
    MeterLinesIn(map, fromTick, toTick, &lines);
    for (const BarSpan& bar : bars) DrawBeatSubdivisions(map, bar, fromTick, toTick, gridTop);
    size_t k = 0;
    for (const MeterLine& line : lines) {
        const BarSpan& bar = BarOfLine(bars, line, &k);
        const double beatPixels = Pixels(BeatTicks(map, bar));
        const bool barLine = line.beat == 0;
        if ((barLine ? beatPixels * bar.numerator : beatPixels) < Scaled(kMinGridSpacing)) continue;
        DrawVerticalLine(TickToX(static_cast<double>(line.tick)), gridTop, gridTop + 1, barLine ? kPenBar : kPenGrid1);
    }
    const int left = v.notes.left, width = v.notes.right - v.notes.left + 1;
    for (int done = 1; gridTop + done < gridBottom;) {
        const int rows = std::min(done, gridBottom - gridTop - done);
        CopyWithinBackBuffer(left, gridTop, width, rows, left, gridTop + done);
        done += rows;
    }
}

// The smallest power of two that many steps of `pixels` span a label's room.
int64_t LabelStride(double pixels) {
    int64_t stride = 1;
    while (stride * pixels < Scaled(kMinLabelSpacing) && stride < (int64_t{1} << 40)) stride *= 2;
    return stride;
}

// The ruler: a mark at each labelled bar or beat with its place in the song above its clock
// time, "12" for a bar, "12.3" for a beat, counted from 1. Labels stand 96 pixels apart at
// least: every bar, or every second, fourth ... bar when bars are narrower, and beats (every
// one, or every second, fourth ...) where a bar is wide enough, though never so close before
// the next bar that its label would crowd out the bar's.
void DrawRuler(const MeterMap& map) {
    const ViewState& v = g_view;
    // A label left of the view may reach into it.
    const int spacing = Scaled(kMinLabelSpacing);
    const int64_t margin = TruncToInt(spacing / v.pixelsPerTick);
    const int64_t fromTick = std::max<int64_t>(0, int64_t{v.scrollTick} - margin);
    const int64_t toTick = int64_t{v.scrollTick} + v.visibleTicks + margin;
    std::vector<BarSpan> bars;
    std::vector<MeterLine> lines;
    BarsIn(map, fromTick, toTick, &bars);
    MeterLinesIn(map, fromTick, toTick, &lines);
    const int placeY = v.ruler.top + Scaled(kRulerPlaceBaseline) - ViewTextAscent();
    const int timeY = v.ruler.top + Scaled(kRulerTimeBaseline) - ViewTextAscent();
    int64_t lastLabelTick = 0;
    bool labelled = false;
    size_t k = 0;
    for (const MeterLine& line : lines) {
        const BarSpan& bar = BarOfLine(bars, line, &k);
        const double beatPixels = Pixels(BeatTicks(map, bar));
        const bool chosen = line.beat == 0 ? line.bar % LabelStride(beatPixels * bar.numerator) == 0
                                           : line.beat % LabelStride(beatPixels) == 0 &&
                                                 (bar.endTick - line.tick) * v.pixelsPerTick >= spacing;
        if (!chosen || (labelled && (line.tick - lastLabelTick) * v.pixelsPerTick < spacing)) continue;
        labelled = true;
        lastLabelTick = line.tick;
        const int32_t x = TickToX(static_cast<double>(line.tick));
        DrawVerticalLine(x, v.ruler.top, v.ruler.bottom, kPenBlack);
        std::string place = std::to_string(line.bar + 1);
        if (line.beat > 0) place += "." + std::to_string(line.beat + 1);
        DrawViewText(x + Scaled(kRulerLabelOffset), placeY, place, kTextBlack, false, false);
        if (!g_document.song) continue;
        const uint64_t timeUs =
            MidiQuery(g_document.song, 0, MIDI_UNIT_MICROSECONDS, MIDI_UNIT_TICKS, static_cast<uint64_t>(line.tick));
        if (timeUs != MIDI_FAILURE)
            DrawViewText(x + Scaled(kRulerLabelOffset), timeY, FormatRulerTime(timeUs), kTextBlack, false, false);
    }
}

void DrawEndMarker(int64_t endTick) {
    const ViewState& v = g_view;
    if (endTick < v.scrollTick || endTick > int64_t{v.scrollTick} + v.visibleTicks) return;
    const double x = TickToRealX(static_cast<double>(endTick));
    DrawBox(TruncToInt(x - 1), v.notes.top, TruncToInt(x + 1), v.notes.bottom, kPenBlack, kBrushWhite);
}

void DrawRubberBand() {
    const ViewState& v = g_view;
    int32_t x1 = TickToX(v.anchorTick), x2 = TickToX(v.mouseTick);
    int32_t y1 = KeyToY(v.anchorKey), y2 = KeyToY(v.mouseKey);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int32_t top = y1 <= v.notes.top ? v.notes.top : y1;
    int32_t bottom = TruncToInt(y2 + v.pixelsPerKey);
    if (bottom >= v.notes.bottom) bottom = v.notes.bottom;
    const int32_t left = x1 <= v.notes.left ? v.notes.left - 1 : x1;
    const int32_t right = x2 >= v.notes.right ? v.notes.right : x2;
    DrawBox(left, top, right, bottom, kPenDotted, kBrushHollow);
}

void DrawInsertOutline() {
    const ViewState& v = g_view;
    if (v.noteLengthMode < kModeFirstLength || v.noteLengthMode > kModeLast) return;
    const int32_t x = TickToX(static_cast<double>(SnapDrawnNoteTick(v.mouseTick))), y = KeyToY(v.mouseKey);
    const int64_t length = NoteLengthTicks(v.noteLengthMode, ViewDivision());
    const int32_t bottom = TruncToInt(y + v.pixelsPerKey);
    if (y >= v.notes.top && bottom <= v.notes.bottom)
        DrawBox(x, y, TruncToInt(x + length * v.pixelsPerTick), bottom, kPenDotted, kBrushHollow);
}

// The keyboard column beside the note area, and below it the splitter that sizes the lane. On
// the percussion channel each key names its sound where the rows are high enough for text.
void DrawKeyboard() {
    const ViewState& v = g_view;
    const ViewRect& k = v.keyboard;
    DrawBox(k.left - 1, k.top, k.right + 1, v.lane.bottom, kPenNull, kBrushButtonFace);
    // As far as the track is read: the names follow should a later program change its channel.
    const bool percussion = TrackSummarySoFar(v.currentTrack).channel == kPercussionChannel;
    const bool names = percussion && v.pixelsPerKey >= Scaled(kMinPercussionRowPixels);
    fl_push_clip(k.left, k.top, k.right - k.left + 1, k.bottom - k.top);
    for (int32_t key = std::max(v.bottomKey, 0); key <= std::min(v.topKey, 127); ++key) {
        const int32_t top = TruncToInt((v.topKey - key) * v.pixelsPerKey + k.top);
        DrawBox(k.left, top, k.right, TruncToInt((v.topKey - key + 1) * v.pixelsPerKey + k.top + 1), kPenBlack,
                IsBlackKey(key) ? kBrushBlack : kBrushWhite);
        if (names) {
            const std::string name = PercussionKeyName(key);
            if (!name.empty()) DrawSmallViewText(k.left + Scaled(kPercussionNameX), top, name, kTextRed);
        } else if (key % 12 == 0) {
            DrawViewText(k.left + Scaled(kKeyNameX), top, FormatKeyName(key), kTextRed, false, false);
        }
    }
    if (!names && v.mouseKey >= 0 && v.mouseKey <= 127 && v.mouseKey <= v.topKey)
        DrawViewText(k.left + Scaled(kKeyNameX), TruncToInt((v.topKey - v.mouseKey) * v.pixelsPerKey + k.top),
                     FormatKeyName(v.mouseKey), kTextRed, false, false);
    fl_pop_clip();
    // The splitter: a raised bar with a grip in its middle.
    const ViewRect& s = v.laneSplitter;
    if (s.bottom > s.top) {
        DrawBox(s.left, s.top, s.right, s.bottom, kPenBlack, kBrushButtonFace);
        const int middle = (s.top + s.bottom) / 2, centre = (s.left + s.right) / 2;
        const int gap = Scaled(2), half = Scaled(12);
        for (int y = middle - gap; y <= middle + gap; y += gap)
            DrawBox(centre - half, y, centre + half, y + gap / 2, kPenNull, kBrushBlack);
    }
}

// Everything but the toolbar, in one pass into the back buffer.
int32_t PaintBackBuffer() {
    const ViewState& v = g_view;
    int64_t playTick = 0, endTick = 0;
    if (g_document.song) {
        const uint64_t position = MidiGet(g_document.song, MIDI_SONG_POSITION_TICKS);
        const uint64_t end = MidiGet(g_document.song, MIDI_SONG_END_TICK);
        playTick = position == MIDI_FAILURE ? 0 : static_cast<int64_t>(position);
        endTick = end == MIDI_FAILURE ? -1 : static_cast<int64_t>(end);
    }
    BeginBackBufferPass();
    DrawBox(v.ruler.left - 1, v.ruler.top, v.ruler.right + 1, v.ruler.bottom, kPenBlack, kBrushWhite);
    DrawBox(v.strip.left - 1, v.strip.top, v.strip.right + 1, v.strip.bottom, kPenBlack, kBrushWhite);
    DrawBox(v.notes.left, v.notes.top, v.notes.right, v.notes.bottom, kPenBlack, kBrushWhite);
    DrawBox(v.lane.left, v.lane.top, v.lane.right, v.lane.bottom, kPenBlack, kBrushWhite);
    DrawOverview();
    DrawTimeRange();
    const MeterMap& meter = CurrentMeterMap();
    DrawGrid(meter);
    DrawOtherTracks();
    DrawRuler(meter);
    if (endTick >= 0) DrawEndMarker(endTick);
    // Where a click in the strip would add an event, or a strip drag would put it.
    DrawEventIcon(v.eventCategory,
                  TruncToInt(TickToRealX(static_cast<double>(SnapStripTick(v.mouseTick))) - Scaled(kIconOffsetX)),
                  v.strip.top + Scaled(kIconOffsetY), v.dragState == kDragStrip);
    const int32_t tip = DrawTrackContent();
    DrawTakeInProgress();
    const int32_t playX = TickToX(static_cast<double>(playTick));
    if (v.notes.left <= playX && playX <= v.notes.right) DrawVerticalLine(playX, v.notes.top + 1, v.notes.bottom - 1, kPenRed);
    if ((double(v.mouseTick) - v.scrollTick) * v.pixelsPerTick >= 0)
        DrawVerticalLine(TickToX(v.mouseTick), v.notes.top + 1, v.notes.bottom - 1, kPenGreen);
    if (v.dragState == kDragRubberBand) DrawRubberBand();
    if (v.dragState == kDragLaneLine) DrawLaneLine();
    if (v.noteLengthMode != kModeSelect) DrawInsertOutline();
    DrawKeyboard();
    EndBackBufferPass();
    return tip;
}

// The box with the lane value beside the pointer, drawn on the window so that it stays until
// the next paint.
void DrawValueTip(int32_t value) {
    const ViewState& v = g_view;
    const std::string text = std::to_string(value);
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    const int cx = static_cast<int>(fl_width(text.c_str())), cy = fl_height();
    const int margin = Scaled(2);
    int left = v.pointerX - cx - 4 * margin, top, bottom, textY;
    if (v.lane.top < v.pointerY - cy - 2 * margin) {
        top = v.pointerY - cy - 2 * margin, bottom = v.pointerY, textY = v.pointerY - cy - margin;
    } else {
        top = v.lane.top, bottom = v.lane.top + 2 * margin + cy, textY = v.lane.top + margin;
    }
    fl_color(Fl_Tooltip::color());
    fl_rectf(left, top, v.pointerX - left, bottom - top);
    fl_color(FL_BLACK);
    fl_rect(left, top, v.pointerX - left, bottom - top);
    fl_draw(text.c_str(), v.pointerX - cx - 2 * margin, textY + cy - fl_descent());
}

// Copies the view to the window around the two scroll bars, which are widgets of the window
// and would otherwise be painted over.
void CopyToWindow() {
    const ViewState& v = g_view;
    const int left = v.keyboard.left, width = v.ruler.right - left;
    CopyBackBufferRect(left, v.overview.top, width, v.notes.top - v.overview.top);
    CopyBackBufferRect(left, v.notes.top, v.notes.right - left, v.notes.bottom - v.notes.top);
    CopyBackBufferRect(left, v.notes.bottom, v.notes.left - left, v.lane.bottom - v.notes.bottom);
    CopyBackBufferRect(v.lane.left, v.lane.top, v.lane.right - v.lane.left, v.lane.bottom - v.lane.top);
}

// The window size LayoutView was last given, for laying out again when a part changes size.
struct LayoutSize {
    int top = 0, width = 0, height = 0;
};
LayoutSize g_layoutSize;

}  // namespace

void LayoutView(int top, int width, int height) {
    ViewState& v = g_view;
    g_layoutSize = {top, width, height};
    const int bar = ScrollBarWidth();
    // The track list on the left, then the overview above the piano roll; each only when shown.
    const int left = v.trackListShown ? std::clamp(v.trackListWidth, 0, std::max(width - Scaled(kMinRollWidth), 0)) : 0;
    v.trackList = {0, top, left, height};
    const int rollTop = v.overviewShown ? top + Scaled(kOverviewHeight) : top;
    v.overview = {left, top, width, rollTop};
    v.ruler = {left, rollTop, width, rollTop + Scaled(kRulerHeight)};
    v.strip = {left, v.ruler.bottom, width, v.ruler.bottom + Scaled(kStripHeight)};
    // The row of the note fields, when shown, lies between the horizontal bar and the lane.
    const int fields = NoteFieldsHeight();
    const int lane =
        std::clamp(v.laneHeight, 0, std::max(height - bar - fields - Scaled(kMinNotesHeight) - v.strip.bottom, 0));
    const int notesBottom = height - bar - fields - lane;
    v.keyboard = {left, v.strip.bottom, left + Scaled(kKeyboardWidth), notesBottom};
    v.notes = {left + Scaled(kKeyboardWidth), v.strip.bottom, width - bar, notesBottom};
    v.laneSplitter = {left, notesBottom, left + Scaled(kKeyboardWidth), notesBottom + bar};
    v.lane = {left + Scaled(kKeyboardWidth), height - lane, width, height};
    if (Fl_Widget* roll = ViewWidget()) roll->resize(left, top, std::max(width - left, 0), std::max(height - top, 0));
    PlaceTrackList(v.trackList, v.trackListShown);
    PlaceNoteFields({v.notes.left, notesBottom + bar, width, notesBottom + bar + fields});
    // A bar that moved is drawn anew where it now stands, which the view's paint leaves to it
    // (the lane's splitter moves both).
    if (Fl_Scrollbar* horizontal = ScrollBar(kScrollHorizontal)) {
        horizontal->resize(v.notes.left, v.notes.bottom, std::max(width - v.notes.left, 0), bar);
        horizontal->type(FL_HORIZONTAL);
        ConnectScrollBar(horizontal);
        horizontal->redraw();
    }
    if (Fl_Scrollbar* vertical = ScrollBar(kScrollVertical)) {
        vertical->resize(v.notes.right, v.notes.top, bar, std::max(v.notes.bottom - v.notes.top, 0));
        vertical->type(FL_VERTICAL);
        ConnectScrollBar(vertical);
        vertical->redraw();
    }
    // The buffer is as large as the screen, so a resize needs a new one only when it is missing
    // or the screens changed.
    if (!BackBufferFitsScreens()) RebuildBackBuffer();
    NotifyChange(kNoticeRedraw);
}

void RelayoutView() {
    if (g_layoutSize.width > 0) LayoutView(g_layoutSize.top, g_layoutSize.width, g_layoutSize.height);
}

void PaintView() {
    UpdateViewScale();
    if (!BackBufferReady()) RebuildBackBuffer();
    int32_t tip = -1;
    DrawIntoBackBuffer([](void* result) { *static_cast<int32_t*>(result) = PaintBackBuffer(); }, &tip);
    Fl_Window* window = ViewWidget() ? ViewWidget()->window() : nullptr;
    if (window && window->shown()) {
        window->make_current();
        CopyToWindow();
        if (tip != -1) DrawValueTip(tip);
    }
    // The list follows what the view shows: edits, undo, the current track, mute and solo.
    RedrawTrackList();
    RefreshNoteFields();
    // The title shows the time under the pointer.
    NotifyChange(kNoticeTitle);
}
