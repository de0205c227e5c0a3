/*
 * Sets the stage for the editor's benchmarks: the main window is built and shown first, then a
 * generated song takes the place of the document's, and the history, bars and view are brought
 * into line with it. The document, view and history are globals, so whatever the benchmark does
 * next works on this song.
 */
#include "editor_bench_support.h"

#include "control_ids.h"
#include "document.h"
#include "main_window.h"
#include "meter_map.h"
#include "midi_message.h"
#include "text_resources.h"
#include "undo_history.h"
#include "view.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdio>

#include <cstddef>
#include <vector>

namespace {

constexpr int kVoices = 4;
constexpr uint32_t kStepTicks = kDenseDivision / 4;  // a sixteenth

}  // namespace

MidiSong* MakeDenseNoteSong(int notes) {
    MidiSong* song = nullptr;
    if (!MidiCreate(MIDI_DEVICE_NONE, kDenseDivision, &song) || !MidiInsertTrack(song, 0)) return nullptr;
    std::vector<MidiEvent> events;
    events.reserve(static_cast<std::size_t>(notes) * 2 + 1);
    MidiEvent program{};
    program.status = kProgramChangeStatus;
    program.length = 1;
    events.push_back(program);
    uint32_t seed = 12345;
    for (int n = 0; n < notes; ++n) {
        // Unsigned arithmetic wraps at 2^32, so each run gets the same notes; the shifts below
        // skip the lowest bits, which repeat soonest in such a generator.
        seed = seed * 1103515245 + 12345;
        const uint32_t tick = static_cast<uint32_t>(n / kVoices) * kStepTicks;
        MidiEvent on{};
        on.tick = tick;
        on.status = kNoteOnStatus;
        on.length = 2;
        on.data.bytes[0] = static_cast<uint8_t>(36 + (seed >> 16) % 60);
        on.data.bytes[1] = static_cast<uint8_t>(40 + (seed >> 8) % 80);
        MidiEvent off = on;
        // A voice's note ends on the tick where its next one starts: note 0 stops at 24, where
        // note 4 begins.
        off.tick = tick + kStepTicks;
        off.status = kNoteOffStatus;
        off.data.bytes[1] = 0;
        events.push_back(on);
        events.push_back(off);
    }
    if (MidiInsertTrackEvents(song, 0, static_cast<uint32_t>(events.size()), events.data()) == 0) {
        MidiClose(song);
        return nullptr;
    }
    return song;
}

void WaitForServer() {
    // Flushing draws what is damaged; XSync then blocks until the server has handled the requests,
    // and False keeps incoming events queued.
    Fl::flush();
    XSync(fl_display, False);
}

bool ShowBenchWindow(int notes, const char* program) {
    fl_open_display();
    LoadTextResources(TONEWERK_DATA_DIR);
    Fl_Window* window = CreateMainWindow();
    window->resize(0, 0, kBenchWidth, kBenchHeight);
    window->show();
    WaitForServer();
    MidiClose(g_document.song);
    g_document.song = MakeDenseNoteSong(notes);
    if (!g_document.song) {
        std::fprintf(stderr, "%s: could not make the song\n", program);
        return false;
    }
    g_document.divisionCache = kDenseDivision;
    // Undo steps kept from the closed song must not reach the new one.
    ClearHistory();
    // The song's bars, as opening a song builds them.
    RebuildMeterMap();
    ResetViewForSong();
    g_view.mouseTick = g_view.mouseKey = -1;
    LayoutView(kToolbarHeight, window->w(), window->h());
    UpdateViewScale();
    return true;
}
