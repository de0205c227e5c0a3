/*
 * Opens the program window at a tick of track 0, reads or changes its channel, bank and program
 * lists, and checks what ends up in the song. Two tables of cases cover how the lists are preset
 * and what OK stores; the remaining tests cover the channel list, deleting, the keyboard and a
 * click on the strip. Whatever a test wants from the window is copied inside the callback, which
 * must also close it, because the call that opens the window returns only then. An edit has to be
 * a single undo step that also restores the channels of the notes.
 */
#include "view_test_support.h"

#include "modal_window_support.h"
#include "program_window.h"
#include "undo_history.h"

#include <FL/Fl_Choice.H>

namespace {

// The order in which the window holds its choice lists, used as the index for List and as the
// first number of a pick.
enum ListIndex : int { kChannelList = 0, kBankList = 1, kProgramList = 2 };

Fl_Choice* List(Fl_Window* window, int list) { return NthWidget<Fl_Choice>(window, list); }

// Picks entry `entry` of a list as the user would.
void Pick(Fl_Window* window, int list, int entry) {
    // Setting the value alone doesn't run the list's callback, so without the next call the window
    // would not react to the choice.
    List(window, list)->value(entry);
    List(window, list)->do_callback();
}

void Press(Fl_Window* window, int label) { ButtonLabelled(window, UiString(label))->do_callback(); }

// What the window shows: title, delete enabled, the three selections (-1: none), and the
// bank whose names fill the program list (-1 when they are no bank's).
struct ProgramView {
    std::string title;
    bool canDelete;
    int channel, bank, program;
    int namesOfBank;
    bool operator==(const ProgramView& o) const {
        return title == o.title && canDelete == o.canDelete && channel == o.channel && bank == o.bank &&
               program == o.program && namesOfBank == o.namesOfBank;
    }
};
// Lets a failed comparison print the fields in words.
std::ostream& operator<<(std::ostream& os, const ProgramView& v) {
    return os << "{" << v.title << ", delete " << v.canDelete << ", channel " << v.channel << ", bank " << v.bank
              << ", program " << v.program << ", names of bank " << v.namesOfBank << "}";
}

// Finds the bank by comparing the 128 entries with the names of banks 0 to 10 in turn. A list of
// another size matches none, and its entries are then not read at all.
int NamesOfBank(Fl_Choice* programs) {
    for (int bank = 0; bank < 11; ++bank) {
        bool all = programs->size() == 129;  // 128 entries and the end
        for (int p = 0; all && p < 128; ++p) all = programs->text(p) == ProgramEntryText(bank, p);
        if (all) return bank;
    }
    return -1;
}

ProgramView Seen(Fl_Window* window) {
    return ProgramView{window->label(), ButtonLabelled(window, UiString(kUiDelete))->active() != 0,
                       List(window, kChannelList)->value(), List(window, kBankList)->value(),
                       List(window, kProgramList)->value(), NamesOfBank(List(window, kProgramList))};
}

class ProgramWindowTest : public ViewTest {
protected:
    void Open(int64_t tick, std::function<void(Fl_Window*)> act) {
        WhenModalOpens(std::move(act));
        OpenProgramWindow(MainWindow(), 0, tick);
        // The callback holds the checks of several tests, so a window that never opened has to
        // fail here.
        EXPECT_TRUE(ModalActed());
        EXPECT_EQ(Fl::modal(), nullptr);
    }
};

// A track, and what the window must show when opened on it at tick 96. The name becomes part of
// the test's name, so it may hold only letters and digits and must be unique.
struct OpenCase {
    const char* name;
    std::vector<Ev> before;
    ProgramView seen;
};

// Bank select MSB 121 with LSB 3 is bank entry 3, and MSB 120, the drum kits, is entry 10. A lone
// MSB of 5 counts as entry 5, and no bank select as entry 0. The title says Change only if a
// program stands at tick 96 itself; an earlier one just presets the lists. Without any program,
// the channel is that of the note sounding at the tick.
const OpenCase kOpenCases[] = {
    {"WhereNoProgramStandsWithTheChannelFoundThere",
     {NoteOn(0, 60, 90, 2), NoteOff(200, 60, 2)},
     {"Insert Program", false, 2, 0, -1, 0}},
    {"OnAProgramOfVariationThree",
     {Msg(96, 0xB4, 0, 121), Msg(96, 0xB4, 32, 3), Msg1(96, 0xC4, 17)},
     {"Change Program", true, 4, 3, 17, 3}},
    {"AfterAProgramAsANewOneInItsPlace",
     {Msg(0, 0xB4, 0, 120), Msg(0, 0xB4, 32, 0), Msg1(0, 0xC4, 25)},
     {"Insert Program", false, 4, 10, 25, 10}},
    {"OnAProgramWithoutBankSelectsWithTheFirstBank", {Msg1(96, 0xC1, 5)}, {"Change Program", true, 1, 0, 5, 0}},
    {"OnABankMsbOfFiveAsVariationFive", {Msg(96, 0xB1, 0, 5), Msg1(96, 0xC1, 5)}, {"Change Program", true, 1, 5, 5, 5}},
    {"OnABankWithoutNamesWithTheFirstBanksNamesAndNoChoice",
     {Msg(96, 0xB1, 0, 121), Msg(96, 0xB1, 32, 50), Msg1(96, 0xC1, 5)},
     {"Change Program", true, 1, -1, -1, 0}},
};

class ProgramWindowOpenTest : public ProgramWindowTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(ProgramWindowOpenTest, PresetsTheListsFromTheProgramInForce) {
    const OpenCase& c = GetParam();
    Use(c.before);
    ProgramView seen{};
    Open(96, [&](Fl_Window* window) {
        seen = Seen(window);
        Press(window, kUiCancel);
    });
    EXPECT_EQ(seen, c.seen);
    // Opening and cancelling must leave the track alone, even where the window shows a bank in
    // another form than the song holds.
    EXPECT_EQ(Body(), c.before);
}

INSTANTIATE_TEST_SUITE_P(Tracks, ProgramWindowOpenTest, ::testing::ValuesIn(kOpenCases),
                         [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

// The picks are made in order before OK is pressed. With no picks, OK stores what the lists were
// preset to.
struct StoreCase {
    const char* name;
    std::vector<Ev> before;
    std::vector<std::pair<int, int>> picks;  // list, entry
    std::vector<Ev> after;
};

// A stored program is written as MSB, LSB and program change at tick 96, with MSB 121 for the
// variations and 120 for the drum kits. A bank without names stays as it was until a bank is
// picked, even after switching the channel away and back. In the first case the notes after the
// tick move from channel 0 to the chosen channel 9.
const StoreCase kStoreCases[] = {
    {"TheDrumKitsAsMsb120",
     {NoteOn(100, 38, 90), NoteOff(110, 38)},
     {{kChannelList, 9}, {kBankList, 10}, {kProgramList, 0}},
     {Msg(96, 0xB9, 0, 120), Msg(96, 0xB9, 32, 0), Msg1(96, 0xC9, 0), NoteOn(100, 38, 90, 9), NoteOff(110, 38, 9)}},
    {"ABankMsbOfFiveAsVariationFive",
     {Msg(96, 0xB1, 0, 5), Msg1(96, 0xC1, 5)},
     {},
     {Msg(96, 0xB1, 0, 121), Msg(96, 0xB1, 32, 5), Msg1(96, 0xC1, 5)}},
    {"ABankWithoutNamesKeptUnlessABankIsChosen",
     {Msg(96, 0xB1, 0, 121), Msg(96, 0xB1, 32, 50), Msg1(96, 0xC1, 5)},
     {{kProgramList, 3}},
     {Msg(96, 0xB1, 0, 121), Msg(96, 0xB1, 32, 50), Msg1(96, 0xC1, 3)}},
    {"AnMsbWithoutNamesKeptToo",
     {Msg(96, 0xB1, 0, 64), Msg1(96, 0xC1, 5)},
     {{kChannelList, 2}, {kChannelList, 1}, {kProgramList, 3}},
     {Msg(96, 0xB1, 0, 64), Msg(96, 0xB1, 32, 0), Msg1(96, 0xC1, 3)}},
    {"WithoutBankSelectsTheFirstBank",
     {NoteOn(0, 60, 90, 2), NoteOff(200, 60, 2)},
     {{kProgramList, 7}},
     {NoteOn(0, 60, 90, 2), Msg(96, 0xB2, 0, 121), Msg(96, 0xB2, 32, 0), Msg1(96, 0xC2, 7), NoteOff(200, 60, 2)}},
    {"AChosenBankReplacesOneWithoutNames",
     {Msg(96, 0xB1, 0, 121), Msg(96, 0xB1, 32, 50), Msg1(96, 0xC1, 5)},
     {{kBankList, 2}, {kProgramList, 3}},
     {Msg(96, 0xB1, 0, 121), Msg(96, 0xB1, 32, 2), Msg1(96, 0xC1, 3)}},
};

class ProgramWindowStoreTest : public ProgramWindowTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(ProgramWindowStoreTest, OkStoresTheChoiceAsOneStep) {
    const StoreCase& c = GetParam();
    Use(c.before);
    Open(96, [&](Fl_Window* window) {
        for (const auto& [list, entry] : c.picks) Pick(window, list, entry);
        Press(window, kUiOk);
    });
    EXPECT_EQ(Body(), c.after);
    // Bank selects, program and moved notes are together one step, so one Undo must bring back the
    // whole track.
    EXPECT_EQ(g_document.history.undo.size(), 1u);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Body(), c.before);
}

INSTANTIATE_TEST_SUITE_P(Choices, ProgramWindowStoreTest, ::testing::ValuesIn(kStoreCases),
                         [](const ::testing::TestParamInfo<StoreCase>& info) { return info.param.name; });

TEST_F(ProgramWindowTest, OkWaitsForAProgram) {
    Use({NoteOn(0, 60, 90, 2), NoteOff(200, 60, 2)});  // channel 2 found at the tick
    bool stillOpen = false;
    Open(96, [&](Fl_Window* window) {
        Press(window, kUiOk);  // no program chosen yet
        stillOpen = window->shown() != 0;
        // OK without a program moves the focus to the list that still needs a choice. It is
        // checked while the window is open, before Cancel.
        EXPECT_EQ(Fl::focus(), List(window, kProgramList));
        Press(window, kUiCancel);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(g_document.history.undo.empty());
}

TEST(ProgramEntryTest, ProgramsShowTheirNumberAndTheGeneralMidiFamily) {
    LoadTextResources(TONEWERK_DATA);
    // Names are numbered through the banks, 128 to each: program 127 of bank 3 is 3 × 128 + 127 =
    // 511, and the first drum kit is 10 × 128 = 1280. The family depends on the program alone, in
    // groups of eight, so 40 / 8 = 5 is Strings.
    const std::pair<std::pair<int, int>, std::string> cases[] = {
        {{0, 0}, "0 " + InstrumentName(0) + " (Piano)"},
        {{0, 40}, "40 " + InstrumentName(40) + " (Strings)"},
        {{3, 127}, "127 " + InstrumentName(3 * 128 + 127) + " (Sound Effects)"},
        {{10, 0}, "0 " + InstrumentName(10 * 128)},  // drum kits have no family
    };
    for (const auto& [entry, text] : cases) EXPECT_EQ(ProgramEntryText(entry.first, entry.second), text);
}

TEST_F(ProgramWindowTest, ChangingTheBankKeepsTheProgramsPlace) {
    Use({});
    int program = -1, names = -1;
    Open(96, [&](Fl_Window* window) {
        Pick(window, kProgramList, 40);
        // The list is filled with the new bank's names, and entry 40 must still be selected
        // afterwards.
        Pick(window, kBankList, 2);
        program = List(window, kProgramList)->value();
        names = NamesOfBank(List(window, kProgramList));
        Press(window, kUiCancel);
    });
    EXPECT_EQ(program, 40);
    EXPECT_EQ(names, 2);
}

// The channel list names each channel's program in the song, at the tick or else anywhere, and
// choosing a channel shows that program.
TEST_F(ProgramWindowTest, TheChannelListShowsTheSongsProgramsAndChoosingOneShowsIt) {
    Use({Msg1(0, 0xC0, 0), NoteOn(10, 60, 90), NoteOff(20, 60)});
    ASSERT_EQ(MidiInsertTrack(Song(), 1), 1);
    // These programs are on another track than the one the window opens for, and the one on
    // channel 4 comes at 500, after the window's tick. The bank of channel 6 has no names.
    ASSERT_GT(Insert(Song(), 1, {Msg(500, 0xB4, 0, 121), Msg(500, 0xB4, 32, 1), Msg1(500, 0xC4, 30),
                                 Msg(0, 0xB6, 0, 121), Msg(0, 0xB6, 32, 50), Msg1(0, 0xC6, 2)}),
              0u);
    ClearHistory();
    std::vector<std::string> labels;
    ProgramView onChannel4{}, onChannel5{};
    Open(96, [&](Fl_Window* window) {
        for (int channel = 0; channel < 16; ++channel) labels.push_back(List(window, kChannelList)->text(channel));
        Pick(window, kChannelList, 4);
        onChannel4 = Seen(window);
        Pick(window, kChannelList, 5);
        onChannel5 = Seen(window);
        Press(window, kUiCancel);
    });
    ASSERT_EQ(labels.size(), 16u);
    EXPECT_EQ(labels[0], "Channel 00 (" + InstrumentName(0) + ")");
    // Bank 1 begins at name 128, so its program 30 is name 158.
    EXPECT_EQ(labels[4], "Channel 04 (" + InstrumentName(128 + 30) + ")");
    // A channel with no program in the song shows its number alone.
    EXPECT_EQ(labels[5], "Channel 05");
    EXPECT_EQ(labels[6], "Channel 06 (" + UiString(kUiUnnamedProgram) + ")");
    EXPECT_EQ(labels[9], UiString(kUiDrums));
    EXPECT_EQ(onChannel4, (ProgramView{"Insert Program", false, 4, 1, 30, 1}));
    // Channel 5 has no program, so the bank and program shown for channel 4 must not stay behind.
    // The title remains Insert, because track 0 has no program at tick 96.
    EXPECT_EQ(onChannel5, (ProgramView{"Insert Program", false, 5, 0, -1, 0}));
}

TEST_F(ProgramWindowTest, DeleteRemovesTheProgramWithItsBankSelectsAsOneStep) {
    const std::vector<Ev> before = {Msg(0, 0xB0, 0, 121), Msg1(0, 0xC0, 1),     Msg(96, 0xB3, 0, 121),
                                    Msg(96, 0xB3, 32, 2), Msg1(96, 0xC3, 40),   NoteOn(100, 60, 90, 3),
                                    NoteOff(110, 60, 3)};
    Use(before);
    Open(96, [](Fl_Window* window) { Press(window, kUiDelete); });
    // The three events at 96 go together. The notes after them return from channel 3 to channel 0,
    // that of the program now in force.
    EXPECT_EQ(Body(), (std::vector<Ev>{Msg(0, 0xB0, 0, 121), Msg1(0, 0xC0, 1), NoteOn(100, 60, 90, 0),
                                       NoteOff(110, 60, 0)}));
    EXPECT_EQ(g_document.history.undo.size(), 1u);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Body(), before);
}

TEST_F(ProgramWindowTest, TheKeyboardMovesWithTabConfirmsWithEnterAndCancelsWithEscape) {
    const std::vector<Ev> before = {Msg(96, 0xB1, 0, 121), Msg(96, 0xB1, 32, 0), Msg1(96, 0xC1, 5)};
    Use(before);
    std::vector<Fl_Widget*> focus, expected;
    int width = 0, height = 0;
    Open(96, [&](Fl_Window* window) {
        width = window->w(), height = window->h();
        expected = {List(window, kChannelList), List(window, kBankList), List(window, kProgramList),
                    ButtonLabelled(window, UiString(kUiDelete))};
        for (size_t i = 0; i < expected.size(); ++i) {
            // The focus is noted before each Tab, so the first entry is where the focus stands on
            // opening.
            focus.push_back(Fl::focus());
            PressKey(window, FL_Tab);
        }
        // The pick makes sure that Escape has a change to throw away; Enter stores the same pick
        // in the second window below.
        Pick(window, kProgramList, 6);
        PressKey(window, FL_Escape);
    });
    // The widgets' addresses are compared and not the widgets themselves, so this works after the
    // window has closed.
    EXPECT_EQ(focus, expected);
    EXPECT_EQ(width, 248);
    EXPECT_EQ(height, 116);
    EXPECT_EQ(Body(), before);
    Open(96, [](Fl_Window* window) {
        Pick(window, kProgramList, 6);
        PressKey(window, FL_Enter);
    });
    EXPECT_EQ(Body(), (std::vector<Ev>{Msg(96, 0xB1, 0, 121), Msg(96, 0xB1, 32, 0), Msg1(96, 0xC1, 6)}));
    EXPECT_EQ(g_document.history.undo.size(), 1u);
}

TEST_F(ProgramWindowTest, AClickOnTheStripOpensTheWindowForItsTick) {
    Use({Msg(96, 0xB1, 0, 121), Msg(96, 0xB1, 32, 0), Msg1(96, 0xC1, 5)});
    // The strip has to show programs, or the click would be meant for events of another kind.
    g_view.eventCategory = kCategoryProgram;
    const int x = TickToX(96), y = g_view.strip.top + 5;
    std::string title;
    // Set up before the mouse calls, because the window runs its own event loop inside them.
    WhenModalOpens([&](Fl_Window* window) {
        title = window->label();
        Press(window, kUiCancel);
    });
    OnMouseMove(x, y, false, false);
    OnLeftButtonDown(x, y);
    OnLeftButtonUp();
    EXPECT_TRUE(ModalActed());
    EXPECT_EQ(title, UiString(kUiChangeProgram));
}

}  // namespace
