#include "view_test_support.h"

#include "engine_copies.h"
#include "velocity_tools.h"

namespace {

Ev Marked(Ev event) {
    event.mark = 1;
    return event;
}

// Three notes at ticks 0, 96 and 192 of these velocities, the middle one ending last.
std::vector<Ev> Notes(int a, int b, int c, bool marked = false) {
    auto mark = [marked](Ev e) { return marked ? Marked(e) : e; };
    return {NoteOn(0, 60, static_cast<uint8_t>(a)),        NoteOff(48, 60),
            mark(NoteOn(96, 62, static_cast<uint8_t>(b))), NoteOn(192, 64, static_cast<uint8_t>(c)),
            NoteOff(240, 64),                              mark(NoteOff(300, 62))};
}

struct ToolCase {
    const char* name;
    VelocityChange change;
    std::vector<Ev> before, after;
};

using Op = VelocityOperation;

// A case names itself where a test of it fails.
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

const ToolCase kCases[] = {
    {"SetTo", {Op::kSet, 100, 0, 0}, Notes(20, 90, 127), Notes(100, 100, 100)},
    {"SetKeepsWithin1To127", {Op::kSet, 0, 0, 0}, Notes(20, 90, 127), Notes(1, 1, 1)},
    {"Add", {Op::kAdd, 30, 0, 0}, Notes(20, 90, 110), Notes(50, 120, 127)},
    {"TakeAway", {Op::kAdd, -30, 0, 0}, Notes(20, 90, 110), Notes(1, 60, 80)},
    // Halves round away from zero: 101 is 50.5, 51.
    {"ScaleByPercent", {Op::kScale, 0, 0, 50}, Notes(20, 101, 127), Notes(10, 51, 64)},
    {"ScaleUpStopsAt127", {Op::kScale, 0, 0, 200}, Notes(20, 90, 127), Notes(40, 127, 127)},
    {"ScaleToNothingLeavesOne", {Op::kScale, 0, 0, 0}, Notes(20, 90, 127), Notes(1, 1, 1)},
    {"RampAcrossTheNotesTime", {Op::kRamp, 10, 110, 0}, Notes(90, 90, 90), Notes(10, 60, 110)},
    {"RampDown", {Op::kRamp, 127, 1, 0}, Notes(90, 90, 90), Notes(127, 64, 1)},
    {"CompressTowardAValue", {Op::kCompress, 64, 0, 50}, Notes(20, 64, 100), Notes(42, 64, 82)},
    {"ExpandFromAValueWithin1To127", {Op::kCompress, 64, 0, 200}, Notes(20, 70, 100), Notes(1, 76, 127)},
    // With a selection only the selected notes change; a ramp runs across their time alone.
    {"OnlyTheSelectedNote", {Op::kSet, 30, 0, 0}, Notes(20, 90, 110, true), Notes(20, 30, 110, true)},
    {"ARampOverOneSelectedNoteGivesItsFirstValue", {Op::kRamp, 10, 110, 0}, Notes(20, 90, 110, true),
     Notes(20, 10, 110, true)},
    {"NothingToChange", {Op::kAdd, 0, 0, 0}, Notes(20, 90, 110), Notes(20, 90, 110)},
};

class VelocityTools : public ViewTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(VelocityTools, ChangeTheVelocitiesAsOneStep) {
    const ToolCase& c = GetParam();
    Use(c.before);
    EXPECT_EQ(ChangeVelocities(0, c.change), c.before != c.after);
    ExpectStepAndRedo(c.before, c.after);
}

INSTANTIATE_TEST_SUITE_P(Changes, VelocityTools, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ToolCase>& info) { return info.param.name; });

// The preview changes what the lane is told to show, never the song.
TEST_F(ViewTest, AVelocityPreviewShowsTheChangeOnlyForItsTrackAndTargets) {
    UseSong(96, Notes(20, 90, 110, true));
    const EventCopy copy(Song(), 0);
    const MidiEvent& unmarked = copy.events[0];
    const MidiEvent& marked = copy.events[2];
    ASSERT_EQ(marked.mark, 1);
    ShowVelocityPreview(0, VelocityChange{Op::kSet, 5, 0, 0});
    EXPECT_EQ(ShownVelocity(0, marked), 5);
    EXPECT_EQ(ShownVelocity(0, unmarked), 20);  // a selection leaves the others alone
    EXPECT_EQ(ShownVelocity(1, marked), 90);    // another track
    EndVelocityPreview();
    EXPECT_EQ(ShownVelocity(0, marked), 90);
    EXPECT_EQ(Body(), Notes(20, 90, 110, true));
    EXPECT_TRUE(g_document.history.undo.empty());
}

}  // namespace
