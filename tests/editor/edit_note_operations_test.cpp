/*
 * Checks the edits on a track's notes, such as transposing, moving, resizing, pasting and
 * deleting, both called directly and through the toolbar commands. A test loads a short song, may
 * mark events as the selection, runs an edit on track 0 and reads the track back. Song, clipboard
 * and undo history are shared by all calls, so loading comes first, and the clipboard outlives the
 * song it was filled from.
 */
#include "view_test_support.h"

#include "note_operations.h"
#include "undo_history.h"

namespace {

// Notes as (tick, status, key) triples.
using NoteList = std::vector<std::tuple<uint32_t, int, int>>;

class NoteOperationsTest : public ViewTest {
protected:
    void Use(uint32_t division, const std::vector<Ev>& events) {
        UseSong(division, events);
        ClearHistory();
    }
    std::vector<Ev> Track() const { return Events(Song(), 0); }
    // The note events of the track in order.
    NoteList Notes() const {
        // Note-offs (0x80 to 0x8F) and note-ons (0x90 to 0x9F) both count, on any channel.
        // Velocity is left out, so comparing lists does not check it.
        NoteList notes;
        for (const Ev& e : Track())
            if (e.status >= 0x80 && e.status <= 0x9F) notes.emplace_back(e.tick, e.status, e.data[0]);
        return notes;
    }
    // The index counts all events in the track's present order, program changes included, so marks
    // are set after loading.
    void Mark(uint32_t index) { MidiEventSet(Song(), 0, index, MIDI_EVENT_MARK, 1); }
};

TEST_F(NoteOperationsTest, TransposeMovesTheSelectionAndLeavesWhatWouldLeaveTheKeys) {
    Use(96, {NoteOn(0, 100, 90), NoteOff(10, 100), NoteOn(20, 120, 90), NoteOff(30, 120), NoteOn(40, 50, 90),
             NoteOff(50, 50)});
    // The first two notes are selected. Key 100 goes to 112, but 120 + 12 is 132, above the
    // highest key 127, so that note stays whole.
    Mark(0), Mark(1), Mark(2), Mark(3);
    MoveNotes(0, 0, 12);
    EXPECT_EQ(Notes(), (NoteList{{0, 0x90, 112}, {10, 0x80, 112}, {20, 0x90, 120}, {30, 0x80, 120}, {40, 0x90, 50},
                              {50, 0x80, 50}}));
}

TEST_F(NoteOperationsTest, MovingLeftKeepsANoteThatWouldStartBeforeZero) {
    // The note at 2 would start at -2, so neither of its ends moves. The other goes to 6 and 16,
    // which puts its note-on ahead of the first note's end at 8.
    Use(96, {NoteOn(2, 60, 90), NoteOff(8, 60), NoteOn(10, 62, 90), NoteOff(20, 62)});
    MoveNotes(0, -4, 0);  // nothing marked: every note
    EXPECT_EQ(Notes(), (NoteList{{2, 0x90, 60}, {6, 0x90, 62}, {8, 0x80, 60}, {16, 0x80, 62}}));
}

TEST_F(NoteOperationsTest, MovedNotesTakeTheChannelOfTheProgramInForce) {
    Use(96, {Msg1(0, 0xC5, 10), NoteOn(0, 60, 90), NoteOff(10, 60)});
    MoveNotes(0, 0, 1);
    EXPECT_EQ(Notes(), (NoteList{{0, 0x95, 61}, {10, 0x85, 61}}));
}

TEST_F(NoteOperationsTest, WithoutAProgramChangeNotesKeepTheirChannel) {
    Use(96, {NoteOn(0, 60, 90, 3), NoteOff(10, 60, 3)});
    MoveNotes(0, 0, 1);
    EXPECT_EQ(Notes(), (NoteList{{0, 0x93, 61}, {10, 0x83, 61}}));
}

TEST_F(NoteOperationsTest, PasteRescalesToTheSongsDivisionAndRoundsNoteOffsUp) {
    Use(96, {NoteOn(0, 60, 90), NoteOff(3, 60), NoteOn(3, 62, 90), NoteOff(9, 62)});
    SelectAllNotes(0);
    ASSERT_TRUE(CopySelection(0));
    Use(48, {});
    g_document.divisionCache = 48;
    // The note-off at 9 halves to 4.5 and goes up to 5. With starts rounded down and ends up, a
    // note of one tick or more cannot shrink to nothing.
    PasteClipboard(0);
    // Offsets halve: the note-off at 3 lands at 2 (1.5 up), the note-on at 3 at 1 (1.5 down).
    EXPECT_EQ(Notes(), (NoteList{{0, 0x90, 60}, {1, 0x90, 62}, {2, 0x80, 60}, {5, 0x80, 62}}));
    for (const Ev& e : Track()) EXPECT_EQ(e.mark, e.status == MIDI_META_END_OF_TRACK ? 0 : 1) << e;
}

TEST_F(NoteOperationsTest, PasteLandsAtThePlayPositionAndSurvivesTheSongItCameFrom) {
    Use(96, {NoteOn(480, 60, 90), NoteOff(500, 60), NoteOn(576, 64, 90), NoteOff(600, 64)});
    SelectAllNotes(0);
    ASSERT_TRUE(CopySelection(0));
    Use(96, {NoteOn(0, 40, 90), NoteOff(10, 40)});  // the first song is closed
    Mark(0);
    // The earliest copied event, at 480, lands on the play position and the others keep their
    // distance from it: 576 is 96 later and lands at 1056.
    MidiSet(Song(), MIDI_SONG_POSITION_TICKS, 960);
    PasteClipboard(0);
    EXPECT_EQ(Notes(), (NoteList{{0, 0x90, 40}, {10, 0x80, 40}, {960, 0x90, 60}, {980, 0x80, 60}, {1056, 0x90, 64},
                              {1080, 0x80, 64}}));
    EXPECT_EQ(Track()[0].mark, 0);  // the old selection is cleared
}

TEST_F(NoteOperationsTest, PasteWithADivisionOfZeroPastesUnscaled) {
    Use(96, {NoteOn(0, 60, 90), NoteOff(30, 60)});
    SelectAllNotes(0);
    ASSERT_TRUE(CopySelection(0));
    // Zero cannot serve as a divisor for the scaling. The two events are pasted at 0 and 30 beside
    // the two already there, which makes four.
    g_document.clipboard.division = 0;
    PasteClipboard(0);
    EXPECT_EQ(Notes().size(), 4u);
    EXPECT_EQ(std::get<0>(Notes()[3]), 30u);
}

TEST_F(NoteOperationsTest, ResizingAStartPastItsEndTurnsTheNoteAround) {
    Use(96, {NoteOn(100, 60, 90), NoteOff(200, 60)});
    Mark(0), Mark(1);
    // The start at 100 is dragged to 300, past the end at 200. The old end becomes the start, so
    // the note-on still comes first.
    ResizeNotes(0, 100, 300);
    EXPECT_EQ(Notes(), (NoteList{{200, 0x90, 60}, {300, 0x80, 60}}));
}

TEST_F(NoteOperationsTest, EditsThatChangeNothingRecordNoStepAndKeepTheSongSaved) {
    Use(96, {NoteOn(100, 60, 90), NoteOff(200, 60)});
    MidiTrackSet(Song(), 0, MIDI_TRACK_MUTED, 1);
    Mark(0), Mark(1);
    ResizeNotes(0, 200, 100);  // the end onto its own start
    // Without a mark DeleteSelection removes nothing, unlike MoveNotes, which then takes every
    // note.
    MidiEventSet(Song(), 0, 0, MIDI_EVENT_MARK, 0);
    MidiEventSet(Song(), 0, 1, MIDI_EVENT_MARK, 0);
    DeleteSelection(0);  // nothing selected
    EXPECT_EQ(Notes(), (NoteList{{100, 0x90, 60}, {200, 0x80, 60}}));
    EXPECT_FALSE(CanUndo());
    EXPECT_TRUE(g_document.saved);
    EXPECT_EQ(MidiTrackGet(Song(), 0, MIDI_TRACK_MUTED), 1u);
}

TEST_F(NoteOperationsTest, AMutedTrackStaysMutedAfterAnEdit) {
    Use(96, {NoteOn(0, 60, 90), NoteOff(10, 60)});
    MidiTrackSet(Song(), 0, MIDI_TRACK_MUTED, 1);
    MoveNotes(0, 5, 0);
    EXPECT_EQ(MidiTrackGet(Song(), 0, MIDI_TRACK_MUTED), 1u);
}

// Each toolbar command, then undo: the track as it was, selection included.
struct CommandCase {
    int command;
    NoteList expected;
};

class NoteCommands : public NoteOperationsTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(NoteCommands, RunsOnTheCurrentTrackAndUndoes) {
    Use(96, {NoteOn(0, 60, 90), NoteOff(10, 60), NoteOn(20, 64, 90), NoteOff(30, 64)});
    Mark(2), Mark(3);  // the second note
    const std::vector<Ev> before = Track();
    RunCommand(kCmdCopy);
    // The copy above fills the clipboard for the paste case, and the copied note, 20 to 30, lands
    // here as 40 to 50.
    MidiSet(Song(), MIDI_SONG_POSITION_TICKS, 40);
    RunCommand(GetParam().command);
    EXPECT_EQ(Notes(), GetParam().expected);
    if (GetParam().command == kCmdSelectAll || GetParam().command == kCmdCopy) return;  // no edits
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Track(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, NoteCommands,
    ::testing::Values(
        CommandCase{kCmdCut, {{0, 0x90, 60}, {10, 0x80, 60}}},
        CommandCase{kCmdCopy, {{0, 0x90, 60}, {10, 0x80, 60}, {20, 0x90, 64}, {30, 0x80, 64}}},
        CommandCase{kCmdPaste,
                    {{0, 0x90, 60}, {10, 0x80, 60}, {20, 0x90, 64}, {30, 0x80, 64}, {40, 0x90, 64}, {50, 0x80, 64}}},
        CommandCase{kCmdDelete, {{0, 0x90, 60}, {10, 0x80, 60}}},
        CommandCase{kCmdSelectAll, {{0, 0x90, 60}, {10, 0x80, 60}, {20, 0x90, 64}, {30, 0x80, 64}}},
        CommandCase{kCmdTransposeUp, {{0, 0x90, 60}, {10, 0x80, 60}, {20, 0x90, 65}, {30, 0x80, 65}}},
        CommandCase{kCmdTransposeDown, {{0, 0x90, 60}, {10, 0x80, 60}, {20, 0x90, 63}, {30, 0x80, 63}}},
        CommandCase{kCmdOctaveUp, {{0, 0x90, 60}, {10, 0x80, 60}, {20, 0x90, 76}, {30, 0x80, 76}}},
        CommandCase{kCmdOctaveDown, {{0, 0x90, 60}, {10, 0x80, 60}, {20, 0x90, 52}, {30, 0x80, 52}}}));

}  // namespace
