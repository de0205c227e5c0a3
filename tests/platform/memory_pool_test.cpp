/*
 * Checks the pool that hands out zeroed arrays, and the pair memory_array_alloc and
 * memory_array_free built for arrays of either origin, pool or heap. The tests fill arrays with
 * bytes other than zero before freeing them, so that memory handed out again without being cleared
 * shows up. The last test does the same work from four threads at once.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "memory.h"
#include "memory_pool.h"

namespace {

constexpr size_t kMegabyte = size_t{1} << 20;

// True for size 0, so an empty array passes.
bool AllZero(const uint8_t* bytes, size_t size) {
    return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}

TEST(MemoryPoolTest, ArraysAreZeroedAlignedAndApart) {
    // Small arrays share a region; one above a quarter of a region (16 MB) gets its own.
    const size_t sizes[] = {0, 1, 24, 4096, 3 * kMegabyte + 5, 20 * kMegabyte, 100};
    std::vector<std::pair<uint8_t*, size_t>> arrays;
    for (size_t size : sizes) {
        auto* array = static_cast<uint8_t*>(memory_pool_alloc(size));
        ASSERT_NE(array, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(array) % alignof(std::max_align_t), 0u) << size;
        EXPECT_TRUE(AllZero(array, size)) << size;
        // The fill would make a later array that overlaps this one fail its zero check.
        std::fill(array, array + size, static_cast<uint8_t>(0xA5));
        arrays.emplace_back(array, size);
    }
    for (size_t i = 0; i < arrays.size(); ++i)
        for (size_t j = i + 1; j < arrays.size(); ++j) {
            // The ranges are half-open, so arrays that touch count as apart: 0 to 24 and 24 to
            // 4120 pass.
            bool apart = arrays[i].first + arrays[i].second <= arrays[j].first ||
                         arrays[j].first + arrays[j].second <= arrays[i].first;
            EXPECT_TRUE(apart) << "arrays " << i << " and " << j << " overlap";
        }
    for (auto& [array, size] : arrays) EXPECT_TRUE(memory_pool_free(array)) << size;
}

TEST(MemoryPoolTest, FreeingRefusesWhatThePoolDidNotGive) {
    void* fromMalloc = std::malloc(64);
    int onTheStack = 0;
    EXPECT_FALSE(memory_pool_free(nullptr));
    EXPECT_FALSE(memory_pool_free(fromMalloc));
    EXPECT_FALSE(memory_pool_free(&onTheStack));
    // The refused block still belongs to malloc and has to be released here.
    std::free(fromMalloc);
}

// Under AddressSanitizer a pool array handed to free(), or a heap array left unfreed, fails the run.
TEST(MemoryPoolTest, EventArraysAreFreedWhereverTheyWereMade) {
    auto* fromPool = static_cast<uint8_t*>(memory_array_alloc(100));
    ASSERT_NE(fromPool, nullptr);
    EXPECT_TRUE(AllZero(fromPool, 100));
    memory_array_free(fromPool);
    // Blocks from calloc and realloc did not come from the pool, yet memory_array_free must take
    // them too.
    void* fromHeap = std::calloc(4, 24);
    ASSERT_NE(fromHeap, nullptr);
    void* resized = std::realloc(fromHeap, 48);
    ASSERT_NE(resized, nullptr);
    memory_array_free(resized);
    memory_array_free(nullptr);
}

TEST(MemoryPoolTest, ArraysMadeAfterEverythingWasFreedAreFreshZeros) {
    for (int round = 0; round < 3; ++round) {
        std::vector<uint8_t*> arrays;
        for (int i = 0; i < 40; ++i) {
            auto* array = static_cast<uint8_t*>(memory_pool_alloc(kMegabyte + 17));
            ASSERT_NE(array, nullptr);
            ASSERT_TRUE(AllZero(array, kMegabyte + 17)) << "round " << round << ", array " << i;
            // The fill is 1, 2 or 3 by round, never 0, so bytes left from an earlier round fail
            // the zero check above.
            std::fill(array, array + kMegabyte + 17, static_cast<uint8_t>(round + 1));
            arrays.push_back(array);
        }
        // Freed in another order than made: the interior of each goes back at once.
        for (size_t i = 0; i < arrays.size(); i += 2) EXPECT_TRUE(memory_pool_free(arrays[i]));
        // The odd arrays must keep their bytes while their neighbours are freed. Index kMegabyte
        // is the first of the last 17 bytes, close to the end.
        for (size_t i = 1; i < arrays.size(); i += 2) {
            EXPECT_EQ(arrays[i][kMegabyte], round + 1);
            EXPECT_TRUE(memory_pool_free(arrays[i]));
        }
    }
}

TEST(MemoryPoolTest, ThreadsMakeAndFreeArraysTogether) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                // Sizes run from 1 to 300000, so size - 1 is a valid index; t = 3, i = 0 gives 1 +
                // 314187 % 300000 = 14188.
                size_t size = static_cast<size_t>(1 + (i * 7919 + t * 104729) % 300000);
                auto* array = static_cast<uint8_t*>(memory_pool_alloc(size));
                // A failed ASSERT leaves only this thread's lambda, so the threads are still
                // joined below.
                ASSERT_NE(array, nullptr);
                array[0] = array[size - 1] = static_cast<uint8_t>(t);
                EXPECT_TRUE(memory_pool_free(array));
            }
        });
    for (std::thread& thread : threads) thread.join();
}

}  // namespace
