#include "recovery_copy.h"

#include "atomic_file.h"
#include "document.h"
#include "edit_bracket.h"
#include "process_tag.h"
#include "track_snapshot.h"
#include "user_folders.h"

#include <FL/Fl.H>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr double kCopyEverySeconds = 30;
// A copy that falls due while an edit is open, or that a change overtook, is tried again this
// much later.
constexpr double kRetrySeconds = 1;
constexpr uint64_t kNoState = UINT64_MAX;
// This run's copy is "unsaved-TAG.mid", with the song's own path in "unsaved-TAG.path".
constexpr char kCopyPrefix[] = "unsaved-";
constexpr char kSongSuffix[] = ".mid";
constexpr char kNoteSuffix[] = ".path";

// A copy of the song on its way to the writer, which owns it once handed over.
struct Job {
    std::vector<TrackSnapshot> tracks;
    uint32_t division = 0;
    std::string songPath, folder, copyPath, notePath;
    uint64_t generation = 0;

    Job() = default;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job() {
        for (TrackSnapshot& track : tracks) ReleaseSnapshot(track);
    }
};

// The writer thread and what it shares with the GUI thread, under `lock`.
struct Writer {
    std::mutex lock;
    std::condition_variable wake, idle;
    std::thread thread;
    std::unique_ptr<Job> pending;  // the newest copy not yet taken up; a newer one replaces it
    bool busy = false, stopping = false;
    // Raised by every removal: what a job handed over before it writes is removed again.
    uint64_t generation = 0;
};
Writer g_writer;
// Set by the writer when a copy could not be written, so the GUI thread tries again.
std::atomic<bool> g_writeFailed{false};

// The GUI thread's side.
struct Keeper {
    bool started = false;
    bool timerArmed = false;
    bool copyExists = false;
    uint64_t copiedState = kNoState;  // the history state of the last copy handed over
    bool copiedOnce = false;
    std::chrono::steady_clock::time_point copiedAt;
};
Keeper g_keeper;

std::string OwnPath(const char* suffix) { return RecoveryFolder() + "/" + kCopyPrefix + process_tag() + suffix; }

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The note beside a copy.
std::string NoteOf(const std::string& copyPath) {
    return copyPath.substr(0, copyPath.size() - (sizeof kSongSuffix - 1)) + kNoteSuffix;
}

bool WriteNote(const std::string& path, const std::string& songPath) {
    AtomicFile file;
    if (!atomic_file_begin(path.c_str(), true, &file)) return false;
    if (!atomic_file_write(file, songPath.data(), songPath.size())) {
        atomic_file_abandon(&file);
        return false;
    }
    return atomic_file_commit(&file);
}

std::string ReadNote(const std::string& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

// Runs on the writer thread. The song built here is the writer's alone, never the document's:
// no player runs on it, and no edit bracket is wanted.
bool WriteJob(const Job& job) {
    // The note goes first, so that a copy never stands without it.
    if (!MakeUserFolder(job.folder) || !WriteNote(job.notePath, job.songPath)) return false;
    MidiSong* song = nullptr;
    if (!MidiCreate(MIDI_DEVICE_NONE, job.division, &song)) return false;
    bool built = true;
    for (uint32_t track = 0; built && track < job.tracks.size(); ++track)
        built = MidiInsertTrack(song, track) != 0 && RestoreTrack(song, track, job.tracks[track]);
    const bool written = built && MidiEncode(song, job.copyPath.c_str(), 1) != 0;
    MidiClose(song);
    return written;
}

// The writer thread: takes up one job at a time until it is told to stop.
void WriteJobs() {
    std::unique_lock<std::mutex> held(g_writer.lock);
    for (;;) {
        g_writer.wake.wait(held, [] { return g_writer.stopping || g_writer.pending; });
        if (g_writer.stopping) return;
        std::unique_ptr<Job> job = std::move(g_writer.pending);
        g_writer.busy = true;
        held.unlock();
        if (!WriteJob(*job)) g_writeFailed = true;
        held.lock();
        // Removed while it was being written: it goes again.
        if (job->generation != g_writer.generation) {
            unlink(job->copyPath.c_str());
            unlink(job->notePath.c_str());
        }
        g_writer.busy = false;
        g_writer.idle.notify_all();
        // Its events are released without the lock, which the GUI thread never waits for long.
        held.unlock();
        job.reset();
        held.lock();
    }
}

// A copy being taken from the song, one track per pass of the event loop, so that the window
// never stops for long however large the song. It holds one state of the song: a change before
// it is complete drops it.
struct Capture {
    std::unique_ptr<Job> job;
    MidiSong* song = nullptr;
    uint64_t state = kNoState;
    uint32_t nextTrack = 0;
};
Capture g_capture;

void OnCopyDue(void*);
void OnCaptureStep(void*);

void DropCapture() {
    Fl::remove_idle(OnCaptureStep);
    g_capture = Capture{};
}

// Starts a copy of the song as it is now; false when there is nothing to copy to.
bool BeginCapture() {
    DropCapture();
    // The next copy is due kCopyEverySeconds after this one, also when this one fails.
    g_keeper.copiedOnce = true;
    g_keeper.copiedAt = std::chrono::steady_clock::now();
    MidiSong* song = g_document.song;
    const uint64_t trackCount = MidiGet(song, MIDI_SONG_TRACK_COUNT);
    const uint64_t division = MidiGet(song, MIDI_SONG_DIVISION);
    if (RecoveryFolder().empty() || trackCount == MIDI_FAILURE || division == MIDI_FAILURE) return false;
    auto job = std::make_unique<Job>();
    job->tracks.resize(trackCount);
    job->division = static_cast<uint32_t>(division);
    job->songPath = g_document.currentPath;
    job->folder = RecoveryFolder();
    job->copyPath = OwnPath(kSongSuffix);
    job->notePath = OwnPath(kNoteSuffix);
    g_capture.job = std::move(job);
    g_capture.song = song;
    g_capture.state = CurrentStateId(g_document.history);
    return true;
}

// Copies the next track; true while tracks remain. A track that cannot be copied drops the copy.
bool CaptureNextTrack() {
    std::vector<TrackSnapshot>& tracks = g_capture.job->tracks;
    if (g_capture.nextTrack < tracks.size() &&
        !CaptureTrack(g_capture.song, g_capture.nextTrack, &tracks[g_capture.nextTrack])) {
        DropCapture();
        return false;
    }
    return ++g_capture.nextTrack < tracks.size();
}

// Gives the complete copy to the writer, replacing one it has not taken up yet.
void HandOver() {
    g_keeper.copiedState = g_capture.state;
    g_keeper.copyExists = true;
    std::unique_ptr<Job> replaced;
    {
        std::lock_guard<std::mutex> held(g_writer.lock);
        g_capture.job->generation = g_writer.generation;
        replaced = std::move(g_writer.pending);
        g_writer.pending = std::move(g_capture.job);
        if (!g_writer.thread.joinable()) g_writer.thread = std::thread(WriteJobs);
    }
    g_writer.wake.notify_one();
    g_capture = Capture{};
}

// Runs after every pass of the event loop: removes the copy of a song that is saved again, and
// schedules one for changes that have none, at most every kCopyEverySeconds.
void LookForDueCopy(void*) {
    if (g_document.saved) {
        if (g_keeper.copyExists) RemoveRecoveryCopy();
        return;
    }
    if (g_writeFailed.exchange(false)) g_keeper.copiedState = kNoState;
    if (g_keeper.timerArmed || CurrentStateId(g_document.history) == g_keeper.copiedState) return;
    double waitSeconds = 0;
    if (g_keeper.copiedOnce) {
        const std::chrono::duration<double> since = std::chrono::steady_clock::now() - g_keeper.copiedAt;
        waitSeconds = std::max(0.0, kCopyEverySeconds - since.count());
    }
    Fl::add_timeout(waitSeconds, OnCopyDue);
    g_keeper.timerArmed = true;
}

void OnCopyDue(void*) {
    if (EditDepth() > 0) {
        Fl::repeat_timeout(kRetrySeconds, OnCopyDue);
        return;
    }
    if (g_document.saved || CurrentStateId(g_document.history) == g_keeper.copiedState || !BeginCapture()) {
        g_keeper.timerArmed = false;
        return;
    }
    // An idle callback runs once per pass of the event loop, with the window's events between;
    // a timeout of no delay would run again within the same pass.
    Fl::add_idle(OnCaptureStep);
}

void OnCaptureStep(void*) {
    const bool unchanged = g_document.song == g_capture.song && CurrentStateId(g_document.history) == g_capture.state &&
                           !g_document.saved && EditDepth() == 0;
    if (!unchanged) {
        // Tried again soon, on the song as it is then.
        DropCapture();
        Fl::add_timeout(kRetrySeconds, OnCopyDue);
        return;
    }
    if (CaptureNextTrack()) return;
    Fl::remove_idle(OnCaptureStep);
    if (g_capture.job) HandOver();
    g_keeper.timerArmed = false;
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
    Fl::remove_timeout(OnCopyDue);
    DropCapture();
    if (g_keeper.copyExists) RemoveRecoveryCopy();
    {
        std::lock_guard<std::mutex> held(g_writer.lock);
        g_writer.stopping = true;
    }
    g_writer.wake.notify_one();
    if (g_writer.thread.joinable()) g_writer.thread.join();
    g_writer.pending.reset();
    g_writer.stopping = false;
    g_keeper = Keeper{};
}

void WriteRecoveryCopyNow() {
    if (!BeginCapture()) return;
    while (CaptureNextTrack()) {
    }
    if (g_capture.job) HandOver();
}

void WaitForRecoveryWriter() {
    std::unique_lock<std::mutex> held(g_writer.lock);
    g_writer.idle.wait(held, [] { return !g_writer.pending && !g_writer.busy; });
}

void RemoveRecoveryCopy() {
    Fl::remove_timeout(OnCopyDue);
    DropCapture();
    g_keeper.timerArmed = false;
    std::unique_ptr<Job> dropped;
    {
        std::lock_guard<std::mutex> held(g_writer.lock);
        ++g_writer.generation;
        dropped = std::move(g_writer.pending);
        if (!RecoveryFolder().empty()) {
            unlink(OwnPath(kSongSuffix).c_str());
            unlink(OwnPath(kNoteSuffix).c_str());
        }
    }
    g_writer.idle.notify_all();
    g_keeper.copyExists = false;
    g_keeper.copiedState = kNoState;
}

bool RecoveryCopyExists() { return g_keeper.copyExists; }

std::vector<LeftCopy> LeftRecoveryCopies() {
    std::vector<LeftCopy> copies;
    const std::string folder = RecoveryFolder();
    DIR* entries = folder.empty() ? nullptr : opendir(folder.c_str());
    if (entries == nullptr) return copies;
    const std::string own = process_tag();
    std::vector<std::string> notes;
    while (const dirent* entry = readdir(entries)) {
        const std::string name = entry->d_name;
        const bool song = EndsWith(name, kSongSuffix), note = EndsWith(name, kNoteSuffix);
        const size_t prefixBytes = sizeof kCopyPrefix - 1;
        const size_t suffixBytes = song ? sizeof kSongSuffix - 1 : sizeof kNoteSuffix - 1;
        if ((!song && !note) || name.compare(0, prefixBytes, kCopyPrefix) != 0 || name.size() <= prefixBytes + suffixBytes)
            continue;
        const std::string tag = name.substr(prefixBytes, name.size() - prefixBytes - suffixBytes);
        if (tag == own || process_tag_running(tag)) continue;
        const std::string path = folder + "/" + name;
        if (note) {
            notes.push_back(path);
            continue;
        }
        struct stat info {};
        if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        LeftCopy copy;
        copy.copyPath = path;
        copy.songPath = ReadNote(NoteOf(path));
        copy.madeAt = info.st_mtime;
        copies.push_back(copy);
    }
    closedir(entries);
    // A note whose copy is gone (removed, or never written) is of no use.
    for (const std::string& note : notes) {
        const std::string copy = note.substr(0, note.size() - (sizeof kNoteSuffix - 1)) + kSongSuffix;
        if (access(copy.c_str(), F_OK) != 0) unlink(note.c_str());
    }
    std::sort(copies.begin(), copies.end(), [](const LeftCopy& a, const LeftCopy& b) { return a.madeAt > b.madeAt; });
    return copies;
}

std::string AdoptRecoveryCopy(const LeftCopy& copy) {
    const std::string ownCopy = OwnPath(kSongSuffix), ownNote = OwnPath(kNoteSuffix);
    if (rename(copy.copyPath.c_str(), ownCopy.c_str()) != 0) return std::string();
    if (rename(NoteOf(copy.copyPath).c_str(), ownNote.c_str()) != 0) WriteNote(ownNote, copy.songPath);
    return ownCopy;
}

void NoteRecoveryCopyCurrent() {
    g_keeper.copiedState = CurrentStateId(g_document.history);
    g_keeper.copiedOnce = true;
    g_keeper.copiedAt = std::chrono::steady_clock::now();
    g_keeper.copyExists = true;
}

void DiscardRecoveryCopy(const LeftCopy& copy) {
    unlink(copy.copyPath.c_str());
    unlink(NoteOf(copy.copyPath).c_str());
}
