// A take drawn live: a keyboard client on a JACK server of the program's own (dummy driver)
// floods tonewerk's input port with 10,000 messages a second (note-ons and note-offs, ten every
// millisecond) while the editor records them into the current track of a 1920 x 1080 window
// over a track of 100,000 notes. The window's loop runs as the program's does, taking the
// arrivals as the input's thread wakes it and repainting 60 times a second while the song plays;
// ten times a second a full paint of the window with the take as it stands is timed, to the X
// server done (a frame), and the part of it spent in the program up to its queued requests.
// Also: whether every message sent reached the take live, what the queue lost, and the window
// thread's share of a core.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" take_drawing [SECONDS] [PERIOD_FRAMES]
//   (defaults 30 and 256)
#include "../tests/platform/jack_server.h"
#include "bench_timing.h"
#include "controls.h"
#include "document.h"
#include "editor_bench_support.h"
#include "input_commands.h"
#include "main_window.h"
#include "midi_in.h"
#include "modal_questions.h"
#include "recording.h"
#include "view.h"

#include <FL/Fl.H>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kNotes = 100000;
constexpr int kMessagesPerMillisecond = 10;
constexpr std::chrono::milliseconds kSample{100};  // between timed frames

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Frame {
    double ms;         // the paint to the X server done
    double programMs;  // of that, the program's own work up to the requests it queued
    size_t takeEvents;
};

void Report(const char* what, std::vector<Frame> frames) {
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.ms < b.ms; });
    auto at = [&frames](double q) { return frames[static_cast<size_t>(q * static_cast<double>(frames.size() - 1))].ms; };
    std::vector<double> program;
    for (const Frame& frame : frames) program.push_back(frame.programMs);
    std::sort(program.begin(), program.end());
    std::printf("  %-26s median %6.2f ms   p99 %6.2f ms   max %6.2f ms   (%zu frames; in the program: median %.2f ms)\n",
                what, at(0.5), at(0.99), frames.back().ms, frames.size(), program[program.size() / 2]);
}

// The input box's entry called `name`, chosen as a user chooses it.
bool ChooseInput(const std::string& name) {
    for (int32_t id = 0; id < midi_in_count(); ++id) {
        if (midi_in_name(id) != name) continue;
        SelectEntry(kComboInput, id + 1);
        ChooseInputDevice();
        return true;
    }
    return false;
}

// Runs the window's loop until `done` holds or `limit` passes.
template <typename Done>
bool RunLoopUntil(Done done, std::chrono::seconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        Fl::wait(0.01);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int period = argc > 2 ? std::atoi(argv[2]) : 256;
    // As the program does at its start, before any thread exists.
    Fl::lock();
    jack_test::Server server("tonewerk-bench-" + std::to_string(getpid()), period);
    if (!server.problem().empty()) {
        std::fprintf(stderr, "take_drawing: %s\n", server.problem().c_str());
        return 1;
    }
    if (!ShowBenchWindow(kNotes, "take_drawing")) return 1;
    // Nobody answers: a message (a flood that outran the queue) is logged instead of waiting.
    ModalScript({});
    ListInputDevices();
    jack_test::Client keyboard("keyboard");
    if (!ChooseInput("tonewerk:input (JACK)") || !keyboard.ok() ||
        !keyboard.Connect(keyboard.Name() + ":out", "tonewerk:input")) {
        std::fprintf(stderr, "take_drawing: tonewerk's JACK input did not open\n");
        return 1;
    }
    std::printf("take_drawing: JACK dummy driver, 48000 Hz, %d frames a period; %d messages a second for %d s into "
                "tonewerk:input; a %d x %d window over %d notes\n",
                period, kMessagesPerMillisecond * 1000, seconds, kBenchWidth, kBenchHeight, kNotes);

    ToggleRecord();
    const int64_t downbeat = TakeInProgress()->startMicros;
    if (!RunLoopUntil([downbeat] { return midi_in_now_micros() >= downbeat; }, std::chrono::seconds(10))) return 1;

    // The keyboard: ten messages every millisecond, on absolute deadlines.
    std::atomic<bool> sending{true};
    const int messages = seconds * 1000 * kMessagesPerMillisecond;
    std::thread sender([&keyboard, &sending, messages] {
        const Clock::time_point start = Clock::now();
        for (int sent = 0; sent < messages; sent += kMessagesPerMillisecond) {
            for (int k = sent; k < sent + kMessagesPerMillisecond; k += 2) {
                const uint8_t key = static_cast<uint8_t>(36 + k / 2 % 60);
                keyboard.Send({0x90, key, 100});
                keyboard.Send({0x80, key, 0});
            }
            std::this_thread::sleep_until(start + std::chrono::milliseconds(sent / kMessagesPerMillisecond + 1));
        }
        sending = false;
    });

    std::vector<Frame> frames;
    const double cpuBefore = ThreadMillis() / 1e3;
    const Clock::time_point start = Clock::now();
    Clock::time_point nextFrame = start;
    while (sending || TakeInProgress()->events.size() < static_cast<size_t>(messages)) {
        if (Clock::now() - start > std::chrono::seconds(seconds + 10)) break;
        const Clock::time_point now = Clock::now();
        if (now < nextFrame) {
            Fl::wait(std::chrono::duration<double>(nextFrame - now).count());
            continue;
        }
        // A frame that took longer than a frame leaves the next one for after the loop's turn.
        nextFrame = std::max(nextFrame + kSample, now);
        const Clock::time_point paintStart = Clock::now();
        PaintView();
        const Clock::time_point queued = Clock::now();
        WaitForServer();
        frames.push_back(Frame{Ms(Clock::now() - paintStart), Ms(queued - paintStart), TakeInProgress()->events.size()});
        Fl::wait(0);
    }
    const double wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpuSeconds = ThreadMillis() / 1e3 - cpuBefore;
    sender.join();
    const size_t taken = TakeInProgress()->events.size();

    const size_t fifth = frames.size() / 5;
    Report("every frame", frames);
    Report("first fifth of the take", std::vector<Frame>(frames.begin(), frames.begin() + static_cast<ptrdiff_t>(fifth)));
    Report("last fifth of the take", std::vector<Frame>(frames.end() - static_cast<ptrdiff_t>(fifth), frames.end()));
    std::printf("  take: %zu of %d messages taken live, %zu at the last frame; messages to the user: %zu\n", taken,
                messages, frames.empty() ? size_t{0} : frames.back().takeEvents, ModalScriptLog().size());
    for (const ModalRecord& record : ModalScriptLog()) std::printf("    %s\n", record.text.c_str());
    std::printf("  window thread: %.1f %% of one core over %.1f s (taking the messages, the frames above, the "
                "program's own repaints)\n",
                100.0 * cpuSeconds / wallSeconds, wallSeconds);
    EndRecording(true);
    std::printf("  song track afterwards: %llu events\n",
                static_cast<unsigned long long>(MidiTrackGet(g_document.song, 0, MIDI_TRACK_EVENT_COUNT)));
    keyboard.Close();
    CloseInput();
    DestroyMainWindow();
    return 0;
}
