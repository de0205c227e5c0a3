// How quickly the piano roll answers edits on a track of 100,000 notes in a 1920 x 1080 window:
//   band      one mouse move of a band selection over the view, with the repaint it asks for
//   move      the release of a move drag of 1,000 selected notes
//   transpose select-all and one semitone up
//   paste     10,000 notes pasted
// Each is timed ROUNDS times (default 21; edits are undone between rounds) and reported as the
// median and the slowest. Needs a display:
//   xvfb-run -a -s "-screen 0 1920x1080x24" piano_roll_editing [ROUNDS]
#include "bench_timing.h"
#include "document.h"
#include "editor_bench_support.h"
#include "engine_copies.h"
#include "main_window.h"
#include "note_operations.h"
#include "undo_history.h"
#include "view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kNotes = 100000;
constexpr int kMovedNotes = 1000, kPastedNotes = 10000;

// Marks the note-on and the note-off of each of the first `notes` notes.
void MarkFirstNotes(int notes) {
    MidiSong* song = g_document.song;
    const FilterCopy spans(song, 0, 0, TrackEventCount(song, 0) - 1, MIDI_UNIT_INDEX, MIDI_FILTER_NOTE_SPAN);
    for (uint32_t s = 0; s < spans.count && static_cast<int>(s) < notes; ++s) {
        MidiEventSet(song, 0, static_cast<uint32_t>(spans.records[s].first), MIDI_EVENT_MARK, 1);
        MidiEventSet(song, 0, static_cast<uint32_t>(spans.records[s].last), MIDI_EVENT_MARK, 1);
    }
}

void ClearMarks() {
    const uint64_t count = MidiTrackGet(g_document.song, 0, MIDI_TRACK_EVENT_COUNT);
    for (uint32_t i = 0; i < count; ++i) MidiEventSet(g_document.song, 0, i, MIDI_EVENT_MARK, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    if (!ShowBenchWindow(kNotes, "piano_roll_editing")) return 1;
    PaintView();
    WaitForServer();

    // A band from the note area's top left, its corner moving between two places.
    const ViewRect notes = g_view.notes;
    OnMouseMove(notes.left + 10, notes.top + 10, false, false);
    OnLeftButtonDown(notes.left + 10, notes.top + 10);
    int corner = 0;
    const auto bandMove = [&corner, &notes] {
        const int x = corner++ % 2 ? notes.right - 200 : notes.left + 600;
        OnMouseMove(x, notes.bottom - 100, true, false);
        PaintView();
        WaitForServer();
    };
    PrintFigures("band selection: one mouse move and its repaint", TimeRounds(rounds, bandMove));
    OnLeftButtonUp();
    ClearMarks();

    MarkFirstNotes(kMovedNotes);
    const auto releaseMove = [] {
        g_view.dragState = kDragMove;
        g_view.anchorTick = 0, g_view.anchorKey = 60;
        g_view.mouseTick = 24, g_view.mouseKey = 62;
        OnLeftButtonUp();
    };
    PrintFigures("release of a move drag of 1,000 selected notes", TimeRounds(rounds, releaseMove, [] { Undo(); }));

    const auto transposeAll = [] {
        SelectAllNotes(0);
        MoveNotes(0, 0, 1);
    };
    const auto undoAndClear = [] {
        Undo();
        ClearMarks();
    };
    PrintFigures("select-all and transpose up", TimeRounds(rounds, transposeAll, undoAndClear));

    ClearMarks();
    MarkFirstNotes(kPastedNotes);
    CopySelection(0);
    MidiSet(g_document.song, MIDI_SONG_POSITION_TICKS, 96);
    PrintFigures("paste of 10,000 notes", TimeRounds(rounds, [] { PasteClipboard(0); }, [] { Undo(); }));

    DestroyMainWindow();
    return 0;
}
