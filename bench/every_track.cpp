// How fast the views of every track are, in a 1920 x 1080 main window with the track list, the
// overview and the other tracks shown:
//   paint     a full paint of the piano roll with 16 tracks of 200,000 notes each, all drawn
//             (the current one and 15 behind it), at the song's start, middle and end; medians
//             over repeated paints, each ending with the X server done. The first paint after
//             the song changed reads the tracks as far as it shows them; it is reported apart,
//             and the rest is read (as the event loop's idle passes read it) before the timing.
//   list      the track list of a 3,151-track song scrolled by one page and drawn, down the whole
//             list and back; the first pass reads each row's track for the first time.
//   overview  the overview of the dense 20 MB song of make_dense_song: the window's first drawing
//             of the song (the tracks read as far as it shows them), the rest of the tracks read
//             in the steps of the idle passes, the overview's first drawing after that (its image
//             made from every note) and the drawing of every paint after it (the image copied,
//             the frame drawn).
//
// Needs a display: xvfb-run -a -s "-screen 0 1920x1080x24" every_track [DENSE.mid] [PAINTS]
// Without DENSE.mid (written by make_dense_song) the overview is left out.
#include "back_buffer.h"
#include "bench_timing.h"
#include "control_ids.h"
#include "controls.h"
#include "document.h"
#include "editor_bench_support.h"
#include "main_window.h"
#include "meter_map.h"
#include "midi_message.h"
#include "track_list.h"
#include "track_summaries.h"
#include "undo_history.h"
#include "view.h"
#include "view_internal.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kTracks = 16;
constexpr int kNotesPerTrack = 200000;
constexpr int kListTracks = 3151;
constexpr uint32_t kStepTicks = kDenseDivision / 4;

using Clock = std::chrono::steady_clock;

MidiEvent Note(uint8_t status, uint32_t tick, uint8_t key, uint8_t velocity) {
    MidiEvent event{};
    event.tick = tick;
    event.status = status;
    event.length = 2;
    event.data.bytes[0] = key;
    event.data.bytes[1] = velocity;
    return event;
}

// Track t plays on channel t: two voices of sixteenths with keys from a fixed seed.
MidiSong* MakeSixteenTrackSong() {
    MidiSong* song = nullptr;
    if (!MidiCreate(MIDI_DEVICE_NONE, kDenseDivision, &song)) return nullptr;
    uint32_t seed = 12345;
    for (int t = 0; t < kTracks; ++t) {
        if (!MidiInsertTrack(song, static_cast<uint32_t>(t))) return nullptr;
        std::vector<MidiEvent> events;
        events.reserve(kNotesPerTrack * 2);
        for (int n = 0; n < kNotesPerTrack; ++n) {
            seed = seed * 1103515245 + 12345;
            const uint32_t tick = static_cast<uint32_t>(n / 2) * kStepTicks;
            const uint8_t key = static_cast<uint8_t>(24 + (seed >> 16) % 84);
            events.push_back(Note(static_cast<uint8_t>(kNoteOnStatus | t), tick, key, 90));
            events.push_back(Note(static_cast<uint8_t>(kNoteOffStatus | t), tick + kStepTicks, key, 0));
        }
        if (!MidiInsertTrackEvents(song, static_cast<uint32_t>(t), static_cast<uint32_t>(events.size()), events.data()))
            return nullptr;
    }
    return song;
}

// Named tracks of a few notes each, as a large orchestral or generated song has them.
MidiSong* MakeManyTrackSong() {
    MidiSong* song = nullptr;
    if (!MidiCreate(MIDI_DEVICE_NONE, kDenseDivision, &song)) return nullptr;
    for (int t = 0; t < kListTracks; ++t) {
        if (!MidiInsertTrack(song, static_cast<uint32_t>(t))) return nullptr;
        const std::string name = "Track " + std::to_string(t + 1);
        MidiEvent events[4] = {};
        events[0].status = 0x03;
        events[0].length = static_cast<uint8_t>(name.size());
        events[0].data.block = reinterpret_cast<uint8_t*>(const_cast<char*>(name.data()));
        events[1] = Note(static_cast<uint8_t>(0xC0 | t % 16), 0, static_cast<uint8_t>(t % 128), 0);
        events[1].length = 1;
        events[2] = Note(static_cast<uint8_t>(kNoteOnStatus | t % 16), static_cast<uint32_t>(t), 60, 90);
        events[3] = Note(static_cast<uint8_t>(kNoteOffStatus | t % 16), static_cast<uint32_t>(t) + 96, 60, 0);
        if (!MidiInsertTrackEvents(song, static_cast<uint32_t>(t), 4, events)) return nullptr;
    }
    return song;
}

// The song becomes the document's, shown as an opened song is; the time of its first drawing,
// which reads what the view keeps of every track.
double Use(MidiSong* song) {
    MidiClose(g_document.song);
    g_document.song = song;
    g_document.divisionCache = kDenseDivision;
    ClearHistory();
    RebuildMeterMap();
    ResetViewForSong();
    g_view.mouseTick = g_view.mouseKey = -1;
    g_view.trackListShown = g_view.otherTracksShown = true;
    LayoutView(kToolbarHeight, kBenchWidth, kBenchHeight);
    UpdateViewScale();
    // Drawn by the toolkit as on the screen, the list too.
    MainWindow()->redraw();
    const auto start = Clock::now();
    WaitForServer();
    return MillisSince(start);
}

// The rest of the tracks read, in the steps the event loop's idle passes take.
double ReadRest() {
    constexpr uint32_t kStepEvents = 131072;
    const auto start = Clock::now();
    while (ReadTracksStep(kStepEvents)) {
    }
    return MillisSince(start);
}

void Paint(int paints, double firstMs) {
    const int64_t endTick = static_cast<int64_t>(MidiGet(g_document.song, MIDI_SONG_END_TICK));
    std::printf("paint: %d tracks of %d notes, %d x %d; the window's first drawing of the song %.1f ms\n", kTracks,
                kNotesPerTrack, kBenchWidth, kBenchHeight, firstMs);
    const struct {
        const char* name;
        int64_t tick;
    } positions[] = {{"start", 0}, {"middle", endTick / 2}, {"end", std::max<int64_t>(0, endTick - g_view.visibleTicks)}};
    for (const auto& position : positions) {
        SetScrollTick(position.tick);
        PaintView();
        WaitForServer();
        // With the other tracks hidden as well, to tell their share from the current track's.
        double medians[2];
        for (bool others : {true, false}) {
            g_view.otherTracksShown = others;
            std::vector<double> times;
            for (int i = 0; i < paints; ++i) {
                const auto start = Clock::now();
                PaintView();
                WaitForServer();
                times.push_back(MillisSince(start));
            }
            medians[others ? 0 : 1] = Median(times);
        }
        g_view.otherTracksShown = true;
        std::printf("  %-6s median %.3f ms per full paint (%.3f ms with the other tracks hidden)\n", position.name,
                    medians[0], medians[1]);
    }
}

void ScrollList() {
    Fl_Widget* list = TrackListWidget();
    const int page = TrackListPageRows();
    auto pass = [&](bool down) {
        std::vector<double> times;
        for (int step = 0; step < kListTracks / page + 1; ++step) {
            const auto start = Clock::now();
            ScrollTrackList(down ? page : -page);
            list->redraw();
            WaitForServer();
            times.push_back(MillisSince(start));
        }
        return times;
    };
    const std::vector<double> cold = pass(true);
    pass(false);
    std::vector<double> warm = pass(true);
    const std::vector<double> up = pass(false);
    warm.insert(warm.end(), up.begin(), up.end());
    std::printf("list: %d tracks, %d rows a page; one page scrolled and drawn: median %.3f ms (rows read the "
                "first time: median %.3f ms, longest %.3f ms)\n",
                kListTracks, page, Median(warm), Median(cold), Slowest(cold));
}

void DrawOverviewOnce() {
    DrawIntoBackBuffer([](void*) { DrawOverview(); }, nullptr);
    WaitForServer();
}

void Overview(const char* path, int paints) {
    MidiSong* song = nullptr;
    if (!MidiOpen(path, MIDI_DEVICE_NONE, &song)) {
        std::printf("overview: could not read %s\n", path);
        return;
    }
    const uint64_t events = MidiGet(song, MIDI_SONG_EVENT_COUNT);
    g_view.overviewShown = false;
    const double copied = Use(song);
    const double read = ReadRest();
    g_view.overviewShown = true;
    LayoutView(kToolbarHeight, kBenchWidth, kBenchHeight);
    UpdateViewScale();
    const auto start = Clock::now();
    DrawOverviewOnce();
    const double built = MillisSince(start);
    std::vector<double> times;
    for (int i = 0; i < paints; ++i) {
        SetScrollTick(static_cast<int64_t>(i) * 997);
        const auto again = Clock::now();
        DrawOverviewOnce();
        times.push_back(MillisSince(again));
    }
    std::printf("overview: %s, %llu events; the window's first drawing of the song (its tracks read as far as "
                "shown) %.1f ms, the rest of the tracks read %.1f ms, then the overview's image made %.1f ms, and each "
                "drawing after it: median %.3f ms\n",
                path, static_cast<unsigned long long>(events), copied, read, built, Median(times));
}

}  // namespace

int main(int argc, char** argv) {
    const char* dense = argc > 1 ? argv[1] : nullptr;
    const int paints = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    if (!ShowBenchWindow(1, "every_track")) return 1;
    // The toolkit draws the window once the server's exposure has arrived.
    for (int i = 0; i < 50; ++i) Fl::wait(0.01);
    MidiSong* sixteen = MakeSixteenTrackSong();
    MidiSong* many = MakeManyTrackSong();
    if (!sixteen || !many) {
        std::fprintf(stderr, "every_track: could not make the songs\n");
        return 1;
    }
    const double firstMs = Use(sixteen);
    ReadRest();
    Paint(paints, firstMs);
    Use(many);
    ScrollList();
    if (dense) Overview(dense, paints);
    DestroyMainWindow();
    return 0;
}
