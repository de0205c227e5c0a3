#include "timer.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <sched.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include "monotonic_clock.h"

struct PeriodicTimer {
    uint64_t periodNanos;
    uint64_t originNanos;  // deadlines are origin + n periods, n from 1; set before the thread starts
    TimerTick tick;
    void* user;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> ended{false};
    std::thread thread;
};

namespace {

constexpr uint64_t kNanosPerMicro = 1000;
constexpr uint64_t kNanosPerSecond = 1000000000;
// A long period is slept in slices of this length so that timer_stop never waits much longer.
constexpr uint64_t kStopCheckNanos = 20000000;
// Real-time priority asked for the timer thread: above ordinary threads, below audio servers.
constexpr int kRealtimePriority = 20;

void sleep_until(uint64_t deadlineNanos) {
#if defined(__linux__)
    timespec when{};
    when.tv_sec = static_cast<time_t>(deadlineNanos / kNanosPerSecond);
    when.tv_nsec = static_cast<long>(deadlineNanos % kNanosPerSecond);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) == EINTR) {
    }
#else
    uint64_t nowNanos = monotonic_nanos();
    if (deadlineNanos > nowNanos) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(deadlineNanos - nowNanos));
    }
#endif
}

// Asks the system to wake the thread on time; both requests may be refused, which only costs
// precision, so their failures are ignored.
void tune_timer_thread() {
#if defined(__linux__)
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    sched_param param{};
    param.sched_priority = kRealtimePriority;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

// Sleeps until the deadline unless a stop is asked for first; true when the deadline was reached.
bool wait_for(PeriodicTimer* timer, uint64_t deadlineNanos) {
    for (;;) {
        if (timer->stopRequested.load(std::memory_order_acquire)) {
            return false;
        }
        uint64_t nowNanos = monotonic_nanos();
        if (nowNanos >= deadlineNanos) {
            return true;
        }
        sleep_until(deadlineNanos - nowNanos > kStopCheckNanos ? nowNanos + kStopCheckNanos : deadlineNanos);
    }
}

// The timer thread. Periods count from when the previous tick was due, not from when it ran.
void run_timer(PeriodicTimer* timer) {
    tune_timer_thread();
    const uint64_t periodNanos = timer->periodNanos;
    uint64_t dueNanos = timer->originNanos + periodNanos;
    while (wait_for(timer, dueNanos)) {
        uint64_t wantedWakeNanos = 0;
        if (!timer->tick(timer->user, &wantedWakeNanos)) {
            break;
        }
        uint64_t deadlineNanos = timer_next_deadline(dueNanos, periodNanos, dueNanos, monotonic_nanos());
        dueNanos = timer_next_wake(deadlineNanos, periodNanos, wantedWakeNanos);
    }
    timer->ended.store(true, std::memory_order_release);
}

}  // namespace

uint64_t timer_next_deadline(uint64_t originNanos, uint64_t periodNanos, uint64_t previousNanos, uint64_t nowNanos) {
    uint64_t nextNanos = previousNanos + periodNanos;
    if (nextNanos > nowNanos) {
        return nextNanos;
    }
    uint64_t periodsPassed = (nowNanos - originNanos) / periodNanos;
    return originNanos + (periodsPassed + 1) * periodNanos;
}

uint64_t timer_next_wake(uint64_t deadlineNanos, uint64_t periodNanos, uint64_t wantedWakeNanos) {
    bool wanted = wantedWakeNanos != 0 && wantedWakeNanos < deadlineNanos + periodNanos / 2;
    return wanted ? wantedWakeNanos : deadlineNanos;
}

PeriodicTimer* timer_start(uint64_t periodMicros, TimerTick tick, void* user) {
    if (periodMicros == 0 || periodMicros > kTimerMaxPeriodMicros || tick == nullptr) {
        return nullptr;
    }
    PeriodicTimer* timer = new PeriodicTimer;
    timer->periodNanos = periodMicros * kNanosPerMicro;
    timer->tick = tick;
    timer->user = user;
    timer->originNanos = monotonic_nanos();
    try {
        timer->thread = std::thread(run_timer, timer);
    } catch (const std::system_error&) {
        delete timer;
        return nullptr;
    }
    return timer;
}

void timer_stop(PeriodicTimer* timer) {
    if (timer == nullptr) {
        return;
    }
    timer->stopRequested.store(true, std::memory_order_release);
    timer->thread.join();
    delete timer;
}

bool timer_running(const PeriodicTimer* timer) {
    return timer != nullptr && !timer->stopRequested.load(std::memory_order_acquire) &&
           !timer->ended.load(std::memory_order_acquire);
}

uint64_t timer_origin_nanos(const PeriodicTimer* timer) {
    return timer == nullptr ? 0 : timer->originNanos;
}
