// How quickly the event list answers on a track of 100,002 events (50,000 dense notes, their
// program change and the track's end) beside the 1920 x 1080 main window:
//   open      the list made, its rows read and shown, until the X server has drawn it
//   reopen    the window, kept when closed, shown again (its rows unchanged)
//   rows      the reading of the rows alone, without a window
//   page      one page down, drawn
//   velocity  a note's velocity typed into a row in the middle, with the list and the piano roll
//             repainted
//   move      a note's position typed so that it moves past about 200 others, repainted alike
// Each is timed ROUNDS times (default 21; edits are undone between rounds, untimed) and
// reported as the median and the slowest. Needs a display:
//   xvfb-run -a -s "-screen 0 1920x1080x24" event_list_speed [ROUNDS]
#include "bench_timing.h"
#include "controls.h"
#include "document.h"
#include "editor_bench_support.h"
#include "event_list_window.h"
#include "main_window.h"
#include "undo_history.h"
#include "view.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kNotes = 50000;
constexpr size_t kPageRows = 20;
constexpr size_t kMiddleRow = 25000;

uint32_t FirstTrack() { return 0; }

// What is due runs (the piano roll's repaint is a timeout), and the X server draws it.
void Settle() {
    Fl::check();
    Fl::flush();
    WaitForServer();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    if (!ShowBenchWindow(kNotes, "event_list_speed")) return 1;
    Settle();
    std::printf("events on the track: %llu\n",
                static_cast<unsigned long long>(MidiTrackGet(g_document.song, 0, MIDI_TRACK_EVENT_COUNT)));

    const auto open = [] {
        ShowEventList(MainWindow(), FirstTrack);
        Settle();
    };
    // The piano roll repaints what the list uncovers as it goes, untimed.
    const auto close = [] {
        DestroyEventListWindow();
        Settle();
    };
    PrintFigures("open: the list made, read and drawn", TimeRounds(rounds, open, close));
    // Closed, the window is kept, and opening it again shows it at once.
    open();
    const auto hide = [] {
        EventListWindow()->hide();
        Settle();
    };
    PrintFigures("reopen: the kept window shown again and drawn", TimeRounds(rounds, open, hide));
    const auto readRows = [] {
        EventRows rows;
        RefreshEventRows(rows, g_document.song, 0);
    };
    PrintFigures("rows: the track's rows read alone (a part of open)", TimeRounds(rounds, readRows));

    open();
    size_t top = 0;
    const auto pageDown = [&top] {
        top += kPageRows;
        ScrollEventList(top);
        Settle();
    };
    PrintFigures("page: one page down, drawn", TimeRounds(rounds, pageDown));

    ScrollEventList(kMiddleRow);
    Settle();
    const auto undo = [] {
        Undo();
        Settle();
    };
    int velocity = 64;
    const auto typeVelocity = [&velocity] {
        TypeIntoEventList(kMiddleRow, kColumnValue2, std::to_string(velocity++));
        Settle();
    };
    PrintFigures("velocity: typed into a note's row, repainted", TimeRounds(rounds, typeVelocity, undo));
    // About 200 notes lie between the row and the one whose position it takes.
    const std::string later = EventListCell(kMiddleRow + 200, kColumnPosition);
    const auto typePosition = [&later] {
        TypeIntoEventList(kMiddleRow, kColumnPosition, later);
        Settle();
    };
    PrintFigures("move: a note's position typed past others, repainted", TimeRounds(rounds, typePosition, undo));
    DestroyMainWindow();
    return 0;
}
