// How the benchmarks time their work and sum up the times: milliseconds since a moment, the
// thread's processor time, and a set of times' median, best, slowest and spread.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <vector>

inline double MillisSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The processor time the calling thread has used, which other programs on the machine do not touch.
inline double ThreadMillis() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const timeval& user = usage.ru_utime;
    const timeval& system = usage.ru_stime;
    return static_cast<double>(user.tv_sec + system.tv_sec) * 1e3 + static_cast<double>(user.tv_usec + system.tv_usec) / 1e3;
}

// The middle value (the upper of the two middle ones of an even count); 0 when there is none,
// as for Best and Slowest.
inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double Best(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

inline double Slowest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

struct Figures {
    double medianMs, slowestMs;
};

inline Figures Summarise(const std::vector<double>& timesMs) { return {Median(timesMs), Slowest(timesMs)}; }

// Times `work` `rounds` times, running `between` untimed after each.
inline Figures TimeRounds(int rounds, const std::function<void()>& work,
                          const std::function<void()>& between = [] {}) {
    std::vector<double> timesMs;
    for (int r = 0; r < rounds; ++r) {
        const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        work();
        timesMs.push_back(MillisSince(start));
        between();
    }
    return Summarise(timesMs);
}

// One line of the editor's benchmarks that time steps in rounds: what, then its figures.
inline void PrintFigures(const char* what, const Figures& figures) {
    std::printf("%-52s median %6.2f ms, slowest %6.2f ms\n", what, figures.medianMs, figures.slowestMs);
}

// How a set of values spreads, in their own unit (the lateness of messages, in microseconds).
struct Spread {
    std::size_t count;
    double median, p99, max;
};

// All zero for no values.
inline Spread SpreadOf(std::vector<double> values) {
    if (values.empty()) return {0, 0, 0, 0};
    std::sort(values.begin(), values.end());
    const auto at = [&values](double q) {
        return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
    };
    return {values.size(), at(0.5), at(0.99), values.back()};
}
