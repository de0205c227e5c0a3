/*
 * Tests the event list and the undo history window against the song they show. A test puts events
 * into the song, works the lists through helper calls or menu commands, and then compares the
 * rows, the song's events and the undo steps. The selection is a mark in the events themselves,
 * which is how the list and the piano roll share it; expected events therefore carry the mark
 * through Selected, or both sides drop it through Unmarked.
 */
#include "view_test_support.h"

#include "edit_bracket.h"
#include "event_list_window.h"
#include "undo_history_window.h"

#include <FL/Fl_Window.H>

namespace {

// Passed to ShowEventList as a function and not as a number, so the list can ask again after the
// current track has changed.
uint32_t ViewTrack() { return g_view.currentTrack; }

Ev Selected(Ev event) {
    event.mark = 1;
    return event;
}

// Undo gives back the marks as they were when a step began; these tests compare events alone.
std::vector<Ev> Unmarked(std::vector<Ev> events) {
    for (Ev& event : events) event.mark = 0;
    return events;
}

class EventListTest : public ViewTest {
protected:
    void Show(const std::vector<Ev>& events) {
        Use(events);
        ShowEventList(MainWindow(), ViewTrack);
        ASSERT_NE(EventListWindow(), nullptr);
        ASSERT_TRUE(EventListWindow()->shown());
        // No answers are queued, yet a message a test provokes still reaches the log.
        ModalScript({});
    }
};

TEST_F(EventListTest, FollowsTheCurrentTrackAndItsEdits) {
    Show({NoteOn(0, 60, 100), NoteOn(96, 60, 0), Msg(96, 0xB0, 7, 90)});
    EXPECT_EQ(EventListRowCount(), 3u);  // the note, the controller, the end of the track
    EXPECT_EQ(EventListCell(1, kColumnKind), "Controller");
    ASSERT_EQ(MidiInsertTrack(Song(), 1), 1);
    g_view.currentTrack = 1;
    // The track was changed by a plain assignment, so the event loop gets a turn before the list
    // is read.
    Fl::check();
    EXPECT_EQ(EventListTrack(), 1u);
    EXPECT_LE(EventListRowCount(), 1u);  // an end of the track, if the new track has one
    g_view.currentTrack = 0;
    Fl::check();
    RunCommand(kCmdSelectAll);
    RunCommand(kCmdDelete);
    // Select All takes the notes and leaves the controller, so deleting removes one row of the
    // three.
    EXPECT_EQ(EventListRowCount(), 2u);
    EXPECT_EQ(EventListCell(0, kColumnKind), "Controller");
}

// The four events make three rows, since a note's start and end share row 0. Clicking that row
// must mark both events, the first and the third. Shift then extends the selection from row 0 to
// row 2, and Ctrl takes row 1 out again. None of this is an undo step.
TEST_F(EventListTest, SharesTheSelectionWithThePianoRoll) {
    Show({NoteOn(0, 60, 100), Msg(10, 0xB0, 7, 90), NoteOn(96, 60, 0), Msg1(200, 0xC0, 1)});
    ClickEventListRow(0, 0);
    EXPECT_EQ(Body(), (std::vector<Ev>{Selected(NoteOn(0, 60, 100)), Msg(10, 0xB0, 7, 90), Selected(NoteOn(96, 60, 0)),
                                       Msg1(200, 0xC0, 1)}));
    ClickEventListRow(2, FL_SHIFT);
    EXPECT_TRUE(EventListRowSelected(0) && EventListRowSelected(1) && EventListRowSelected(2));
    ClickEventListRow(1, FL_CTRL);
    EXPECT_FALSE(EventListRowSelected(1));
    // The piano roll's selection shows in the list.
    RunCommand(kCmdSelectAll);
    EXPECT_TRUE(EventListRowSelected(0));
    EXPECT_FALSE(EventListRowSelected(2));
    EXPECT_TRUE(g_document.history.undo.empty());
}

TEST_F(EventListTest, AnEventMovedByTypingStaysSelectedInItsNewPlace) {
    Show({Msg1(0, 0xC0, 1), Msg1(96, 0xC0, 2), Msg1(192, 0xC0, 3)});
    ClickEventListRow(0, 0);
    // Bar 1, beat 4 is three beats of 96 ticks after the start, tick 288. That is behind the event
    // at 192, so the row moves from 0 to 2 and the cursor must go with it.
    ASSERT_TRUE(TypeIntoEventList(0, kColumnPosition, "1.4.0"));
    EXPECT_EQ(Body(), (std::vector<Ev>{Msg1(96, 0xC0, 2), Msg1(192, 0xC0, 3), Selected(Msg1(288, 0xC0, 1))}));
    EXPECT_EQ(EventListCursorRow(), 2u);
    EXPECT_TRUE(EventListRowSelected(2));
    EXPECT_EQ(g_document.history.undo.size(), 1u);
}

TEST_F(EventListTest, ARefusedSysExIsNamedAndChangesNothing) {
    const std::vector<Ev> events = {Ev{0, 0xF0, {0x43, 0xF7}}};
    Show(events);
    EXPECT_FALSE(TypeIntoEventList(0, kColumnData, "43 10 F7"));
    ASSERT_EQ(ModalScriptLog().size(), 1u);
    EXPECT_EQ(ModalScriptLog()[0].text, UiString(kUiBadSysEx));
    EXPECT_EQ(Body(), events);
    EXPECT_TRUE(g_document.history.undo.empty());
    // The end of the track cannot be typed into.
    EXPECT_FALSE(TypeIntoEventList(1, kColumnPosition, "2.1.0"));
}

TEST_F(EventListTest, FollowingThePlayPositionBringsItsRowIntoView) {
    std::vector<Ev> events;
    // One row for each event, 10 ticks apart, puts tick 15000 at row 1500. The remainder keeps the
    // controller's value within 0 to 127.
    for (uint32_t k = 0; k < 2000; ++k) events.push_back(Msg(k * 10, 0xB0, 7, k % 128));
    Show(events);
    ScrollEventList(0);
    MidiSet(Song(), MIDI_SONG_POSITION_TICKS, 15000);
    FollowPlayPosition(true);
    EXPECT_EQ(EventListTopRow(), 1500u);
    FollowPlayPosition(false);
}

TEST_F(EventListTest, TheUndoHistoryNamesEachStepAndJumps) {
    Show({Msg1(0, 0xC0, 1), NoteOn(10, 60, 100), NoteOn(20, 60, 0)});
    ShowUndoHistory(MainWindow());
    ASSERT_TRUE(AddEvent(0, 1, 50, 0).accepted);                 // a controller
    ASSERT_TRUE(EditEventCell(0, 0, kColumnValue1, "7").accepted);  // the program
    const std::vector<Ev> afterTwo = Unmarked(Body());
    ClickEventListRow(1, 0);                                      // the note
    RunCommand(kCmdTransposeUp);
    // An edit made directly in the bracket, with no command to name it, gets the general step
    // name.
    BeginEdit();
    MidiEvent text{};
    text.tick = 70;
    text.status = 0x01;
    EditInsertEvents(0, 1, &text);
    EndEdit();
    const std::vector<Ev> afterFour = Unmarked(Body());
    const std::vector<std::string> named = {UiString(kUiHistoryStart), UiString(kUiStepAddEvent),
                                            UiString(kUiStepChangeEvent), "Transpose Up", UiString(kUiStepEdit)};
    EXPECT_EQ(UndoHistoryLines(), named);
    EXPECT_EQ(UndoHistoryChosenLine(), 4u);

    ChooseUndoHistoryLine(2);
    EXPECT_EQ(Unmarked(Body()), afterTwo);
    EXPECT_EQ(UndoHistoryChosenLine(), 2u);
    ChooseUndoHistoryLine(4);
    EXPECT_EQ(Unmarked(Body()), afterFour);
    ChooseUndoHistoryLine(0);
    EXPECT_EQ(UndoHistoryChosenLine(), 0u);
    // A new step drops the undone ones from the list.
    ASSERT_TRUE(AddEvent(0, 2, 0, 0).accepted);
    EXPECT_EQ(UndoHistoryLines(), (std::vector<std::string>{UiString(kUiHistoryStart), UiString(kUiStepAddEvent)}));
    EXPECT_EQ(UndoHistoryChosenLine(), 1u);
}

// The dots that end the menu label are not part of the step's name. The answer is queued first
// because the command asks for the text as it runs.
TEST_F(EventListTest, CommandsNameTheirStepsByTheirMenuLabels) {
    Show({});
    AnswerNextInputBox(BoxAnswer::OkButton, "Grand Piano");
    RunCommand(kCmdTrackName);  // "Track Name..."
    ASSERT_EQ(g_document.history.undo.size(), 1u);
    EXPECT_EQ(g_document.history.undo.back().name, "Track Name");
}

TEST_F(EventListTest, TheListsOpenFromTheMenuAndGoWithTheMainWindow) {
    Use({Msg1(0, 0xC0, 1)});
    RunCommand(kCmdEventList);
    RunCommand(kCmdUndoHistory);
    ASSERT_TRUE(EventListWindow() && EventListWindow()->shown());
    ASSERT_TRUE(UndoHistoryWindow() && UndoHistoryWindow()->shown());
    // The program change and the end of the track.
    EXPECT_EQ(EventListRowCount(), 2u);
    // Closing the main window hides the two lists but leaves their window objects in place, so
    // they can still be asked whether they are shown.
    MainWindow()->hide();
    Fl::check();
    EXPECT_FALSE(EventListWindow()->shown());
    EXPECT_FALSE(UndoHistoryWindow()->shown());
}

}  // namespace
