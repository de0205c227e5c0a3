#include "view_test_support.h"

#include "command_table.h"
#include "control_ids.h"
#include "lane_values.h"
#include "toolbar_state.h"

#include <FL/Fl.H>

namespace {

Ev Marked(Ev event) {
    event.mark = 1;
    return event;
}

Ev Bend(uint32_t tick, int value, uint8_t channel = 0) {
    return Msg(tick, static_cast<uint8_t>(0xE0 | channel), static_cast<uint8_t>(value & 0x7F),
               static_cast<uint8_t>(value >> 7));
}

Ev Control(uint32_t tick, uint8_t controller, uint8_t value, uint8_t channel = 0) {
    return Msg(tick, static_cast<uint8_t>(0xB0 | channel), controller, value);
}

struct LineCase {
    const char* name;
    ControllerLane lane;
    GridId grid;
    LaneLine line;
    std::vector<Ev> before, after;
};

// Four notes a quarter apart at division 96, velocity 90.
const std::vector<Ev> kFourNotes = {NoteOn(0, 60, 90),   NoteOff(48, 60),  NoteOn(96, 62, 90),  NoteOff(144, 62),
                                    NoteOn(192, 64, 90), NoteOff(240, 64), NoteOn(288, 65, 90), NoteOff(336, 65)};

std::vector<Ev> FourNotesOf(int a, int b, int c, int d) {
    return {NoteOn(0, 60, static_cast<uint8_t>(a)),   NoteOff(48, 60),  NoteOn(96, 62, static_cast<uint8_t>(b)),
            NoteOff(144, 62), NoteOn(192, 64, static_cast<uint8_t>(c)), NoteOff(240, 64),
            NoteOn(288, 65, static_cast<uint8_t>(d)), NoteOff(336, 65)};
}

// A note on channel 2 first, so that new controller events take its channel.
const Ev kChannel2Note = NoteOn(0, 40, 90, 2), kChannel2NoteEnd = NoteOff(400, 40, 2);

// A case names itself where a test of it fails.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

const LineCase kCases[] = {
    // Velocities: the notes whose starts lie under the line, from its first tick to its last.
    {"VelocitiesAlongARisingLine", kLaneVelocity, kGridOff, {0, 288, 10, 100, false}, kFourNotes,
     FourNotesOf(10, 40, 70, 100)},
    {"ALineDrawnRightToLeftIsTheSameLine", kLaneVelocity, kGridOff, {288, 0, 100, 10, false}, kFourNotes,
     FourNotesOf(10, 40, 70, 100)},
    {"OnlyTheStartsUnderTheLine", kLaneVelocity, kGridOff, {96, 192, 50, 50, false}, kFourNotes,
     FourNotesOf(90, 50, 50, 90)},
    {"OnlyTheSelectedNotesWhenAnyIs", kLaneVelocity, kGridOff, {0, 288, 20, 20, false},
     {NoteOn(0, 60, 90), NoteOff(48, 60), Marked(NoteOn(96, 62, 90)), Marked(NoteOff(144, 62))},
     {NoteOn(0, 60, 90), NoteOff(48, 60), Marked(NoteOn(96, 62, 20)), Marked(NoteOff(144, 62))}},
    {"AVelocityNeverFallsToZero", kLaneVelocity, kGridOff, {0, 288, 0, 0, false}, kFourNotes, FourNotesOf(1, 1, 1, 1)},
    {"ANoteOnOfVelocityZeroStaysANoteOff", kLaneVelocity, kGridOff, {0, 96, 50, 50, false},
     {NoteOn(0, 60, 90), NoteOn(48, 60, 0)}, {NoteOn(0, 60, 50), NoteOn(48, 60, 0)}},
    {"ALineOfOneTickIsItsEnd", kLaneVelocity, kGridOff, {96, 96, 30, 70, false}, kFourNotes, FourNotesOf(90, 70, 90, 90)},
    // Eased: the ends and the middle as on the straight line, a quarter of the way 15.625 %.
    {"ACurveKeepsItsEndsAndMiddleAndEasesBetween", kLaneVelocity, kGridOff, {0, 288, 10, 110, true},
     {NoteOn(0, 60, 90), NoteOn(72, 62, 90), NoteOn(144, 64, 90), NoteOn(288, 65, 90), NoteOff(300, 60),
      NoteOff(300, 62), NoteOff(300, 64), NoteOff(300, 65)},
     {NoteOn(0, 60, 10), NoteOn(72, 62, 26), NoteOn(144, 64, 60), NoteOn(288, 65, 110), NoteOff(300, 60),
      NoteOff(300, 62), NoteOff(300, 64), NoteOff(300, 65)}},
    // Controllers: events at the ends and at each grid line between (sixteenths are 24 ticks).
    {"ControllerEventsAtTheGridsLines", ControllerLane{7}, kGrid16, {0, 96, 0, 96, false},
     {kChannel2Note, kChannel2NoteEnd},
     // At one tick a controller goes before a note-on.
     {Control(0, 7, 0, 2), kChannel2Note, Control(24, 7, 24, 2), Control(48, 7, 48, 2), Control(72, 7, 72, 2),
      Control(96, 7, 96, 2), kChannel2NoteEnd}},
    {"EndsOffTheGridKeepTheirTicks", ControllerLane{7}, kGrid16, {10, 60, 0, 100, false}, {},
     {Control(10, 7, 0), Control(24, 7, 28), Control(48, 7, 76), Control(60, 7, 100)}},
    {"AFlatLineIsThinnedToOneEvent", ControllerLane{7}, kGrid16, {0, 96, 50, 50, false}, {}, {Control(0, 7, 50)}},
    {"WithTheGridOffOnlyWhereTheValueChanges", ControllerLane{7}, kGridOff, {0, 4, 0, 2, false}, {},
     {Control(0, 7, 0), Control(1, 7, 1), Control(3, 7, 2)}},
    {"ReplacesTheControllersEventsInTheSpanOnly", ControllerLane{7}, kGrid16, {0, 48, 100, 100, false},
     {Control(10, 7, 5, 3), Control(20, 10, 64), Control(48, 7, 6), Control(49, 7, 7)},
     {Control(0, 7, 100), Control(20, 10, 64), Control(49, 7, 7)}},
    {"AControllerCurveEasesAtTheGridsLines", ControllerLane{1}, kGrid16, {0, 96, 0, 100, true}, {},
     {Control(0, 1, 0), Control(24, 1, 16), Control(48, 1, 50), Control(72, 1, 84), Control(96, 1, 100)}},
    // Bends with all 14 bits: the lane's 64 is the middle, 127 the top.
    {"BendsFromTheMiddleToTheTop", kLanePitchBend, kGrid16, {0, 48, 64, 127, false}, {Bend(30, 100)},
     {Bend(0, 8192), Bend(24, 12288), Bend(48, 16383)}},
    {"BendsDownToTheBottom", kLanePitchBend, kGrid8, {0, 96, 64, 0, false}, {},
     {Bend(0, 8192), Bend(48, 4096), Bend(96, 0)}},
};

class LaneLines : public ViewTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LaneLines, SetValuesAlongTheLineAsOneStep) {
    const LineCase& c = GetParam();
    Use(c.before);
    EXPECT_EQ(SetLaneLine(0, c.lane, c.line, c.grid), c.before != c.after);
    ExpectStepAndRedo(c.before, c.after);
}

INSTANTIATE_TEST_SUITE_P(Lines, LaneLines, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(LaneLineValues, BendsOfTheLanesValues) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 128}, {64, 8192}, {127, 16383}, {-5, 0}, {200, 16383}};
    for (const auto& [value, bend] : cases) EXPECT_EQ(BendOfLaneValue(value), bend) << value;
}

// The drag in the lane: the line shows while dragging and is drawn at the release, with the
// line tool on or with Ctrl held at the press.
class LaneLineDrag : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        Fl::e_state = 0;
        Use(kFourNotes);
    }
    void TearDown() override {
        Fl::e_state = 0;
        g_view.lineTool = g_view.curvedLines = false;
        ViewTest::TearDown();
    }
    static int X(int tick) { return TickToX(tick); }
    static int LaneY(int value) { return g_view.lane.top + 127 - value; }
    // Presses at (tick, value) with the modifiers of `state` and drags to the second point.
    static void Drag(int fromTick, int fromValue, int toTick, int toValue, int state) {
        Fl::e_state = state;
        OnMouseMove(X(fromTick), LaneY(fromValue), false, false);
        OnLeftButtonDown(X(fromTick), LaneY(fromValue));
        Fl::e_state = 0;
        OnMouseMove(X(toTick), LaneY(toValue), true, false);
    }
};

TEST_F(LaneLineDrag, ShowsTheLineWhileDraggingAndDrawsItAtTheRelease) {
    struct Case {
        const char* name;
        bool lineTool;
        int state;
    };
    const Case cases[] = {{"the line tool", true, 0}, {"Ctrl held", false, FL_CTRL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Use(kFourNotes);
        g_view.lineTool = c.lineTool;
        Drag(0, 10, 288, 100, c.state);
        EXPECT_EQ(Body(), kFourNotes);  // nothing changes before the release
        PaintView();
        // Half way the line stands at 55, in red, where no note's bar is.
        EXPECT_GT(CountColour(X(144) - 1, LaneY(55) - 1, X(144) + 2, LaneY(55) + 2, kRed), 0);
        OnLeftButtonUp();
        ExpectStep(kFourNotes, FourNotesOf(10, 40, 70, 100));
        PaintView();
        EXPECT_EQ(CountColour(X(144) - 1, LaneY(55) - 1, X(144) + 2, LaneY(55) + 2, kRed), 0);
    }
}

TEST_F(LaneLineDrag, WithoutTheToolADragSetsValuesWhereThePointerGoes) {
    Drag(0, 10, 288, 100, 0);
    OnLeftButtonUp();
    EXPECT_EQ(Body(), FourNotesOf(10, 90, 90, 100));
}

TEST_F(LaneLineDrag, EscapeDuringTheDragDrawsNothing) {
    g_view.lineTool = true;
    Drag(0, 10, 288, 100, 0);
    EXPECT_TRUE(OnKeyDown(kKeyEscape, false));
    OnLeftButtonUp();
    EXPECT_EQ(Body(), kFourNotes);
    EXPECT_TRUE(g_document.history.undo.empty());
}

// The View menu's two toggles: the line tool, and curves in place of straight lines.
TEST_F(LaneLineDrag, TheMenusTogglesDrawCurvedLines) {
    RunCommand(kCmdLineTool);
    RunCommand(kCmdCurvedLines);
    EXPECT_TRUE(ButtonChecked(kCmdLineTool));
    EXPECT_TRUE(ButtonChecked(kCmdCurvedLines));
    Drag(0, 10, 288, 110, 0);
    OnLeftButtonUp();
    // A third of the way the curve has risen 7/27 of the way, two thirds 20/27.
    ExpectStep(kFourNotes, FourNotesOf(10, 36, 84, 110));
    RunCommand(kCmdLineTool);
    RunCommand(kCmdCurvedLines);
    EXPECT_FALSE(ButtonChecked(kCmdLineTool));
    EXPECT_FALSE(ButtonChecked(kCmdCurvedLines));
}

// A controller line lands on the grid box's grid, as the strip's events do.
TEST_F(LaneLineDrag, AControllerLineStartsAndEndsOnTheGrid) {
    Use({});
    SetGrid(kGrid16);
    SetControllerLane(ControllerLane{7});
    g_view.lineTool = true;
    Drag(5, 0, 45, 100, 0);
    OnLeftButtonUp();
    EXPECT_EQ(Body(), (std::vector<Ev>{Control(0, 7, 0), Control(24, 7, 50), Control(48, 7, 100)}));
}

}  // namespace
