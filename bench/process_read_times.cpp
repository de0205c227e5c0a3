// Whole-process read times, as a user meets them: for each file, open_close (start, load the
// engine library, MidiOpen, MidiClose, exit) and `midicsv FILE /dev/null` take turns, RUNS
// times each after one unmeasured warm-up run of both; the figure is each one's median wall time
// from spawning the process to reaping it.
//
// Usage: process_read_times [--runs N] [--goal RATIO] [--open-close PATH] FILE...
// The ratio is midicsv's median over ours; --goal marks each file against it. open_close is looked
// for beside this program unless given. The floor is a program that does nothing (/bin/true),
// timed the same way: no program's ratio on a file can beat midicsv's time over the floor.
#include "bench_timing.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Options {
    int runs = 21;
    double goal = 0;
    std::string openClose;
    std::vector<std::string> files;
};

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Wall time of one run of the command, output to /dev/null; negative when it failed.
double RunMs(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    double startMs = NowMs();
    pid_t child = 0;
    int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    double elapsedMs = NowMs() - startMs;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsedMs : -1;
}

std::string Beside(const char* program, const char* name) {
    std::string path = program;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

bool ParseOptions(int argc, char** argv, Options* options) {
    options->openClose = Beside(argv[0], "open_close");
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--runs" && hasValue) {
            options->runs = std::atoi(argv[++i]);
        } else if (arg == "--goal" && hasValue) {
            options->goal = std::atof(argv[++i]);
        } else if (arg == "--open-close" && hasValue) {
            options->openClose = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            return false;
        } else {
            options->files.push_back(arg);
        }
    }
    return options->runs > 0 && !options->files.empty();
}

long long FileBytes(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: %s [--runs N] [--goal RATIO] [--open-close PATH] FILE...\n", argv[0]);
        return 2;
    }
    std::vector<double> floorMs;
    for (int run = 0; run <= options.runs; ++run) floorMs.push_back(RunMs({"/bin/true"}));
    floorMs.erase(floorMs.begin());  // the warm-up
    std::printf("   floor: /bin/true takes %.2f ms\n", Median(floorMs));
    std::printf("   %-34s %9s %10s %11s %7s %13s\n", "file", "KB", "ours ms", "midicsv ms", "ratio", "floor ratio");
    int met = 0, measured = 0;
    double lowest = 0;
    for (const std::string& file : options.files) {
        const std::vector<std::string> ours = {options.openClose, file};
        const std::vector<std::string> peer = {"midicsv", file, "/dev/null"};
        std::vector<double> oursMs, peerMs;
        bool ok = RunMs(ours) >= 0 && RunMs(peer) >= 0;
        for (int run = 0; ok && run < options.runs; ++run) {
            double a = RunMs(ours), b = RunMs(peer);
            ok = a >= 0 && b >= 0;
            oursMs.push_back(a);
            peerMs.push_back(b);
        }
        if (!ok) {
            std::printf("   %-34s %9.1f   (a program failed on it; left out)\n", BaseName(file).c_str(),
                        static_cast<double>(FileBytes(file)) / 1024);
            continue;
        }
        double ratio = Median(peerMs) / Median(oursMs);
        ++measured;
        if (ratio >= options.goal) ++met;
        if (measured == 1 || ratio < lowest) lowest = ratio;
        std::printf("   %-34s %9.1f %10.2f %11.2f %7.2f %13.2f%s\n", BaseName(file).c_str(),
                    static_cast<double>(FileBytes(file)) / 1024, Median(oursMs), Median(peerMs), ratio,
                    Median(peerMs) / Median(floorMs), options.goal > 0 && ratio < options.goal ? "  below the goal" : "");
    }
    std::printf("   medians of %d runs each, taking turns; lowest ratio %.2f", options.runs, lowest);
    if (options.goal > 0) std::printf("; goal >= %.1f met on %d of %d files", options.goal, met, measured);
    std::printf("\n");
    return measured > 0 ? 0 : 1;
}
