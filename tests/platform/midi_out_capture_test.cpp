/*
 * Checks the capture device, an output that records what is sent to it so that tests can read it
 * back with midi_out_captured. The fixture's tests run on a manual clock, which makes the recorded
 * times exact. The real-clock test can only bracket a time between two readings, and the thread
 * test looks at counts, since the order between threads is not fixed.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "clock.h"
#include "midi_out.h"

namespace {

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock stands still until a test advances it. The first entry is expected at 1
        // microsecond, so advancing by 250 gives 251, and by another 1000000 gives 1000251.
        clock_use_manual(true);
        out = midi_out_open_capture();
        ASSERT_NE(out, nullptr);
    }
    void TearDown() override {
        midi_out_close(out);
        clock_use_manual(false);
    }
    MidiOut* out = nullptr;
};

TEST_F(CaptureTest, RecordsMessagesAndResetsInOrderWithTheirTimes) {
    midi_out_send(out, 0x403C90);  // note on, key 60, velocity 64
    clock_manual_advance(250);
    midi_out_send(out, 0x0007B3);  // volume 0 on channel 3: a zero byte is kept
    // A reset is recorded as an entry of its own, with message 0 and the reset flag set, so it
    // keeps its place among the messages.
    midi_out_reset(out);
    clock_manual_advance(1000000);
    midi_out_send(out, 0x003C80);

    struct Expected {
        uint32_t message;
        bool reset;
        int64_t timeMicros;
    };
    const Expected expected[] = {
        {0x403C90, false, 1},
        {0x0007B3, false, 251},
        {0, true, 251},
        {0x003C80, false, 1000251},
    };
    std::vector<CapturedMessage> captured = midi_out_captured(out);
    // Stops the test on a wrong count, which keeps the index below within the expected table.
    ASSERT_EQ(captured.size(), std::size(expected));
    for (size_t i = 0; i < captured.size(); ++i) {
        EXPECT_EQ(captured[i].message, expected[i].message) << "entry " << i;
        EXPECT_EQ(captured[i].reset, expected[i].reset) << "entry " << i;
        EXPECT_EQ(captured[i].timeMicros, expected[i].timeMicros) << "entry " << i;
    }
}

TEST_F(CaptureTest, ClearingStartsAnEmptyRecord) {
    midi_out_send(out, 0x403C90);
    midi_out_clear_captured(out);
    EXPECT_TRUE(midi_out_captured(out).empty());
    midi_out_send(out, 0x003C80);
    ASSERT_EQ(midi_out_captured(out).size(), 1u);
    EXPECT_EQ(midi_out_captured(out)[0].message, 0x003C80u);
}

TEST_F(CaptureTest, EachCaptureDeviceKeepsItsOwnRecord) {
    MidiOut* other = midi_out_open_capture();
    midi_out_send(out, 0x90);
    midi_out_send(other, 0x80);
    midi_out_send(other, 0x81);
    EXPECT_EQ(midi_out_captured(out).size(), 1u);
    EXPECT_EQ(midi_out_captured(other).size(), 2u);
    midi_out_close(other);
}

TEST(CaptureRealClockTest, TimesComeFromTheMonotonicClockInMicroseconds) {
    MidiOut* out = midi_out_open_capture();
    // Dividing the frequency by 1000000 gives counter steps per microsecond, which needs a clock
    // of at least 1 MHz. The bounds are rounded down to whole microseconds, so the recorded time
    // may equal either one.
    uint64_t before = clock_counter() / (clock_frequency() / 1000000);
    midi_out_send(out, 0x90);
    uint64_t after = clock_counter() / (clock_frequency() / 1000000);
    std::vector<CapturedMessage> captured = midi_out_captured(out);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_GE(static_cast<uint64_t>(captured[0].timeMicros), before);
    EXPECT_LE(static_cast<uint64_t>(captured[0].timeMicros), after);
    midi_out_close(out);
}

TEST(CaptureThreadsTest, SendsFromSeveralThreadsAreAllRecorded) {
    constexpr int kThreads = 3;
    constexpr int kSends = 500;
    MidiOut* out = midi_out_open_capture();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing it while the
        // threads run.
        threads.emplace_back([out, t] {
            for (int i = 0; i < kSends; ++i) {
                midi_out_send(out, 0x90u + static_cast<uint32_t>(t));
            }
        });
    }
    // The record is read only after every sender has finished; otherwise the total of 3 * 500
    // could still be growing.
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::vector<CapturedMessage> captured = midi_out_captured(out);
    ASSERT_EQ(captured.size(), static_cast<size_t>(kThreads * kSends));
    int perThread[kThreads] = {};
    for (const CapturedMessage& entry : captured) {
        // Each thread sent its own status, 0x90 to 0x92, so subtracting 0x90 gives the thread's
        // index.
        ++perThread[entry.message - 0x90];
    }
    for (int count : perThread) {
        EXPECT_EQ(count, kSends);
    }
    midi_out_close(out);
}

}  // namespace
