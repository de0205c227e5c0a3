/*
 * Checks the clock's two modes: a manual one that moves when told to, and a real one that counts
 * nanoseconds. The mode belongs to the whole process, so the fixture switches to manual before its
 * tests and back afterwards, even when an assertion fails.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "clock.h"

namespace {

class ManualClockTest : public ::testing::Test {
protected:
    void SetUp() override { clock_use_manual(true); }
    void TearDown() override { clock_use_manual(false); }
};

TEST_F(ManualClockTest, StartsAtOneCountOfOneMicrosecond) {
    EXPECT_EQ(clock_counter(), 1u);
    EXPECT_EQ(clock_frequency(), 1000000u);
}

TEST_F(ManualClockTest, MovesOnlyWhenAdvanced) {
    uint64_t before = clock_counter();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(clock_counter(), before);
    clock_manual_advance(1500);
    clock_manual_advance(250);
    // 1500 + 250 = 1750: the two advances add up, and the 2 ms sleep adds nothing.
    EXPECT_EQ(clock_counter(), before + 1750);
}

TEST_F(ManualClockTest, SwitchingToItAgainStartsOver) {
    clock_manual_advance(99);
    // The counter stands at 1 + 99 = 100 here, so reading 1 next shows a restart.
    clock_use_manual(true);
    EXPECT_EQ(clock_counter(), 1u);
}

TEST_F(ManualClockTest, AdvancesFromSeveralThreadsAllCount) {
    constexpr int kThreads = 4;
    constexpr int kSteps = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < kSteps; ++i) {
                clock_manual_advance(1);
                // Reads run among the other threads' advances; the value changes under them, so it
                // is not checked.
                clock_counter();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // 1 + 4 * 1000 = 4001; a lost update would leave it lower.
    EXPECT_EQ(clock_counter(), 1u + kThreads * kSteps);
}

TEST(RealClockTest, CountsNanosecondsAndNeverGoesBack) {
    clock_use_manual(false);
    EXPECT_EQ(clock_frequency(), 1000000000u);
    uint64_t first = clock_counter();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    uint64_t second = clock_counter();
    EXPECT_NE(first, 0u);
    EXPECT_GT(second, first);
}

TEST(RealClockTest, ComesBackAfterTheManualClock) {
    uint64_t before = clock_counter();
    clock_use_manual(true);
    clock_use_manual(false);
    EXPECT_GE(clock_counter(), before);
    EXPECT_EQ(clock_frequency(), 1000000000u);
}

}  // namespace
