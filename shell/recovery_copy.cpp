#include "recovery_copy.h"

#include "document.h"
#include "edit_bracket.h"
#include "modal_questions.h"
#include "open_failure.h"
#include "process_tag.h"
#include "recovery_writer.h"
#include "text_resources.h"
#include "user_folders.h"

#include <FL/Fl.H>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>
#include <unordered_map>

namespace {

// Events copied out of the song in one pass of the event loop: about a millisecond of work.
constexpr uint64_t kEventsPerPass = 32768;
constexpr uint64_t kNoChange = UINT64_MAX;
constexpr char kCopyPrefix[] = "unsaved-";
constexpr const char* kCopySuffixes[] = {".mid", ".steps", ".path"};

// The window's thread's side.
struct Keeper {
    bool started = false;
    bool stepping = false;  // OnCopyStep runs once per pass
    bool copyExists = false;
    bool failureTold = false;
    // The state last handed to the writer: its song's change number, and its tracks' in order.
    // Both are numbers no other song or track of the process has had.
    uint64_t handedChange = kNoChange;
    std::vector<uint64_t> handedTracks;
};
Keeper g_keeper;

// A track being copied.
struct PendingTrack {
    std::shared_ptr<TrackCopy> copy = std::make_shared<TrackCopy>();
    uint32_t copiedEvents = 0;
};
// The tracks being copied, by change number: a track whose number is unchanged is still the one
// whose copy began, wherever it stands now and whatever else changed.
std::unordered_map<uint64_t, PendingTrack> g_pending;

void ForgetHanded() {
    g_keeper.handedChange = kNoChange;
    g_keeper.handedTracks.clear();
}

bool CopyDue() { return MidiGet(g_document.song, MIDI_SONG_CHANGE_ID) != g_keeper.handedChange; }

// Copies up to `budget` events of the tracks that changed since the state last handed on; once
// every track of the song as it is now is at hand, hands that state to the writer. True when
// nothing is left to do for now.
bool AdvanceCopy(uint64_t budget) {
    if (RecoveryWriterLostState()) ForgetHanded();
    if (!CopyDue()) return true;
    const std::string folder = RecoveryFolder();
    if (folder.empty()) return true;
    MidiSong* song = g_document.song;
    const uint64_t change = MidiGet(song, MIDI_SONG_CHANGE_ID);
    const uint64_t count = MidiGet(song, MIDI_SONG_TRACK_COUNT), division = MidiGet(song, MIDI_SONG_DIVISION);
    if (count == MIDI_FAILURE || division == MIDI_FAILURE) return true;
    std::unordered_map<uint64_t, uint32_t> handedPlace;
    for (uint32_t t = 0; t < g_keeper.handedTracks.size(); ++t) handedPlace.emplace(g_keeper.handedTracks[t], t);

    std::vector<uint64_t> tracks(count);
    bool complete = true;
    for (uint32_t t = 0; t < count; ++t) {
        tracks[t] = MidiTrackGet(song, t, MIDI_TRACK_CHANGE_ID);
        if (handedPlace.count(tracks[t])) continue;
        PendingTrack& pending = g_pending[tracks[t]];
        const uint64_t events = MidiTrackGet(song, t, MIDI_TRACK_EVENT_COUNT);
        if (events == MIDI_FAILURE) return false;
        while (pending.copiedEvents < events && budget > 0) {
            const uint64_t take = std::min<uint64_t>(budget, events - pending.copiedEvents);
            EventCopy window(song, t, pending.copiedEvents, pending.copiedEvents + take - 1);
            // Refused (memory ran out): tried again on the next pass.
            if (window.count != take) return false;
            pending.copiedEvents += take;
            budget -= take;
            pending.copy->windows.push_back(std::move(window));
        }
        complete = complete && pending.copiedEvents >= events;
    }
    // Copies of tracks that changed again are of no use any more.
    for (auto it = g_pending.begin(); it != g_pending.end();)
        it = std::find(tracks.begin(), tracks.end(), it->first) == tracks.end() ? g_pending.erase(it) : std::next(it);
    if (!complete) return false;

    CopyJob job;
    job.folder = folder;
    job.songPath = g_document.currentPath;
    job.division = static_cast<uint16_t>(division);
    for (uint64_t track : tracks) {
        CopySource source;
        const auto handed = handedPlace.find(track);
        if (handed != handedPlace.end()) source.before = handed->second;
        else source.copy = g_pending[track].copy;
        job.tracks.push_back(std::move(source));
    }
    g_pending.clear();
    HandToRecoveryWriter(std::move(job));
    g_keeper.handedChange = change;
    g_keeper.handedTracks = std::move(tracks);
    g_keeper.copyExists = true;
    return true;
}

void OnCopyStep(void*);

void StopStepping() {
    Fl::remove_idle(OnCopyStep);
    g_keeper.stepping = false;
}

// An idle callback runs once per pass of the event loop, with the window's events between.
void OnCopyStep(void*) {
    if (g_document.saved || EditDepth() > 0 || AdvanceCopy(kEventsPerPass)) StopStepping();
}

// The first write that failed, told once: from then on changes are not safe until saved.
void TellWriteFailure() {
    const int reason = g_keeper.failureTold ? 0 : RecoveryWriteFailure();
    // Not over another modal window: told once that one is answered.
    if (reason == 0 || Fl::modal() != nullptr) return;
    g_keeper.failureTold = true;
    ModalMessage(FileFailureText(kUiCopiesNotWritten, RecoveryFolder(), reason), UiString(kUiProgramName),
                 ModalButtons::Ok, ModalIcon::Warning);
}

// Runs after every pass of the event loop: removes the copy of a song that is saved again, and
// starts copying the changes of a completed edit step.
void LookForDueCopy(void*) {
    if (g_document.saved) {
        if (g_keeper.copyExists) RemoveRecoveryCopy();
        return;
    }
    TellWriteFailure();
    if (g_keeper.stepping || EditDepth() > 0 || !CopyDue() || RecoveryFolder().empty()) return;
    Fl::add_idle(OnCopyStep);
    g_keeper.stepping = true;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The files of the copy whose whole song is `copyPath`.
CopyFiles FilesBeside(const std::string& copyPath) {
    const std::string stem = copyPath.substr(0, copyPath.size() - std::string(kCopySuffixes[0]).size());
    return {copyPath, stem + kCopySuffixes[1], stem + kCopySuffixes[2]};
}

// The song's path from a copy's note. A path, with the zero that ends it, fits in PATH_MAX
// bytes: no more is read, and a longer note is damaged, as is one that is no regular file.
std::string ReadNote(const std::string& path, bool* damaged) {
    *damaged = true;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::string();
    struct stat info {};
    std::string text(PATH_MAX, '\0');
    size_t got = 0;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        for (ssize_t done; got < text.size() && (done = read(fd, &text[got], text.size() - got)) != 0;) {
            if (done < 0 && errno == EINTR) continue;
            if (done < 0) break;
            got += static_cast<size_t>(done);
        }
        *damaged = got == text.size();
    }
    close(fd);
    text.resize(got);
    *damaged = *damaged || text.find('\0') != std::string::npos;
    return *damaged ? std::string() : text;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

std::string RecoveryFolder() { return UserFolder("XDG_STATE_HOME", ".local/state"); }

void StartRecoveryCopies() {
    if (g_keeper.started) return;
    g_keeper.started = true;
    Fl::add_check(LookForDueCopy);
}

void StopRecoveryCopies() {
    Fl::remove_check(LookForDueCopy);
    if (g_keeper.copyExists) RemoveRecoveryCopy();
    StopStepping();
    g_pending.clear();
    StopRecoveryWriter();
    g_keeper = Keeper{};
}

void WriteRecoveryCopyNow() { AdvanceCopy(UINT64_MAX); }

void RemoveRecoveryCopy() {
    StopStepping();
    g_pending.clear();
    if (!RecoveryFolder().empty()) RemoveRecoveryFiles(RecoveryFolder());
    // The writer keeps the state last handed to it: the next change hands only its own tracks.
    g_keeper.copyExists = false;
}

bool RecoveryCopyExists() { return g_keeper.copyExists; }

bool RecoveryCopyCurrent() { return !CopyDue(); }

std::vector<LeftCopy> LeftRecoveryCopies() {
    std::vector<LeftCopy> copies;
    const std::string folder = RecoveryFolder();
    DIR* entries = folder.empty() ? nullptr : opendir(folder.c_str());
    if (entries == nullptr) return copies;
    const std::string own = process_tag();
    std::vector<std::string> others;
    while (const dirent* entry = readdir(entries)) {
        const std::string name = entry->d_name;
        const char* const* suffix = std::find_if(std::begin(kCopySuffixes), std::end(kCopySuffixes),
                                                 [&](const char* end) { return EndsWith(name, end); });
        const size_t prefixBytes = sizeof kCopyPrefix - 1;
        if (suffix == std::end(kCopySuffixes) || name.compare(0, prefixBytes, kCopyPrefix) != 0 ||
            name.size() <= prefixBytes + std::string(*suffix).size())
            continue;
        const std::string tag = name.substr(prefixBytes, name.size() - prefixBytes - std::string(*suffix).size());
        if (tag == own || process_tag_running(tag)) continue;
        // This user's own plain files alone: no link, pipe or device is ever opened.
        const std::string path = folder + "/" + name;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
        if (suffix != std::begin(kCopySuffixes)) {
            others.push_back(path);
            continue;
        }
        LeftCopy copy;
        copy.copyPath = path;
        copy.madeAt = info.st_mtime;
        const CopyFiles files = FilesBeside(path);
        copy.songPath = ReadNote(files.note, &copy.noteDamaged);
        struct stat steps {};
        if (lstat(files.steps.c_str(), &steps) == 0) copy.madeAt = std::max(copy.madeAt, steps.st_mtime);
        copies.push_back(copy);
    }
    closedir(entries);
    // A note or a record of steps whose whole song is gone (removed, or never written) is of no use.
    for (const std::string& other : others) {
        const size_t dot = other.rfind('.');
        if (access((other.substr(0, dot) + kCopySuffixes[0]).c_str(), F_OK) != 0) unlink(other.c_str());
    }
    std::sort(copies.begin(), copies.end(), [](const LeftCopy& a, const LeftCopy& b) { return a.madeAt > b.madeAt; });
    return copies;
}

AdoptedCopy AdoptRecoveryCopy(const LeftCopy& copy) {
    AdoptedCopy adopted;
    MidiSong* song = nullptr;
    if (!MidiOpen(copy.copyPath.c_str(), MIDI_DEVICE_NONE, &song)) {
        adopted.failure = OpenFailureText(copy.copyPath);
        return adopted;
    }
    adopted.tracksRead = MidiGet(song, MIDI_SONG_TRACK_COUNT);
    adopted.tracksAnnounced = MidiGet(song, MIDI_SONG_TRACKS_ANNOUNCED);
    adopted.cutShort = MidiGet(song, MIDI_SONG_CUT_SHORT) == 1;
    adopted.readInPart = adopted.cutShort || adopted.tracksAnnounced > adopted.tracksRead;
    if (adopted.readInPart) adopted.damagedAt = DamagedAtText(copy.copyPath);
    CopiedSong state;
    state.division = static_cast<uint16_t>(MidiGet(song, MIDI_SONG_DIVISION));
    bool read = true;
    for (uint32_t t = 0; read && t < adopted.tracksRead; ++t) {
        state.tracks.emplace_back();
        read = TrackChunkOf(song, t, &state.tracks.back());
    }
    MidiClose(song);
    const std::string folder = RecoveryFolder();
    if (!read) {
        adopted.failure = FileFailureText(kUiCopyNotTakenOver, copy.copyPath, ENOMEM);
        return adopted;
    }
    if (!adopted.readInPart) {
        const StepsRead steps = ApplySteps(FilesBeside(copy.copyPath).steps, ReadWholeFile(copy.copyPath), &state);
        adopted.stepsDamaged = steps.damaged;
        adopted.stepsDamagedAtByte = steps.damagedAtByte;
    }
    // A song restored in part is tied to no file: saving it must not replace the one it copied.
    const std::string songPath = adopted.Damaged() ? std::string() : copy.songPath;
    const CopyFiles own = OwnCopyFiles(folder);
    errno = 0;
    if (!MakeUserFolder(folder) || !WriteWholeFile(own.note, songPath) || !WriteWholeFile(own.song, SongFileBytes(state))) {
        adopted.failure = FileFailureText(kUiCopyNotTakenOver, folder, errno != 0 ? errno : EIO);
        return adopted;
    }
    DiscardRecoveryCopy(copy);
    SetRecoveryWriterState(folder, songPath, std::move(state));
    adopted.path = own.song;
    return adopted;
}

void NoteRecoveryCopyCurrent() {
    MidiSong* song = g_document.song;
    g_keeper.handedChange = MidiGet(song, MIDI_SONG_CHANGE_ID);
    g_keeper.handedTracks.clear();
    const uint64_t count = MidiGet(song, MIDI_SONG_TRACK_COUNT);
    for (uint32_t t = 0; count != MIDI_FAILURE && t < count; ++t)
        g_keeper.handedTracks.push_back(MidiTrackGet(song, t, MIDI_TRACK_CHANGE_ID));
    g_keeper.copyExists = true;
    g_pending.clear();
}

void DiscardRecoveryCopy(const LeftCopy& copy) {
    const CopyFiles files = FilesBeside(copy.copyPath);
    for (const std::string* path : {&files.song, &files.steps, &files.note}) unlink(path->c_str());
}
