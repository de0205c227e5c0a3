/*
 * Checks the editing of a track as a list of events: typing into a cell, adding an event, removing
 * and selecting rows, and the text each kind of event shows. Four tables of cases feed
 * parameterised tests, and the plain tests after them cover sequences of calls. A test first loads
 * its events with Use, then calls the editing functions on track 0. An accepted change must leave
 * a named undo step, which ExpectStepAndRedo checks against the track before and after. A refusal,
 * a shown text typed back or a mere selection must leave the undo history empty.
 */
#include "view_test_support.h"

#include "edit_bracket.h"
#include "event_edits.h"

#include <algorithm>
#include <cctype>

namespace {

// Takes the event by value, so a case can wrap a freshly built event and state the expected
// selection in the same expression.
Ev Selected(Ev event) {
    event.mark = 1;
    return event;
}
// The status byte F0 is kept apart from the data, but the closing F7 belongs to the data. Typing
// "F0 41 10 42 f7" therefore gives the bytes 41 10 42 F7.
Ev SysEx(uint32_t tick, Bytes afterF0) { return Ev{tick, 0xF0, std::move(afterF0)}; }

// Gives the plain tests and the four parameterised fixtures below one common base.
class EventEditsTest : public ViewTest {};

// A cell typed into: the track before, the event's index, the column and text, the track after
// (the edited event, and a note's end, selected).
struct CellCase {
    const char* name;
    std::vector<Ev> before;
    // Counts events of the track, not rows: a note's on and off are two events here although the
    // list shows them as one row.
    uint32_t index;
    EventColumn column;
    const char* text;
    std::vector<Ev> after;
    // Where the edited event stands once the track is in tick order again. It differs from the
    // index before when the edit carries the event past others.
    int64_t indexAfter;
};

// Positions are bar.beat.tick counted from 1.1.0, at 96 ticks a beat and four beats a bar. "1.3.0"
// is thus tick 192; the note moved there keeps its length of 96, so its end lands on 288, and the
// two events of the other note now come first, which makes its index 2. A pitch bend is typed as a
// distance from the centre 8192: 4097 gives 12289, which is 96 * 128 + 1, stored low seven bits
// first as 01 60.
const CellCase kCellCases[] = {
    {"NoteVelocity", {NoteOn(0, 60, 100), NoteOn(96, 60, 0)}, 0, kColumnValue2, "64",
     {Selected(NoteOn(0, 60, 64)), Selected(NoteOn(96, 60, 0))}, 0},
    {"NoteKeyTakesItsEnd", {NoteOn(0, 60, 100), NoteOff(96, 60)}, 0, kColumnValue1, "62",
     {Selected(NoteOn(0, 62, 100)), Selected(NoteOff(96, 62))}, 0},
    {"NoteLength", {NoteOn(0, 60, 100), NoteOn(96, 60, 0)}, 0, kColumnLength, "48",
     {Selected(NoteOn(0, 60, 100)), Selected(NoteOn(48, 60, 0))}, 0},
    {"NoteChannelTakesItsEnd", {NoteOn(0, 60, 100), NoteOff(96, 60)}, 0, kColumnChannel, "10",
     {Selected(NoteOn(0, 60, 100, 9)), Selected(NoteOff(96, 60, 9))}, 0},
    {"NoteMovedPastAnotherWithItsEnd",
     {NoteOn(0, 60, 100), NoteOn(48, 64, 90), NoteOn(96, 60, 0), NoteOn(144, 64, 0)}, 0, kColumnPosition, "1.3.0",
     {NoteOn(48, 64, 90), NoteOn(144, 64, 0), Selected(NoteOn(192, 60, 100)), Selected(NoteOn(288, 60, 0))}, 2},
    {"ControllerValue", {Msg(0, 0xB0, 7, 100)}, 0, kColumnValue2, "90", {Selected(Msg(0, 0xB0, 7, 90))}, 0},
    {"ControllerNumber", {Msg(0, 0xB0, 7, 100)}, 0, kColumnValue1, "10", {Selected(Msg(0, 0xB0, 10, 100))}, 0},
    // Parameter numbers keep their order at a tick when one of them changes.
    {"ControllerKeepsItsPlaceAtItsTick", {Msg(0, 0xB0, 101, 0), Msg(0, 0xB0, 100, 0), Msg(0, 0xB0, 6, 2)}, 0,
     kColumnValue2, "1", {Selected(Msg(0, 0xB0, 101, 1)), Msg(0, 0xB0, 100, 0), Msg(0, 0xB0, 6, 2)}, 0},
    {"Program", {Msg1(0, 0xC1, 5)}, 0, kColumnValue1, "40", {Selected(Msg1(0, 0xC1, 40))}, 0},
    {"PitchBendLowest", {Msg(0, 0xE0, 0x00, 0x40)}, 0, kColumnValue1, "-8192", {Selected(Msg(0, 0xE0, 0x00, 0x00))}, 0},
    {"PitchBendUp", {Msg(0, 0xE0, 0x00, 0x40)}, 0, kColumnValue1, "4097", {Selected(Msg(0, 0xE0, 0x01, 0x60))}, 0},
    {"TempoMicroseconds", {Tempo(0, 500000)}, 0, kColumnValue1, "600000", {Selected(Tempo(0, 600000))}, 0},
    {"TempoBeatsAMinute", {Tempo(0, 500000)}, 0, kColumnData, "100 BPM", {Selected(Tempo(0, 600000))}, 0},
    {"Text", {Text(0, 0x01, "hello")}, 0, kColumnData, "world", {Selected(Text(0, 0x01, "world"))}, 0},
    {"Marker", {Text(0, 0x06, "Verse")}, 0, kColumnData, "Chorus \xC3\xA9", {Selected(Text(0, 0x06, "Chorus \xC3\xA9"))}, 0},
    {"SystemExclusive", {SysEx(0, {0x43, 0x10, 0xF7})}, 0, kColumnData, "F0 41 10 42 f7",
     {Selected(SysEx(0, {0x41, 0x10, 0x42, 0xF7}))}, 0},
    {"UnknownMeta", {Meta(0, 0x60, {1, 2})}, 0, kColumnData, "0A0B 0C", {Selected(Meta(0, 0x60, {0x0A, 0x0B, 0x0C}))}, 0},
    // At 120 beats a minute and 96 ticks a quarter, one second is 192 ticks.
    {"TimeMovesPastOthers", {Msg1(0, 0xC0, 1), Msg1(96, 0xC0, 2), Msg1(288, 0xC0, 3)}, 0, kColumnTime, "00:01:000",
     {Msg1(96, 0xC0, 2), Selected(Msg1(192, 0xC0, 1)), Msg1(288, 0xC0, 3)}, 1},
    {"PositionEarlierThanOthers", {Text(0, 0x01, "a"), Msg1(96, 0xC0, 2), Msg(200, 0xB0, 7, 1)}, 2, kColumnPosition,
     "1.1.5", {Text(0, 0x01, "a"), Selected(Msg(5, 0xB0, 7, 1)), Msg1(96, 0xC0, 2)}, 1},
};

// The case type is the parameter, so a new row in the table becomes a test of its own without
// further code.
class EachCell : public EventEditsTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(EachCell, IsOneUndoStepAndRedoesExactly) {
    const CellCase& c = GetParam();
    Use(c.before);
    const EventEditResult result = EditEventCell(0, c.index, c.column, c.text);
    // The refusal is printed on failure, which tells at once why a value expected to pass was
    // turned down.
    EXPECT_TRUE(result.accepted) << result.refusal;
    EXPECT_EQ(result.index, c.indexAfter);
    // Has to be an ASSERT: the next line reads the last undo step, and calling back() on an empty
    // history is undefined.
    ASSERT_EQ(g_document.history.undo.size(), 1u);
    EXPECT_EQ(g_document.history.undo.back().name, UiString(kUiStepChangeEvent));
    ExpectStepAndRedo(c.before, c.after);
}

// The test framework takes only letters, digits and underscores in these names and needs them to
// be unique within the suite, so each case's name must keep to that.
INSTANTIATE_TEST_SUITE_P(Kinds, EachCell, ::testing::ValuesIn(kCellCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What a row shows, cell by cell.
struct ShownCase {
    const char* name;
    std::vector<Ev> events;
    std::vector<std::string> cells;  // position, time, kind, channel, value 1, value 2, length, data
};

// Channels are stored from 0 and shown from 1. Tick 480 is one bar of 384 and a beat of 96, so
// 2.2.0, and at 192 ticks a second it falls at 2.5 seconds. Tick 3 falls at 15.625 milliseconds
// and shows 015, so the time is cut off, not rounded. The bend 00 20 is 32 * 128 = 4096, which
// lies 4096 below the centre. The Latin-1 byte E9 comes out as the UTF-8 pair C3 A9.
const ShownCase kShownCases[] = {
    {"Note", {NoteOn(480, 60, 100, 2), NoteOff(576, 60, 2)}, {"2.2.0", "00:02:500", "Note", "3", "60", "100", "96", ""}},
    {"Controller", {Msg(0, 0xB0, 7, 90)}, {"1.1.0", "00:00:000", "Controller", "1", "7", "90", "", "7 Volume"}},
    {"PitchBend", {Msg(0, 0xE0, 0x00, 0x20)}, {"1.1.0", "00:00:000", "Pitch bend", "1", "-4096", "", "", ""}},
    {"Tempo", {Tempo(3, 600000)}, {"1.1.3", "00:00:015", "Tempo", "", "600000", "", "", "100.00 BPM"}},
    {"Latin1Text", {Text(0, 0x03, "Caf\xE9")}, {"1.1.0", "00:00:000", "Track name", "", "", "", "", "Caf\xC3\xA9"}},
    {"SystemExclusive", {SysEx(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7})},
     {"1.1.0", "00:00:000", "System exclusive", "", "", "", "", "F0 7E 7F 09 01 F7"}},
    {"UnknownMeta", {Meta(0, 0x60, {0xAB})}, {"1.1.0", "00:00:000", "Meta event", "", "", "", "", "AB"}},
};

class EachShownRow : public EventEditsTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(EachShownRow, ShowsItsCells) {
    Use(GetParam().events);
    EventRows rows;
    // The rows start out empty, so this first refresh must report a change; the second one at the
    // end of the test must not.
    ASSERT_TRUE(RefreshEventRows(rows, Song(), 0));
    ASSERT_EQ(rows.rows.size(), 2u);  // the event (a note whole) and the end of the track
    std::vector<std::string> cells;
    // Column numbers run in the order of the cells in the table, so a column added or moved in
    // EventColumn needs the same change in each case.
    for (int column = 0; column < kEventColumns; ++column)
        cells.push_back(EventCellText(rows, 0, static_cast<EventColumn>(column)));
    EXPECT_EQ(cells, GetParam().cells);
    EXPECT_FALSE(RefreshEventRows(rows, Song(), 0));  // nothing changed: the rows are kept
}

INSTANTIATE_TEST_SUITE_P(Kinds, EachShownRow, ::testing::ValuesIn(kShownCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Typed values that are refused, with what the user is told (a UI string, or the range that
// a number must lie in); the song stays as it was.
struct RefusalCase {
    const char* name;
    Ev event;
    EventColumn column;
    // A std::string, unlike the text of CellCase, because one case builds its 256 characters with
    // a constructor.
    std::string text;
    // The id of the UI string expected, or 0 when the message is the general one for numbers,
    // completed by the range below.
    int refusal;
    const char* range;
};

// Several values lie just past a limit: 128 for a data byte, channel 17, bend 8192, beat 5 of a
// bar of four, tick 96 of a beat whose ticks run from 0 to 95, and second 60. Inside a system
// exclusive message the byte 90 is refused because its high bit is set, which marks a status byte.
const RefusalCase kRefusals[] = {
    {"SysExWithoutF0", SysEx(0, {0x43, 0xF7}), kColumnData, "43 10 F7", kUiBadSysEx, ""},
    {"SysExWithoutF7", SysEx(0, {0x43, 0xF7}), kColumnData, "F0 43 10", kUiBadSysEx, ""},
    {"SysExOddDigit", SysEx(0, {0x43, 0xF7}), kColumnData, "F0 4 F7", kUiBadSysEx, ""},
    {"SysExNotHex", SysEx(0, {0x43, 0xF7}), kColumnData, "F0 4G F7", kUiBadSysEx, ""},
    {"SysExStatusInside", SysEx(0, {0x43, 0xF7}), kColumnData, "F0 43 90 F7", kUiBadSysEx, ""},
    {"MetaOddDigit", Meta(0, 0x60, {1}), kColumnData, "0A0", kUiBadHex, ""},
    {"TextTooLong", Text(0, 0x01, "a"), kColumnData, std::string(256, 'x'), kUiTooManyBytes, ""},
    {"ControllerValue", Msg(0, 0xB0, 7, 1), kColumnValue2, "128", 0, "0 to 127."},
    {"NotANumber", Msg(0, 0xB0, 7, 1), kColumnValue1, "7a", 0, "0 to 127."},
    {"Channel", Msg1(0, 0xC0, 1), kColumnChannel, "17", 0, "1 to 16."},
    {"PitchBend", Msg(0, 0xE0, 0, 0x40), kColumnValue1, "8192", 0, "-8192 to 8191."},
    {"Tempo", Tempo(0, 500000), kColumnValue1, "0", 0, "1 to 16777215."},
    {"BeatPastTheBar", Msg1(0, 0xC0, 1), kColumnPosition, "1.5.0", kUiBadPosition, ""},
    {"TickPastTheBeat", Msg1(0, 0xC0, 1), kColumnPosition, "1.1.96", kUiBadPosition, ""},
    {"BarZero", Msg1(0, 0xC0, 1), kColumnPosition, "0.1.0", kUiBadPosition, ""},
    {"SecondsPastAMinute", Msg1(0, 0xC0, 1), kColumnTime, "00:60:000", kUiBadTime, ""},
};

class EachRefusal : public EventEditsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(EachRefusal, ChangesNothing) {
    const RefusalCase& c = GetParam();
    Use({c.event});
    const EventEditResult result = EditEventCell(0, 0, c.column, c.text);
    EXPECT_FALSE(result.accepted);
    // With a range of "1 to 16." the expected message is the kUiNumberFrom string followed
    // directly by that text.
    EXPECT_EQ(result.refusal, c.refusal ? UiString(c.refusal) : UiString(kUiNumberFrom) + c.range);
    EXPECT_EQ(Body(), std::vector<Ev>{c.event});
    EXPECT_TRUE(g_document.history.undo.empty());
}

INSTANTIATE_TEST_SUITE_P(Values, EachRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventEditsTest, TheShownTextTypedBackChangesNothing) {
    // Values whose shown text says less than the event holds. 500001 microseconds is 119.9998
    // beats a minute, which two decimals cannot tell from 120, and converting that back would give
    // 500000. Tick 20 falls near 104.17 milliseconds, and the 104 shown stands for about 19.97
    // ticks. The edit must therefore treat the unchanged text as no change instead of converting
    // it.
    const std::vector<Ev> events = {Tempo(0, 500001), Msg(10, 0x90, 60, 1), Text(20, 0x01, "Caf\xE9")};
    Use(events);
    EventRows rows;
    RefreshEventRows(rows, Song(), 0);
    // Stops after the three events, leaving out the row for the end of the track.
    for (size_t row = 0; row < 3; ++row)
        for (int column = 0; column < kEventColumns; ++column) {
            const std::string shown = EventCellText(rows, row, static_cast<EventColumn>(column));
            // Covers cells that are blank for their kind as well, such as the length of a tempo:
            // typing nothing there must not bring up a message.
            EXPECT_TRUE(EditEventCell(0, rows.rows[row].index, static_cast<EventColumn>(column), shown).refusal.empty());
        }
    EXPECT_TRUE(g_document.history.undo.empty());
    EXPECT_EQ(Body().size(), events.size());
    // For the text this means that E9 is still one byte and was not replaced by the two UTF-8
    // bytes the cell showed.
    for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(Body()[i].data, events[i].data);
}

// An added event of each kind, placed at tick 96 on channel 3, selected alone.
struct AddCase {
    const char* kind;
    std::vector<Ev> added;
};

// Channel 3 is stored as 2, hence the status bytes B2, C2 and E2. A new note lasts 96 ticks and
// ends with a note-on of velocity 0 at 192, both events selected. The new bend 00 40 is the
// centre, and the new tempo of 500000 microseconds is 120 beats a minute.
const AddCase kAddCases[] = {
    {"Note", {Selected(NoteOn(96, 60, 100, 2)), Selected(NoteOn(192, 60, 0, 2))}},
    {"Controller", {Selected(Msg(96, 0xB2, 7, 100))}},
    {"Program", {Selected(Msg1(96, 0xC2, 0))}},
    {"Pitch bend", {Selected(Msg(96, 0xE2, 0x00, 0x40))}},
    {"Tempo", {Selected(Tempo(96, 500000))}},
    {"Text", {Selected(Meta(96, 0x01))}},
    {"System exclusive", {Selected(SysEx(96, {0x7E, 0x7F, 0x09, 0x01, 0xF7}))}},
    {"Sequencer's own", {Selected(Meta(96, 0x7F))}},
};

class EachAdd : public EventEditsTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(EachAdd, IsOneStepSelectedAlone) {
    // The first event starts out selected so that the test can see the addition clear that mark.
    // The second lies at 300, after the end of an added note at 192, so whatever is added goes
    // between the two.
    const std::vector<Ev> before = {Selected(Msg1(0, 0xC2, 5)), Msg1(300, 0xC2, 6)};
    Use(before);
    const std::vector<std::string> kinds = AddableEventKinds();
    // AddEvent takes a kind by its place in this list. Looking the name up keeps the cases
    // independent of the list's order.
    const auto kind = std::find(kinds.begin(), kinds.end(), GetParam().kind);
    ASSERT_NE(kind, kinds.end());
    const EventEditResult result = AddEvent(0, static_cast<size_t>(kind - kinds.begin()), 96, 2);
    ASSERT_TRUE(result.accepted);
    EXPECT_EQ(result.index, 1);
    std::vector<Ev> after = {Msg1(0, 0xC2, 5)};
    after.insert(after.end(), GetParam().added.begin(), GetParam().added.end());
    after.push_back(Msg1(300, 0xC2, 6));
    EXPECT_EQ(g_document.history.undo.back().name, UiString(kUiStepAddEvent));
    ExpectStepAndRedo(before, after);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EachAdd, ::testing::ValuesIn(kAddCases), [](const auto& info) {
    std::string name = info.param.kind;
    // The parameter is an unsigned char because isalnum is undefined for negative values.
    // "Sequencer's own" becomes Sequencersown, a name the test framework accepts.
    name.erase(std::remove_if(name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }), name.end());
    return name;
});

TEST_F(EventEditsTest, RemovingTakesSelectedNotesWholeAndKeepsTheEnd) {
    // The second note's note-on alone is marked: its end goes with it.
    const std::vector<Ev> before = {Selected(NoteOn(0, 60, 100)), Msg(10, 0xB0, 7, 1), Selected(NoteOn(20, 64, 100)),
                                    NoteOn(40, 64, 0), Selected(NoteOn(96, 60, 0))};
    Use(before);
    // The five events loaded have indexes 0 to 4, which makes index 5 the end of the track. Its
    // tick is noted first, because the controller at tick 10 is the only event left afterwards and
    // the end must not move back towards it.
    const uint64_t end = MidiTrackGet(Song(), 0, MIDI_TRACK_END_EVENT_TICK);
    MidiEventSet(Song(), 0, 5, MIDI_EVENT_MARK, 1);  // the end of the track, which stays
    ASSERT_TRUE(RemoveSelectedEvents(0));
    EXPECT_EQ(MidiTrackGet(Song(), 0, MIDI_TRACK_END_EVENT_TICK), end);
    EXPECT_EQ(g_document.history.undo.back().name, UiString(kUiStepRemoveEvents));
    ExpectStepAndRedo(before, {Msg(10, 0xB0, 7, 1)});
}

TEST_F(EventEditsTest, NothingSelectedRemovesNothing) {
    Use({Msg(10, 0xB0, 7, 1)});
    // The false result goes with an empty history: a removal that finds nothing marked may not
    // leave an empty step behind.
    EXPECT_FALSE(RemoveSelectedEvents(0));
    EXPECT_TRUE(g_document.history.undo.empty());
}

TEST_F(EventEditsTest, RowsStandForNotesWholeAndSelectWithTheirEnds) {
    // Events 0 and 2 form one note. Event 3 has velocity 0 and no note to end, yet it gets a row
    // of its own and so can still be seen and selected.
    Use({NoteOn(0, 60, 100), Msg(10, 0xB0, 7, 1), NoteOff(96, 60), NoteOn(100, 62, 0)});
    EventRows rows;
    RefreshEventRows(rows, Song(), 0);
    // The note, the controller, a lone note-on of velocity 0 and the end of the track.
    ASSERT_EQ(rows.rows.size(), 4u);
    EXPECT_EQ(rows.rows[0].endIndex, 2);
    // The note-off is event 2, and asking for its row leads to the row of the note it ends.
    EXPECT_EQ(RowOfEvent(rows, 2), 0);
    // Rows are found by where they start, at ticks 0, 10 and 100. The note still sounding at tick
    // 11 does not count, so row 2 is the answer.
    EXPECT_EQ(FirstRowAtOrAfter(rows, 11), 2u);
    SelectEventRows(rows, 0, 1, true);
    EXPECT_EQ(Body(), (std::vector<Ev>{Selected(NoteOn(0, 60, 100)), Selected(Msg(10, 0xB0, 7, 1)),
                                       Selected(NoteOff(96, 60)), NoteOn(100, 62, 0)}));
    // Row 0 is selected at this point, so toggling it clears the marks of both the note-on and its
    // note-off.
    ToggleEventRow(rows, 0);
    // With false as the last argument the controller's mark from the earlier call survives, and
    // the lone note-on joins it.
    SelectEventRows(rows, 2, 2, false);
    EXPECT_EQ(Body(), (std::vector<Ev>{NoteOn(0, 60, 100), Selected(Msg(10, 0xB0, 7, 1)), NoteOff(96, 60),
                                       Selected(NoteOn(100, 62, 0))}));
    EXPECT_TRUE(g_document.history.undo.empty());  // selecting is no edit
}

}  // namespace
