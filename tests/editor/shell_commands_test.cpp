/*
 * Drives the editor's toolbar commands by their ids and checks what they leave behind. A typical
 * test opens a small song built from hex bytes, calls RunCommand, then compares three places that
 * must agree: the view and document state in g_view and g_document, the values the MIDI library
 * reports for Song(), and what the controls show. Commands that open a box block until it is
 * answered, so ModalScript or AnswerNextInputBox has to be called before RunCommand. Tests that
 * depend on the event loop turn it themselves with Fl::wait, for a bounded number of passes.
 */
#include "shell_support.h"

#include "division_combo.h"
#include "help_window.h"
#include "menu_bar.h"
#include "meta_texts.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>

namespace {

class CommandsTest : public EditorTest {
protected:
    // Three tracks named A, B and C with sequence numbers 0, 1 and 2.
    void OpenThreeTracks() {
        // Track C is written without a sequence number event, while A and B carry theirs as a
        // two-byte payload. The track number tests depend on that gap, so do not add the event
        // here.
        ASSERT_TRUE(OpenSongFile(WriteSong("three.mid", Smf(1, 16, {
            Hex("00 FF 00 02 00 00 " + MetaHex(0x03, "A") + " 00 FF 2F 00"),
            Hex("00 FF 00 02 00 01 " + MetaHex(0x03, "B") + " 00 FF 2F 00"),
            Hex(MetaHex(0x03, "C") + " 00 FF 2F 00")}))));
    }
    std::string Name(uint16_t track) const { return ReadMetaText(track, MIDI_FLAG_TRACK_NAME); }
    // Setting value() on an Fl_Choice does not run its callback, so the command has to be run
    // afterwards, as it would be after a pick by the user.
    void Select(int id, int entry) {
        static_cast<Fl_Choice*>(Control(id))->value(entry);
        RunCommand(id);
    }
};

TEST_F(CommandsTest, SoloTwiceOnTheSameTrackTurnsItOff) {
    RunCommand(kCmdSolo);
    // Track 0 is a valid solo track, so "no solo" cannot be 0; the library reports it as
    // MIDI_FAILURE, which the second run must bring back.
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_SOLO_TRACK), 0u);
    EXPECT_TRUE(ButtonChecked(kCmdSolo));
    RunCommand(kCmdSolo);
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_SOLO_TRACK), MIDI_FAILURE);
    EXPECT_FALSE(ButtonChecked(kCmdSolo));
}

TEST_F(CommandsTest, MuteAndLoopToggleAndShowTheirState) {
    for (int id : {kCmdMute, kCmdLoop}) {
        RunCommand(id);
        EXPECT_TRUE(ButtonChecked(id)) << id;
        RunCommand(id);
        EXPECT_FALSE(ButtonChecked(id)) << id;
    }
    EXPECT_EQ(MidiTrackGet(Song(), 0, MIDI_TRACK_MUTED), 0u);
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_LOOP), 0u);
}

TEST_F(CommandsTest, ModeAndCategoryButtonsCheckExactlyOne) {
    RunCommand(34);
    RunCommand(kCategoryMarker);
    EXPECT_EQ(g_view.noteLengthMode, 34);
    EXPECT_EQ(g_view.eventCategory, kCategoryMarker);
    // The ids from kModeSelect to kCategoryOther are walked as one range holding two groups. One
    // button of each group may be checked, so picking a category must not clear the mode picked
    // before it.
    for (int id = kModeSelect; id <= kCategoryOther; ++id)
        EXPECT_EQ(ButtonChecked(id), id == 34 || id == kCategoryMarker) << id;
}

TEST_F(CommandsTest, TrackNumberWithAnEmptyTextSwapsWithTrackZero) {
    OpenThreeTracks();
    SelectTrack(2);
    std::string shown;
    // An empty answer counts as 0, so track 2 (C) changes places with track 0 (A) and the order
    // becomes C, B, A. The selection follows the moved track to 0.
    AnswerNextInputBox(BoxAnswer::OkButton, "", &shown);
    RunCommand(kCmdTrackNumber);
    EXPECT_EQ(shown, "-1");  // track C has no sequence number
    EXPECT_EQ(g_view.currentTrack, 0);
    EXPECT_EQ(Name(0), "C");
    EXPECT_EQ(Name(2), "A");
    uint8_t number[256];
    for (uint16_t track = 0; track < 3; ++track) {
        ASSERT_EQ(AccessMetaEvent(kMetaRead, track, kWholeTrack, MIDI_FLAG_SEQUENCE_NUMBER, number, sizeof number), 1);
        // The number is stored high byte first, so number[1] is the low byte, enough for 0 to 2.
        // After the swap the numbers match the new positions, and C has gained one it did not have
        // in the file.
        EXPECT_EQ(number[1], track);
    }
    EXPECT_FALSE(g_document.saved);
}

TEST_F(CommandsTest, TrackNumberCases) {
    struct Case {
        const char* typed;
        BoxAnswer answer;
        uint16_t currentAfter;
        const char* order;  // track names after the command
        size_t messages;
    };
    const Case cases[] = {
        {"2", BoxAnswer::OkButton, 2, "ACB", 0},      // B (track 1) and C swap places
        {"3", BoxAnswer::OkButton, 1, "ABC", 1},      // no track 3: refused with a message
        {"65538", BoxAnswer::EnterKey, 2, "ACB", 0},  // the low 16 bits: 2
        {"0", BoxAnswer::EscapeKey, 1, "ABC", 0},     // cancelled
    };
    for (const Case& c : cases) {
        // The song is opened afresh so that a swap in one case does not change the starting order
        // of the next.
        OpenThreeTracks();
        SelectTrack(1);
        // The script is set after the song is open, so the log checked below counts what the
        // command itself shows.
        ModalScript({ModalScriptAnswer{kAnswerOk, ""}});
        std::string shown;
        AnswerNextInputBox(c.answer, c.typed, &shown);
        RunCommand(kCmdTrackNumber);
        EXPECT_EQ(shown, "1") << c.typed;
        EXPECT_EQ(g_view.currentTrack, c.currentAfter) << c.typed;
        EXPECT_EQ(Name(0) + Name(1) + Name(2), c.order) << c.typed;
        ASSERT_EQ(ModalScriptLog().size(), c.messages) << c.typed;
        if (c.messages) {
            EXPECT_EQ(ModalScriptLog()[0].text, UiString(52));
        }
    }
}

TEST_F(CommandsTest, TextCommandsEditTheirEvent) {
    struct Case {
        int command;
        uint16_t track;
        uint64_t flag;
        std::string before;
    };
    OpenThreeTracks();
    SelectTrack(1);
    const Case cases[] = {
        {kCmdCopyright, 0, MIDI_FLAG_COPYRIGHT, ""},
        {kCmdTrackName, 1, MIDI_FLAG_TRACK_NAME, "B"},
        {kCmdInstrumentName, 1, MIDI_FLAG_INSTRUMENT_NAME, ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        AnswerNextInputBox(BoxAnswer::OkButton, "Edited", &shown);
        RunCommand(c.command);
        EXPECT_EQ(shown, c.before) << c.command;
        EXPECT_EQ(ReadMetaText(c.track, c.flag), "Edited") << c.command;
    }
    // The track box must show the new name straight after the command, without the track being
    // selected again.
    EXPECT_STREQ(static_cast<Fl_Choice*>(Control(kComboTrack))->text(1), "Edited");

    AnswerNextInputBox(BoxAnswer::EscapeKey, "Dropped");
    RunCommand(kCmdTrackName);
    EXPECT_EQ(Name(1), "Edited");
}

TEST_F(CommandsTest, ToEndOfASongShorterThanTheViewGoesToZero) {
    // With 1000 ticks visible, the song's length less the view would be below zero, and the scroll
    // must stop at 0. Starting from 50 makes sure the command really moved it.
    g_view.visibleTicks = 1000;
    SetScrollTick(50);
    RunCommand(kCmdToEnd);
    EXPECT_EQ(g_view.scrollTick, 0);
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_POSITION_TICKS), 0u);
}

TEST_F(CommandsTest, ToEndLeavesTheLastViewOfTheSongAndRewindReturns) {
    // The delta 87 68 is a variable-length number: 7 * 128 + 104 = 1000 ticks between note on and
    // note off.
    ASSERT_TRUE(OpenSongFile(WriteSong("long.mid", Smf(1, 16, {Hex("00 90 3C 40  87 68 80 3C 00  00 FF 2F 00")}))));
    g_view.visibleTicks = 200;  // the song ends at tick 1000
    RunCommand(kCmdToEnd);
    // The view starts at the length less what is visible, 1000 - 200 = 800, and the play position
    // goes to the same tick.
    EXPECT_EQ(g_view.scrollTick, 800);
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_POSITION_TICKS), 800u);
    RunCommand(kCmdRewind);
    EXPECT_EQ(g_view.scrollTick, 0);
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_POSITION_TICKS), 0u);
}

TEST_F(CommandsTest, CombosSetTheViewState) {
    RunCommand(kCmdAddTrack);
    Select(kComboTrack, 0);
    EXPECT_EQ(g_view.currentTrack, 0);
    Select(kComboZoom, 39);
    EXPECT_EQ(g_view.zoomPercent, 200);
    // Entries of the lane box are not controller numbers: entry 9 is controller 7 and entry 1 is
    // pitch bend. A change to the order of that list has to be matched here.
    Select(kComboLane, 9);
    EXPECT_EQ(g_view.controllerLane, 7);
    Select(kComboLane, 1);
    EXPECT_EQ(g_view.controllerLane, kLanePitchBend);
    EXPECT_TRUE(RedrawPending());
}

TEST_F(CommandsTest, TheGridBoxSetsTheGridAndShowsIt) {
    EXPECT_EQ(SelectedEntry(kComboGrid), kGrid16);
    // A GridId is used directly as the index of its entry, so the enum and the list in the box
    // must keep the same order.
    for (GridId grid : {kGrid8Triplet, kGridOff, kGrid64Dotted}) {
        Select(kComboGrid, grid);
        EXPECT_EQ(g_view.grid, grid);
    }
    SetGrid(kGrid32);
    RefreshToolbar();
    EXPECT_EQ(SelectedEntry(kComboGrid), kGrid32);
}

// At the window's smallest width, 640 pixels, every control of the toolbar shows whole and none
// covers another or the menu bar.
TEST_F(CommandsTest, TheToolbarFitsTheSmallestWindowWithoutOverlaps) { ExpectToolbarFits(kSmallestWindowWidth); }

TEST_F(CommandsTest, TrackBoxListsEveryTrackEvenWithEqualOrEmptyNames) {
    // Names like these are awkward for an FLTK menu: adding by label replaces an item of the same
    // name, a slash opens a submenu and an ampersand marks a shortcut letter.
    ASSERT_TRUE(OpenSongFile(WriteSong("same.mid", Smf(1, 16, {
        Hex(MetaHex(0x03, "Same") + " 00 FF 2F 00"),
        Hex(MetaHex(0x03, "Same") + " 00 C9 00  00 FF 2F 00"),
        Hex("00 FF 2F 00"),
        Hex(MetaHex(0x03, "a/b & c") + " 00 FF 2F 00")}))));
    auto* tracks = static_cast<Fl_Choice*>(Control(kComboTrack));
    // size() also counts the menu's terminating empty item, hence the 1 taken off.
    ASSERT_EQ(tracks->size() - 1, 4);
    EXPECT_STREQ(tracks->text(0), "Same");
    EXPECT_EQ(std::string(tracks->text(1)).rfind("Same (", 0), 0u);  // channel 9 found
    EXPECT_STREQ(tracks->text(2), "");
    // The ampersand is doubled in the stored label, which FLTK draws as a single one; the slash
    // stays part of the name.
    EXPECT_STREQ(tracks->text(3), "a/b && c");
    Select(kComboTrack, 3);
    EXPECT_EQ(g_view.currentTrack, 3);
}

TEST_F(CommandsTest, DivisionBoxShowsTheSongsDivision) {
    struct Case {
        uint16_t division;
        int entry;
    };
    // 16 and 96 are entries 0 and 5 of the box. 100 and 3216 are not listed, so no entry is
    // selected (-1), but the text must still give the song's own number.
    for (const Case& c : {Case{16, 0}, Case{96, 5}, Case{100, -1}, Case{3216, -1}}) {
        std::string path = WriteSong("division.mid", Smf(1, c.division, {Hex("00 FF 2F 00")}));
        ASSERT_TRUE(OpenSongFile(path));
        EXPECT_EQ(DivisionEntry(Control(kComboDivision)), c.entry) << c.division;
        EXPECT_EQ(DivisionText(Control(kComboDivision)), std::to_string(c.division) + UiString(43));
    }
}

TEST_F(CommandsTest, RedrawRequestsAreCoalesced) {
    // Redraws left over from the set-up are worked off first, for at most 100 waits of 0.05
    // seconds, so that the pending state below comes from the two requests.
    for (int pass = 0; pass < 100 && RedrawPending(); ++pass) Fl::wait(0.05);
    ASSERT_FALSE(RedrawPending());
    RequestRedraw();
    RequestRedraw();
    EXPECT_TRUE(RedrawPending());
    for (int pass = 0; pass < 100 && RedrawPending(); ++pass) Fl::wait(0.05);
    EXPECT_FALSE(RedrawPending());
}

TEST_F(CommandsTest, FileAndTrackButtonsHandTheKeyboardToThePianoRollModeButtonsKeepIt) {
    Fl_Widget* mode = Control(34);
    // The button takes the focus first, so the check after command 34 shows that the command left
    // it there.
    mode->take_focus();
    RunCommand(34);
    EXPECT_EQ(Fl::focus(), mode);
    RunCommand(kCmdMute);
    EXPECT_EQ(Fl::focus(), ViewWidget());
}

// Help and the guide show in the program's own help window; nothing is handed to another program.
TEST_F(CommandsTest, HelpAboutAndDocumentation) {
    RunCommand(kCmdHelp);
    EXPECT_EQ(HelpPageShown(), DataFile("help.html"));
    RunCommand(kCmdDocumentation);
    EXPECT_EQ(HelpPageShown(), DataFile("documentation/index.html"));
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_TRUE(HelpWindow()->shown());
    RunCommand(kCmdAbout);
    const std::vector<ModalRecord>& asked = ModalScriptLog();
    // One entry after three commands: help and the guide opened no dialog, and About opened one.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, UiString(56));
}

TEST_F(CommandsTest, IdsOutsideTheCommandsDoNothing) {
    for (int id : {-1, 53, 54, 70000}) RunCommand(id);
    for (int id : {21, 29}) RunCommand(id);
    EXPECT_TRUE(g_document.saved);
    EXPECT_TRUE(ModalScriptLog().empty());
}

TEST_F(CommandsTest, PlayStartsFollowingAndStopEndsIt) {
    // 1000 ticks at 16 a quarter last about 31 seconds at the default tempo, so the song is still
    // playing when the checks run.
    ASSERT_TRUE(OpenSongFile(WriteSong("long.mid", Smf(1, 16, {Hex("00 90 3C 40  87 68 80 3C 00  00 FF 2F 00")}))));
    RunCommand(kCmdPlay);
    EXPECT_TRUE(ButtonChecked(kCmdPlay));
    EXPECT_TRUE(FollowingPlayback());
    RunCommand(kCmdStop);
    EXPECT_TRUE(ButtonChecked(kCmdStop));
    EXPECT_FALSE(ButtonChecked(kCmdPlay));
    // One more pass sees the change of state, then nothing runs while the song is stopped.
    for (int pass = 0; pass < 100 && FollowingPlayback(); ++pass) Fl::wait(0.05);
    EXPECT_FALSE(FollowingPlayback());
}

}  // namespace
