/*
 * Drives the signature window through its widgets and keys, and checks what it shows, what it
 * returns and what it leaves in the track. A test loads a song with UseEvents, then hands Open a
 * callback that works the window while it is modal; results are captured in local variables and
 * compared once Open has returned. The callback has to end by closing the window, with an accepted
 * Enter or with Escape. Two case tables feed parameterised tests, one that opens and cancels and
 * one that changes and confirms. Widgets are found by type and position, so the helpers depend on
 * the window's widget order.
 */
#include "view_test_support.h"

#include "meter_map.h"
#include "modal_window_support.h"
#include "number_field.h"
#include "signature_window.h"

#include <FL/Fl_Choice.H>
#include <FL/Fl_Round_Button.H>

namespace {

// The denominator is given as its power of two, as the MIDI event stores it: TimeSig(0, 6, 3) is
// 6/8, because 2 to the 3rd is 8.
Ev TimeSig(uint32_t tick, uint8_t numerator, uint8_t exponent, uint8_t clocks = 24, uint8_t thirtySeconds = 8) {
    return Meta(tick, 0x58, {numerator, exponent, clocks, thirtySeconds});
}
// Flats are negative sharps, stored as a two's complement byte: -3 for three flats becomes 0xFD.
Ev KeySig(uint32_t tick, int8_t sharps, bool minor) {
    return Meta(tick, 0x59, {static_cast<uint8_t>(sharps), static_cast<uint8_t>(minor ? 1 : 0)});
}

// The index counts only widgets of the requested type, so a number field added ahead of these two
// would shift both helpers.
NumberField* Numerator(Fl_Window* window) { return NthWidget<NumberField>(window, 0); }
NumberField* Denominator(Fl_Window* window) { return NthWidget<NumberField>(window, 1); }
Fl_Choice* KeyChoice(Fl_Window* window) { return NthWidget<Fl_Choice>(window, 0); }
// The radio buttons in the window's order: time, key; major, minor.
enum Radio : int { kTimeRadio, kKeyRadio, kMajorRadio, kMinorRadio };
Fl_Round_Button* RadioButton(Fl_Window* window, Radio radio) { return NthWidget<Fl_Round_Button>(window, radio); }

// setonly() switches the button on and its group's others off but runs no callback, so the
// callback is run by hand for the window to react as it does to a real click.
void Click(Fl_Window* window, Radio radio) {
    RadioButton(window, radio)->setonly();
    RadioButton(window, radio)->do_callback();
}

// Types `text` in place of a field's number.
void TypeInto(Fl_Window* window, NumberField* field, const std::string& text) {
    field->SelectAll();
    // Backspace clears the selected number even when `text` is empty, which is how the refused
    // cases get an empty field.
    PressKey(window, FL_BackSpace);
    TypeKeys(window, text);
}

// What the window showed as it opened.
struct SignatureView {
    std::string title, numerator, denominator, key;
    bool timeChosen = false, kindsActive = false;
    // Compares every field, so a new member has to be added here and to the printer below, or a
    // difference in it goes unnoticed.
    bool operator==(const SignatureView& o) const {
        return title == o.title && numerator == o.numerator && denominator == o.denominator && key == o.key &&
               timeChosen == o.timeChosen && kindsActive == o.kindsActive;
    }
};
std::ostream& operator<<(std::ostream& os, const SignatureView& v) {
    return os << "{" << v.title << ", " << v.numerator << "/" << v.denominator << ", " << v.key << ", time "
              << v.timeChosen << ", kinds active " << v.kindsActive << "}";
}

// Has to run while the window is open, as it reads the live widgets. text() is null when the
// choice has no entry selected, and a std::string cannot be built from null. The time button alone
// stands for both kind buttons in kindsActive.
SignatureView Seen(Fl_Window* window) {
    return SignatureView{window->label(),
                         Numerator(window)->value(),
                         Denominator(window)->value(),
                         KeyChoice(window)->text() ? KeyChoice(window)->text() : "",
                         RadioButton(window, kTimeRadio)->value() != 0,
                         RadioButton(window, kTimeRadio)->active_r() != 0};
}

class SignatureWindowTest : public ViewTest {
protected:
    // Replaces the song with one track of these events and its meter map.
    void UseEvents(const std::vector<Ev>& events) {
        Use(events);
        // Comes after Use, so that the map describes the new events and not those of the previous
        // song.
        RebuildMeterMap();
    }
    // Opens the window, lets `act` work it, checks that it ran and closed, and returns what the
    // window returned.
    bool Open(int64_t tick, uint64_t kind, std::function<void(Fl_Window*)> act) {
        // Registered before the window opens, because the opening call does not return until the
        // window is done with.
        WhenModalOpens(std::move(act));
        const bool changed = OpenSignatureWindow(MainWindow(), 0, tick, kind);
        EXPECT_TRUE(ModalActed());
        EXPECT_EQ(Fl::modal(), nullptr);
        return changed;
    }
};

struct OpenCase {
    const char* name;
    std::vector<Ev> before;
    int64_t tick;
    // Zero asks for a new signature whose kind is chosen in the window, the one case where the
    // kind buttons are active; a flag fixes the kind.
    uint64_t kind;
    SignatureView seen;
};

// Without a signature at the tick, the window starts from the one in force there.
const OpenCase kOpenCases[] = {
    {"ATimeSignatureAtTheTick", {TimeSig(0, 3, 2)}, 0, MIDI_FLAG_TIME_SIGNATURE,
     {"Change Time Signature", "3", "4", "C major", true, false}},
    {"ATimeSignatureInForce", {TimeSig(0, 6, 3)}, 192, MIDI_FLAG_TIME_SIGNATURE,
     {"Insert Time Signature", "6", "8", "C major", true, false}},
    {"NoSignaturesAt4By4AndCMajor", {}, 96, 0, {"Insert Signature", "4", "4", "C major", true, true}},
    // A new signature where one stands changes it, and says so.
    {"ANewOneWhereATimeSignatureStands", {TimeSig(96, 3, 2)}, 96, 0,
     {"Change Time Signature", "3", "4", "C major", true, true}},
    {"ANewOneWhereAKeySignatureStands", {KeySig(96, 2, false)}, 96, 0,
     {"Change Key Signature", "4", "4", "D major", false, true}},
    {"AKeySignatureAtTheTick", {KeySig(96, -3, true)}, 96, MIDI_FLAG_KEY_SIGNATURE,
     {"Change Key Signature", "4", "4", "C minor", false, false}},
    {"AKeySignatureInForce", {KeySig(0, 2, false), KeySig(480, 4, true)}, 96, MIDI_FLAG_KEY_SIGNATURE,
     {"Insert Key Signature", "4", "4", "D major", false, false}},
};

class SignatureWindowOpenTest : public SignatureWindowTest, public ::testing::WithParamInterface<OpenCase> {};

// The captured view is compared after the window has closed, and Escape has to give both a false
// result and an untouched track.
TEST_P(SignatureWindowOpenTest, ShowsTheSignatureAndCancelChangesNothing) {
    const OpenCase& c = GetParam();
    UseEvents(c.before);
    SignatureView seen;
    EXPECT_FALSE(Open(c.tick, c.kind, [&](Fl_Window* window) {
        seen = Seen(window);
        PressKey(window, FL_Escape);
    }));
    EXPECT_EQ(seen, c.seen);
    // Equal lists before and after mean that no change is expected.
    ExpectStep(c.before, c.before);
}

// The case name becomes part of the test's name, so names have to be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Songs, SignatureWindowOpenTest, ::testing::ValuesIn(kOpenCases),
                         [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

struct ChangeCase {
    const char* name;
    std::vector<Ev> before;
    int64_t tick;
    uint64_t kind;
    // Works the widgets only; the test itself presses Enter afterwards.
    std::function<void(Fl_Window*)> choose;
    std::vector<Ev> after;
};

const ChangeCase kChangeCases[] = {
    {"ThreeFourToSixEightKeepsTheMetronomeBytes",
     {TimeSig(0, 3, 2, 36, 4)},
     0,
     MIDI_FLAG_TIME_SIGNATURE,
     [](Fl_Window* window) {
         TypeKeys(window, "6");  // the numerator is selected as the window opens
         // Tab selects the denominator as well, so the 8 replaces the old 4. It is stored as
         // exponent 3, while the bytes 36 and 4 stay.
         PressKey(window, FL_Tab);
         TypeKeys(window, "8");
     },
     {TimeSig(0, 6, 3, 36, 4)}},
    {"ANewTimeSignatureGets24And8",
     {TimeSig(0, 4, 2, 48, 16)},
     384,
     MIDI_FLAG_TIME_SIGNATURE,
     [](Fl_Window* window) {
         // Two steps down take 7 to 5. One step up takes the denominator from 16 to the next power
         // of two, 32, so 5/32 is stored with exponent 5. The new event has 24 and 8, not the 48
         // and 16 of the signature in force.
         TypeInto(window, Numerator(window), "7");
         PressKey(window, FL_Down);
         PressKey(window, FL_Down);
         TypeInto(window, Denominator(window), "16");
         PressKey(window, FL_Up);
     },
     {TimeSig(0, 4, 2, 48, 16), TimeSig(384, 5, 5)}},
    {"KeyThreeFlatsMinor",
     {},
     0,
     MIDI_FLAG_KEY_SIGNATURE,
     [](Fl_Window* window) {
         // Entries run from seven flats at 0 to seven sharps at 14, so an entry is its sharps plus
         // 7: entry 4 is -3. The click on minor has to keep this entry selected.
         KeyChoice(window)->value(4);
         Click(window, kMinorRadio);
     },
     {KeySig(0, -3, true)}},
    {"ANewSignatureOfTheKindChosen",
     {KeySig(0, 1, false)},
     96,
     0,
     [](Fl_Window* window) {
         // With no kind given and no signature at tick 96, the window opens on time, so the key
         // kind has to be chosen first.
         Click(window, kKeyRadio);
         KeyChoice(window)->value(14);
     },
     {KeySig(0, 1, false), KeySig(96, 7, false)}},
};

class SignatureWindowChangeTest : public SignatureWindowTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(SignatureWindowChangeTest, OkStoresTheSignatureAsOneStep) {
    const ChangeCase& c = GetParam();
    UseEvents(c.before);
    EXPECT_TRUE(Open(c.tick, c.kind, [&](Fl_Window* window) {
        c.choose(window);
        PressKey(window, FL_Enter);
    }));
    ExpectStep(c.before, c.after);
}

INSTANTIATE_TEST_SUITE_P(Songs, SignatureWindowChangeTest, ::testing::ValuesIn(kChangeCases),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

// Choosing the kind of a new signature, where a time signature stands, tells which OK does:
// changes the time signature, or inserts a key signature beside it.
TEST_F(SignatureWindowTest, TheTitleFollowsTheKindChosen) {
    UseEvents({TimeSig(96, 3, 2)});
    std::vector<std::string> titles;
    Open(96, 0, [&](Fl_Window* window) {
        // The window opens with the time kind chosen, so the key comes first: that way each click
        // has to change the title.
        for (Radio kind : {kKeyRadio, kTimeRadio}) {
            Click(window, kind);
            titles.push_back(window->label());
        }
        PressKey(window, FL_Escape);
    });
    EXPECT_EQ(titles, (std::vector<std::string>{UiString(kUiInsertKeySignature), UiString(kUiChangeTimeSignature)}));
}

TEST_F(SignatureWindowTest, TheKeysAreNamedInTheChosenMode) {
    UseEvents({});
    std::vector<std::string> names;
    Open(0, MIDI_FLAG_KEY_SIGNATURE, [&](Fl_Window* window) {
        for (Radio mode : {kMajorRadio, kMinorRadio}) {
            Click(window, mode);
            // Both ends, the middle and one entry between. The same entry is the same signature in
            // either mode: entry 4 has three flats, Eb major or C minor.
            for (int entry : {0, 4, 7, 14}) names.push_back(KeyChoice(window)->text(entry));
        }
        PressKey(window, FL_Escape);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"Cb major", "Eb major", "C major", "C# major", "Ab minor", "C minor",
                                               "A minor", "A# minor"}));
}

TEST_F(SignatureWindowTest, OkOfTheSameSignatureIsNoChange) {
    const std::vector<Ev> before = {TimeSig(0, 3, 2)};
    UseEvents(before);
    // Enter is accepted and closes the window, yet the result is false because 3/4 was already
    // there.
    EXPECT_FALSE(Open(0, MIDI_FLAG_TIME_SIGNATURE, [](Fl_Window* window) { PressKey(window, FL_Enter); }));
    ExpectStep(before, before);
}

struct RefusedCase {
    const char* numerator;
    const char* denominator;
    bool numeratorRefused;  // else the denominator
};

TEST_F(SignatureWindowTest, NumbersATimeSignatureCannotHoldAreRefused) {
    // The numerator is one byte and not zero, so 0 and 256 lie just outside 1 to 255. The
    // denominator has to be a power of two, which rules out 3, 12 and 0. An empty field is refused
    // in either place.
    const RefusedCase cases[] = {
        {"0", "4", true}, {"256", "4", true}, {"", "4", true},
        {"3", "3", false}, {"3", "12", false}, {"3", "0", false}, {"3", "", false},
    };
    const std::vector<Ev> before = {TimeSig(0, 3, 2)};
    UseEvents(before);
    for (const RefusedCase& c : cases) {
        bool stayedOpen = false, refusedFocused = false;
        EXPECT_FALSE(Open(0, MIDI_FLAG_TIME_SIGNATURE, [&](Fl_Window* window) {
            TypeInto(window, Numerator(window), c.numerator);
            TypeInto(window, Denominator(window), c.denominator);
            PressKey(window, FL_Enter);
            // Read between the refused Enter and the Escape; Escape is what finally lets Open
            // return.
            stayedOpen = window->shown() != 0;
            refusedFocused = Fl::focus() == (c.numeratorRefused ? Numerator(window) : Denominator(window));
            PressKey(window, FL_Escape);
        }));
        // One test runs all the cases, so the message names the one that failed.
        EXPECT_TRUE(stayedOpen) << c.numerator << "/" << c.denominator;
        EXPECT_TRUE(refusedFocused) << c.numerator << "/" << c.denominator;
    }
    ExpectStep(before, before);
}

TEST_F(SignatureWindowTest, WithoutAnOwnerOrATickNothingOpens) {
    UseEvents({});
    // Never expected to run. Should a window open after all, this closes it so the test can fail
    // at ModalActed instead of waiting.
    WhenModalOpens([](Fl_Window* window) { window->hide(); });
    EXPECT_FALSE(OpenSignatureWindow(nullptr, 0, 0, MIDI_FLAG_TIME_SIGNATURE));
    EXPECT_FALSE(OpenSignatureWindow(MainWindow(), 0, -1, MIDI_FLAG_TIME_SIGNATURE));
    EXPECT_FALSE(ModalActed());
}

}  // namespace
