#include "shell_support.h"

#include "../engine/engine_support.h"
#include "edit_bracket.h"
#include "meta_texts.h"
#include "note_operations.h"
#include "resolution_change.h"
#include "shortcuts.h"
#include "undo_history.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

#include <functional>

namespace {

// Three tracks in the engine's own order, each ending at its last event. Track 1 holds a
// system-exclusive block of 300 bytes, longer than an event's length field can show.
Bytes SysEx300() {
    Bytes event = Hex("00 F0 82 2C");  // 300 = 0x82 0x2C as a variable-length number
    for (int i = 0; i < 299; ++i) event.push_back(static_cast<uint8_t>(i & 0x7F));
    event.push_back(0xF7);
    return event;
}

Bytes ThreeTrackSong() {
    Bytes piano = Hex("00 FF 00 02 00 01 " + MetaHex(0x03, "Piano"));
    const Bytes sysex = SysEx300();
    piano.insert(piano.end(), sysex.begin(), sysex.end());
    const Bytes notes = Hex("00 C0 05  00 90 3C 40  60 80 3C 00  00 90 40 50  60 80 40 00  00 FF 2F 00");
    piano.insert(piano.end(), notes.begin(), notes.end());
    return Smf(1, 96, {
        Hex("00 FF 00 02 00 00 " + MetaHex(0x02, "(C) Them") + MetaHex(0x03, "Conductor") +
            " 00 FF 51 03 07 A1 20  00 FF 2F 00"),
        piano,
        Hex("00 FF 00 02 00 02 " + MetaHex(0x03, "Bass") + " 00 91 24 60  83 00 81 24 00  00 FF 2F 00"),
    });
}

class UndoTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(OpenSongFile(WriteSong("three.mid", ThreeTrackSong())));
        // A selection, which undo must give back along with the events.
        MidiEventSet(Song(), 1, 7, MIDI_EVENT_MARK, 1);
    }
};

struct EditCase {
    const char* name;
    std::function<void()> edit;
};

const EditCase kEdits[] = {
    {"AddTrack", [] { RunCommand(kCmdAddTrack); }},
    {"RemoveMiddleTrack",
     [] {
         g_view.currentTrack = 1;
         ModalScript({ModalScriptAnswer{kAnswerYes, ""}});
         RunCommand(kCmdRemoveTrack);
     }},
    {"RemoveFirstTrack",
     [] {
         g_view.currentTrack = 0;
         ModalScript({ModalScriptAnswer{kAnswerYes, ""}});
         RunCommand(kCmdRemoveTrack);
     }},
    {"TrackName",
     [] {
         g_view.currentTrack = 1;
         AnswerNextInputBox(BoxAnswer::OkButton, "Grand Piano");
         RunCommand(kCmdTrackName);
     }},
    {"Copyright",
     [] {
         AnswerNextInputBox(BoxAnswer::OkButton, "(C) Us");
         RunCommand(kCmdCopyright);
     }},
    {"InstrumentName",
     [] {
         g_view.currentTrack = 2;
         AnswerNextInputBox(BoxAnswer::OkButton, "Fretless");
         RunCommand(kCmdInstrumentName);
     }},
    {"TrackNumber",
     [] {
         g_view.currentTrack = 2;
         AnswerNextInputBox(BoxAnswer::OkButton, "0");
         RunCommand(kCmdTrackNumber);
     }},
};

class EachEdit : public UndoTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EachEdit, UndoGivesBackTheSongAndRedoTheEdit) {
    const SongState before = StateOf(Song());
    GetParam().edit();
    const SongState after = StateOf(Song());
    ASSERT_FALSE(after == before);
    EXPECT_FALSE(g_document.saved);
    ASSERT_EQ(g_document.history.undo.size(), 1u);

    ASSERT_TRUE(Undo());
    EXPECT_EQ(StateOf(Song()), before);
    EXPECT_TRUE(g_document.saved);  // back where the file was opened
    EXPECT_EQ(MidiEventGet(Song(), 1, 2, MIDI_EVENT_LENGTH), 302u);  // the long block whole, with its length prefix

    ASSERT_TRUE(Redo());
    EXPECT_EQ(StateOf(Song()), after);
    EXPECT_FALSE(g_document.saved);
    EXPECT_FALSE(CanRedo());
}

INSTANTIATE_TEST_SUITE_P(Edits, EachEdit, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST_F(UndoTest, NestedBracketsMakeOneStep) {
    const SongState before = StateOf(Song());
    BeginEdit();
    RunCommand(kCmdAddTrack);
    RunCommand(kCmdAddTrack);
    ReplaceMetaText(0, MIDI_FLAG_TRACK_NAME, "Tempo");
    EXPECT_TRUE(g_document.history.undo.empty());  // nothing is recorded before the outermost end
    EndEdit();
    ASSERT_EQ(g_document.history.undo.size(), 1u);
    EXPECT_EQ(TrackCount(), 5u);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(StateOf(Song()), before);
}

TEST_F(UndoTest, ThePlayerIsSuspendedOnceAndResumedAfterTheLastChange) {
    MidiPlay(Song());
    BeginEdit();
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_STATE), static_cast<uint64_t>(MIDI_STATE_SUSPENDED));
    ReplaceMetaText(1, MIDI_FLAG_TRACK_NAME, "Keys");  // a bracket of its own inside
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_STATE), static_cast<uint64_t>(MIDI_STATE_SUSPENDED));
    EndEdit();
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_STATE), static_cast<uint64_t>(MIDI_STATE_PLAYING));
    MidiStop(Song());
}

TEST_F(UndoTest, AnEditThatChangesNothingRecordsNoStep) {
    g_view.currentTrack = 1;
    AnswerNextInputBox(BoxAnswer::OkButton, "Piano");  // the name it has
    RunCommand(kCmdTrackName);
    EXPECT_TRUE(g_document.history.undo.empty());
    EXPECT_TRUE(g_document.saved);
    EXPECT_FALSE(Undo());
}

TEST_F(UndoTest, AFailedEngineCallLeavesTheSongAsItWasAndRecordsNothing) {
    const SongState before = StateOf(Song());
    BeginEdit();
    ReplaceMetaText(2, MIDI_FLAG_TRACK_NAME, "Upright");
    EditRemoveTrack(0);
    EXPECT_EQ(EditSetDivision(0), MIDI_FAILURE);  // the engine refuses a division of 0
    EndEdit();
    EXPECT_EQ(StateOf(Song()), before);
    EXPECT_TRUE(g_document.history.undo.empty());
    EXPECT_TRUE(g_document.saved);
}

TEST_F(UndoTest, ANewEditClearsRedoAndOpeningClearsBoth) {
    ReplaceMetaText(1, MIDI_FLAG_TRACK_NAME, "One");
    ReplaceMetaText(1, MIDI_FLAG_TRACK_NAME, "Two");
    ASSERT_TRUE(Undo());
    EXPECT_TRUE(CanRedo());
    ReplaceMetaText(1, MIDI_FLAG_TRACK_NAME, "Three");
    EXPECT_FALSE(CanRedo());
    EXPECT_EQ(g_document.history.undo.size(), 2u);

    ModalScript({ModalScriptAnswer{kAnswerNo, ""}});  // drop the changes
    ASSERT_TRUE(OpenSongFile(WriteSong("again.mid", ThreeTrackSong())));
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(CanRedo());
}

TEST_F(UndoTest, UndoingBackToTheSavedStateShowsTheSongSaved) {
    ReplaceMetaText(1, MIDI_FLAG_TRACK_NAME, "One");
    ReplaceMetaText(1, MIDI_FLAG_TRACK_NAME, "Two");
    ModalScript({});
    ASSERT_EQ(SaveSong(g_document.currentPath), 1);
    ReplaceMetaText(1, MIDI_FLAG_TRACK_NAME, "Three");
    EXPECT_NE(TitleText().find(UiString(kUiModified)), std::string::npos);

    ASSERT_TRUE(Undo());  // back to what was saved
    EXPECT_TRUE(g_document.saved);
    EXPECT_EQ(TitleText().find(UiString(kUiModified)), std::string::npos);
    ASSERT_TRUE(Undo());  // before the save: differs from the file
    EXPECT_FALSE(g_document.saved);
    EXPECT_NE(TitleText().find(UiString(kUiModified)), std::string::npos);
    ASSERT_TRUE(Redo());
    EXPECT_TRUE(g_document.saved);
    // Quitting at the saved state asks nothing.
    ModalScript({});
    EXPECT_EQ(ConfirmDiscard(UiString(kUiQuitCaption)), 1);
    EXPECT_TRUE(ModalScriptLog().empty());
}

TEST_F(UndoTest, TheHistoryKeepsTheNewestStepsUpToItsLimit) {
    const size_t extra = 5;
    for (size_t i = 0; i < kHistoryStepLimit + extra; ++i)
        ReplaceMetaText(1, MIDI_FLAG_TRACK_NAME, "Name " + std::to_string(i));
    ASSERT_EQ(g_document.history.undo.size(), kHistoryStepLimit);
    while (Undo()) {
    }
    // The oldest steps are gone: the song stays at the name they gave, and it differs from the file.
    EXPECT_EQ(ReadMetaText(1, MIDI_FLAG_TRACK_NAME), "Name " + std::to_string(extra - 1));
    EXPECT_FALSE(g_document.saved);
}

TEST_F(UndoTest, ARemovedMutedTrackComesBackMuted) {
    MidiTrackSet(Song(), 2, MIDI_TRACK_MUTED, 1);
    g_view.currentTrack = 2;
    ModalScript({ModalScriptAnswer{kAnswerYes, ""}});
    RunCommand(kCmdRemoveTrack);
    ASSERT_EQ(TrackCount(), 2u);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(MidiTrackGet(Song(), 2, MIDI_TRACK_MUTED), 1u);
}

TEST_F(UndoTest, UndoOfAnAddedTrackShowsAnExistingTrack) {
    RunCommand(kCmdAddTrack);
    ASSERT_EQ(g_view.currentTrack, 3);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(g_view.currentTrack, 2);
}

// A conductor track and a piano track that both end at tick 768, long after the last note ends
// (192): a song that closes with silence.
Bytes LateEndSong() {
    return Smf(1, 96, {
        Hex("00 FF 51 03 07 A1 20  86 00 FF 2F 00"),
        Hex("00 C0 05  00 90 3C 40  60 80 3C 00  00 90 40 50  60 80 40 00  84 40 FF 2F 00"),
    });
}

struct EndCase {
    const char* name;
    std::function<void()> edit;
    uint64_t conductorEnd, pianoEnd;  // the ticks of the tracks' end-of-track events afterwards
    bool selectNotes = false;         // the piano's notes are selected before the edit
};

const EndCase kEndEdits[] = {
    {"Transpose", [] { MoveNotes(1, 0, 1); }, 768, 768},
    {"DeleteEveryNote", [] { DeleteSelection(1); }, 768, 768, true},
    {"NameTheConductor", [] { ReplaceMetaText(0, MIDI_FLAG_TRACK_NAME, "Tempo"); }, 768, 768},
    {"MoveTheNotesPastTheEnd", [] { MoveNotes(1, 700, 0); }, 768, 892},
    {"DrawANotePastTheEnd", [] { InsertNote(1, 800, 60, 96); }, 768, 896},
    {"DoubleTheResolution",
     [] {
         int32_t scrollTick = 0;
         ChangeResolution(192, true, &scrollTick);
     },
     1536, 1536},
    {"HalveTheResolution",
     [] {
         int32_t scrollTick = 0;
         ChangeResolution(48, true, &scrollTick);
     },
     384, 384},
};

class EachEndEdit : public EditorTest, public ::testing::WithParamInterface<EndCase> {};

// An edit keeps where a track ends unless an event now lies past it, so the song keeps its
// length; undo gives the ends back and redo the edited ones.
TEST_P(EachEndEdit, KeepsTheTrackEndsAndUndoGivesThemBack) {
    ASSERT_TRUE(OpenSongFile(WriteSong("late.mid", LateEndSong())));
    if (GetParam().selectNotes) SelectAllNotes(1);
    const SongState before = StateOf(Song());
    GetParam().edit();
    const SongState after = StateOf(Song());
    ASSERT_FALSE(after == before);
    EXPECT_EQ(MidiTrackGet(Song(), 0, MIDI_TRACK_END_EVENT_TICK), GetParam().conductorEnd);
    EXPECT_EQ(MidiTrackGet(Song(), 1, MIDI_TRACK_END_EVENT_TICK), GetParam().pianoEnd);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(StateOf(Song()), before);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(StateOf(Song()), after);
}

INSTANTIATE_TEST_SUITE_P(Edits, EachEndEdit, ::testing::ValuesIn(kEndEdits),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// Tracks as another program wrote them: a text after the name and a program change before a
// system-exclusive reset at one tick, with the end past the last note; a track without an end
// event; an empty track. An edit of each puts them in the engine's order; its undo gives the
// file's back, event for event.
TEST_F(EditorTest, UndoGivesBackTheOrderAndTheEndsTheFileHad) {
    ASSERT_TRUE(OpenSongFile(WriteSong("order.mid", Smf(1, 96, {
        Hex(MetaHex(0x03, "Name") + MetaHex(0x01, "Text") +
            " 00 C0 05  00 F0 05 7E 7F 09 01 F7  00 90 3C 40  60 80 3C 00  83 60 FF 2F 00"),
        Hex("00 C1 07  00 91 40 40  60 81 40 00"),
        Bytes{},
    }))));
    const SongState before = StateOf(Song());
    BeginEdit();
    for (uint16_t track = 0; track < 3; ++track) InsertNote(track, 48, 62, 24);
    EndEdit();
    const SongState after = StateOf(Song());
    ASSERT_EQ(g_document.history.undo.size(), 1u);
    EXPECT_EQ(after.tracks[0][2], (Ev{0, 0xF0, Hex("05 7E 7F 09 01 F7")}));  // the reset before the program
    ASSERT_TRUE(Undo());
    EXPECT_EQ(StateOf(Song()), before);
    EXPECT_TRUE(g_document.saved);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(StateOf(Song()), after);
}

// The keys reach the shortcuts through the toolkit, wherever the focus is, and are never a
// note letter for the piano roll.
TEST_F(UndoTest, ControlZUndoesAndControlShiftZOrControlYRedo) {
    const SongState before = StateOf(Song());
    ReplaceMetaText(1, MIDI_FLAG_TRACK_NAME, "Keys");
    const SongState after = StateOf(Song());
    struct Key {
        int key, state;
        const SongState* expected;
    } keys[] = {{'z', FL_CTRL, &before}, {'z', FL_CTRL | FL_SHIFT, &after}, {'z', FL_CTRL, &before},
                {'y', FL_CTRL, &after}};
    ShowMainWindow();
    Control(kComboZoom)->take_focus();
    for (const Key& k : keys) {
        Fl::e_keysym = k.key;
        Fl::e_state = k.state;
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
        EXPECT_EQ(Fl::handle(FL_KEYBOARD, MainWindow()), 1);
        EXPECT_EQ(StateOf(Song()), *k.expected) << char(k.key) << " " << k.state;
    }
    EXPECT_FALSE(RunShortcut('y', 0));  // a bare Y is left to the piano roll
}

}  // namespace
