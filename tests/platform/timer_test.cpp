/*
 * Runs real periodic timers with callbacks that count, dawdle or ask for an early wake, and checks
 * the two deadline calculations on plain numbers. A callback gets its state through the user
 * pointer and changes it on the timer thread while the test thread polls it, so the fields both
 * touch are atomic. That state lives on the test's stack, so timer_stop comes before the test
 * ends, even for a timer that has already ended by itself.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "clock.h"
#include "timer.h"

namespace {

using std::chrono::milliseconds;

constexpr uint64_t kPeriodMicros = 1000;
// Generous: only a machine that has stopped would need this long.
constexpr auto kPatience = std::chrono::seconds(20);

// Polls `done` until it holds or patience runs out; returns whether it held.
template <typename Condition>
bool eventually(Condition done) {
    auto giveUp = std::chrono::steady_clock::now() + kPatience;
    // The condition is tested before the time, so one that already holds returns at once, without
    // a sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    return true;
}

struct TickCounter {
    std::atomic<int> ticks{0};
    // Plain int, not atomic: it is set before timer_start and only read once ticks run.
    int stopAfter = 0;  // 0: never ends by itself
};

// Runs on the timer thread.
bool count_tick(void* user, uint64_t*) {
    TickCounter* counter = static_cast<TickCounter*>(user);
    // fetch_add gives the count before this tick, so adding 1 numbers the tick itself. With
    // stopAfter 3, ticks 1 and 2 return true and tick 3 returns false, which ends the timer.
    int ticks = counter->ticks.fetch_add(1) + 1;
    return counter->stopAfter == 0 || ticks < counter->stopAfter;
}

TEST(TimerTest, TicksUntilStopped) {
    TickCounter counter;
    PeriodicTimer* timer = timer_start(kPeriodMicros, count_tick, &counter);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(eventually([&] { return counter.ticks.load() >= 10; }));
    EXPECT_TRUE(timer_running(timer));
    timer_stop(timer);

    int afterStop = counter.ticks.load();
    // Twenty periods long, so a timer still alive after the stop would move the count.
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(counter.ticks.load(), afterStop);
}

TEST(TimerTest, EndsWhenTheTickSaysSo) {
    TickCounter counter;
    counter.stopAfter = 3;
    PeriodicTimer* timer = timer_start(kPeriodMicros, count_tick, &counter);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(eventually([&] { return !timer_running(timer); }));
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(counter.ticks.load(), 3);
    timer_stop(timer);
}

struct SlowTick {
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
};

// Runs on the timer thread.
bool slow_tick(void* user, uint64_t*) {
    SlowTick* slow = static_cast<SlowTick*>(user);
    // Set before the sleep and `finished` after it, which leaves the test about 30 ms to call
    // timer_stop in the middle of a tick.
    slow->inside = true;
    std::this_thread::sleep_for(milliseconds(30));
    slow->finished = true;
    return true;
}

TEST(TimerTest, StopWaitsForATickUnderWay) {
    SlowTick slow;
    PeriodicTimer* timer = timer_start(kPeriodMicros, slow_tick, &slow);
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(eventually([&] { return slow.inside.load(); }));
    timer_stop(timer);
    // Had timer_stop returned during the callback's sleep, this would still be false.
    EXPECT_TRUE(slow.finished.load());
}

TEST(TimerTest, StopDoesNotWaitOutALongPeriod) {
    TickCounter counter;
    PeriodicTimer* timer = timer_start(kTimerMaxPeriodMicros, count_tick, &counter);
    ASSERT_NE(timer, nullptr);
    timer_stop(timer);  // would hang for 1000 seconds if the sleep could not be cut short
    EXPECT_EQ(counter.ticks.load(), 0);
}

struct EarlyWaker {
    std::atomic<int> ticks{0};
    std::atomic<uint64_t> lastTickNanos{0};
};

// Runs on the timer thread: wants each next call a millisecond from now, five times.
bool wake_early(void* user, uint64_t* wantedWakeNanos) {
    EarlyWaker* waker = static_cast<EarlyWaker*>(user);
    // Read on the same time scale as timer_origin_nanos, so the test can compare the two.
    uint64_t nowNanos = clock_timer_nanos(clock_counter());
    waker->lastTickNanos = nowNanos;
    *wantedWakeNanos = nowNanos + 1000000;
    return waker->ticks.fetch_add(1) + 1 < 5;
}

TEST(TimerTest, ATickCanAskForTheNextOneBeforeThePeriodEnds) {
    // A long period: the four ticks after the first could come only by being asked for.
    constexpr uint64_t kLongPeriodMicros = 1000000;
    EarlyWaker waker;
    PeriodicTimer* timer = timer_start(kLongPeriodMicros, wake_early, &waker);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(eventually([&] { return !timer_running(timer); }));
    EXPECT_EQ(waker.ticks.load(), 5);
    // The period is one second, and the factor 1000 turns microseconds into nanoseconds. Ticks a
    // whole period apart would put the fifth at least four seconds after the first, well past this
    // limit of two seconds from the origin.
    EXPECT_LT(waker.lastTickNanos.load(), timer_origin_nanos(timer) + 2 * kLongPeriodMicros * 1000);
    timer_stop(timer);
}

TEST(TimerTest, RefusesWhatItCannotRun) {
    TickCounter counter;
    EXPECT_EQ(timer_start(0, count_tick, &counter), nullptr);
    EXPECT_EQ(timer_start(kTimerMaxPeriodMicros + 1, count_tick, &counter), nullptr);
    EXPECT_EQ(timer_start(kPeriodMicros, nullptr, &counter), nullptr);
    EXPECT_FALSE(timer_running(nullptr));
    timer_stop(nullptr);
}

// Deadlines lie at the origin plus whole periods: 1000, 1100, 1200 and so on. The result is the
// first one later than both `previous` and `now`: a stall until 1550 goes on at 1600, with no
// burst for 1200 to 1500, and waking at 1050 still gives 1200, because 1100 has been served.
TEST(TimerDeadlineTest, KeepsToTheGridAndSkipsWhatAStallMissed) {
    constexpr uint64_t kOrigin = 1000;
    constexpr uint64_t kPeriod = 100;
    struct Case {
        const char* what;
        uint64_t previous;
        uint64_t now;
        uint64_t expected;
    };
    const Case cases[] = {
        {"on time", 1100, 1150, 1200},
        {"just before the next deadline", 1100, 1199, 1200},
        {"exactly at the next deadline", 1100, 1200, 1300},
        {"a stall over several periods", 1100, 1550, 1600},
        {"a stall ending exactly on a deadline", 1100, 1600, 1700},
        {"woke early (never goes back)", 1100, 1050, 1200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timer_next_deadline(kOrigin, kPeriod, c.previous, c.now), c.expected) << c.what;
    }
}

// The limit is the deadline plus half a period, 5000 + 500, and is itself excluded: 5499 is kept,
// 5500 falls back to the deadline. Zero means no wish, while a wish already past is returned
// unchanged.
TEST(TimerDeadlineTest, AWantedWakeIsKeptUntilHalfAPeriodPastTheDeadline) {
    constexpr uint64_t kDeadline = 5000;
    constexpr uint64_t kPeriod = 1000;
    const struct {
        const char* what;
        uint64_t wanted;
        uint64_t expected;
    } cases[] = {
        {"none", 0, kDeadline},
        {"before the deadline", 4200, 4200},
        {"already past", 1, 1},
        {"at the deadline", kDeadline, kDeadline},
        {"just after the deadline: one tick for both", 5499, 5499},
        {"half a period after the deadline", 5500, kDeadline},
        {"far after the deadline", 9000, kDeadline},
    };
    for (const auto& c : cases) EXPECT_EQ(timer_next_wake(kDeadline, kPeriod, c.wanted), c.expected) << c.what;
}

}  // namespace
