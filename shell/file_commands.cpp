#include "file_commands.h"

#include "editor_state.h"
#include "main_window.h"
#include "meta_texts.h"
#include "midi_out.h"
#include "modal_questions.h"
#include "split_format0.h"
#include "text_resources.h"

#include <FL/Fl_Scrollbar.H>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kNewSongDivision = 16;
constexpr int32_t kStartKeyPosition = 64;
constexpr double kStartZoom = 100;
// The format field of the header copy (song property 318): bytes 8 and 9, big-endian.
constexpr int kHeaderFormatOffset = 8;

// UI strings of these commands.
enum : int {
    kUiTrackPrefix = 22, kUiRemoveQuestion = 23, kUiRemoveCaption = 24, kUiLastTrack = 25,
    kUiLastTrackCaption = 26, kUiNewCaption = 27, kUiCreateFailed = 28, kUiError = 29,
    kUiDefaultCopyright = 30, kUiDefaultTrackName = 31, kUiSaveQuestion = 32, kUiFileFilter = 33,
    kUiDefaultExtension = 34, kUiOpenCaption = 35, kUiOpenFailed = 36, kUiDivisionWarning = 37,
    kUiProgramName = 38,
};
constexpr int kTipSaveAs = 3;

bool FileExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string DialogStart() {
    if (g_editor.currentPath.empty()) return HomeFolder();
    return g_editor.currentPath;
}

void AttachOutput(MidiSong* song) {
    MidiOut* out = nullptr;
    if (midi_out_open(g_editor.outputDevice, &out))
        MidiSet(song, MIDI_SONG_OUTPUT, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(out)));
}

void ResetView() {
    g_view.divisionCache = static_cast<int32_t>(MidiGet(g_editor.song, MIDI_SONG_DIVISION));
    g_view.zoom = kStartZoom;
    g_view.currentTrack = 0;
    g_view.controllerLane = kLaneVelocity;
    g_view.scrollTick = 0;
    g_view.keyPosition = kStartKeyPosition;
    g_view.playStateShown = false;
    g_editor.saved = true;
}

void ResetScrollBars() {
    if (Fl_Scrollbar* vertical = ScrollBar(kScrollVertical)) vertical->Fl_Slider::value(kStartKeyPosition);
    if (Fl_Scrollbar* horizontal = ScrollBar(kScrollHorizontal)) horizontal->Fl_Slider::value(0);
}

bool ReadFormatZero(MidiSong* song) {
    uint64_t address = MidiGet(song, MIDI_SONG_HEADER);
    if (address == MIDI_FAILURE || address == 0) return false;
    const uint8_t* header = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
    bool formatZero = header[kHeaderFormatOffset] == 0 && header[kHeaderFormatOffset + 1] == 0;
    MidiFreeBuffer(const_cast<uint8_t*>(header));
    return formatZero;
}

MidiEvent BlockEvent(uint8_t status, const std::string& bytes) {
    MidiEvent event{};
    event.status = status;
    event.length = static_cast<uint8_t>(std::min<size_t>(bytes.size(), kMaxMetaBytes));
    event.data.block = event.length ? reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data())) : nullptr;
    return event;
}

MidiEvent ShortEvent(uint8_t status, uint8_t first, uint8_t second, uint8_t length) {
    MidiEvent event{};
    event.status = status;
    event.length = length;
    event.data.bytes[0] = first;
    event.data.bytes[1] = second;
    return event;
}

std::string SequenceNumberBytes(uint32_t number) {
    return std::string{static_cast<char>((number >> 8) & 0xFF), static_cast<char>(number & 0xFF)};
}

// The ten events of a new song's only track, all at tick 0.
void FillNewTrack(MidiSong* song) {
    const std::string sequence = SequenceNumberBytes(0);
    const std::string tempo{'\x07', '\xA1', '\x20'};  // 500000 microseconds per quarter note
    const MidiEvent events[] = {
        BlockEvent(0x00, sequence),
        BlockEvent(0x02, UiString(kUiDefaultCopyright)),
        BlockEvent(0x03, UiString(kUiDefaultTrackName)),
        BlockEvent(MIDI_META_TEMPO, tempo),
        ShortEvent(0xB0, 121, 0, 2),  // reset all controllers
        ShortEvent(0xB0, 32, 0, 2),   // bank select LSB
        ShortEvent(0xB0, 7, 127, 2),  // volume
        ShortEvent(0xB0, 10, 64, 2),  // pan centre
        ShortEvent(0xB0, 11, 127, 2), // expression
        ShortEvent(0xC0, 0, 0, 1),    // program 0
    };
    MidiInsertTrackEvents(song, 0, sizeof events / sizeof events[0], events);
}

void Suspend() {
    MidiSuspend(g_editor.song, 1);
    MidiSilence(g_editor.song);
}

void Resume() { MidiResume(g_editor.song, 1); }

}  // namespace

std::string HomeFolder() {
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : "/";
}

int ConfirmDiscard(const std::string& caption) {
    if (g_editor.saved) return 1;
    switch (modal_message(UiString(kUiSaveQuestion), caption, ModalButtons::YesNoCancel,
                          ModalIcon::Question)) {
    case kAnswerYes: return SaveSong(g_editor.currentPath);
    case kAnswerNo: return 1;
    default: return 0;
    }
}

int SaveSong(const std::string& pathToTest) {
    std::string path = g_editor.currentPath;
    if (!FileExists(pathToTest)) {
        if (!modal_save_file(TipText(kTipSaveAs), DialogStart(), UiStringParts(kUiFileFilter),
                             UiString(kUiDefaultExtension), &path))
            return 0;
        g_editor.currentPath = path;
    }
    errno = 0;
    bool written = MidiEncode(g_editor.song, path.c_str(), 1) != 0;
    int reason = errno;
    if (!written) {
        std::string text = UiString(kUiSaveFailed);
        text += (text.empty() ? "" : "\n\n") + path;
        if (reason) text += std::string("\n") + std::strerror(reason);
        modal_message(text, UiString(kUiError), ModalButtons::Ok, ModalIcon::Error);
        RefreshToolbar();
        return 0;
    }
    g_editor.saved = true;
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
        modal_message(UiString(kUiOpenFailed), UiString(kUiError), ModalButtons::Ok, ModalIcon::Error);
        return false;
    }
    g_editor.currentPath = path;
    MidiClose(g_editor.song);
    g_editor.song = song;
    AttachOutput(song);
    ResetView();

    if (g_view.divisionCache > static_cast<int32_t>(kNewSongDivision) && g_editor.divisionWarningPending) {
        modal_message(UiString(kUiDivisionWarning), UiString(kUiProgramName), ModalButtons::Ok,
                      ModalIcon::Information);
        g_editor.divisionWarningPending = false;
    }
    if (ReadFormatZero(song)) SplitFormat0();
    RefreshToolbar();
    ResetScrollBars();
    return true;
}

void AttachOutputToCurrentSong() {
    MidiSet(g_editor.song, MIDI_SONG_OUTPUT, 0);
    AttachOutput(g_editor.song);
}

int NewSong(bool openOutput) {
    if (!ConfirmDiscard(UiString(kUiNewCaption))) return 0;
    MidiSong* song = nullptr;
    if (!MidiCreate(MIDI_DEVICE_NONE, kNewSongDivision, &song)) {
        modal_message(UiString(kUiCreateFailed), UiString(kUiError), ModalButtons::Ok, ModalIcon::Error);
        return 0;
    }
    MidiClose(g_editor.song);
    g_editor.song = song;
    if (openOutput) AttachOutput(song);
    ResetView();
    g_editor.currentPath.clear();

    MidiInsertTrack(song, 0);
    FillNewTrack(song);
    RefreshToolbar();
    ResetScrollBars();
    return 1;
}

void AddTrack() {
    Suspend();
    uint32_t count = static_cast<uint32_t>(MidiGet(g_editor.song, MIDI_SONG_TRACK_COUNT));
    if (!MidiInsertTrack(g_editor.song, count)) {  // the song holds as many tracks as it can
        Resume();
        return;
    }
    g_view.currentTrack = static_cast<uint16_t>(count);
    const std::string name = UiString(kUiTrackPrefix) + std::to_string(count + 1);
    const std::string sequence = SequenceNumberBytes(count);
    const MidiEvent events[] = {BlockEvent(0x03, name), BlockEvent(0x00, sequence)};
    MidiInsertTrackEvents(g_editor.song, count, 2, events);
    Resume();
    g_editor.saved = false;
    RefreshToolbar();
}

void RemoveCurrentTrack() {
    if (modal_message(UiString(kUiRemoveQuestion), UiString(kUiRemoveCaption), ModalButtons::YesNo,
                      ModalIcon::Warning) != kAnswerYes)
        return;
    uint64_t count = MidiGet(g_editor.song, MIDI_SONG_TRACK_COUNT);
    if (count == 1) {
        modal_message(UiString(kUiLastTrack), UiString(kUiLastTrackCaption), ModalButtons::Ok,
                      ModalIcon::Information);
        return;
    }
    Suspend();
    MidiRemoveTrack(g_editor.song, g_view.currentTrack);
    count = MidiGet(g_editor.song, MIDI_SONG_TRACK_COUNT);
    if (g_view.currentTrack >= count) g_view.currentTrack = static_cast<uint16_t>(count - 1);
    RenumberTracks();
    Resume();
    g_editor.saved = false;
    RefreshToolbar();
}
