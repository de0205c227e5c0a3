/*
 * Checks that a program change decides the channel of what follows it, and that applying, placing,
 * moving and removing programs keep bank selects and notes in line with that. Tables supply many
 * of the cases: a song is loaded, an operation runs on track 0, and the track is compared with the
 * expected events as one undo step. The last tests work through the mouse on the strip, where the
 * chosen event category decides what a press acts on. An edit that refuses or finds nothing to do
 * must leave no step.
 */
#include "view_test_support.h"

#include "edit_bracket.h"
#include "modal_window_support.h"
#include "note_operations.h"
#include "program_channels.h"
#include "undo_history.h"

namespace {

class ProgramChannelsTest : public ViewTest {
protected:
    static int StripY() { return g_view.strip.top + 5; }
};

struct ChannelCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<Ev> before, after;
};

// Bank selects ahead of a program at its tick go with it, and events before the first program keep
// their channel. A note-off follows its note-on: started at 10 under 0xC1, the note ends on
// channel 1 at 30 although 0xC2 stands at 20. Where two programs share tick 96 the last one wins,
// so 0xC1 becomes 0xC2 there and the bend 0xE5 becomes 0xE2.
const ChannelCase kChannelCases[] = {
    {"TheProgramsBankSelectsAndTheNotesAfterItTakeItsChannel",
     {Text(0, 0x03, "Strings"), Msg(0, 0xB0, 0, 121), Msg(0, 0xB0, 32, 2), Msg1(0, 0xC3, 48), NoteOn(10, 60, 90),
      NoteOff(20, 60)},
     {Text(0, 0x03, "Strings"), Msg(0, 0xB3, 0, 121), Msg(0, 0xB3, 32, 2), Msg1(0, 0xC3, 48), NoteOn(10, 60, 90, 3),
      NoteOff(20, 60, 3)}},
    {"EventsBeforeTheFirstProgramKeepTheirChannel",
     {NoteOn(0, 60, 90, 5), Msg(5, 0xE5, 0, 64), NoteOff(10, 60, 5), Msg1(20, 0xC2, 1), NoteOn(30, 62, 90, 5),
      NoteOff(40, 62, 5)},
     {NoteOn(0, 60, 90, 5), Msg(5, 0xE5, 0, 64), NoteOff(10, 60, 5), Msg1(20, 0xC2, 1), NoteOn(30, 62, 90, 2),
      NoteOff(40, 62, 2)}},
    {"ATrackWithoutProgramsStaysOnItsChannel",
     {Msg(0, 0xB7, 7, 100), NoteOn(0, 60, 90, 7), NoteOff(10, 60, 7)},
     {Msg(0, 0xB7, 7, 100), NoteOn(0, 60, 90, 7), NoteOff(10, 60, 7)}},
    {"ANoteEndsOnTheChannelItStartedOnAndEveryChannelMessageFollows",
     {Msg1(0, 0xC1, 0), NoteOn(10, 60, 90), Msg(12, 0xA0, 60, 30), Msg1(14, 0xD0, 40), Msg(16, 0xE0, 0, 70),
      Meta(18, 0x01, {'x'}), Msg1(20, 0xC2, 0), NoteOff(30, 60), NoteOn(40, 64, 90), NoteOn(50, 64, 0)},
     {Msg1(0, 0xC1, 0), NoteOn(10, 60, 90, 1), Msg(12, 0xA1, 60, 30), Msg1(14, 0xD1, 40), Msg(16, 0xE1, 0, 70),
      Meta(18, 0x01, {'x'}), Msg1(20, 0xC2, 0), NoteOff(30, 60, 1), NoteOn(40, 64, 90, 2), NoteOn(50, 64, 0, 2)}},
    {"AtOneTickEverythingTakesTheChannelOfTheLastProgramThere",
     {Msg1(0, 0xC0, 0), Msg(96, 0xB2, 0, 121), Msg1(96, 0xC1, 5), Msg1(96, 0xC2, 7), Msg(96, 0xE5, 0, 64),
      NoteOn(96, 60, 90), NoteOff(120, 60)},
     {Msg1(0, 0xC0, 0), Msg(96, 0xB2, 0, 121), Msg1(96, 0xC2, 5), Msg1(96, 0xC2, 7), Msg(96, 0xE2, 0, 64),
      NoteOn(96, 60, 90, 2), NoteOff(120, 60, 2)}},
    {"BankSelectsBeforeTheirProgramAtItsTickStayOnItsChannel",
     {Msg1(0, 0xC0, 0), Msg(96, 0xB1, 0, 121), Msg1(96, 0xC1, 5), NoteOn(100, 60, 90, 1), NoteOff(120, 60, 1)},
     {Msg1(0, 0xC0, 0), Msg(96, 0xB1, 0, 121), Msg1(96, 0xC1, 5), NoteOn(100, 60, 90, 1), NoteOff(120, 60, 1)}},
};

class ApplyChannelsTest : public ProgramChannelsTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(ApplyChannelsTest, RechannelsAsOneStep) {
    const ChannelCase& c = GetParam();
    Use(c.before);
    ApplyProgramChannels(0);
    ExpectStep(c.before, c.after);  // a track it does not change records no step
}

INSTANTIATE_TEST_SUITE_P(Tracks, ApplyChannelsTest, ::testing::ValuesIn(kChannelCases),
                         [](const ::testing::TestParamInfo<ChannelCase>& info) { return info.param.name; });

TEST_F(ProgramChannelsTest, PastedNotesTakeTheChannelOfTheProgramInForce) {
    Use({NoteOn(0, 60, 90), NoteOff(10, 60)});
    SelectAllNotes(0);
    ASSERT_TRUE(CopySelection(0));
    const std::vector<Ev> before = {Msg1(0, 0xC4, 10)};
    Use(before);
    // The notes were copied on channel 0 from another song. Here 0xC4 at tick 0 is in force at 96,
    // so they arrive on channel 4.
    MidiSet(Song(), MIDI_SONG_POSITION_TICKS, 96);
    PasteClipboard(0);
    Ev on = NoteOn(96, 60, 90, 4), off = NoteOff(106, 60, 4);
    on.mark = off.mark = 1;  // the pasted events stay selected
    ExpectStep(before, {Msg1(0, 0xC4, 10), on, off});
}

TEST_F(ProgramChannelsTest, RemovingAProgramTakesItsBankSelectsBackToThePreviousProgram) {
    const std::vector<Ev> before = {Msg(400, 0xB0, 0, 1),     Msg1(480, 0xC0, 5),     Msg(900, 0xB0, 32, 3),
                                    Msg(960, 0xB0, 0, 121),   Msg(960, 0xB0, 32, 2),  Msg1(960, 0xC1, 20),
                                    NoteOn(1000, 60, 90, 1),  NoteOff(1100, 60, 1),   Msg(1200, 0xB1, 0, 7)};
    Use(before);
    // Three bank selects go with the program: the two at 960 and the one at 900, since it too lies
    // after the program at 480. The one at 400 belongs to that earlier program and stays.
    EXPECT_TRUE(RemoveProgram(0, 960));
    // The notes and the bank select after it now play under the program at 480.
    ExpectStep(before, {Msg(400, 0xB0, 0, 1), Msg1(480, 0xC0, 5), NoteOn(1000, 60, 90, 0), NoteOff(1100, 60, 0),
                           Msg(1200, 0xB0, 0, 7)});
}

TEST_F(ProgramChannelsTest, RemovingWhereNoProgramStandsChangesNothing) {
    const std::vector<Ev> before = {Msg(0, 0xB2, 0, 121), Msg1(0, 0xC2, 5), Msg(100, 0xB2, 32, 1),
                                    NoteOn(200, 60, 90, 2), NoteOff(300, 60, 2)};
    Use(before);
    // The bank select at 100 lies between the program at 0 and tick 150, yet it survives, because
    // without a program at 150 nothing is removed.
    EXPECT_FALSE(RemoveProgram(0, 150));
    EXPECT_EQ(Body(), before);
    EXPECT_TRUE(g_document.history.undo.empty());
    EXPECT_TRUE(g_document.saved);
}

struct MoveCase {
    const char* name;
    std::vector<Ev> before;
    int64_t fromTick, toTick;
    std::vector<Ev> after;  // empty: nothing changes
};

// A move takes the program and its bank selects along, then settles the channels again. Moving
// 0xC5 from 100 to 200 puts the note at 150 back under 0xC0, so it changes to channel 0, while the
// note at 250 stays on 5. In the first case no program is left ahead of the note at 100, so it
// keeps channel 2. A program without bank selects gains controllers 0 and 32 with the values 121
// and 0.
const MoveCase kMoveCases[] = {
    {"KeepsBankProgramAndChannel",
     {Text(0, 0x03, "Lead"), Msg(0, 0xB2, 0, 121), Msg(0, 0xB2, 32, 4), Msg1(0, 0xC2, 81), NoteOn(100, 60, 90, 2),
      NoteOff(200, 60, 2), NoteOn(500, 62, 90, 2), NoteOff(600, 62, 2)},
     0, 480,
     {Text(0, 0x03, "Lead"), NoteOn(100, 60, 90, 2), NoteOff(200, 60, 2), Msg(480, 0xB2, 0, 121),
      Msg(480, 0xB2, 32, 4), Msg1(480, 0xC2, 81), NoteOn(500, 62, 90, 2), NoteOff(600, 62, 2)}},
    {"GivesABareProgramChangeTheFirstVariationBank",
     {Msg1(0, 0xC3, 7), NoteOn(10, 60, 90, 3), NoteOff(20, 60, 3)},
     0, 96,
     {NoteOn(10, 60, 90, 3), NoteOff(20, 60, 3), Msg(96, 0xB3, 0, 121), Msg(96, 0xB3, 32, 0), Msg1(96, 0xC3, 7)}},
    {"PastNotesLeavesThemToTheProgramBefore",
     {Msg1(0, 0xC0, 1), Msg1(100, 0xC5, 2), NoteOn(150, 60, 90, 5), NoteOff(160, 60, 5), NoteOn(250, 62, 90, 5),
      NoteOff(260, 62, 5)},
     100, 200,
     {Msg1(0, 0xC0, 1), NoteOn(150, 60, 90, 0), NoteOff(160, 60, 0), Msg(200, 0xB5, 0, 121), Msg(200, 0xB5, 32, 0),
      Msg1(200, 0xC5, 2), NoteOn(250, 62, 90, 5), NoteOff(260, 62, 5)}},
    {"FromATickWithoutAProgramDoesNothing", {Msg1(0, 0xC3, 7), NoteOn(10, 60, 90, 3), NoteOff(20, 60, 3)}, 10, 480, {}},
    {"ToANegativeTickDoesNothing", {Msg1(0, 0xC3, 7)}, 0, -5, {}},
};

class MoveProgramTest : public ProgramChannelsTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveProgramTest, MovesAsOneStep) {
    const MoveCase& c = GetParam();
    Use(c.before);
    // The return value says whether the track changed, and an empty expectation stands for a
    // refused move.
    EXPECT_EQ(MoveProgram(0, c.fromTick, c.toTick), !c.after.empty());
    if (c.after.empty()) {
        EXPECT_EQ(Body(), c.before);
        EXPECT_TRUE(g_document.history.undo.empty());
    } else {
        ExpectStep(c.before, c.after);
    }
}

INSTANTIATE_TEST_SUITE_P(Drags, MoveProgramTest, ::testing::ValuesIn(kMoveCases),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

TEST_F(ProgramChannelsTest, PlacingReplacesTheProgramAtTheTickAndRefusesWhatNoEventHolds) {
    const std::vector<Ev> before = {Msg(0, 0xB0, 0, 121), Msg(0, 0xB0, 32, 0), Msg1(0, 0xC0, 0), NoteOn(10, 60, 90),
                                    NoteOff(20, 60)};
    Use(before);
    // As the accepted call below shows, a choice holds channel, controller 0, controller 32 and
    // program, in that order. Channel 16 is beyond 0 to 15, 128 does not fit the 7 bits of a data
    // byte, and -1 is no tick.
    EXPECT_FALSE(PlaceProgram(0, 0, ProgramChoice{16, 121, 0, 0}));
    EXPECT_FALSE(PlaceProgram(0, 0, ProgramChoice{0, 128, 0, 0}));
    EXPECT_FALSE(PlaceProgram(0, -1, ProgramChoice{}));
    EXPECT_TRUE(g_document.history.undo.empty());
    EXPECT_TRUE(PlaceProgram(0, 0, ProgramChoice{6, 120, 0, 16}));
    ExpectStep(before, {Msg(0, 0xB6, 0, 120), Msg(0, 0xB6, 32, 0), Msg1(0, 0xC6, 16), NoteOn(10, 60, 90, 6),
                           NoteOff(20, 60, 6)});
}

// Operations that hold brackets of their own, inside the caller's: the player stays suspended
// until the outermost end, and the whole is one step.
TEST_F(ProgramChannelsTest, InsideAnOpenEditThePlayerStaysSuspendedUntilItsEnd) {
    Use({Msg1(0, 0xC3, 7), NoteOn(10, 60, 90, 3), NoteOff(2000, 60, 3)});
    MidiPlay(Song());
    BeginEdit();
    MoveProgram(0, 0, 96);
    PlaceProgram(0, 500, ProgramChoice{4, 121, 1, 9});
    // Takes out the program that the first call moved from 0 to 96, so it works on what the calls
    // before it left.
    RemoveProgram(0, 96);
    // The three calls have closed their own brackets by now; only the one opened here still holds
    // the player.
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_STATE), static_cast<uint64_t>(MIDI_STATE_SUSPENDED));
    EXPECT_TRUE(g_document.history.undo.empty());
    EndEdit();
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_STATE), static_cast<uint64_t>(MIDI_STATE_PLAYING));
    MidiStop(Song());
    EXPECT_EQ(g_document.history.undo.size(), 1u);
}

// The right button on the strip removes the category's event at the pressed tick.
struct DeleteCase {
    EventCategory category;
    std::vector<size_t> removed;  // indices into the strip song's events
};

// Everything the strip shows, at tick 96 (zoom 100 at division 96: a tick is a pixel).
const std::vector<Ev> kStripSong = {
    Text(96, 0x01, "text"),  Text(96, 0x05, "lyric"), Text(96, 0x06, "first"), Text(96, 0x06, "second"),
    Text(96, 0x07, "cue"),   Tempo(96, 400000),       Meta(96, 0x59, {2, 0}),  Msg(96, 0xB0, 0, 121),
    Msg(96, 0xB0, 32, 1),    Msg1(96, 0xC0, 30),      NoteOn(100, 60, 90),     NoteOff(110, 60)};

// A program goes with its two bank selects, 7 and 8. Of the two markers at the tick only the
// first, 2, is removed, and the key signature at 6 falls under the other category.
const DeleteCase kDeleteCases[] = {
    {kCategoryProgram, {7, 8, 9}}, {kCategoryTempo, {5}},    {kCategoryText, {0}},  {kCategoryLyric, {1}},
    {kCategoryMarker, {2}},        {kCategoryCuePoint, {4}}, {kCategoryOther, {6}},
};

class DeleteAtAnchorTest : public ProgramChannelsTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteAtAnchorTest, TheRightButtonRemovesTheCategorysEventAsOneStep) {
    const DeleteCase& c = GetParam();
    Use(kStripSong);
    g_view.eventCategory = c.category;
    std::vector<Ev> after;
    for (size_t i = 0; i < kStripSong.size(); ++i)
        if (std::find(c.removed.begin(), c.removed.end(), i) == c.removed.end()) after.push_back(kStripSong[i]);
    OnRightButtonDown(TickToX(96), StripY());
    OnRightButtonUp();
    ExpectStep(kStripSong, after);
    // Where none stands, nothing happens.
    OnRightButtonDown(TickToX(50), StripY());
    OnRightButtonUp();
    // ExpectStep has left its step undone, so the full song is back and a redo waits. The press at
    // 50 must disturb neither.
    EXPECT_EQ(Body(), kStripSong);
    EXPECT_TRUE(CanRedo());
}

INSTANTIATE_TEST_SUITE_P(Categories, DeleteAtAnchorTest, ::testing::ValuesIn(kDeleteCases),
                         [](const ::testing::TestParamInfo<DeleteCase>& info) {
                             return "Category" + std::to_string(info.param.category);
                         });

TEST_F(ProgramChannelsTest, DraggingAProgramOnTheStripMovesItAndADragFromNothingDoesNothing) {
    const std::vector<Ev> before = {Msg(0, 0xB1, 0, 121), Msg(0, 0xB1, 32, 3), Msg1(0, 0xC1, 40)};
    Use(before);
    g_view.eventCategory = kCategoryProgram;
    // No window may open on the way.
    WhenModalOpens([](Fl_Window* window) { window->hide(); });
    // A drag is a move with no button down, the press, a move with the button held and the
    // release, so the strip sees the pointer arrive before it is pressed.
    auto drag = [](int fromTick, int toTick) {
        OnMouseMove(TickToX(fromTick), StripY(), false, false);
        OnLeftButtonDown(TickToX(fromTick), StripY());
        OnMouseMove(TickToX(toTick), StripY(), true, false);
        OnLeftButtonUp();
    };
    drag(0, 480);
    // After the first drag the program stands at 480, so nothing lies under 300. The single step
    // expected below shows that this drag recorded none.
    drag(300, 600);
    EXPECT_FALSE(ModalActed());
    ExpectStep(before, {Msg(480, 0xB1, 0, 121), Msg(480, 0xB1, 32, 3), Msg1(480, 0xC1, 40)});
}

}  // namespace
