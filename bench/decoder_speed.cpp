// How quickly the decoder window shows a large song: the dense 20 MB song (make_dense_song)
// from the call until the window's first screen is drawn, and until the whole listing is in the
// window; beside it the listing built as one string without a window. The best of RUNS
// (default 3), the song read once.
//
// Needs a display: xvfb-run -a -s "-screen 0 1920x1080x24" decoder_speed SONG.mid [RUNS]
#include <FL/x.H>

#include "bench_timing.h"
#include "decoder_listing.h"
#include "decoder_window.h"
#include "text_resources.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
    Clock::time_point start;
    double firstScreenMs = 0, wholeMs = 0;
};

void WatchForTheEnd(void* data) {
    auto* timing = static_cast<Timing*>(data);
    Fl_Window* window = Fl::modal();
    if (window && window->label() && window->label() == UiString(kUiDecoderTitle)) {
        timing->wholeMs = MillisSince(timing->start);
        window->hide();
        return;
    }
    Fl::repeat_timeout(0.001, WatchForTheEnd, data);
}

// The first pass of the window's own loop: its first screen is drawn once the X server is done.
void FirstScreen(void* data) {
    auto* timing = static_cast<Timing*>(data);
    Fl::flush();
    XSync(fl_display, False);
    timing->firstScreenMs = MillisSince(timing->start);
    Fl::add_timeout(0.001, WatchForTheEnd, data);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: decoder_speed SONG.mid [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    LoadTextResources(TONEWERK_DATA_DIR);
    fl_open_display();
    MidiSong* song = nullptr;
    if (!MidiOpen(argv[1], MIDI_DEVICE_NONE, &song)) {
        std::fprintf(stderr, "decoder_speed: cannot read %s\n", argv[1]);
        return 1;
    }
    double listingMs = 1e300;
    size_t listingBytes = 0;
    for (int r = 0; r < runs; ++r) {
        const Clock::time_point start = Clock::now();
        listingBytes = SongListing(song).size();
        listingMs = std::min(listingMs, MillisSince(start));
    }
    double firstMs = 1e300, wholeMs = 1e300;
    for (int r = 0; r < runs; ++r) {
        Timing timing;
        Fl::add_timeout(0, FirstScreen, &timing);
        timing.start = Clock::now();
        ShowDecoder(song, "", "/tmp");
        firstMs = std::min(firstMs, timing.firstScreenMs);
        wholeMs = std::min(wholeMs, timing.wholeMs);
    }
    std::printf("song: %llu events; listing %.1f MB\n", static_cast<unsigned long long>(MidiGet(song, MIDI_SONG_EVENT_COUNT)),
                static_cast<double>(listingBytes) / 1e6);
    std::printf("listing as one string, best of %d: %.0f ms\n", runs, listingMs);
    std::printf("window: first screen %.0f ms, whole listing %.0f ms\n", firstMs, wholeMs);
    MidiClose(song);
    return 0;
}
