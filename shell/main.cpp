// tonewerk: reads its texts, shows a splash while the main window is built, makes a new song
// and runs until the main window is closed.
#include "appearance_settings.h"
#include "command_line.h"
#include "controls.h"
#include "document.h"
#include "file_commands.h"
#include "input_commands.h"
#include "main_window.h"
#include "modal_questions.h"
#include "recovery_copy.h"
#include "recovery_offer.h"
#include "screenshot.h"
#include "session_manager.h"
#include "settings.h"
#include "text_resources.h"
#include "toolbar_state.h"
#include "transport_sync.h"
#include "view.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The splash in pixels at a UI scale of 100 %.
constexpr int kSplashWidth = 400, kSplashHeight = 80;
constexpr int kSplashLineTop = 50, kSplashLineHeight = 20;
// The screenshot waits this long for the window manager and the first paint.
constexpr double kScreenshotDelaySeconds = 1.0;

std::unique_ptr<Fl_Window> ShowSplash() {
    const int width = Scaled(kSplashWidth), height = Scaled(kSplashHeight);
    auto splash = std::make_unique<Fl_Window>((Fl::w() - width) / 2, (Fl::h() - height) / 2, width, height);
    splash->border(0);
    auto* frame = new Fl_Box(FL_ENGRAVED_BOX, 0, 0, width, height, nullptr);
    frame->copy_label(UiString(kUiSplashTitle).c_str());
    frame->align(FL_ALIGN_INSIDE | FL_ALIGN_CENTER);
    auto* line = new Fl_Box(0, Scaled(kSplashLineTop), width, Scaled(kSplashLineHeight));
    line->copy_label(UiString(kUiSplashLine).c_str());
    splash->end();
    splash->show();
    Fl::check();
    return splash;
}

// When the toolkit hears that a window it no longer knows was destroyed, it opens the input
// method again to see whether its server died, and that reads the whole compose table a second
// time. The splash stops listening to its window before it goes, so no such notice comes.
void CloseSplash(std::unique_ptr<Fl_Window> splash) {
    if (Window window = fl_xid(splash.get())) XSelectInput(fl_display, window, NoEventMask);
    splash.reset();
}

// The window shows first; the device list and the output (perhaps a synthesizer that starts its
// audio) follow.
void AttachOutputAfterFirstPaint(void*) {
    if (ViewPaintCount() == 0) return;
    Fl::remove_check(AttachOutputAfterFirstPaint);
    ListOutputDevices();
    g_document.outputDevice = RememberedOutputDevice();
    SelectEntry(kComboDevice, g_document.outputDevice + 1);
    AttachOutputToCurrentSong();
    ListInputDevices();
    const int input = RememberedInputEntry();
    if (input >= 0) {
        SelectEntry(kComboInput, input);
        ChooseInputDevice();
    }
    StartTransportSync();
}

struct Screenshot {
    std::string path;
    bool written = false;
};

void TakeScreenshot(void* data) {
    auto* screenshot = static_cast<Screenshot*>(data);
    Fl::flush();
    screenshot->written = WriteWindowPng(MainWindow(), screenshot->path);
    if (!screenshot->written) std::fprintf(stderr, "tonewerk: could not write %s\n", screenshot->path.c_str());
    MainWindow()->hide();
}

}  // namespace

int main(int argc, char** argv) {
    // Help, version and refused arguments need no display.
    const CommandLine line = ParseCommandLine(argc, argv);
    if (!line.error.empty()) {
        std::fprintf(stderr, "tonewerk: %s\n%s", line.error.c_str(), UsageText().c_str());
        return 2;
    }
    if (line.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("tonewerk %s\n", TONEWERK_VERSION);
        return 0;
    }
    // The toolkit's thread support, before any thread exists: the MIDI input's thread and the
    // audio export's wake the window through it (Fl::awake). The window's thread keeps the lock,
    // which the event loop lets go while it waits.
    Fl::lock();
    LoadTextResources();
    // A screenshot or a timed start shows the program as it starts for a new user.
    const bool unattended = !line.screenshot.empty() || line.quitAfterFirstPaint;
    if (!unattended) LoadSettings();
    Fl::scheme("gtk+");
    // The scale lays out every window, so it is chosen before the first.
    ChooseAppearanceAtStart();
    // The logo marks every window of the program: the splash, the main window and the dialogs.
    Fl_PNG_Image logo(DataFile("logo.png").c_str());
    if (!logo.fail()) Fl_Window::default_icon(&logo);
    std::unique_ptr<Fl_Window> splash = ShowSplash();
    CreateMainWindow();
    if (!NewSong()) {
        DestroyMainWindow();
        return 0;
    }
    ShowMainWindow();
    CloseSplash(std::move(splash));
    Fl::add_check(AttachOutputAfterFirstPaint);

    // A screenshot or a timed start runs without anyone at the screen: questions are answered
    // by default, and copies of unsaved work are left for a start with someone there.
    if (unattended) ModalScript({});
    StartRecoveryCopies();
    // In a session the manager names the song, and nothing asks: copies of unsaved work wait
    // for a start outside the session.
    const bool session = !unattended && StartSessionManagement(argv[0]);
    // A song restored from a copy is asked about before the file named at start replaces it.
    const bool restored = !unattended && !session && OfferLeftRecoveryCopies();
    if (!session && !line.file.empty() && (!restored || ConfirmDiscard(UiString(kUiOpenCaption))) &&
        OpenSongFile(line.file) &&
        line.track > 0 &&
        static_cast<uint64_t>(line.track) < MidiGet(g_document.song, MIDI_SONG_TRACK_COUNT)) {
        SelectTrack(static_cast<uint32_t>(line.track));
    }
    // After the song named at start, whose opening sets the view's start values; the panels'
    // sizes take their places in the layout.
    ApplyRememberedView();
    ResizeView(ToolbarHeight(), MainWindow()->w(), MainWindow()->h());
    RefreshToolbar();
    Screenshot screenshot{line.screenshot};
    if (!screenshot.path.empty()) Fl::add_timeout(kScreenshotDelaySeconds, TakeScreenshot, &screenshot);
    if (line.quitAfterFirstPaint) {
        while (ViewPaintCount() == 0 && Fl::first_window() != nullptr) Fl::wait();
        // Wall-clock time of the first paint, so the benchmark can leave out the exit.
        std::printf("first paint %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                               std::chrono::system_clock::now().time_since_epoch()).count()));
        // Where the texts came from, so that an installed copy can be checked.
        std::printf("data folder %s\n", DataFolder().c_str());
        std::fflush(stdout);
        DestroyMainWindow();
        return 0;
    }
    Fl::run();
    StopSessionManagement();
    if (!unattended) {
        KeepWindowAndView(*MainWindow());
        SaveSettings();
    }
    DestroyMainWindow();
    return screenshot.path.empty() || screenshot.written ? 0 : 1;
}
