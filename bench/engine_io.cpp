// Measures the engine's file input and output: how fast MidiOpen reads Standard MIDI Files into
// songs and MidiEncode writes them back (MB/s, 1 MB = 10^6 bytes), and how much memory reading
// takes against the song's own event arrays.
//
// Usage: engine_io [--runs N] [--label NAME] [--kv] PATH...
//
// All PATHs form one set, measured as a whole (a folder stands for every MIDI file below it):
// - read: MidiOpen of every file of the set, best of N runs; files the engine refuses count too;
// - write: MidiEncode of every loaded song to a file on tmpfs (/dev/shm, else /tmp), best of N;
// - memory: in a forked child that has done nothing else, ru_maxrss after opening every file of
//   the set (all kept open) minus ru_maxrss before, against events x sizeof(MidiEvent) plus the
//   bytes of their blocks, as the engine's properties report them.
// --kv prints key=value lines (for peers.sh) instead of the table.
#include "midi_message.h"
#include "tonewerk_engine.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
    int runs = 5;
    std::string label;
    bool keyValues = false;
    std::vector<std::string> files;
};

// Sent from the measuring child to the parent through a pipe, as plain bytes.
struct MemoryFigures {
    bool ok = false;
    long baselineKb = 0;  // ru_maxrss before the first MidiOpen
    long peakKb = 0;      // ru_maxrss with every song of the set loaded
    uint64_t loaded = 0;
    uint64_t tracks = 0;
    uint64_t events = 0;
    uint64_t blockBytes = 0;
};

struct IoFigures {
    uint64_t loaded = 0;
    double readSeconds = 0;
    double writeSeconds = 0;
    uint64_t bytesWritten = 0;
    uint64_t identical = 0;  // songs whose written file equals the file read, byte for byte
    bool writeOk = true;
};

bool isMidiName(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".mid" || ext == ".midi" || ext == ".rmi" || ext == ".kar" || ext == ".smf";
}

bool addPath(const std::string& arg, std::vector<std::string>& files) {
    std::error_code error;
    if (fs::is_directory(arg, error)) {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(arg, error))
            if (entry.is_regular_file() && isMidiName(entry.path())) found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
        return !error;
    }
    if (!fs::is_regular_file(arg, error)) return false;
    files.push_back(arg);
    return true;
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            options.runs = std::atoi(argv[++i]);
        } else if (arg == "--label" && i + 1 < argc) {
            options.label = argv[++i];
        } else if (arg == "--kv") {
            options.keyValues = true;
        } else if (arg.rfind("--", 0) == 0) {
            return false;
        } else if (!addPath(arg, options.files)) {
            std::fprintf(stderr, "engine_io: cannot read %s\n", arg.c_str());
            return false;
        }
    }
    if (options.label.empty() && argc > 1)
        options.label = fs::path(argv[argc - 1]).filename().string();
    return options.runs > 0 && !options.files.empty();
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long maxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

uint64_t fileSize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

bool sameBytes(const std::string& a, const std::string& b) {
    if (fileSize(a) != fileSize(b)) return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    return fa && fb &&
           std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

// The block bytes of one track, through a copy of its events; the length field stops at 255,
// so longer blocks are asked for their true size.
uint64_t trackBlockBytes(MidiSong* song, uint32_t track, uint32_t count) {
    if (count == 0) return 0;
    MidiEvent* events = nullptr;
    uint32_t got = MidiGetTrackEvents(song, track, 0, count - 1, MIDI_UNIT_INDEX, &events);
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < got; ++i) {
        if (!IsBlockStatus(events[i].status)) continue;
        bytes += events[i].length < 255 ? events[i].length
                                        : MidiEventGet(song, track, i, MIDI_EVENT_LENGTH);
    }
    if (events) MidiCleanEvents(got, events);
    return bytes;
}

// Runs in the child: loads every file once and keeps it, so the peak is the set in memory.
MemoryFigures loadForMemory(const std::vector<std::string>& files) {
    MemoryFigures figures;
    std::vector<MidiSong*> songs;
    songs.reserve(files.size());
    figures.baselineKb = maxRssKb();
    for (const auto& file : files) {
        MidiSong* song = nullptr;
        if (MidiOpen(file.c_str(), MIDI_DEVICE_NONE, &song)) songs.push_back(song);
    }
    figures.peakKb = maxRssKb();
    for (MidiSong* song : songs) {
        uint64_t tracks = MidiGet(song, MIDI_SONG_TRACK_COUNT);
        figures.tracks += tracks;
        for (uint32_t t = 0; t < tracks; ++t) {
            auto count = static_cast<uint32_t>(MidiTrackGet(song, t, MIDI_TRACK_EVENT_COUNT));
            figures.events += count;
            figures.blockBytes += trackBlockBytes(song, t, count);
        }
    }
    figures.loaded = songs.size();
    figures.ok = true;
    return figures;
}

// Forks before the parent has touched the engine, so the child starts small and clean.
MemoryFigures measureMemory(const std::vector<std::string>& files) {
    MemoryFigures figures;
    int fds[2];
    if (pipe(fds) != 0) return figures;
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        MemoryFigures measured = loadForMemory(files);
        ssize_t written = write(fds[1], &measured, sizeof measured);
        _exit(written == static_cast<ssize_t>(sizeof measured) ? 0 : 1);
    }
    close(fds[1]);
    if (child > 0) {
        if (read(fds[0], &figures, sizeof figures) != static_cast<ssize_t>(sizeof figures))
            figures.ok = false;
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) figures.ok = false;
    }
    close(fds[0]);
    return figures;
}

// tmpfs when there is one, so writing measures the engine rather than a disk.
std::string scratchBase() { return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp"; }

std::string scratchFolder() {
    std::string pattern = scratchBase() + "/tonewerk-engine-io-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

IoFigures measureIo(const std::vector<std::string>& files, int runs, const std::string& folder) {
    IoFigures figures;
    std::vector<std::pair<MidiSong*, std::string>> loaded;  // the last read run's songs
    for (int run = 0; run < runs; ++run) {
        for (const auto& entry : loaded) MidiClose(entry.first);
        loaded.clear();
        double seconds = 0;
        for (const auto& file : files) {
            MidiSong* song = nullptr;
            auto start = std::chrono::steady_clock::now();
            int32_t ok = MidiOpen(file.c_str(), MIDI_DEVICE_NONE, &song);
            seconds += secondsSince(start);
            if (ok) loaded.emplace_back(song, file);
        }
        if (run == 0 || seconds < figures.readSeconds) figures.readSeconds = seconds;
    }
    figures.loaded = loaded.size();

    const std::string out = folder + "/engine-out.mid";
    for (int run = 0; run < runs; ++run) {
        double seconds = 0;
        for (const auto& [song, file] : loaded) {
            auto start = std::chrono::steady_clock::now();
            int32_t ok = MidiEncode(song, out.c_str(), 1);
            seconds += secondsSince(start);
            if (!ok) figures.writeOk = false;
            if (run == 0) {
                figures.bytesWritten += fileSize(out);
                if (sameBytes(file, out)) ++figures.identical;
            }
        }
        if (run == 0 || seconds < figures.writeSeconds) figures.writeSeconds = seconds;
    }
    std::remove(out.c_str());
    for (const auto& entry : loaded) MidiClose(entry.first);
    return figures;
}

double megabytes(double bytes) { return bytes / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--runs N] [--label NAME] [--kv] PATH...\n", argv[0]);
        return 2;
    }
    uint64_t inBytes = 0;
    for (const auto& file : options.files) inBytes += fileSize(file);

    MemoryFigures memory = measureMemory(options.files);
    std::string folder = scratchFolder();
    if (folder.empty()) {
        std::perror("engine_io: scratch folder");
        return 1;
    }
    IoFigures io = measureIo(options.files, options.runs, folder);
    rmdir(folder.c_str());

    const double readMbps = megabytes(static_cast<double>(inBytes)) / io.readSeconds;
    const double writeMbps = megabytes(static_cast<double>(io.bytesWritten)) / io.writeSeconds;
    const double arrayBytes =
        static_cast<double>(memory.events * sizeof(MidiEvent) + memory.blockBytes);
    const double peakBytes = static_cast<double>(memory.peakKb - memory.baselineKb) * 1024.0;
    const double memoryRatio = arrayBytes > 0 ? peakBytes / arrayBytes : 0;

    if (options.keyValues) {
        std::printf("label=%s\nfiles=%zu\nloaded=%llu\nin_bytes=%llu\nout_bytes=%llu\n"
                    "identical=%llu\nwrite_ok=%d\nruns=%d\nread_s=%.6f\nwrite_s=%.6f\n"
                    "read_mbps=%.2f\nwrite_mbps=%.2f\nmemory_ok=%d\ntracks=%llu\nevents=%llu\n"
                    "block_bytes=%llu\narray_bytes=%.0f\npeak_bytes=%.0f\nprocess_peak_kb=%ld\n"
                    "write_read_ratio=%.3f\nmemory_ratio=%.3f\n",
                    options.label.c_str(), options.files.size(),
                    static_cast<unsigned long long>(io.loaded),
                    static_cast<unsigned long long>(inBytes),
                    static_cast<unsigned long long>(io.bytesWritten),
                    static_cast<unsigned long long>(io.identical), io.writeOk ? 1 : 0,
                    options.runs, io.readSeconds, io.writeSeconds, readMbps, writeMbps,
                    memory.ok ? 1 : 0, static_cast<unsigned long long>(memory.tracks),
                    static_cast<unsigned long long>(memory.events),
                    static_cast<unsigned long long>(memory.blockBytes), arrayBytes, peakBytes,
                    memory.peakKb, writeMbps / readMbps, memoryRatio);
        return memory.ok && io.writeOk ? 0 : 1;
    }

    std::printf("engine_io: %s: %zu file(s), %.2f MB, %llu loaded, %llu tracks, %llu events; "
                "best of %d runs\n",
                options.label.c_str(), options.files.size(),
                megabytes(static_cast<double>(inBytes)),
                static_cast<unsigned long long>(io.loaded),
                static_cast<unsigned long long>(memory.tracks),
                static_cast<unsigned long long>(memory.events), options.runs);
    std::printf("  %-22s %10s %10s\n", "", "ms", "MB/s");
    std::printf("  %-22s %10.3f %10.1f\n", "read (MidiOpen)", io.readSeconds * 1e3, readMbps);
    std::printf("  %-22s %10.3f %10.1f   %.2f MB written to %s, %llu of %llu files identical to "
                "the input%s\n",
                "write (MidiEncode)", io.writeSeconds * 1e3, writeMbps,
                megabytes(static_cast<double>(io.bytesWritten)), scratchBase().c_str(),
                static_cast<unsigned long long>(io.identical),
                static_cast<unsigned long long>(io.loaded),
                io.writeOk ? "" : "; SOME WRITES FAILED");
    if (memory.ok) {
        std::printf("  %-22s %10.1f MB above the baseline (process peak %.1f MB)\n",
                    "peak memory of reading", megabytes(peakBytes),
                    megabytes(static_cast<double>(memory.peakKb) * 1024.0));
        std::printf("  %-22s %10.1f MB = %llu events x %zu B + %.1f MB of blocks\n",
                    "song's event arrays", megabytes(arrayBytes),
                    static_cast<unsigned long long>(memory.events), sizeof(MidiEvent),
                    megabytes(static_cast<double>(memory.blockBytes)));
    } else {
        std::printf("  peak memory: the measuring child failed\n");
    }
    std::printf("  write MB/s / read MB/s = %.2f (goal >= 1); peak memory / event arrays = %.2f "
                "(goal <= 2)\n",
                writeMbps / readMbps, memoryRatio);
    return memory.ok && io.writeOk ? 0 : 1;
}
