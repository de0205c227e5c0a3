#include "file_commands.h"

#include "controls.h"
#include "document.h"
#include "edit_bracket.h"
#include "midi_out.h"
#include "modal_questions.h"
#include "new_tracks.h"
#include "split_format0.h"
#include "text_resources.h"
#include "toolbar_state.h"
#include "undo_history.h"
#include "view.h"

#include <FL/Fl.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Window.H>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kStartKeyPosition = 64;
constexpr double kStartZoomPercent = 100;
// The format field of the header copy (song property 318): bytes 8 and 9, big-endian.
constexpr int kHeaderFormatOffset = 8;

constexpr int kTipSaveAs = 3;

bool FileExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string DialogStart() {
    if (g_document.currentPath.empty()) return HomeFolder();
    return g_document.currentPath;
}

// Start-up opens the output once the window has shown (AttachOutputToCurrentSong), since
// starting a synthesizer takes a while; a song made or opened before then gets it there.
bool g_outputStarted = false;

void AttachOutput(MidiSong* song) {
    if (!g_outputStarted) return;
    MidiOut* out = nullptr;
    if (midi_out_open(g_document.outputDevice, &out))
        MidiSet(song, MIDI_SONG_OUTPUT, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(out)));
}

void ResetView() {
    g_document.divisionCache = static_cast<int32_t>(MidiGet(g_document.song, MIDI_SONG_DIVISION));
    g_view.zoomPercent = kStartZoomPercent;
    g_view.currentTrack = 0;
    g_view.controllerLane = kLaneVelocity;
    g_view.scrollTick = 0;
    g_view.keyPosition = kStartKeyPosition;
    g_view.playStateShown = false;
    g_document.saved = true;
}

void ResetScrollBars() {
    if (Fl_Scrollbar* vertical = ScrollBar(kScrollVertical)) vertical->Fl_Slider::value(kStartKeyPosition);
    if (Fl_Scrollbar* horizontal = ScrollBar(kScrollHorizontal)) horizontal->Fl_Slider::value(0);
}

// Why a file could not be opened: the system's reason where it could not be read at all.
std::string OpenFailureText(const std::string& path) {
    std::string text = UiString(kUiOpenFailed);
    text += (text.empty() ? "" : "\n\n") + path;
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return text + "\n" + std::strerror(errno);
    struct stat info {};
    const bool folder = fstat(file, &info) == 0 && S_ISDIR(info.st_mode);
    close(file);
    return folder ? text + "\n" + std::strerror(EISDIR) : text;
}

// How much of a file was read, as the song knows it right after reading.
struct ReadExtent {
    uint64_t tracksRead, tracksAnnounced;
    bool cutShort;
    bool InPart() const { return cutShort || tracksAnnounced > tracksRead; }
};

ReadExtent ExtentOf(MidiSong* song) {
    return {MidiGet(song, MIDI_SONG_TRACK_COUNT), MidiGet(song, MIDI_SONG_TRACKS_ANNOUNCED),
            MidiGet(song, MIDI_SONG_CUT_SHORT) == 1};
}

// Says how much of a damaged file could be read, and what saving then does.
void TellReadInPart(const std::string& path, const ReadExtent& extent) {
    std::string text = UiString(kUiDamagedFile) + "\n\n" + path + "\n\n";
    text += UiString(kUiTracksRead) + std::to_string(extent.tracksRead) + UiString(kUiTracksOf) +
            std::to_string(extent.tracksAnnounced) + "\n";
    if (extent.cutShort) text += UiString(kUiCutShort);
    text += UiString(kUiSavesWhatWasRead);
    modal_message(text, UiString(kUiProgramName), ModalButtons::Ok, ModalIcon::Warning);
}

bool ReadFormatZero(MidiSong* song) {
    uint64_t address = MidiGet(song, MIDI_SONG_HEADER);
    if (address == MIDI_FAILURE || address == 0) return false;
    const uint8_t* header = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
    bool formatZero = header[kHeaderFormatOffset] == 0 && header[kHeaderFormatOffset + 1] == 0;
    MidiFreeBuffer(const_cast<uint8_t*>(header));
    return formatZero;
}

}  // namespace

std::string HomeFolder() {
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : "/";
}

int ConfirmDiscard(const std::string& caption) {
    if (g_document.saved) return 1;
    switch (modal_message(UiString(kUiSaveQuestion), caption, ModalButtons::YesNoCancel,
                          ModalIcon::Question)) {
    case kAnswerYes: return SaveSong(g_document.currentPath);
    case kAnswerNo: return 1;
    default: return 0;
    }
}

int SaveSong(const std::string& pathToTest) {
    std::string path = g_document.currentPath;
    if (!FileExists(pathToTest)) {
        if (!modal_save_file(TipText(kTipSaveAs), DialogStart(), UiStringParts(kUiFileFilter),
                             UiString(kUiDefaultExtension), &path))
            return 0;
        g_document.currentPath = path;
    }
    errno = 0;
    bool written = MidiEncode(g_document.song, path.c_str(), 1) != 0;
    int reason = errno;
    if (!written) {
        std::string text = UiString(kUiSaveFailed);
        text += (text.empty() ? "" : "\n\n") + path;
        if (reason) text += std::string("\n") + std::strerror(reason);
        modal_message(text, UiString(kUiError), ModalButtons::Ok, ModalIcon::Error);
        RefreshToolbar();
        return 0;
    }
    MarkSaved();
    RefreshToolbar();
    return 1;
}

void OpenSong() {
    if (!ConfirmDiscard(UiString(kUiOpenCaption))) return;
    std::string chosen;
    if (!modal_open_file(UiString(kUiOpenCaption), DialogStart(), UiStringParts(kUiFileFilter), &chosen))
        return;
    OpenSongFile(chosen);
}

bool OpenSongFile(const std::string& path) {
    MidiSong* song = nullptr;
    if (!MidiOpen(path.c_str(), MIDI_DEVICE_NONE, &song)) {
        modal_message(OpenFailureText(path), UiString(kUiError), ModalButtons::Ok, ModalIcon::Error);
        return false;
    }
    g_document.currentPath = path;
    MidiClose(g_document.song);
    g_document.song = song;
    AttachOutput(song);
    ResetView();
    // What was lost in reading is a change the user has not saved.
    const ReadExtent extent = ExtentOf(song);
    if (extent.InPart()) g_document.saved = false;

    // Splitting is part of opening: the history starts after it.
    if (ReadFormatZero(song)) SplitFormat0();
    ClearHistory();
    RefreshToolbar();
    ResetScrollBars();
    if (extent.InPart()) TellReadInPart(path, extent);
    // The note on fine resolutions comes once the division box shows the song's.
    if (g_document.divisionCache > static_cast<int32_t>(kNewSongDivision) && g_document.divisionWarningPending) {
        Fl::flush();
        modal_message(UiString(kUiDivisionWarning), UiString(kUiProgramName), ModalButtons::Ok,
                      ModalIcon::Information);
        g_document.divisionWarningPending = false;
    }
    return true;
}

void AttachOutputToCurrentSong() {
    g_outputStarted = true;
    MidiSet(g_document.song, MIDI_SONG_OUTPUT, 0);
    AttachOutput(g_document.song);
}

int NewSong() {
    if (!ConfirmDiscard(UiString(kUiNewCaption))) return 0;
    MidiSong* song = nullptr;
    if (!MidiCreate(MIDI_DEVICE_NONE, kNewSongDivision, &song) || !FillNewSong(song)) {
        MidiClose(song);
        modal_message(UiString(kUiCreateFailed), UiString(kUiError), ModalButtons::Ok, ModalIcon::Error);
        return 0;
    }
    MidiClose(g_document.song);
    g_document.song = song;
    AttachOutput(song);
    ResetView();
    g_document.currentPath.clear();
    ClearHistory();
    RefreshToolbar();
    ResetScrollBars();
    return 1;
}

void SelectOutputDevice() {
    g_document.outputDevice = SelectedEntry(kComboDevice) - 1;
    AttachOutputToCurrentSong();
    // Moving to where the song is re-sends each track's state to the new output.
    BeginEdit();
    MidiSet(g_document.song, MIDI_SONG_POSITION_TICKS, MidiGet(g_document.song, MIDI_SONG_POSITION_TICKS));
    EndEdit();
}

std::string DroppedPath(const std::string& line) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
    const std::string scheme = "file://";
    if (text.compare(0, scheme.size(), scheme) == 0) {
        text.erase(0, scheme.size());
        // file://host/path: only this machine's files can be opened.
        if (text.compare(0, 9, "localhost") == 0) text.erase(0, 9);
        if (text.empty() || text[0] != '/') return std::string();
    } else if (text.empty() || text[0] != '/') {
        return std::string();
    }
    std::string path;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            path += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += text[i];
        }
    }
    return path;
}

bool OpenDroppedFile(const std::string& uriList) {
    std::string path;
    size_t start = 0;
    while (path.empty() && start < uriList.size()) {
        size_t end = uriList.find('\n', start);
        if (end == std::string::npos) end = uriList.size();
        path = DroppedPath(uriList.substr(start, end - start));
        start = end + 1;
    }
    if (path.empty() || !ConfirmDiscard(UiString(kUiOpenCaption))) return false;
    return OpenSongFile(path);
}

void RequestClose() {
    if (!ConfirmDiscard(UiString(kUiQuitCaption))) return;
    if (MainWindow()) MainWindow()->hide();
}
