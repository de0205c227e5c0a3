/*
 * Runs the editor's file and track commands on the global song, with the dialogs answered from a
 * script instead of a user. A test queues its answers with ModalScript, starts a command through
 * RunCommand or a direct call such as SaveSong, and then reads from Asked() which dialogs came up.
 * What the command did is checked in the state that the commands share: g_document for the path,
 * the saved flag and the undo history, g_view for the selected track, and Song() for the music.
 * The script has to be set before the command, with its answers in the order in which the dialogs
 * will appear.
 */
#include "shell_support.h"

#include "help_window.h"
#include "meta_texts.h"
#include "new_tracks.h"
#include "undo_history.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileCommandsTest : public EditorTest {
protected:
    // Holds the dialogs since the last ModalScript call, oldest first, because setting a script
    // also starts the log again. Check the size before indexing, as the tests do with ASSERT_EQ.
    const std::vector<ModalRecord>& Asked() const { return ModalScriptLog(); }
};

ModalScriptAnswer Button(int button) { return ModalScriptAnswer{button, ""}; }
// The path is what the file dialog returns. An empty one stands for a cancelled dialog, even
// though the button is still kAnswerOk.
ModalScriptAnswer File(const std::string& path) { return ModalScriptAnswer{kAnswerOk, path}; }

// One track named "Lead" with key 60 (3C) held for 0x10 = 16 ticks, which is one quarter note at
// division 16.
const Bytes kFormatOneSong = Smf(1, 16, {Hex(MetaHex(0x03, "Lead") + " 00 90 3C 40  10 80 3C 00  00 FF 2F 00")});

TEST_F(FileCommandsTest, NewSongHoldsTheTenStartEvents) {
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_DIVISION), 16u);
    ASSERT_EQ(TrackCount(), 1u);
    // Ten events and the end of the track.
    EXPECT_EQ(MidiTrackGet(Song(), 0, MIDI_TRACK_EVENT_COUNT), 11u);
    EXPECT_EQ(ReadMetaText(0, MIDI_FLAG_TRACK_NAME), UiString(31));
    EXPECT_EQ(ReadMetaText(0, MIDI_FLAG_COPYRIGHT), UiString(30));
    // Microseconds per quarter note: 60,000,000 / 500,000 gives 120 beats a minute.
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_TEMPO), 500000u);
    EXPECT_TRUE(g_document.saved);
    EXPECT_TRUE(g_document.currentPath.empty());
}

TEST_F(FileCommandsTest, SaveOnANewSongAsksForAFileThenWritesThere) {
    // The name has no extension, so that the test can see one being added.
    std::string path = scratch_.File("first");
    ModalScript({File(path)});
    // A new song counts as saved, so the flag is cleared by hand; otherwise the check after the
    // save would prove nothing.
    g_document.saved = false;
    RunCommand(kCmdSave);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].kind, ModalRecord::SaveFile);
    // For a file dialog, the logged text is the place where it starts. A song without a path
    // starts in the home folder.
    EXPECT_EQ(Asked()[0].text, HomeFolder());
    EXPECT_EQ(g_document.currentPath, path + ".mid");  // the default extension is added
    EXPECT_TRUE(FileExists(path + ".mid"));
    EXPECT_TRUE(g_document.saved);
}

TEST_F(FileCommandsTest, SaveOnAnOpenedSongWritesWithoutADialogAndSaveAsAlwaysAsks) {
    std::string path = WriteSong("song.mid", kFormatOneSong);
    ASSERT_TRUE(OpenSongFile(path));
    RunCommand(kCmdAddTrack);
    // The empty script clears the log, so a dialog raised by Save would show up as its only entry.
    ModalScript({});
    RunCommand(kCmdSave);
    EXPECT_TRUE(Asked().empty());
    EXPECT_TRUE(g_document.saved);
    // Reading the file into a second song proves that the edit reached the disk: the one track of
    // kFormatOneSong plus the added one makes 2. The test owns this song and has to close it.
    MidiSong* reread = nullptr;
    ASSERT_TRUE(MidiOpen(path.c_str(), MIDI_DEVICE_NONE, &reread));
    EXPECT_EQ(MidiGet(reread, MIDI_SONG_TRACK_COUNT), 2u);
    MidiClose(reread);

    std::string other = scratch_.File("other.mid");
    ModalScript({File(other)});
    RunCommand(kCmdSaveAs);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].kind, ModalRecord::SaveFile);
    EXPECT_EQ(Asked()[0].text, path);  // the dialog starts at the song's file
    EXPECT_EQ(g_document.currentPath, other);
}

// Saving onto a link whose file is not there yet makes that file; the link stays.
TEST_F(FileCommandsTest, SavingOntoADanglingLinkMakesTheFileItNames) {
    const std::string link = scratch_.File("link.mid");
    // The target is relative, so it is resolved from the link's own folder and the new file
    // appears in the scratch folder.
    ASSERT_EQ(symlink("named.mid", link.c_str()), 0);
    ModalScript({File(link)});
    RunCommand(kCmdSaveAs);
    EXPECT_TRUE(g_document.saved);
    EXPECT_EQ(g_document.currentPath, link);
    struct stat info;
    // lstat looks at the link itself. stat would follow it to the new file and could not tell
    // whether the link had been replaced.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    const Bytes file = ReadFile(scratch_.File("named.mid"));
    // Guards the four-byte range taken below, which would run past the end of a shorter file.
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), Hex("\"MThd\""));
}

TEST_F(FileCommandsTest, YesThenCancellingTheSaveDialogCancelsTheCommand) {
    MidiSong* before = Song();
    g_document.saved = false;
    // Yes answers the save question. The song has no path, so a file dialog follows, and the empty
    // path cancels it and the whole command with it.
    ModalScript({Button(kAnswerYes), File("")});
    RunCommand(kCmdNew);
    ASSERT_EQ(Asked().size(), 2u);
    EXPECT_EQ(Asked()[0].caption, UiString(27));
    // The same pointer means that the song was not replaced.
    EXPECT_EQ(Song(), before);
    EXPECT_FALSE(g_document.saved);
}

TEST_F(FileCommandsTest, AnswersToTheSaveQuestion) {
    struct Case {
        int answer;
        bool replaced;
    };
    for (const Case& c : {Case{kAnswerNo, true}, Case{kAnswerCancel, false}}) {
        // Taken again on each pass, because the No case puts a new song in place of the old one.
        MidiSong* before = Song();
        g_document.saved = false;
        ModalScript({Button(c.answer)});
        EXPECT_EQ(NewSong(), c.replaced ? 1 : 0);
        EXPECT_EQ(Song() != before, c.replaced) << c.answer;
        EXPECT_EQ(Asked().size(), 1u);
    }
}

TEST_F(FileCommandsTest, FailedSaveIsReportedAndTheSongStaysUnsaved) {
    // The folder does not exist, so the file cannot be created there.
    std::string unwritable = scratch_.File("missing-folder/song.mid");
    g_document.saved = false;
    // The second answer closes the error message that follows the failed write.
    ModalScript({File(unwritable), Button(kAnswerOk)});
    EXPECT_EQ(SaveSong(""), 0);
    ASSERT_EQ(Asked().size(), 2u);
    EXPECT_EQ(Asked()[1].kind, ModalRecord::Message);
    EXPECT_EQ(Asked()[1].caption, UiString(29));
    EXPECT_EQ(Asked()[1].icon, ModalIcon::Error);
    EXPECT_NE(Asked()[1].text.find(unwritable), std::string::npos);
    EXPECT_FALSE(g_document.saved);
    // The title carries this text while there are unsaved changes; a song opened as saved is
    // checked for its absence further down.
    EXPECT_NE(TitleText().find(UiString(44)), std::string::npos);

    // Answering Yes to the save question with a save that fails keeps the changes too.
    MidiSong* before = Song();
    // Three dialogs in a row: the save question, the file dialog and the error message. The failed
    // save has to stop NewSong before it drops the song.
    ModalScript({Button(kAnswerYes), File(unwritable), Button(kAnswerOk)});
    EXPECT_EQ(NewSong(), 0);
    EXPECT_EQ(Song(), before);
}

TEST_F(FileCommandsTest, TheOnlyTrackCannotBeRemoved) {
    // The confirmation comes first and the refusal only after Yes, so two answers are needed.
    ModalScript({Button(kAnswerYes), Button(kAnswerOk)});
    RunCommand(kCmdRemoveTrack);
    ASSERT_EQ(Asked().size(), 2u);
    EXPECT_EQ(Asked()[0].caption, UiString(24));
    EXPECT_EQ(Asked()[1].text, UiString(25));
    EXPECT_EQ(TrackCount(), 1u);
    EXPECT_TRUE(g_document.saved);
}

TEST_F(FileCommandsTest, AddedTracksAreNamedAndNumberedAndRemovingTheLastSelectsTheOneBefore) {
    RunCommand(kCmdAddTrack);
    RunCommand(kCmdAddTrack);
    RunCommand(kCmdAddTrack);
    ASSERT_EQ(TrackCount(), 4u);
    EXPECT_EQ(g_view.currentTrack, 3);
    EXPECT_EQ(ReadMetaText(3, MIDI_FLAG_TRACK_NAME), UiString(22) + "4");
    uint8_t number[256];
    ASSERT_EQ(AccessMetaEvent(kMetaRead, 3, kWholeTrack, MIDI_FLAG_SEQUENCE_NUMBER, number, sizeof number), 1);
    // The sequence number is two bytes, high byte first, and counts from zero: the fourth track
    // holds 00 03.
    EXPECT_EQ(number[0], 0);
    EXPECT_EQ(number[1], 3);
    EXPECT_FALSE(g_document.saved);

    ModalScript({Button(kAnswerNo)});
    RunCommand(kCmdRemoveTrack);
    EXPECT_EQ(TrackCount(), 4u);

    // Removing a track from the middle moves the later ones down, so index 1 then holds the track
    // named with "3". Names stay with their tracks.
    SelectTrack(1);
    ModalScript({Button(kAnswerYes)});
    RunCommand(kCmdRemoveTrack);
    ASSERT_EQ(TrackCount(), 3u);
    EXPECT_EQ(ReadMetaText(1, MIDI_FLAG_TRACK_NAME), UiString(22) + "3");
    SelectTrack(2);
    ModalScript({Button(kAnswerYes)});
    RunCommand(kCmdRemoveTrack);
    EXPECT_EQ(TrackCount(), 2u);
    EXPECT_EQ(g_view.currentTrack, 1);
    // Sequence numbers, unlike names, follow the position: the track left at index 1 was added as
    // number 2 and now reads 1.
    for (uint16_t track = 0; track < 2; ++track) {
        AccessMetaEvent(kMetaRead, track, kWholeTrack, MIDI_FLAG_SEQUENCE_NUMBER, number, sizeof number);
        EXPECT_EQ(number[1], track);
    }
}

// The split is part of opening, not an edit: the song opens as saved, on its first track with
// notes, with nothing to undo, and closing asks nothing; a save writes the tracks as format 1.
// A song that holds all the tracks it can takes no more, and Add Track says why.
TEST_F(FileCommandsTest, AddTrackOnASongOfTheMostTracksSaysWhy) {
    // Each track holds nothing but its end event, which is enough to reach the limit.
    const std::vector<Bytes> bodies(kMaxSongTracks, Hex("00 FF 2F 00"));
    ASSERT_TRUE(OpenSongFile(WriteSong("full.mid", Smf(1, 96, bodies))));
    ModalScript({Button(kAnswerOk)});
    RunCommand(kCmdAddTrack);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].text, UiString(kUiTooManyTracks));
    EXPECT_EQ(Asked()[0].icon, ModalIcon::Information);
    EXPECT_EQ(TrackCount(), kMaxSongTracks);
    EXPECT_TRUE(g_document.saved);
}

TEST_F(FileCommandsTest, OpeningAFormatZeroFileSplitsItByChannel) {
    // Notes on channels 1, 10 and 4, in that order in the file, after a track name and a tempo.
    const Bytes formatZero = Smf(0, 96, {Hex(MetaHex(0x03, "All") +
                                             " 00 FF 51 03 07 A1 20"
                                             " 00 90 3C 40  00 99 24 40  00 93 40 40"
                                             " 10 80 3C 00  00 89 24 00  00 83 40 00"
                                             " 00 FF 2F 00")});
    std::string path = WriteSong("zero.mid", formatZero);
    ModalScript({File(path), Button(kAnswerOk)});
    RunCommand(kCmdOpen);
    EXPECT_EQ(g_document.currentPath, path);
    // One track for the name and the tempo, and one for each of the three channels.
    ASSERT_EQ(TrackCount(), 4u);
    EXPECT_EQ(ReadMetaText(0, MIDI_FLAG_TRACK_NAME), "All");
    // The new tracks are ordered by channel, not by first appearance: 1, 4, 10, where the file has
    // 1, 10, 4.
    const uint8_t firstStatus[] = {0x90, 0x93, 0x99};
    for (uint32_t track = 1; track < 4; ++track)
        EXPECT_EQ(MidiEventGet(Song(), track, 0, MIDI_EVENT_STATUS), firstStatus[track - 1]) << track;
    EXPECT_EQ(Asked().size(), 1u);  // the file dialog alone
    EXPECT_TRUE(g_document.saved);
    EXPECT_EQ(TitleText().find(UiString(44)), std::string::npos);
    EXPECT_EQ(g_view.currentTrack, 1);
    EXPECT_FALSE(CanUndo());
    // With the song saved, this returns 1 without asking, so the log still holds only the file
    // dialog.
    EXPECT_EQ(ConfirmDiscard(UiString(45)), 1);
    EXPECT_EQ(Asked().size(), 1u);

    // The first edit is the one step to undo, back to the song as saved.
    RunCommand(kCmdAddTrack);
    EXPECT_FALSE(g_document.saved);
    ASSERT_TRUE(Undo());
    EXPECT_FALSE(CanUndo());
    EXPECT_TRUE(g_document.saved);
    EXPECT_EQ(TrackCount(), 4u);

    ASSERT_EQ(SaveSong(path), 1);
    const Bytes file = ReadFile(path);
    // Skips the chunk name and length, four bytes each. Format and track count follow, two bytes
    // each with the high byte first.
    EXPECT_EQ(Bytes(file.begin() + 8, file.begin() + 12), Hex("00 01 00 04"));  // format 1, 4 tracks
}

// The grid, not a note about the resolution, is the answer to a fine division: opening asks
// nothing more and changes nothing.
TEST_F(FileCommandsTest, OpeningASongOfDivision960AsksNothingAndKeepsIt) {
    // The delta time 87 40 is a variable-length number: 7 * 128 + 64 = 960 ticks, one quarter note
    // at this division.
    const std::string path = WriteSong("fine.mid", Smf(1, 960, {Hex("00 90 3C 40  87 40 80 3C 00  00 FF 2F 00")}));
    ModalScript({File(path)});
    RunCommand(kCmdOpen);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].kind, ModalRecord::OpenFile);
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_DIVISION), 960u);
    EXPECT_EQ(MidiEventGet(Song(), 0, 1, MIDI_EVENT_TICK), 960u);
    EXPECT_TRUE(g_document.saved);
}

TEST_F(FileCommandsTest, OpeningAFormatOneFileKeepsItsTracks) {
    std::string path = WriteSong("one.mid", kFormatOneSong);
    ASSERT_TRUE(OpenSongFile(path));
    EXPECT_EQ(TrackCount(), 1u);
    EXPECT_TRUE(g_document.saved);
    EXPECT_EQ(g_view.keyPosition, 64);
    EXPECT_EQ(g_view.zoomPercent, 100);
}

TEST_F(FileCommandsTest, AFileThatCannotBeReadLeavesTheSongAndPath) {
    std::string path = WriteSong("broken.mid", Hex("\"not a midi file\""));
    MidiSong* before = Song();
    ModalScript({File(path), Button(kAnswerOk)});
    RunCommand(kCmdOpen);
    ASSERT_EQ(Asked().size(), 2u);
    // The message is built from a heading, a blank line, the path and the reason, each part
    // checked in its place.
    EXPECT_EQ(Asked()[1].text, UiString(36) + "\n\n" + path + "\n" + UiString(kUiNotMidiFile));  // readable: its own reason
    EXPECT_EQ(Asked()[1].caption, UiString(29));
    // The song in the editor may be given up only once the new file has been read.
    EXPECT_EQ(Song(), before);
    EXPECT_TRUE(g_document.currentPath.empty());
}

// Quitting closes the windows that stay open beside the main one too (the user guide here), so
// that the program ends.
TEST_F(FileCommandsTest, QuittingClosesEveryWindow) {
    ShowMainWindow();
    ShowHelpPage(DataFile("help.html"));
    ASSERT_NE(HelpWindow(), nullptr);
    ASSERT_TRUE(HelpWindow()->shown());
    RequestClose();
    // FLTK's event loop ends when no window is shown, so one left open would keep the program
    // running.
    EXPECT_EQ(Fl::first_window(), nullptr);
}

TEST_F(FileCommandsTest, ClosingAsksWithTheQuitCaption) {
    g_document.saved = false;
    ModalScript({Button(kAnswerCancel)});
    RequestClose();
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].caption, UiString(45));
    // Cancel has to leave the song in place, since the editor goes on using it.
    EXPECT_NE(Song(), nullptr);
}

}  // namespace
