#include "decoder_window.h"

#include "atomic_file.h"
#include "appearance.h"
#include "decoder_listing.h"
#include "input_box.h"
#include "modal_questions.h"
#include "open_failure.h"
#include "text_resources.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace {

// Layout in pixels at a UI scale of 100 %.
constexpr int kWidth = 640, kHeight = 480;
constexpr int kBarHeight = 28;
constexpr int kMargin = 2;
constexpr int kButtonWidth = 84, kButtonHeight = 24;
constexpr int kProgressWidth = 200;
constexpr int kFontSize = 12;
constexpr int kFindMaxBytes = 255;
// The first piece, built before the window shows, fills more than one screen.
constexpr uint32_t kFirstPieceEvents = 2000;
// Later pieces are built while the window is idle, in steps short enough to keep it responsive.
constexpr uint32_t kStepEvents = 4096;
constexpr auto kPieceTime = std::chrono::milliseconds(30);
// The text buffer starts with room for about this much text per event, so that it rarely
// has to move what it holds; memory it does not use is never touched.
constexpr int64_t kBytesPerEventGuess = 32;
constexpr int64_t kFirstRoomMax = int64_t{1} << 30;
constexpr int kGrowthBytes = 1 << 22;
// Saving writes the text a piece at a time.
constexpr int kSavePieceBytes = 1 << 22;

struct Decoder {
    Fl_Double_Window* window = nullptr;
    Fl_Text_Display* display = nullptr;
    Fl_Text_Buffer* buffer = nullptr;
    Fl_Progress* progress = nullptr;
    ListingProgress listing;
    std::string savePath;  // where the save dialog starts
    std::string lastFind;
};

void ShowProgress(Decoder& decoder) {
    const std::string& title = UiString(kUiDecoderTitle);
    if (decoder.listing.done) {
        decoder.window->copy_label(title.c_str());
        decoder.progress->hide();
        return;
    }
    const int percent = ListingPercent(decoder.listing);
    decoder.window->copy_label((title + " (" + std::to_string(percent) + "%)").c_str());
    decoder.progress->value(static_cast<float>(percent));
}

// Builds events' lines for about `time`, or `events` of them when that comes first.
void BuildPiece(Decoder& decoder, uint32_t events, std::chrono::steady_clock::duration time) {
    const auto start = std::chrono::steady_clock::now();
    std::string text;
    uint32_t built = 0;
    while (built < events && std::chrono::steady_clock::now() - start < time) {
        const uint32_t step = std::min(kStepEvents, events - built);
        if (!ContinueListing(decoder.listing, text, step)) break;
        built += step;
    }
    decoder.buffer->append(text.c_str());
    ShowProgress(decoder);
}

void OnIdle(void* data) {
    Decoder& decoder = *static_cast<Decoder*>(data);
    BuildPiece(decoder, UINT32_MAX, kPieceTime);
    if (decoder.listing.done) Fl::remove_idle(OnIdle, data);
}

void FinishListing(Decoder& decoder) {
    if (decoder.listing.done) return;
    Fl::remove_idle(OnIdle, &decoder);
    BuildPiece(decoder, UINT32_MAX, std::chrono::steady_clock::duration::max());
}

void Find(Decoder& decoder, bool ask) {
    if (ask || decoder.lastFind.empty()) {
        std::string text = decoder.lastFind;
        if (InputBox(decoder.window, UiString(kUiFindCaption), UiString(kUiFindPrompt), text, kFindMaxBytes) !=
                kInputBoxOk ||
            text.empty())
            return;
        decoder.lastFind = text;
    }
    // The whole listing is searched, also while it is being built.
    FinishListing(decoder);
    Fl_Text_Buffer& buffer = *decoder.buffer;
    const char* needle = decoder.lastFind.c_str();
    const int from = decoder.display->insert_position();
    int found = 0;
    // From the cursor on, then from the top.
    if (!buffer.search_forward(from, needle, &found, 0) && !(from > 0 && buffer.search_forward(0, needle, &found, 0))) {
        ModalMessage(UiString(kUiTextNotFound), UiString(kUiFindCaption), ModalButtons::Ok, ModalIcon::Information);
        return;
    }
    const int end = found + static_cast<int>(decoder.lastFind.size());
    buffer.select(found, end);
    decoder.display->insert_position(end);
    decoder.display->show_insert_position();
}

bool WriteListing(const Fl_Text_Buffer& buffer, const std::string& path) {
    AtomicFile file;
    if (!atomic_file_begin(path.c_str(), true, &file)) return false;
    const int length = buffer.length();
    for (int from = 0; from < length;) {
        // Pieces end at a line's end, so that none splits a character.
        int end = from + kSavePieceBytes < length ? buffer.line_end(buffer.utf8_align(from + kSavePieceBytes)) + 1 : length;
        end = std::min(end, length);
        char* piece = buffer.text_range(from, end);
        const bool written = piece && atomic_file_write(file, piece, static_cast<size_t>(end - from));
        std::free(piece);
        if (!written) {
            const int reason = errno;
            atomic_file_abandon(&file);
            errno = reason;
            return false;
        }
        from = end;
    }
    return atomic_file_commit(&file);
}

void Save(Decoder& decoder) {
    FinishListing(decoder);
    std::string path;
    if (!ModalSaveFile(UiString(kUiSaveListingCaption), decoder.savePath, UiStringParts(kUiTextFileFilter),
                       UiString(kUiTextExtension), &path))
        return;
    errno = 0;
    if (WriteListing(*decoder.buffer, path)) return;
    ModalMessage(FileFailureText(kUiListingSaveFailed, path, errno), UiString(kUiError), ModalButtons::Ok,
                 ModalIcon::Error);
}

void OnFind(Fl_Widget*, void* data) { Find(*static_cast<Decoder*>(data), true); }
void OnFindNext(Fl_Widget*, void* data) { Find(*static_cast<Decoder*>(data), false); }
void OnSave(Fl_Widget*, void* data) { Save(*static_cast<Decoder*>(data)); }

// The listing of a song's file is saved beside it, under its name with the extension .txt.
std::string ListingPath(const std::string& songPath, const std::string& folder) {
    if (songPath.empty()) return folder;
    const size_t slash = songPath.rfind('/');
    const size_t dot = songPath.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? songPath.substr(0, dot) : songPath) + "." + UiString(kUiTextExtension);
}

Fl_Button* AddButton(int x, int label, int shortcut, Fl_Callback* callback, Decoder* decoder) {
    auto* button = new Fl_Button(x, Scaled(kMargin), Scaled(kButtonWidth), Scaled(kButtonHeight));
    button->copy_label(UiString(label).c_str());
    button->labelsize(Scaled(kFontSize));
    button->shortcut(shortcut);
    button->callback(callback, decoder);
    return button;
}

int RunWindow(MidiSong* song, const std::string& savePath) {
    Decoder decoder;
    decoder.listing = StartListing(song);
    decoder.savePath = savePath;
    const int64_t room = std::min(static_cast<int64_t>(decoder.listing.eventTotal) * kBytesPerEventGuess, kFirstRoomMax);
    // Made before the window, so that it outlives the display showing it.
    Fl_Text_Buffer buffer(static_cast<int>(room), kGrowthBytes);
    buffer.canUndo(0);
    decoder.buffer = &buffer;

    Fl_Double_Window window((Fl::w() - Scaled(kWidth)) / 2, (Fl::h() - Scaled(kHeight)) / 2, Scaled(kWidth),
                            Scaled(kHeight));
    decoder.window = &window;
    // The buttons keep their size when the window grows; the space between them and the
    // progress bar takes up the difference.
    auto* bar = new Fl_Group(0, 0, Scaled(kWidth), Scaled(kBarHeight));
    AddButton(Scaled(kMargin), kUiFindButton, FL_CTRL + 'f', OnFind, &decoder);
    AddButton(Scaled(kMargin) * 2 + Scaled(kButtonWidth), kUiFindNextButton, FL_F + 3, OnFindNext, &decoder);
    const int spaceLeft = Scaled(kMargin) * 3 + Scaled(kButtonWidth) * 2;
    AddButton(spaceLeft, kUiSaveAsButton, FL_CTRL + 's', OnSave, &decoder);
    const int progressLeft = Scaled(kWidth) - Scaled(kProgressWidth) - Scaled(kMargin);
    auto* space = new Fl_Box(spaceLeft + Scaled(kButtonWidth), 0, progressLeft - spaceLeft - Scaled(kButtonWidth),
                             Scaled(kBarHeight));
    decoder.progress = new Fl_Progress(progressLeft, Scaled(kMargin), Scaled(kProgressWidth), Scaled(kButtonHeight));
    decoder.progress->minimum(0);
    decoder.progress->maximum(100);
    decoder.progress->selection_color(FL_BLUE);
    bar->resizable(space);
    bar->end();
    auto* display = new Fl_Text_Display(0, Scaled(kBarHeight), Scaled(kWidth), Scaled(kHeight) - Scaled(kBarHeight));
    display->textfont(FL_COURIER);
    display->textsize(Scaled(kFontSize));
    display->buffer(&buffer);
    decoder.display = display;
    window.resizable(display);
    window.end();
    window.set_modal();

    BuildPiece(decoder, kFirstPieceEvents, std::chrono::steady_clock::duration::max());
    if (!decoder.listing.done) Fl::add_idle(OnIdle, &decoder);
    window.show();
    display->take_focus();
    while (window.shown()) Fl::wait();
    Fl::remove_idle(OnIdle, &decoder);
    return kDecoderClosed;
}

}  // namespace

int ShowDecoder(MidiSong* song, const std::string& songPath, const std::string& folder) {
    if (song != nullptr) return RunWindow(song, ListingPath(songPath, folder));
    std::string path;
    if (!ModalOpenFile(UiString(kUiOpenCaption), folder, UiStringParts(kUiFileFilter), &path))
        return kDecoderNotShown;
    MidiSong* opened = nullptr;
    if (!MidiOpen(path.c_str(), MIDI_DEVICE_NONE, &opened)) {
        ModalMessage(OpenFailureText(path), UiString(kUiError), ModalButtons::Ok, ModalIcon::Error);
        return kDecoderNotShown;
    }
    const int result = RunWindow(opened, ListingPath(path, folder));
    MidiClose(opened);
    return result;
}
