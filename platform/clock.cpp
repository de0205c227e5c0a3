#include "clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

#include "monotonic_clock.h"

namespace {

constexpr uint64_t kNanosPerSecond = 1000000000;
constexpr uint64_t kManualCountsPerSecond = 1000000;  // one count per microsecond
constexpr uint64_t kManualStart = 1;            // 0 would read as "no reading yet" to the player

std::atomic<bool> manualMode{false};
std::atomic<uint64_t> manualCount{kManualStart};

}  // namespace

uint64_t monotonic_nanos() {
#if defined(CLOCK_MONOTONIC)
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * kNanosPerSecond + static_cast<uint64_t>(now.tv_nsec);
#else
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
#endif
}

uint64_t clock_counter() {
    if (manualMode.load(std::memory_order_acquire)) {
        return manualCount.load(std::memory_order_acquire);
    }
    // The player takes 0 for "no reading yet", so the real clock never reports it.
    uint64_t now = monotonic_nanos();
    return now == 0 ? 1 : now;
}

uint64_t clock_frequency() {
    return manualMode.load(std::memory_order_acquire) ? kManualCountsPerSecond : kNanosPerSecond;
}

// The real clock counts the monotonic clock's nanoseconds, the timer's own time.
uint64_t clock_timer_nanos(uint64_t counter) {
    return manualMode.load(std::memory_order_acquire) ? 0 : counter;
}

// Each switch to the manual clock starts it again at 1, so every test begins from the same reading.
void clock_use_manual(bool manual) {
    if (manual) {
        manualCount.store(kManualStart, std::memory_order_release);
    }
    manualMode.store(manual, std::memory_order_release);
}

void clock_manual_advance(uint64_t micros) {
    manualCount.fetch_add(micros, std::memory_order_acq_rel);
}
