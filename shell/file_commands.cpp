#include "file_commands.h"

#include "controls.h"
#include "document.h"
#include "edit_bracket.h"
#include "export_window.h"
#include "file_facts.h"
#include "input_commands.h"
#include "meter_map.h"
#include "midi_out.h"
#include "modal_questions.h"
#include "new_tracks.h"
#include "open_failure.h"
#include "recent_files.h"
#include "recovery_copy.h"
#include "settings.h"
#include "song_render.h"
#include "split_format0.h"
#include "text_resources.h"
#include "toolbar_state.h"
#include "transport_sync.h"
#include "undo_history.h"
#include "view.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The format field of the header copy (song property 318): bytes 8 and 9, big-endian.
constexpr int kHeaderFormatOffset = 8;

constexpr int kTipSaveAs = 3;

// The song's own file, else the folder of the last file opened or saved, else the home.
std::string DialogStart() {
    if (!g_document.currentPath.empty()) return g_document.currentPath;
    const std::string folder = Setting("folder");
    return folder.empty() ? HomeFolder() : folder + "/";
}

// A file just opened or saved leads the recent files, and its folder is where dialogs start.
void RememberFile(const std::string& path) {
    AddRecentFile(path);
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) SetSetting("folder", slash == 0 ? "/" : path.substr(0, slash));
}

// Start-up opens the output once the window has shown (AttachOutputToCurrentSong), since
// starting a synthesizer takes a while; a song made or opened before then gets it there.
bool g_outputStarted = false;

// False when the device would not open; the song then keeps the output it has.
bool AttachOutput(MidiSong* song) {
    if (!g_outputStarted) return true;
    MidiOut* out = nullptr;
    if (!midi_out_open(g_document.outputDevice, &out)) return false;
    MidiSet(song, MIDI_SONG_OUTPUT, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(out)));
    MidiSet(song, MIDI_SONG_CLOCK_OUT, ClockOutChosen(g_document.outputDevice) ? 1 : 0);
    return true;
}

// The output that would not open, by name, and why as far as the output layer can say.
void TellOutputFailed(int32_t device) {
    std::string text = UiString(kUiOutputFailed) + "\n\n";
    text += device >= 0 && device < midi_out_count() ? midi_out_name(device) : TipText(kComboDevice);
    text += "\n";
    const std::vector<std::string> problems = midi_out_unavailable();
    if (problems.empty()) text += UiString(kUiDeviceRefused);
    for (const std::string& problem : problems) text += problem + "\n";
    ModalMessage(text, UiString(kUiError), ModalButtons::Ok, ModalIcon::Error);
}

// The song just made or read becomes the document's, shown from its start.
void ShowNewSong() {
    g_document.divisionCache = static_cast<int32_t>(MidiGet(g_document.song, MIDI_SONG_DIVISION));
    g_document.saved = true;
    g_document.range = TimeRange{};
    RebuildMeterMap();
    ResetViewForSong();
}

// A song just read replaces the document's, under `path`.
void TakeSong(MidiSong* song, const std::string& path) {
    g_document.currentPath = path;
    MidiClose(g_document.song);
    g_document.song = song;
    AttachOutput(song);
    ShowNewSong();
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

// Says how much of a damaged file could be read, where it is damaged, and what saving then does.
void TellReadInPart(const std::string& path, const ReadExtent& extent) {
    std::string text = UiString(kUiDamagedFile) + "\n\n" + path + "\n\n";
    const std::string damagedAt = DamagedAtText(path);
    if (!damagedAt.empty()) text += damagedAt + "\n";
    text += UiString(kUiTracksRead) + std::to_string(extent.tracksRead) + UiString(kUiTracksOf) +
            std::to_string(extent.tracksAnnounced) + "\n";
    if (extent.cutShort) text += UiString(kUiCutShort);
    text += UiString(kUiSavesWhatWasRead);
    ModalMessage(text, UiString(kUiProgramName), ModalButtons::Ok, ModalIcon::Warning);
}

// The copy of the song that audio export plays gets the song's mute and solo switches, so that
// it sounds as the song plays.
void TakeMuteAndSolo(MidiSong* copy) {
    const uint64_t tracks = MidiGet(g_document.song, MIDI_SONG_TRACK_COUNT);
    for (uint32_t track = 0; tracks != MIDI_FAILURE && track < tracks; ++track)
        for (const uint32_t property : {MIDI_TRACK_MUTED, MIDI_TRACK_SOLOED})
            MidiTrackSet(copy, track, property, MidiTrackGet(g_document.song, track, property) == 1 ? 1 : 0);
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
    // A take and step input belong to the song that may go: the take goes into it first, so
    // that the question below covers it.
    EndTakeAndStepInput();
    if (g_document.saved) return 1;
    switch (ModalMessage(UiString(kUiSaveQuestion), caption, ModalButtons::YesNoCancel,
                         ModalIcon::Question)) {
    case kAnswerYes: return SaveSong(g_document.currentPath);
    case kAnswerNo: return 1;
    default: return 0;
    }
}

int SaveSong(const std::string& pathToTest) {
    std::string path = g_document.currentPath;
    // A name chosen in the dialog becomes the song's only once the song is written there.
    if (!file_is_regular(pathToTest) &&
        !ModalSaveFile(TipText(kTipSaveAs), DialogStart(), UiStringParts(kUiFileFilter), UiString(kUiDefaultExtension),
                       &path))
        return 0;
    return SaveSongTo(path);
}

int SaveSongTo(const std::string& path) {
    errno = 0;
    bool written = MidiEncode(g_document.song, path.c_str(), 1) != 0;
    int reason = errno;
    if (!written) {
        ModalMessage(FileFailureText(kUiSaveFailedKept, path, reason), UiString(kUiError), ModalButtons::Ok,
                     ModalIcon::Error);
        RefreshToolbar();
        return 0;
    }
    g_document.currentPath = path;
    RememberFile(path);
    MarkSaved();
    RemoveRecoveryCopy();
    RefreshToolbar();
    return 1;
}

void OpenSong() {
    if (!ConfirmDiscard(UiString(kUiOpenCaption))) return;
    std::string chosen;
    if (!ModalOpenFile(UiString(kUiOpenCaption), DialogStart(), UiStringParts(kUiFileFilter), &chosen))
        return;
    OpenSongFile(chosen);
}

void OpenRecentSong(size_t index) {
    const std::vector<std::string> files = RecentFiles();
    if (index >= files.size() || !ConfirmDiscard(UiString(kUiOpenCaption))) return;
    if (!OpenSongFile(files[index])) RemoveRecentFile(files[index]);
}

bool OpenSongFile(const std::string& path) {
    MidiSong* song = nullptr;
    if (!MidiOpen(path.c_str(), MIDI_DEVICE_NONE, &song)) {
        ModalMessage(OpenFailureText(path), UiString(kUiError), ModalButtons::Ok, ModalIcon::Error);
        return false;
    }
    TakeSong(song, path);
    RememberFile(path);
    const ReadExtent extent = ExtentOf(song);
    // Splitting is part of opening, not an edit: the song stays as its file has it (Save writes
    // the tracks as format 1), the history starts after it, so that no undo leads back to the
    // one track, and the view starts on the first of the new tracks with notes.
    if (ReadFormatZero(song)) {
        SplitFormat0();  // its edit step rebuilds the meter map
        g_document.saved = true;
        ResetViewForSong();
    }
    // What was lost in reading is a change the user has not saved.
    if (extent.InPart()) g_document.saved = false;
    ClearHistory();
    RefreshToolbar();
    if (extent.InPart()) TellReadInPart(path, extent);
    return true;
}

bool RestoreSongFile(const std::string& copyPath, const std::string& songPath) {
    MidiSong* song = nullptr;
    if (!MidiOpen(copyPath.c_str(), MIDI_DEVICE_NONE, &song)) {
        ModalMessage(OpenFailureText(copyPath), UiString(kUiError), ModalButtons::Ok, ModalIcon::Error);
        return false;
    }
    TakeSong(song, songPath);
    g_document.saved = false;
    ClearHistory();
    RefreshToolbar();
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
        ModalMessage(UiString(kUiCreateFailed), UiString(kUiError), ModalButtons::Ok, ModalIcon::Error);
        return 0;
    }
    MidiClose(g_document.song);
    g_document.song = song;
    AttachOutput(song);
    ShowNewSong();
    g_document.currentPath.clear();
    ClearHistory();
    RefreshToolbar();
    return 1;
}

void SelectOutputDevice() {
    g_outputStarted = true;
    const int32_t previous = g_document.outputDevice;
    g_document.outputDevice = SelectedEntry(kComboDevice) - 1;
    // A device that is busy while the song holds the previous output (a sound card that only
    // one program may use) gets a second try once that output is closed.
    if (!AttachOutput(g_document.song)) {
        MidiSet(g_document.song, MIDI_SONG_OUTPUT, 0);
        if (!AttachOutput(g_document.song)) {
            const int32_t failed = g_document.outputDevice;
            g_document.outputDevice = previous;
            AttachOutput(g_document.song);
            SelectEntry(kComboDevice, previous + 1);
            TellOutputFailed(failed);
            return;
        }
    }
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
    // The program ends with its main window: the guide and the other windows that stay open beside
    // it go too, or the event loop would run on for them.
    while (Fl_Window* window = Fl::first_window()) window->hide();
}

void ExportSongAudio() {
    std::string wavPath = g_document.currentPath;
    const size_t dot = wavPath.rfind('.');
    if (!wavPath.empty() && dot != std::string::npos && dot > wavPath.rfind('/')) wavPath.erase(dot);
    if (!wavPath.empty()) wavPath += "." + UiString(kUiWavExtension);
    if (!ModalSaveFile(UiString(kUiExportCaption), wavPath.empty() ? DialogStart() : wavPath,
                       UiStringParts(kUiWavFilter), UiString(kUiWavExtension), &wavPath))
        return;
    // The render runs on the manual clock, which the player must not run on meanwhile; and it
    // plays a song of its own, the song as it is now written to a file and read back at once:
    // the file goes before the render starts, so that a kill during the render leaves nothing.
    MidiStop(g_document.song);
    RefreshToolbar();
    const char* temporaryFolder = std::getenv("TMPDIR");
    std::string songPath = std::string(temporaryFolder && temporaryFolder[0] == '/' ? temporaryFolder : "/tmp") +
                           "/tonewerk-export-XXXXXX";
    const int fd = mkstemp(songPath.data());
    errno = 0;
    const bool snapshot = fd >= 0 && MidiEncode(g_document.song, songPath.c_str(), 1) != 0;
    const int reason = errno;
    OpenedSong copy;
    if (snapshot) copy = OpenSongForRender(songPath.c_str());
    if (fd >= 0) {
        close(fd);
        unlink(songPath.c_str());
    }
    ExportOutcome outcome;
    if (copy.song) {
        TakeMuteAndSolo(copy.song);
        outcome = RunExportWindow(copy, wavPath);
    } else {
        outcome.error = snapshot ? copy.error : std::strerror(reason != 0 ? reason : EIO);
    }
    if (!outcome.error.empty())
        ModalMessage(UiString(kUiExportFailed) + "\n\n" + wavPath + "\n" + outcome.error, UiString(kUiError),
                     ModalButtons::Ok, ModalIcon::Error);
}
