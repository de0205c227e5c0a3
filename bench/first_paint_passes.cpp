// A large song opened and shown as the editor does at start, then its tracks read on between
// the user's actions: each pass of the event loop (Fl::wait(0)) is timed, by the clock and by
// the window's thread's processor time, from opening the song until every track is read and the
// window shows them whole. Printed: the time to the first paint, the passes after it while the
// tracks are read (how many, the longest, the median), the time until all are read and shown.
// Needs a display like paint_view:
//   xvfb-run -a -s "-screen 0 1920x1080x24" first_paint_passes SONG.mid [RUNS]
#include "bench_timing.h"
#include "control_ids.h"
#include "controls.h"
#include "document.h"
#include "editor_bench_support.h"
#include "file_commands.h"
#include "idle_loop.h"
#include "main_window.h"
#include "modal_questions.h"
#include "text_resources.h"
#include "toolbar_state.h"
#include "view.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double firstPaintMs = 0, wholeMs = 0;
    std::vector<double> passMs, passCpuMs;  // after the first paint, until all is shown
};

Run OpenAndRead(const char* path) {
    Run run;
    const Clock::time_point start = Clock::now();
    if (!OpenSongFile(path)) {
        std::fprintf(stderr, "first_paint_passes: cannot read %s\n", path);
        std::exit(1);
    }
    ResizeView(ToolbarHeight(), MainWindow()->w(), MainWindow()->h());
    RefreshToolbar();
    const unsigned paintsBefore = ViewPaintCount();
    while (ViewPaintCount() == paintsBefore) Fl::wait(0);
    XSync(fl_display, False);
    run.firstPaintMs = MillisSince(start);
    // The tracks are read in passes; the last one asks for the repaint that shows them whole.
    while (ReadingTracks() || RedrawPending()) {
        const Clock::time_point pass = Clock::now();
        const double cpu = ThreadMillis();
        Fl::wait(0);
        XSync(fl_display, False);
        run.passMs.push_back(MillisSince(pass));
        run.passCpuMs.push_back(ThreadMillis() - cpu);
    }
    run.wholeMs = MillisSince(start);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_paint_passes SONG.mid [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    fl_open_display();
    LoadTextResources(TONEWERK_DATA_DIR);
    ModalScript({});
    Fl_Window* window = CreateMainWindow();
    window->resize(0, 0, kBenchWidth, kBenchHeight);
    window->show();
    WaitForServer();
    std::vector<double> firstPaint, whole, longest, longestCpu, median;
    size_t passes = 0;
    for (int r = 0; r < runs; ++r) {
        const Run run = OpenAndRead(argv[1]);
        firstPaint.push_back(run.firstPaintMs);
        whole.push_back(run.wholeMs);
        longest.push_back(Slowest(run.passMs));
        longestCpu.push_back(Slowest(run.passCpuMs));
        median.push_back(Median(run.passMs));
        passes = run.passMs.size();
    }
    std::printf("song opened to its first paint: median %.1f ms (min %.1f, max %.1f)\n", Median(firstPaint),
                Best(firstPaint), Slowest(firstPaint));
    std::printf("then %zu passes of the event loop until every track is read and shown: longest %.1f ms by the clock "
                "(median of the runs; worst %.1f ms), %.1f ms of the thread's processor time (worst %.1f ms); "
                "median pass %.1f ms\n",
                passes, Median(longest), Slowest(longest), Median(longestCpu), Slowest(longestCpu), Median(median));
    std::printf("song opened to all shown whole: median %.1f ms over %d runs\n", Median(whole), runs);
    StopIdleWork();
    return 0;
}
