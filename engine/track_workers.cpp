/*
 * Tracks are shared out through one atomic counter to the calling thread and its helpers, which
 * are all joined before the result is returned.
 */
#include "track_workers.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Below this, starting a thread costs more than it saves.
constexpr size_t kParallelFromBytes = size_t{1} << 20;
constexpr unsigned kMaxThreads = 8;

}  // namespace

bool ForEachTrack(size_t count, size_t totalBytes, const std::function<bool(size_t)>& work) {
    unsigned threads = std::min<unsigned>(std::max(1u, std::thread::hardware_concurrency()), kMaxThreads);
    // With a count of 0 this gives 0 threads, so the plain loop below runs nothing and returns
    // true.
    threads = static_cast<unsigned>(std::min<size_t>(threads, count));
    if (totalBytes < kParallelFromBytes || threads <= 1) {
        for (size_t i = 0; i < count; ++i)
            if (!work(i)) return false;
        return true;
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    auto worker = [&] {
        // Each fetch-and-increment gives an index to one thread only; after a failure, the others
        // still finish the item they hold.
        for (size_t i = next++; i < count && ok; i = next++)
            if (!work(i)) ok = false;
    };
    std::vector<std::thread> pool;
    try {
        for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    } catch (const std::system_error&) {
        // Fewer helpers than hoped: the calling thread does the rest.
    }
    worker();
    for (std::thread& t : pool) t.join();
    return ok;
}
