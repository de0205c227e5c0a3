/*
 * Exercises the row of boxes that shows the selected notes' start, length, key, velocity and
 * channel, and that changes those notes when text is entered. The tests load a small song, then
 * either refresh the boxes and read their text, or put text into a box, fire its callback and
 * compare the track's events. A table of typed texts drives the editing tests, one per row. The
 * last test covers the command that shows and hides the row, and the height this takes from the
 * note area.
 */
#include "view_test_support.h"

#include "note_fields.h"
#include "toolbar_state.h"

#include <FL/Fl_Input.H>

namespace {

// A nonzero mark is what makes an event selected. The event is taken by value, so the caller's own
// stays unmarked; a selected note needs both its on and its off marked.
Ev Marked(Ev event) {
    event.mark = 1;
    return event;
}

// At division 96 in 4/4: two selected notes, the second on channel 3 and starting at bar 1's
// third beat and 8 ticks, and an unselected one that the note fields leave alone.
const std::vector<Ev> kSong = {
    Marked(NoteOn(0, 60, 80)),         Marked(NoteOff(48, 60)), Marked(NoteOn(200, 64, 100, 2)),
    Marked(NoteOff(224, 64, 2)),       NoteOn(400, 30, 50),     NoteOff(410, 30),
};

class NoteFieldsTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        ShowNoteFields(true);
    }
    void TearDown() override {
        // The row takes its height from the note area, so it is hidden again before the base
        // fixture goes down.
        ShowNoteFields(false);
        ViewTest::TearDown();
    }
    // What each box shows once the view has painted.
    static std::vector<std::string> Shown() {
        // Stands in for a paint: without it the boxes could still hold the text from before the
        // last edit.
        RefreshNoteFields();
        std::vector<std::string> texts;
        for (int p = 0; p < kNotePropertyCount; ++p)
            texts.push_back(NoteFieldBox(static_cast<NoteProperty>(p))->value());
        return texts;
    }
    // Types `text` into a box and presses Enter.
    static void Type(NoteProperty property, const char* text) {
        Fl_Input* box = NoteFieldBox(property);
        box->value(text);
        // Setting an Fl_Input's value from code does not fire its callback, so it is called by
        // hand.
        box->do_callback();
    }
};

TEST_F(NoteFieldsTest, ShowsTheSelectedNotesAsRanges) {
    Use(kSong);
    // Lowest and highest value per box. Tick 200 is 2 * 96 + 8, so beat 3 tick 8 of bar 1, and
    // channels 0 and 2 are shown counted from 1.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1.1.0-1.3.8", "24-48", "60-64", "80-100", "1-3"}));
    // Events 0 and 1 are the first note's on and off; with one note left selected, a range shrinks
    // to a single value.
    MidiEventSet(Song(), 0, 0, MIDI_EVENT_MARK, 0);
    MidiEventSet(Song(), 0, 1, MIDI_EVENT_MARK, 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1.3.8", "24", "64", "100", "3"}));
}

TEST_F(NoteFieldsTest, IsEmptyAndInactiveWithNothingSelected) {
    std::vector<Ev> song = kSong;
    for (Ev& e : song) e.mark = 0;
    Use(song);
    EXPECT_EQ(Shown(), std::vector<std::string>(kNotePropertyCount, ""));
    for (int p = 0; p < kNotePropertyCount; ++p) EXPECT_FALSE(NoteFieldBox(static_cast<NoteProperty>(p))->active());
}

// One text typed into one box. `after` lists the whole track's expected events in track order, and
// left empty it means that nothing changes. `name` becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct TypedCase {
    const char* name;
    NoteProperty property;
    const char* text;
    std::vector<Ev> after;
};

// The unselected note, which must come through unchanged. Defined ahead of the table, which copies
// both events while it is being initialized.
const Ev kOtherOn = NoteOn(400, 30, 50), kOtherOff = NoteOff(410, 30);

// A signed text shifts the notes, an unsigned one gives them a common value. Limits apply note by
// note, so spacing can be lost: -90 takes velocities 80 and 100 to 1 and 10, and -100 leaves the
// start at 0 while 200 moves to 100. Velocity stops at 1 because a note-on with velocity 0 means
// note-off in MIDI. Moving a start carries the note-off along: bar 2 is tick 384, so the offs land
// at 432 and 408 and the events are reordered by tick. Length -40 turns 24 into 1, hence the off
// at 201.
const TypedCase kTypedCases[] = {
    {"KeysUpBy5", kNoteKey, "+5",
     {Marked(NoteOn(0, 65, 80)), Marked(NoteOff(48, 65)), Marked(NoteOn(200, 69, 100, 2)), Marked(NoteOff(224, 69, 2)),
      kOtherOn, kOtherOff}},
    {"OneKeyForAll", kNoteKey, "62",
     {Marked(NoteOn(0, 62, 80)), Marked(NoteOff(48, 62)), Marked(NoteOn(200, 62, 100, 2)), Marked(NoteOff(224, 62, 2)),
      kOtherOn, kOtherOff}},
    {"KeysStopAt127", kNoteKey, "+100",
     {Marked(NoteOn(0, 127, 80)), Marked(NoteOff(48, 127)), Marked(NoteOn(200, 127, 100, 2)),
      Marked(NoteOff(224, 127, 2)), kOtherOn, kOtherOff}},
    {"VelocitiesDownBy30", kNoteVelocity, "-30",
     {Marked(NoteOn(0, 60, 50)), Marked(NoteOff(48, 60)), Marked(NoteOn(200, 64, 70, 2)), Marked(NoteOff(224, 64, 2)),
      kOtherOn, kOtherOff}},
    {"VelocitiesStopAt1", kNoteVelocity, "-90",
     {Marked(NoteOn(0, 60, 1)), Marked(NoteOff(48, 60)), Marked(NoteOn(200, 64, 10, 2)), Marked(NoteOff(224, 64, 2)),
      kOtherOn, kOtherOff}},
    {"ChannelCountedFrom1", kNoteChannel, "4",
     {Marked(NoteOn(0, 60, 80, 3)), Marked(NoteOff(48, 60, 3)), Marked(NoteOn(200, 64, 100, 3)),
      Marked(NoteOff(224, 64, 3)), kOtherOn, kOtherOff}},
    {"StartAtBar2KeepsTheLengths", kNoteStart, "2",
     {Marked(NoteOn(384, 60, 80)), Marked(NoteOn(384, 64, 100, 2)), kOtherOn, Marked(NoteOff(408, 64, 2)), kOtherOff,
      Marked(NoteOff(432, 60))}},
    {"StartAtABeatAndTick", kNoteStart, "1.2.5",
     {Marked(NoteOn(101, 60, 80)), Marked(NoteOn(101, 64, 100, 2)), Marked(NoteOff(125, 64, 2)),
      Marked(NoteOff(149, 60)), kOtherOn, kOtherOff}},
    {"StartsLaterBy10", kNoteStart, "+10",
     {Marked(NoteOn(10, 60, 80)), Marked(NoteOff(58, 60)), Marked(NoteOn(210, 64, 100, 2)), Marked(NoteOff(234, 64, 2)),
      kOtherOn, kOtherOff}},
    {"StartsEarlierStopAt0", kNoteStart, "-100",
     {Marked(NoteOn(0, 60, 80)), Marked(NoteOff(48, 60)), Marked(NoteOn(100, 64, 100, 2)), Marked(NoteOff(124, 64, 2)),
      kOtherOn, kOtherOff}},
    {"OneLengthForAll", kNoteLength, "96",
     {Marked(NoteOn(0, 60, 80)), Marked(NoteOff(96, 60)), Marked(NoteOn(200, 64, 100, 2)), Marked(NoteOff(296, 64, 2)),
      kOtherOn, kOtherOff}},
    {"LengthsShorterKeepATick", kNoteLength, "-40",
     {Marked(NoteOn(0, 60, 80)), Marked(NoteOff(8, 60)), Marked(NoteOn(200, 64, 100, 2)), Marked(NoteOff(201, 64, 2)),
      kOtherOn, kOtherOff}},
    {"UnreadableChangesNothing", kNoteKey, "6x", {}},
    {"TheRangeShownChangesNothing", kNoteKey, "60-64", {}},
};

class NoteFieldsTyped : public NoteFieldsTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(NoteFieldsTyped, ChangesEverySelectedNoteAsOneStep) {
    const TypedCase& c = GetParam();
    Use(kSong);
    // Must be taken before typing, as it is also the expected result where `after` is empty.
    const std::vector<Ev> before = Body();
    Type(c.property, c.text);
    ExpectStep(before, c.after.empty() ? before : c.after);
}

INSTANTIATE_TEST_SUITE_P(Texts, NoteFieldsTyped, ::testing::ValuesIn(kTypedCases),
                         [](const ::testing::TestParamInfo<TypedCase>& info) { return info.param.name; });

TEST_F(NoteFieldsTest, ShowsTheChangeAndWhatUndoPutsBack) {
    Use(kSong);
    Type(kNoteVelocity, "+7");
    EXPECT_EQ(Shown()[kNoteVelocity], "87-107");
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Shown()[kNoteVelocity], "80-100");
}

// The command shows the row between the horizontal scroll bar and the lane, which keeps its
// height: the note area gives up the row's.
TEST_F(NoteFieldsTest, TheCommandTogglesTheRowAboveTheLane) {
    // SetUp has already shown the row, so it is hidden first to measure the layout without it.
    ShowNoteFields(false);
    const ViewRect notes = g_view.notes, lane = g_view.lane;
    RunCommand(kCmdNoteFields);
    EXPECT_TRUE(NoteFieldsShown());
    EXPECT_TRUE(ButtonChecked(kCmdNoteFields));
    EXPECT_EQ(g_view.lane.top, lane.top);
    EXPECT_EQ(notes.bottom - g_view.notes.bottom, NoteFieldsHeight());
    const Fl_Input* box = NoteFieldBox(kNoteStart);
    EXPECT_TRUE(box->visible_r());
    // From top to bottom come notes, scroll bar, row and lane, so the box must start below the
    // scroll bar's height.
    EXPECT_GE(box->y(), g_view.notes.bottom + Fl::scrollbar_size());
    EXPECT_LE(box->y() + box->h(), g_view.lane.top);
    RunCommand(kCmdNoteFields);
    EXPECT_FALSE(NoteFieldsShown());
    // The same pointer is read after hiding, so the row's boxes have to outlive it. visible_r also
    // counts a hidden parent as not visible.
    EXPECT_FALSE(box->visible_r());
    EXPECT_EQ(g_view.notes.bottom, notes.bottom);
}

}  // namespace
