// How long one full paint of the piano roll takes: a dense track of 100,000 notes (four-voice
// chords every sixteenth, velocities in the lane) at zoom 100 in a 1920 x 1080 main window,
// with its bar and beat lines and the ruler's bar labels and clock times. The median over
// repeated paints, with the view at the song's start, middle and end, since the content pass
// reads the track up to the view's right edge. Each timed paint ends with the X server done, so
// the time includes the drawing itself, not only the queued requests.
//
// Needs a display: xvfb-run -a -s "-screen 0 1920x1080x24" paint_view [PAINTS] [OUT.ppm]
// With OUT.ppm it also writes the back buffer of the last paint, for a look at what was timed.
#include <FL/fl_draw.H>

#include "back_buffer.h"
#include "editor_bench_support.h"
#include "document.h"
#include "drawing_objects.h"
#include "controls.h"
#include "main_window.h"
#include "text_resources.h"
#include "view.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kNotes = 100000;

// With `server` the X server's drawing is counted too; without, only the program's own work
// up to the requests it queued (the server catches up between the timed paints).
double MedianPaintMs(int paints, bool server) {
    std::vector<double> times;
    for (int i = 0; i < paints; ++i) {
        const auto start = std::chrono::steady_clock::now();
        PaintView();
        if (server) WaitForServer();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!server) WaitForServer();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void WritePpm(const char* path) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kBenchWidth) * kBenchHeight * 3);
    DrawIntoBackBuffer([](void* p) { fl_read_image(static_cast<uint8_t*>(p), 0, 0, kBenchWidth, kBenchHeight); }, pixels.data());
    FILE* file = std::fopen(path, "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%d %d\n255\n", kBenchWidth, kBenchHeight);
    std::fwrite(pixels.data(), 1, pixels.size(), file);
    std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
    const int paints = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    if (!ShowBenchWindow(kNotes, "paint_view")) return 1;
    Fl_Window* window = MainWindow();

    const int64_t endTick = static_cast<int64_t>(MidiGet(g_document.song, MIDI_SONG_END_TICK));
    std::printf("paint_view: %d notes, division %u, zoom 100, %d x %d window, %d paints per position\n", kNotes,
                kDenseDivision, window->w(), window->h(), paints);
    const struct {
        const char* name;
        int64_t tick;
    } positions[] = {{"start", 0}, {"middle", endTick / 2}, {"end", std::max<int64_t>(0, endTick - g_view.visibleTicks)}};
    for (const auto& position : positions) {
        g_view.scrollTick = static_cast<int32_t>(position.tick);
        PaintView();  // warm-up: fonts, icons
        const double client = MedianPaintMs(paints, false);
        std::printf("  %-6s (tick %7lld): median %.3f ms per paint, %.3f ms of it in the program\n", position.name,
                    static_cast<long long>(position.tick), MedianPaintMs(paints, true), client);
    }
    if (argc > 2) WritePpm(argv[2]);
    DestroyMainWindow();
    return 0;
}
