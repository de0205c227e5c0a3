#include "recovery_writer.h"

#include "atomic_file.h"
#include "process_tag.h"
#include "user_folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A write that failed is tried again this much later, while nothing newer comes.
constexpr std::chrono::seconds kRetryAfter{10};
// The record of steps may grow to the size of the whole file, and to this much for a small song,
// before the whole file is written again.
constexpr uint64_t kStepsBytesAtLeast = uint64_t{1} << 20;

// What this run's files hold. Only the writer thread touches it, and the window's thread while
// the writer does not run.
struct OnDisk {
    std::string folder;
    bool whole = false;        // the whole file holds `song` or an earlier state of it
    std::string stepsHeader;   // of the whole file on disk
    uint64_t wholeBytes = 0;
    int stepsFd = -1;          // the record of steps, open for appending; -1: none yet
    uint64_t stepsBytes = 0;
    bool noted = false;        // the note holds `notedPath`
    std::string notedPath;

    void Forget() {
        if (stepsFd >= 0) close(stepsFd);
        *this = OnDisk{};
    }
};

// The writer thread and what it shares with the window's thread, under `lock`.
struct Writer {
    std::mutex lock;
    std::condition_variable wake, idle;
    std::thread thread;
    std::vector<CopyJob> queue;  // handed, not yet taken up
    bool busy = false, stopping = false;
    // Raised by every removal of the files: what a job handed before it writes is removed again.
    uint64_t generation = 0;
    uint64_t queuedGeneration = 0;  // the generation when the newest job was handed
    bool retryDue = false;  // the newest state is not on disk: a write failed
    bool lost = false;
    int failure = 0;

    // The writer thread's own.
    CopiedSong song;  // the newest state taken up
    bool songValid = true;
    std::string songPath;
    OnDisk disk;
};
Writer g_writer;

// The track's chunk, as saving would write it: the copied events go into a song of the writer's
// own (no player runs on it, and no edit bracket is wanted), which the engine then encodes; a
// track's bytes do not depend on the division. The windows go in as given, one after the other;
// a track that ended without an end-of-track event (as a file may have it) gets none.
bool EncodeTrack(const TrackCopy& copy, TrackChunk* chunk) {
    constexpr uint32_t kAnyDivision = 96;
    MidiSong* song = nullptr;
    if (!MidiCreate(MIDI_DEVICE_NONE, kAnyDivision, &song)) return false;
    bool built = MidiInsertTrack(song, 0) && MidiSet(song, MIDI_SONG_INSERT_ORDER, MIDI_INSERT_AS_GIVEN) != MIDI_FAILURE;
    const MidiEvent* last = nullptr;
    for (const EventCopy& window : copy.windows) {
        if (!built || window.count == 0) continue;
        built = MidiInsertTrackEvents(song, 0, window.count, window.events) != 0;
        last = &window.events[window.count - 1];
    }
    if (built && (last == nullptr || last->status != MIDI_META_END_OF_TRACK))
        built = MidiTrackSet(song, 0, MIDI_TRACK_END_EVENT_TICK, MIDI_TRACK_NO_END) != MIDI_FAILURE;
    built = built && TrackChunkOf(song, 0, chunk);
    MidiClose(song);
    return built;
}

// The newest of the jobs taken up, its tracks traced back through the ones before it to the
// state the writer holds. False when a job names a place its state did not have.
bool Compose(const std::vector<CopyJob>& jobs, std::vector<CopySource>* tracks) {
    *tracks = jobs.front().tracks;
    for (size_t j = 1; j < jobs.size(); ++j) {
        std::vector<CopySource> next;
        for (const CopySource& source : jobs[j].tracks) {
            if (!source.copy && source.before >= tracks->size()) return false;
            next.push_back(source.copy ? source : (*tracks)[source.before]);
        }
        *tracks = std::move(next);
    }
    return true;
}

// The state the jobs lead to, from the writer's own; false when it cannot be made.
bool TakeUp(const std::vector<CopyJob>& jobs, CopiedSong* next) {
    std::vector<CopySource> tracks;
    if (!Compose(jobs, &tracks)) return false;
    next->division = jobs.back().division;
    for (const CopySource& source : tracks) {
        TrackChunk chunk;
        if (source.copy ? !EncodeTrack(*source.copy, &chunk)
                        : !g_writer.songValid || source.before >= g_writer.song.tracks.size())
            return false;
        next->tracks.push_back(source.copy ? chunk : g_writer.song.tracks[source.before]);
    }
    return true;
}

// Writes the whole file of `song`. The record of steps on disk belongs to the whole file before,
// so it is no longer applied: the next step begins a new one.
bool WriteWhole(const CopyFiles& files, const CopiedSong& song) {
    OnDisk& disk = g_writer.disk;
    if (disk.stepsFd >= 0) close(disk.stepsFd);
    disk.stepsFd = -1;
    const std::string bytes = SongFileBytes(song);
    disk.whole = WriteWholeFile(files.song, bytes);
    if (!disk.whole) return false;
    disk.wholeBytes = bytes.size();
    disk.stepsHeader = StepsHeader(bytes);
    disk.stepsBytes = 0;
    return true;
}

// Appends a step to the record, which is begun first where there is none; false, with the
// record left behind, when the step is not on disk.
bool AppendStep(const CopyFiles& files, const std::string& step) {
    OnDisk& disk = g_writer.disk;
    if (disk.stepsFd < 0) {
        if (!WriteWholeFile(files.steps, disk.stepsHeader)) return false;
        disk.stepsFd = open(files.steps.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (disk.stepsFd < 0) return false;
        disk.stepsBytes = disk.stepsHeader.size();
    }
    for (size_t at = 0; at < step.size();) {
        const ssize_t done = write(disk.stepsFd, step.data() + at, step.size() - at);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        at += static_cast<size_t>(done);
    }
    if (fdatasync(disk.stepsFd) != 0) return false;
    disk.stepsBytes += step.size();
    return true;
}

// Whether `after` keeps a track of `before`: a state that keeps none (another song, or the one
// track of a song changed) is written whole rather than as a step.
bool SharesATrack(const CopiedSong& before, const CopiedSong& after) {
    for (const TrackChunk& track : after.tracks)
        if (std::find(before.tracks.begin(), before.tracks.end(), track) != before.tracks.end()) return true;
    return false;
}

// Brings the files from `before` to the writer's state; false, with errno, when they could not.
bool WriteState(const CopiedSong& before) {
    OnDisk& disk = g_writer.disk;
    const CopyFiles files = OwnCopyFiles(disk.folder);
    // The note goes first, so that a copy never stands without it.
    if (!disk.noted || disk.notedPath != g_writer.songPath) {
        disk.noted = MakeUserFolder(disk.folder) && WriteWholeFile(files.note, g_writer.songPath);
        if (!disk.noted) return false;
        disk.notedPath = g_writer.songPath;
    }
    if (disk.whole && SharesATrack(before, g_writer.song)) {
        const std::string step = StepBytes(before, g_writer.song);
        const uint64_t room = std::max(disk.wholeBytes, kStepsBytesAtLeast);
        const uint64_t written = disk.stepsFd >= 0 ? disk.stepsBytes : disk.stepsHeader.size();
        if (written + step.size() <= room) {
            if (AppendStep(files, step)) return true;
            // The record may end in part of the step now: it starts again with the whole file.
            disk.whole = false;
        }
    }
    return WriteWhole(files, g_writer.song);
}

void RemoveFiles(const std::string& folder) {
    if (folder.empty()) return;
    const CopyFiles files = OwnCopyFiles(folder);
    for (const std::string* path : {&files.song, &files.steps, &files.note}) unlink(path->c_str());
}

// The writer thread: takes up what was handed, or tries a failed write again, until told to stop.
void WriteCopies() {
    std::unique_lock<std::mutex> held(g_writer.lock);
    for (;;) {
        const auto due = [] { return g_writer.stopping || !g_writer.queue.empty(); };
        if (g_writer.retryDue) g_writer.wake.wait_for(held, kRetryAfter, due);
        else g_writer.wake.wait(held, due);
        if (g_writer.stopping) return;
        std::vector<CopyJob> jobs = std::move(g_writer.queue);
        g_writer.queue.clear();
        const uint64_t generation = jobs.empty() ? g_writer.generation : g_writer.queuedGeneration;
        const bool current = generation == g_writer.generation;
        g_writer.busy = true;
        held.unlock();

        const CopiedSong before = g_writer.song;
        bool lost = false, written = true;
        int reason = 0;
        if (!jobs.empty()) {
            CopiedSong next;
            lost = !TakeUp(jobs, &next);
            g_writer.songValid = !lost;
            if (!lost) {
                g_writer.song = std::move(next);
                g_writer.songPath = jobs.back().songPath;
                if (g_writer.disk.folder != jobs.back().folder) g_writer.disk.Forget();
                g_writer.disk.folder = jobs.back().folder;
            }
        }
        if (current && !lost) {
            written = WriteState(before);
            reason = written ? 0 : (errno != 0 ? errno : EIO);
        }
        // Their events are released here, not on the window's thread.
        jobs.clear();

        held.lock();
        g_writer.lost = g_writer.lost || lost;
        g_writer.retryDue = current && !lost && !written;
        if (g_writer.failure == 0) g_writer.failure = reason;
        // Removed while it was being written: it goes again.
        if (generation != g_writer.generation) {
            RemoveFiles(g_writer.disk.folder);
            const std::string folder = g_writer.disk.folder;
            g_writer.disk.Forget();
            g_writer.disk.folder = folder;
            g_writer.retryDue = false;
        }
        g_writer.busy = false;
        g_writer.idle.notify_all();
    }
}

}  // namespace

bool TrackChunkOf(MidiSong* song, uint32_t track, TrackChunk* chunk) {
    constexpr size_t kChunkHeaderBytes = 8;
    const uint64_t header = MidiTrackGet(song, track, MIDI_TRACK_CHUNK_HEADER);
    const uint64_t data = MidiTrackGet(song, track, MIDI_TRACK_ENCODED_DATA);
    const bool got = header != MIDI_FAILURE && data != MIDI_FAILURE;
    if (got) {
        const auto* headerBytes = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(header));
        // The header's length, big-endian, is the size of the data.
        const size_t size = size_t{headerBytes[4]} << 24 | size_t{headerBytes[5]} << 16 | size_t{headerBytes[6]} << 8 |
                            headerBytes[7];
        auto bytes = std::make_shared<std::string>(reinterpret_cast<const char*>(headerBytes), kChunkHeaderBytes);
        bytes->append(reinterpret_cast<const char*>(static_cast<uintptr_t>(data)), size);
        *chunk = std::move(bytes);
    }
    for (uint64_t block : {header, data})
        if (block != MIDI_FAILURE) MidiFreeBuffer(reinterpret_cast<void*>(static_cast<uintptr_t>(block)));
    return got;
}

CopyFiles CopyFilesOf(const std::string& folder, const std::string& tag) {
    const std::string stem = folder + "/unsaved-" + tag;
    return {stem + ".mid", stem + ".steps", stem + ".path"};
}

CopyFiles OwnCopyFiles(const std::string& folder) { return CopyFilesOf(folder, process_tag()); }

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    AtomicFile file;
    if (!atomic_file_begin(path.c_str(), true, &file)) return false;
    if (!atomic_file_write(file, bytes.data(), bytes.size())) {
        atomic_file_abandon(&file);
        return false;
    }
    return atomic_file_commit(&file);
}

void HandToRecoveryWriter(CopyJob job) {
    {
        std::lock_guard<std::mutex> held(g_writer.lock);
        g_writer.queue.push_back(std::move(job));
        g_writer.queuedGeneration = g_writer.generation;
        if (!g_writer.thread.joinable()) g_writer.thread = std::thread(WriteCopies);
    }
    g_writer.wake.notify_one();
}

void WaitForRecoveryWriter() {
    std::unique_lock<std::mutex> held(g_writer.lock);
    g_writer.idle.wait(held, [] { return g_writer.queue.empty() && !g_writer.busy; });
}

void RemoveRecoveryFiles(const std::string& folder) {
    std::lock_guard<std::mutex> held(g_writer.lock);
    ++g_writer.generation;
    RemoveFiles(folder);
    // While the writer is busy its own check after the write removes what it wrote.
    if (!g_writer.busy) {
        g_writer.disk.Forget();
        g_writer.disk.folder = folder;
        g_writer.retryDue = false;
    }
}

void StopRecoveryWriter() {
    {
        std::lock_guard<std::mutex> held(g_writer.lock);
        g_writer.stopping = true;
    }
    g_writer.wake.notify_one();
    if (g_writer.thread.joinable()) g_writer.thread.join();
    g_writer.disk.Forget();
    g_writer.queue.clear();
    g_writer.song = CopiedSong{};
    g_writer.songValid = true;
    g_writer.songPath.clear();
    g_writer.stopping = g_writer.retryDue = g_writer.lost = false;
    g_writer.failure = 0;
}

void SetRecoveryWriterState(const std::string& folder, const std::string& songPath, CopiedSong song) {
    std::unique_lock<std::mutex> held(g_writer.lock);
    g_writer.idle.wait(held, [] { return g_writer.queue.empty() && !g_writer.busy; });
    g_writer.disk.Forget();
    g_writer.disk.folder = folder;
    g_writer.disk.whole = true;
    const std::string bytes = SongFileBytes(song);
    g_writer.disk.wholeBytes = bytes.size();
    g_writer.disk.stepsHeader = StepsHeader(bytes);
    g_writer.disk.noted = true;
    g_writer.disk.notedPath = songPath;
    g_writer.song = std::move(song);
    g_writer.songValid = true;
    g_writer.songPath = songPath;
    g_writer.retryDue = false;
}

bool RecoveryWriterLostState() {
    std::lock_guard<std::mutex> held(g_writer.lock);
    const bool lost = g_writer.lost;
    g_writer.lost = false;
    return lost;
}

int RecoveryWriteFailure() {
    std::lock_guard<std::mutex> held(g_writer.lock);
    return g_writer.failure;
}
