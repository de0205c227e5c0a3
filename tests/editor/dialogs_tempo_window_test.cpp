/*
 * Drives the tempo window and checks its two linked number rows, the tempo event it stores or
 * deletes, and the undo steps it leaves. Open runs a callback inside the modal window; the
 * callback records what it needs and has to close the window, and the track is examined
 * afterwards. Beats per minute and microseconds per beat are converted by dividing 60,000,000 by
 * the other and dropping the fraction, which is where the expected numbers come from. One test
 * goes through the event strip's mouse handlers instead, to tell a click, which opens the window,
 * from a drag, which moves the event.
 */
#include "view_test_support.h"

#include "modal_window_support.h"
#include "number_field.h"
#include "tempo_window.h"
#include "undo_history.h"

#include <FL/Fl_Repeat_Button.H>

namespace {

// What the window showed as it opened.
struct TempoView {
    // The numbers are kept as the text in the fields, so an empty field or a wrong digit shows up
    // as it is.
    std::string title, bpm, tempo;
    bool canDelete = false;
    bool operator==(const TempoView& o) const {
        return title == o.title && bpm == o.bpm && tempo == o.tempo && canDelete == o.canDelete;
    }
};
// Lets a failed comparison print both views in readable form.
std::ostream& operator<<(std::ostream& os, const TempoView& v) {
    return os << "{" << v.title << ", " << v.bpm << ", " << v.tempo << ", delete " << v.canDelete << "}";
}

NumberField* BpmField(Fl_Window* window) { return NthWidget<NumberField>(window, 0); }
NumberField* TempoField(Fl_Window* window) { return NthWidget<NumberField>(window, 1); }
// The up or down button of a row (0 beats per minute, 1 microseconds).
Fl_Repeat_Button* StepButton(Fl_Window* window, int row, bool up) {
    // Each row holds its up button before its down button, two to a row: the microseconds' down
    // button is 1 * 2 + 1 = 3.
    return NthWidget<Fl_Repeat_Button>(window, row * 2 + (up ? 0 : 1));
}

// Needs the open window. The delete button tells whether a tempo event stands at the tick.
TempoView Seen(Fl_Window* window) {
    return TempoView{window->label(), BpmField(window)->value(), TempoField(window)->value(),
                     ButtonLabelled(window, UiString(kUiDelete))->active() != 0};
}

class TempoWindowTest : public ViewTest {
protected:
    // Opens the window at `tick`, lets `act` work it, and checks that it ran and closed.
    void Open(int32_t tick, std::function<void(Fl_Window*)> act) {
        // Has to be set before the call below, which runs the window to its end.
        WhenModalOpens(std::move(act));
        OpenTempoWindow(MainWindow(), 0, tick);
        EXPECT_TRUE(ModalActed());
        EXPECT_EQ(Fl::modal(), nullptr);
    }
};

struct OpenCase {
    const char* name;
    std::vector<Ev> before;
    TempoView seen;
    std::vector<Ev> afterOk;  // the track after OK
};

// The test opens every case at tick 96. With no event there, the window starts from the track's
// first tempo, even where a later one is in force: 600000 at tick 0 is used, not 300000 at tick
// 48. A stored zero has no beats per minute to divide out, so it shows 0, and OK raises it to the
// least tempo, 1.
const OpenCase kOpenCases[] = {
    {"WithoutATempoEventAt120", {}, {"Insert Tempo", "120", "500000", false}, {Tempo(96, 500000)}},
    {"FromTheTracksFirstTempo",
     {Tempo(0, 600000), Tempo(48, 300000)},
     {"Insert Tempo", "100", "600000", false},
     {Tempo(0, 600000), Tempo(48, 300000), Tempo(96, 600000)}},
    {"FromTheEventAtTheTick",
     {Tempo(0, 600000), Tempo(96, 400000)},
     {"Change Tempo", "150", "400000", true},
     {Tempo(0, 600000), Tempo(96, 400000)}},
    {"AStoredTempoOfZeroShowsZeroAndStoresOne", {Tempo(96, 0)}, {"Change Tempo", "0", "0", true}, {Tempo(96, 1)}},
};

class TempoWindowOpenTest : public TempoWindowTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(TempoWindowOpenTest, ShowsTheTempoAndOkStoresItUnchanged) {
    const OpenCase& c = GetParam();
    Use(c.before);
    TempoView seen;
    Open(96, [&](Fl_Window* window) {
        // Taken before OK, while the widgets still show the opening state.
        seen = Seen(window);
        ButtonLabelled(window, UiString(kUiOk))->do_callback();
    });
    EXPECT_EQ(seen, c.seen);
    ExpectStep(c.before, c.afterOk);  // an OK that stores what was there is no change
}

INSTANTIATE_TEST_SUITE_P(Tracks, TempoWindowOpenTest, ::testing::ValuesIn(kOpenCases),
                         [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

// 60,000,000 / 121 is 495867.77, stored without its fraction.
TEST_F(TempoWindowTest, TheUpKeyRaises120To121AndEnterStores495867) {
    const std::vector<Ev> before = {Tempo(96, 500000)};
    Use(before);
    std::string bpm, tempo;
    Open(96, [&](Fl_Window* window) {
        PressKey(window, FL_Up);  // the beats per minute have the focus
        bpm = BpmField(window)->value();
        tempo = TempoField(window)->value();
        PressKey(window, FL_Enter);
    });
    EXPECT_EQ(bpm, "121");
    EXPECT_EQ(tempo, "495867");
    EXPECT_EQ(Body(), (std::vector<Ev>{Tempo(96, 495867)}));
    // A single undo has to bring the old tempo back, so the key step and the OK together make one
    // change.
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Body(), before);
}

TEST_F(TempoWindowTest, TheRowsFollowEachOtherAndStayInTheirRanges) {
    // The largest tempo three bytes hold, 16777215. It is 3.58 beats per minute and shows as 3,
    // since the fraction is dropped.
    Use({Tempo(96, 0xFFFFFF)});
    std::vector<std::pair<std::string, std::string>> shown;
    Open(96, [&](Fl_Window* window) {
        // Records both rows at once, so each step shows its effect on the row that was not
        // touched.
        auto note = [&] { shown.emplace_back(BpmField(window)->value(), TempoField(window)->value()); };
        note();                                          // 3 beats per minute: below the row's range
        StepButton(window, 1, true)->do_callback();      // the largest tempo goes no higher
        note();
        StepButton(window, 0, false)->do_callback();     // nor 3 lower
        note();
        StepButton(window, 0, true)->do_callback();      // up into the range: 4
        note();
        StepButton(window, 0, false)->do_callback();     // 4 is the least
        note();
        PressKey(window, FL_Tab);                        // to the microseconds
        // One microsecond less than 15000000 gives just over 4 beats per minute, which still shows
        // as 4. The next step up therefore goes to 5, or 12000000.
        PressKey(window, FL_Down);
        note();
        StepButton(window, 0, true)->do_callback();
        note();
        ButtonLabelled(window, UiString(kUiOk))->do_callback();
    });
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{{"3", "16777215"},
                                                                         {"3", "16777215"},
                                                                         {"3", "16777215"},
                                                                         {"4", "15000000"},
                                                                         {"4", "15000000"},
                                                                         {"4", "14999999"},
                                                                         {"5", "12000000"}}));
    // OK stores the last pair shown, and none of the steps before it.
    EXPECT_EQ(Body(), (std::vector<Ev>{Tempo(96, 12000000)}));
}

// Keys pressed from the window's opening, when the beats per minute have the focus, all of
// their digits selected.
struct TypedCase {
    const char* name;
    // Characters and FLTK key codes share one list and are pressed in order.
    std::vector<int> keys;
    std::string bpm, tempo;  // shown before OK
    // Zero marks a case where OK is refused and the track stays as it was.
    uint32_t storedUs;
};

// 90 beats per minute give 666666 and 91 give 659340, both without their fractions. In the last
// case nine digits are typed and eight are kept. Seven nines are still in range and set the beats
// to 6; the eighth takes the number past 16777215, so the beats stay at 6 and OK is refused.
const TypedCase kTypedCases[] = {
    {"DigitsReplaceTheSelectedNumber", {'9', '0'}, "90", "666666", 666666},
    {"BackspaceTakesBackADigit", {FL_BackSpace, '9', '5', FL_BackSpace, '0'}, "90", "666666", 666666},
    {"OtherCharactersAreNotTaken", {'a', '9', ' ', '-', '0', '.'}, "90", "666666", 666666},
    {"TheMicrosecondsLeadWhenTypedThere", {FL_Tab, '2', '5', '0', '0', '0', '0'}, "240", "250000", 250000},
    {"TheUpKeyStepsFromTheTypedNumber", {'9', '0', FL_Up}, "91", "659340", 659340},
    {"NoMoreDigitsThanTheLargestNumberHas", {FL_Tab, '9', '9', '9', '9', '9', '9', '9', '9', '9'}, "6", "99999999",
     0},
};

class TempoWindowTypedTest : public TempoWindowTest, public ::testing::WithParamInterface<TypedCase> {};

// OK stores what was typed, as one step; a number beyond its range is refused.
TEST_P(TempoWindowTypedTest, OkStoresWhatWasTyped) {
    const TypedCase& c = GetParam();
    const std::vector<Ev> before = {Tempo(96, 500000)};
    Use(before);
    std::string bpm, tempo;
    bool closedByOk = false;
    Open(96, [&](Fl_Window* window) {
        for (int key : c.keys) PressKey(window, key);
        // Both fields are read before Enter, so they show the effect of typing alone.
        bpm = BpmField(window)->value();
        tempo = TempoField(window)->value();
        PressKey(window, FL_Enter);
        // Noted before hide(), which would make a refused OK look like an accepted one. hide() is
        // there for the refused case, where the window would otherwise stay open.
        closedByOk = !window->shown();
        window->hide();
    });
    EXPECT_EQ(bpm, c.bpm);
    EXPECT_EQ(tempo, c.tempo);
    EXPECT_EQ(closedByOk, c.storedUs != 0);
    // An accepted number replaces the event at tick 96 in one step; a refused one expects the same
    // list on both sides.
    ExpectStep(before, c.storedUs != 0 ? std::vector<Ev>{Tempo(96, c.storedUs)} : before);
}

INSTANTIATE_TEST_SUITE_P(Keys, TempoWindowTypedTest, ::testing::ValuesIn(kTypedCases),
                         [](const ::testing::TestParamInfo<TypedCase>& info) { return info.param.name; });

TEST_F(TempoWindowTest, ANumberOutsideItsRangeIsRefusedUntilCorrected) {
    Use({});
    std::vector<bool> open;
    std::vector<std::string> tempos;
    bool bpmFocused = false;
    Open(96, [&](Fl_Window* window) {
        // Presses Enter and notes whether the window stayed open and what the microseconds show,
        // so the three attempts can be compared in order.
        auto ok = [&] {
            PressKey(window, FL_Enter);
            open.push_back(window->shown() != 0);
            tempos.push_back(TempoField(window)->value());
        };
        TypeKeys(window, "2");  // slower than 4 beats per minute: the microseconds do not follow
        ok();
        // The refusal puts the focus back on the wrong number and selects it, which is why the
        // Backspace below empties the field and 60 can then be typed directly.
        bpmFocused = Fl::focus() == BpmField(window);
        PressKey(window, FL_BackSpace);  // nothing typed: the selected "2" goes
        ok();
        TypeKeys(window, "60");
        ok();
    });
    EXPECT_EQ(open, (std::vector<bool>{true, true, false}));
    // The microseconds keep the opening 500000 through both refusals and follow only when 60 is
    // typed: 60,000,000 / 60 is 1000000.
    EXPECT_EQ(tempos, (std::vector<std::string>{"500000", "500000", "1000000"}));
    EXPECT_TRUE(bpmFocused);
    EXPECT_EQ(Body(), (std::vector<Ev>{Tempo(96, 1000000)}));
    // Enter was pressed three times, but only the accepted one makes a step.
    EXPECT_EQ(g_document.history.undo.size(), 1u);
}

TEST_F(TempoWindowTest, DeleteRemovesTheEventAtTheTickAsOneStep) {
    const std::vector<Ev> before = {Tempo(0, 600000), Tempo(96, 400000)};
    Use(before);
    // Nothing else closes the window here, so Open's own check also proves that the delete button
    // does.
    Open(96, [](Fl_Window* window) { ButtonLabelled(window, UiString(kUiDelete))->do_callback(); });
    EXPECT_EQ(Body(), (std::vector<Ev>{Tempo(0, 600000)}));
    EXPECT_EQ(g_document.history.undo.size(), 1u);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Body(), before);
}

TEST_F(TempoWindowTest, EveryWayOfCancellingChangesNothing) {
    // One entry for each way out: the key, the button and the window's own callback, which FLTK
    // runs when the user closes a window.
    const std::vector<std::function<void(Fl_Window*)>> cancels = {
        [](Fl_Window* window) { PressKey(window, FL_Escape); },
        [](Fl_Window* window) { ButtonLabelled(window, UiString(kUiCancel))->do_callback(); },
        [](Fl_Window* window) { window->do_callback(); },  // the close button
    };
    const std::vector<Ev> before = {Tempo(96, 400000)};
    Use(before);
    for (const auto& cancel : cancels) {
        Open(96, [&](Fl_Window* window) {
            // Raises the tempo first, so there is an unsaved change for each cancel to drop.
            PressKey(window, FL_Up);
            cancel(window);
        });
        EXPECT_EQ(Body(), before);
    }
    // The song is loaded once for all three rounds, so an empty history covers every one of them.
    EXPECT_TRUE(g_document.history.undo.empty());
}

TEST_F(TempoWindowTest, TabGoesFromFieldToFieldToTheButtons) {
    Use({});
    std::vector<Fl_Widget*> focus, expected;
    int width = 0, height = 0;
    Open(96, [&](Fl_Window* window) {
        width = window->w(), height = window->h();
        expected = {BpmField(window), TempoField(window), ButtonLabelled(window, UiString(kUiOk)),
                    ButtonLabelled(window, UiString(kUiCancel))};
        for (size_t i = 0; i < expected.size(); ++i) {
            // Noted before each Tab, so the first entry is the focus the window opens with and the
            // Tab after the last one goes unchecked.
            focus.push_back(Fl::focus());
            PressKey(window, FL_Tab);
        }
        window->do_callback();
    });
    // Only the pointers are compared, as the window has closed by now.
    EXPECT_EQ(focus, expected);  // the delete button is disabled: no tempo stands there
    EXPECT_EQ(width, 236);
    EXPECT_EQ(height, 80);
}

// On the event strip, a click opens the window for its tick; a drag moves the tempo event.
TEST_F(TempoWindowTest, TheStripOpensTheWindowOnAClickAndMovesTheEventOnADrag) {
    // Four bytes, one more than a tempo needs: the move keeps them all.
    const std::vector<Ev> before = {Meta(10, MIDI_META_TEMPO, {0x07, 0xA1, 0x20, 0x55})};
    Use(before);
    // The strip has to show tempos for the mouse to reach the event.
    g_view.eventCategory = kCategoryTempo;
    const int y = g_view.strip.top + 5;
    // Plays a whole gesture: hover, press, move with the button held, release. With equal ticks
    // the pointer does not travel, which makes it a click.
    auto drag = [y](int fromTick, int toTick) {
        OnMouseMove(TickToX(fromTick), y, false, false);
        OnLeftButtonDown(TickToX(fromTick), y);
        OnMouseMove(TickToX(toTick), y, true, false);
        OnLeftButtonUp();
    };
    // A drag must not open the window; if it did, this would close it and ModalActed would report
    // it.
    WhenModalOpens([](Fl_Window* window) { window->hide(); });
    drag(10, 240);
    EXPECT_FALSE(ModalActed());
    // The event moved from tick 10 to 240 with its fourth byte, 0x55, still in place.
    EXPECT_EQ(Body(), (std::vector<Ev>{Meta(240, MIDI_META_TEMPO, {0x07, 0xA1, 0x20, 0x55})}));
    EXPECT_EQ(g_document.history.undo.size(), 1u);
    std::string title;
    WhenModalOpens([&](Fl_Window* window) {
        title = window->label();
        ButtonLabelled(window, UiString(kUiDelete))->do_callback();
    });
    // A click on the moved event, so the window has to offer a change and an active delete button.
    drag(240, 240);
    EXPECT_TRUE(ModalActed());
    EXPECT_EQ(title, UiString(kUiChangeTempo));
    EXPECT_TRUE(Body().empty());
    EXPECT_EQ(g_document.history.undo.size(), 2u);
    // The first undo restores the deleted event at 240, the second moves it back to tick 10.
    ASSERT_TRUE(Undo());
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Body(), before);
}

TEST_F(TempoWindowTest, WithoutAnOwnerOrATickNothingOpens) {
    Use({});
    // Stays unused when both calls return without a window; ModalActed at the end covers the two
    // together.
    WhenModalOpens([](Fl_Window* window) { window->hide(); });
    OpenTempoWindow(nullptr, 0, 96);
    OpenTempoWindow(MainWindow(), 0, -1);
    EXPECT_FALSE(ModalActed());
}

}  // namespace
