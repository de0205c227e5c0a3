/*
 * Works the windows of the MIDI functions as a user would, with typed numbers, list choices and
 * Enter or Escape, and checks what they do to the song. Each test loads a short track, and Run
 * opens a window by its command with a callback that must close it. The song is then compared with
 * the expected events, through ExpectStep where an edit is involved. A refused or cancelled window
 * must leave the song as it was.
 */
#include "view_test_support.h"

#include "midi_function_windows.h"
#include "modal_window_support.h"
#include "number_field.h"

#include <FL/Fl_Choice.H>

namespace {

NumberField* Field(Fl_Window* window, int n) { return NthWidget<NumberField>(window, n); }
Fl_Choice* List(Fl_Window* window) { return NthWidget<Fl_Choice>(window, 0); }

// The old text is selected and erased first; otherwise the typed digits would join the number
// already there.
void TypeInto(Fl_Window* window, NumberField* field, const std::string& text) {
    field->SelectAll();
    PressKey(window, FL_BackSpace);
    TypeKeys(window, text);
}

class MidiFunctionWindows : public ViewTest {
protected:
    // Opens a window through its command, lets `act` work it, and checks that it ran and closed.
    void Run(int command, std::function<void(Fl_Window*)> act) {
        WhenModalOpens(std::move(act));
        RunCommand(command);
        // Without this a command that opens no window would skip the callback and its checks
        // unnoticed.
        EXPECT_TRUE(ModalActed());
        EXPECT_EQ(Fl::modal(), nullptr);
    }
};

TEST_F(MidiFunctionWindows, TransposeRefusesWithAMessageWhereANoteWouldLeaveTheKeys) {
    const std::vector<Ev> song = {NoteOn(0, 60, 90), NoteOn(0, 120, 90), NoteOff(10, 60), NoteOff(10, 120)};
    Use(song);
    Run(kCmdTransposeBy, [](Fl_Window* window) {
        // Up by 8 takes key 120 to 128, past the highest key, 127. The whole function is refused,
        // so the note at 60, which would fit, stays too.
        TypeInto(window, Field(window, 0), "8");
        List(window)->value(0);  // up
        PressKey(window, FL_Enter);
    });
    ExpectStep(song, song);
    ASSERT_EQ(ModalScriptLog().size(), 1u);
    EXPECT_EQ(ModalScriptLog()[0].text, UiString(kUiTransposeOutOfRange));

    Run(kCmdTransposeBy, [](Fl_Window* window) {
        TypeInto(window, Field(window, 0), "12");
        List(window)->value(1);  // down
        PressKey(window, FL_Enter);
    });
    // Down by 12 fits both notes: 60 becomes 48 and 120 becomes 108.
    ExpectStep(song, {NoteOn(0, 48, 90), NoteOn(0, 108, 90), NoteOff(10, 48), NoteOff(10, 108)});
}

TEST_F(MidiFunctionWindows, FixedLengthTakesAGridValueAtTheSongsDivisionOrTypedTicks) {
    const std::vector<Ev> song = {NoteOn(0, 60, 90), NoteOff(10, 60)};
    Use(song);
    Run(kCmdFixedLength, [](Fl_Window* window) {
        // An eighth is half a quarter, 96 / 2 = 48 ticks, whatever the length of the note was
        // before.
        List(window)->value(kGrid8);
        PressKey(window, FL_Enter);
    });
    ExpectStep(song, {NoteOn(0, 60, 90), NoteOff(48, 60)});  // an eighth at division 96
    Run(kCmdFixedLength, [](Fl_Window* window) {
        List(window)->value(0);  // the typed ticks
        TypeInto(window, Field(window, 0), "30");
        PressKey(window, FL_Enter);
    });
    ExpectStep(song, {NoteOn(0, 60, 90), NoteOff(30, 60)});
}

TEST_F(MidiFunctionWindows, SelectByChannelTakesTheRangeInEitherOrderAndRefusesChannel17) {
    Use({NoteOn(0, 60, 90, 0), NoteOff(10, 60, 0), NoteOn(20, 62, 90, 4), NoteOff(30, 62, 4), NoteOn(40, 64, 90, 9),
         NoteOff(50, 64, 9)});
    bool refused = false;
    Run(kCmdSelectChannel, [&](Fl_Window* window) {
        TypeInto(window, Field(window, 0), "17");
        PressKey(window, FL_Enter);
        // Has to be read here, before valid numbers are typed: the window stays open and the focus
        // is in the field with the wrong number.
        refused = window->shown() && Fl::focus() == Field(window, 0);
        TypeInto(window, Field(window, 0), "10");
        TypeInto(window, Field(window, 1), "5");
        PressKey(window, FL_Enter);
    });
    EXPECT_TRUE(refused);
    std::vector<uint16_t> marks;
    for (const Ev& e : Body()) marks.push_back(e.mark);
    // Typed channels 10 and 5 are 9 and 4 in the events. The notes on those two are marked and
    // those on channel 0 are not. Selecting leaves nothing to undo.
    EXPECT_EQ(marks, (std::vector<uint16_t>{0, 0, 1, 1, 1, 1}));  // channels 5 and 10, as counted from 1
    EXPECT_TRUE(g_document.history.undo.empty());
}

TEST_F(MidiFunctionWindows, HumanizeMovesWithinTheTypedLimitsAsOneStepAndCancelDoesNothing) {
    const std::vector<Ev> song = {NoteOn(100, 60, 90), NoteOff(110, 60), NoteOn(200, 62, 90), NoteOff(220, 62)};
    Use(song);
    Run(kCmdHumanize, [](Fl_Window* window) { PressKey(window, FL_Escape); });
    ExpectStep(song, song);
    Run(kCmdHumanize, [](Fl_Window* window) {
        TypeInto(window, Field(window, 0), "5");
        TypeInto(window, Field(window, 1), "0");
        PressKey(window, FL_Enter);
    });
    const std::vector<Ev> after = Body();
    ASSERT_EQ(after.size(), song.size());
    for (size_t i = 0; i < song.size(); ++i) {
        // The tick is widened to a signed type first, as an unsigned difference such as 98 - 100
        // would wrap. Neighbouring events are at least 10 ticks apart and move by at most 5, so
        // none can pass another and the indexes still match.
        EXPECT_LE(std::abs(static_cast<int64_t>(after[i].tick) - song[i].tick), 5) << i;
        EXPECT_EQ(after[i].data, song[i].data) << i;  // keys and velocities kept
    }
    // The moves may all turn out to be 0, and then there is no step to check.
    if (after != song) ExpectStep(song, after);
}

}  // namespace
