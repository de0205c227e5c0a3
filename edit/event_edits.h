// The event list's rows of one track, what their cells show, and their edits. A row stands for
// one event; a note's note-on stands for the whole note, with its length, and the note's end
// has no row of its own. The events' marks are the selection, shared with the piano roll. Each
// change of a cell, each added event and each removal is one undo step. Values out of their
// range are refused with a message, never clamped.
#pragma once

#include "engine_copies.h"
#include "tonewerk_engine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum EventColumn : int {
    kColumnPosition,  // bar.beat.tick, counted from 1.1.0
    kColumnTime,      // minutes:seconds:milliseconds
    kColumnKind,
    kColumnChannel,   // 1-16
    kColumnValue1,    // key, controller, program, pressure, bend, tempo in microseconds a quarter
    kColumnValue2,    // velocity or the controller's value
    kColumnLength,    // a note's, in ticks
    kColumnData,      // text, hexadecimal bytes, a tempo in beats a minute, or a name
    kEventColumns
};

struct EventRow {
    uint32_t index;    // the event's index in the track
    int64_t endIndex;  // a note's end, which the note carries along; -1 for every other event
};

// A track's rows as its events stood when they were read. Marks are read from the song when
// asked, so that a selection made in the piano roll shows without reading the rows again.
struct EventRows {
    MidiSong* song = nullptr;
    uint32_t track = 0;
    uint64_t changeId = MIDI_FAILURE;     // the track's MIDI_TRACK_CHANGE_ID when read
    std::unique_ptr<NoteSpanCopy> notes;  // the events and their notes
    std::vector<EventRow> rows;           // in event order
    std::vector<uint32_t> rowOfEvent;     // each event's row; a note's end gives its note's
};

// Reads the rows of `track` when they are not read yet or its events changed since; true when
// they were read anew.
bool RefreshEventRows(EventRows& rows, MidiSong* song, uint32_t track);
// The first row at or after `tick`; the number of rows when there is none.
size_t FirstRowAtOrAfter(const EventRows& rows, uint64_t tick);
// The row of event `index`, or -1.
int64_t RowOfEvent(const EventRows& rows, int64_t index);

std::string EventCellText(const EventRows& rows, size_t row, EventColumn column);
bool EventCellEditable(const EventRows& rows, size_t row, EventColumn column);

bool EventRowSelected(const EventRows& rows, size_t row);
// Marks rows `first` to `last` (a note with its end), after unmarking every other event when
// `alone`. Selecting is no edit; the piano roll is asked to repaint.
void SelectEventRows(const EventRows& rows, size_t first, size_t last, bool alone);
void ToggleEventRow(const EventRows& rows, size_t row);

struct EventEditResult {
    bool accepted = false;
    std::string refusal;  // what the user is told when refused; empty when there was no event
    int64_t index = -1;   // the event's index once done
};

// Types `text` into a cell of event `index` of the document's `track` (a note's note-on for the
// note). Text equal to what the cell shows changes nothing. A new tick moves the event to its
// place among the others, a note with its end. The event is selected afterwards.
EventEditResult EditEventCell(uint32_t track, uint32_t index, EventColumn column, const std::string& text);

// The kinds of event that can be added, in the order they are offered.
std::vector<std::string> AddableEventKinds();
// Adds an event of addable kind `kind` at `tick`, on `channel` (0-15) when it is a channel
// message, and selects it alone. A note lasts a quarter note.
EventEditResult AddEvent(uint32_t track, size_t kind, uint32_t tick, int channel);
// Removes the selected events, a selected note with its end; the track's end stays. False when
// nothing was selected.
bool RemoveSelectedEvents(uint32_t track);
