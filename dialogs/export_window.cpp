#include "export_window.h"

#include "song_render.h"
#include "appearance.h"
#include "text_resources.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

namespace {

// Layout in pixels at a UI scale of 100 %.
constexpr int kWidth = 360, kHeight = 120, kMargin = 8;
constexpr int kRowHeight = 24, kButtonWidth = 80;

// What the render thread tells the window. The thread writes, the GUI thread reads after an
// Fl::awake that the thread sends.
struct ExportRun {
    bool started = false;  // Export was pressed; the GUI thread's alone
    std::atomic<bool> interrupted{false};
    std::atomic<bool> done{false};
    std::atomic<uint64_t> renderedUs{0}, songUs{0};
    RenderResult result;  // read only once done is set
    Fl_Progress* bar = nullptr;
};

// On the GUI thread, after the render thread's Fl::awake.
void ShowProgress(void* data) {
    auto* run = static_cast<ExportRun*>(data);
    const uint64_t songUs = run->songUs.load();
    if (run->bar && songUs > 0)
        run->bar->value(static_cast<float>(std::min<double>(1.0, double(run->renderedUs.load()) / double(songUs))));
}

void OnCancel(Fl_Widget*, void* data) { static_cast<ExportRun*>(data)->interrupted = true; }
void OnStart(Fl_Widget*, void* data) { static_cast<ExportRun*>(data)->started = true; }

// Runs on the render thread.
void Render(ExportRun* run, OpenedSong song, std::string wavPath, bool everyTrack) {
    RenderOptions options;
    options.everyTrack = everyTrack;
    options.progress = [run](uint64_t renderedUs, uint64_t songUs) {
        run->renderedUs = renderedUs;
        run->songUs = songUs;
        Fl::awake(ShowProgress, run);
    };
    run->result = RenderOpenedSong(song, wavPath.c_str(), options, run->interrupted);
    run->done = true;
    Fl::awake(ShowProgress, run);
}

}  // namespace

ExportOutcome RunExportWindow(const OpenedSong& song, const std::string& wavPath) {
    ExportRun run;
    Fl_Window window((Fl::w() - Scaled(kWidth)) / 2, (Fl::h() - Scaled(kHeight)) / 2, Scaled(kWidth), Scaled(kHeight));
    window.copy_label(UiString(kUiExportCaption).c_str());
    // Unless the user chooses every track, the export sounds as the song plays: muted tracks,
    // and those that solo leaves out, are silent.
    Fl_Check_Button everyTrack(Scaled(kMargin), Scaled(kMargin), Scaled(kWidth) - 2 * Scaled(kMargin),
                               Scaled(kRowHeight));
    everyTrack.copy_label(UiString(kUiExportEveryTrack).c_str());
    Fl_Box label(Scaled(kMargin), Scaled(kMargin) + Scaled(kRowHeight), Scaled(kWidth) - 2 * Scaled(kMargin),
                 Scaled(kRowHeight));
    label.copy_label(UiString(kUiExporting).c_str());
    label.align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    Fl_Progress bar(Scaled(kMargin), Scaled(kMargin) + 2 * Scaled(kRowHeight), Scaled(kWidth) - 2 * Scaled(kMargin),
                    Scaled(kRowHeight));
    bar.minimum(0);
    bar.maximum(1);
    bar.selection_color(FL_SELECTION_COLOR);
    run.bar = &bar;
    Fl_Return_Button start(Scaled(kWidth) - 2 * (Scaled(kMargin) + Scaled(kButtonWidth)),
                           Scaled(kHeight) - Scaled(kMargin) - Scaled(kRowHeight), Scaled(kButtonWidth),
                           Scaled(kRowHeight));
    start.copy_label(UiString(kUiExportButton).c_str());
    start.callback(OnStart, &run);
    Fl_Button cancel(Scaled(kWidth) - Scaled(kMargin) - Scaled(kButtonWidth),
                     Scaled(kHeight) - Scaled(kMargin) - Scaled(kRowHeight), Scaled(kButtonWidth), Scaled(kRowHeight));
    cancel.copy_label(UiString(kUiCancel).c_str());
    cancel.shortcut(FL_Escape);
    cancel.callback(OnCancel, &run);
    window.end();
    window.callback(OnCancel, &run);
    window.set_modal();
    window.show();

    // The render waits for the choice: Export (or Enter), or Cancel, which writes nothing.
    while (!run.started && !run.interrupted) Fl::wait();
    ExportOutcome outcome;
    if (!run.started) {
        MidiClose(song.song);
        window.hide();
        outcome.cancelled = true;
        return outcome;
    }
    everyTrack.deactivate();
    start.deactivate();
    std::thread thread(Render, &run, song, wavPath, everyTrack.value() != 0);
    while (!run.done) Fl::wait();
    thread.join();
    window.hide();

    outcome.cancelled = run.interrupted && !run.result.ok;
    outcome.written = run.result.ok;
    if (!outcome.written && !outcome.cancelled) outcome.error = run.result.error;
    return outcome;
}
