#include "memory_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr size_t kHugePageBytes = size_t{2} << 20;
// A region is reserved, not backed: only the pages its arrays touch take memory.
constexpr size_t kRegionBytes = size_t{64} << 20;
// Every array starts on a cache line, behind a header that keeps its size.
constexpr size_t kAlignBytes = 64;
constexpr size_t kHeaderBytes = kAlignBytes;

struct Region {
    uint8_t* base;
    size_t bytes;
    size_t usedBytes;  // arrays are only ever added at the end
    size_t liveArrays;
};

struct Pool {
    std::mutex lock;
    std::map<uintptr_t, Region> regions;  // by base address
    Region* current = nullptr;            // where new arrays go while they fit
};

// Never destroyed: arrays may be freed while the process exits.
Pool& pool() {
    static Pool* instance = new Pool;
    return *instance;
}

size_t RoundUp(size_t value, size_t step) { return (value + step - 1) / step * step; }

// Under AddressSanitizer each array's header before it and the bytes after it are poisoned, and so
// is a freed array, so reading past an array or after its free is caught; and the leak checker
// looks into regions for the blocks arrays point at. Only what was handed out is ever poisoned:
// poisoning whole regions would cost more than the reads they serve.
void Poison(void* start, size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(start, bytes);
#else
    (void)start, (void)bytes;
#endif
}

void Unpoison(void* start, size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(start, bytes);
#else
    (void)start, (void)bytes;
#endif
}

// A reservation of `bytes` (a multiple of the huge page) that starts on a huge page; null when
// the system refuses.
uint8_t* MapRegion(size_t bytes) {
    size_t reservedBytes = bytes + kHugePageBytes;
    void* mapped = mmap(nullptr, reservedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                        -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    uintptr_t aligned = RoundUp(start, kHugePageBytes);
    if (aligned > start) munmap(mapped, aligned - start);
    uintptr_t end = aligned + bytes;
    if (start + reservedBytes > end) munmap(reinterpret_cast<void*>(end), start + reservedBytes - end);
    auto* base = reinterpret_cast<uint8_t*>(aligned);
#if defined(MADV_HUGEPAGE)
    madvise(base, bytes, MADV_HUGEPAGE);  // a hint; without it the pool still works, on small pages
#endif
#if defined(__SANITIZE_ADDRESS__)
    __lsan_register_root_region(base, bytes);
#endif
    return base;
}

void UnmapRegion(const Region& region) {
    Unpoison(region.base, std::min(region.bytes, region.usedBytes + kAlignBytes));
#if defined(__SANITIZE_ADDRESS__)
    __lsan_unregister_root_region(region.base, region.bytes);
#endif
    munmap(region.base, region.bytes);
}

// A region with room for `blockBytes`: the current one, a fresh shared one, or, for an array
// bigger than a quarter of a shared region, one of its own. Null when out of memory.
Region* RegionFor(Pool& p, size_t blockBytes) {
    if (p.current != nullptr && p.current->bytes - p.current->usedBytes >= blockBytes) return p.current;
    bool own = blockBytes > kRegionBytes / 4;
    size_t bytes = own ? RoundUp(blockBytes, kHugePageBytes) : kRegionBytes;
    uint8_t* base = MapRegion(bytes);
    if (base == nullptr) return nullptr;
    Region* region;
    try {
        region = &p.regions[reinterpret_cast<uintptr_t>(base)];
    } catch (const std::bad_alloc&) {
        UnmapRegion(Region{base, bytes, 0, 0});
        return nullptr;
    }
    *region = Region{base, bytes, 0, 0};
    if (!own) {
        // The old current region is let go once its last array is freed.
        if (p.current != nullptr && p.current->liveArrays == 0) {
            UnmapRegion(*p.current);
            p.regions.erase(reinterpret_cast<uintptr_t>(p.current->base));
        }
        p.current = region;
    }
    return region;
}

}  // namespace

void* memory_pool_alloc(size_t size) {
    if (size > SIZE_MAX - kHeaderBytes - kHugePageBytes) return nullptr;
    size_t blockBytes = kHeaderBytes + RoundUp(size == 0 ? 1 : size, kAlignBytes);
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    Region* region = RegionFor(p, blockBytes);
    if (region == nullptr) return nullptr;
    uint8_t* header = region->base + region->usedBytes;
    region->usedBytes += blockBytes;
    ++region->liveArrays;
    Unpoison(header, sizeof(size_t));
    std::memcpy(header, &blockBytes, sizeof blockBytes);
    Poison(header, kHeaderBytes);
    Unpoison(header + kHeaderBytes, size);
    // Past the array: its rounding, and the next array's header, which is written only when made.
    uint8_t* end = header + kHeaderBytes + size;
    uint8_t* redzoneEnd = std::min(header + blockBytes + kAlignBytes, region->base + region->bytes);
    Poison(end, static_cast<size_t>(redzoneEnd - end));
    return header + kHeaderBytes;
}

bool memory_pool_free(void* array) {
    if (array == nullptr) return false;
    uintptr_t address = reinterpret_cast<uintptr_t>(array);
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    auto after = p.regions.upper_bound(address);
    if (after == p.regions.begin()) return false;
    auto found = std::prev(after);
    Region& region = found->second;
    if (address >= found->first + region.usedBytes) return false;

    uint8_t* header = static_cast<uint8_t*>(array) - kHeaderBytes;
    size_t blockBytes;
    Unpoison(header, sizeof(size_t));
    std::memcpy(&blockBytes, header, sizeof blockBytes);
    Poison(header, blockBytes);
    if (--region.liveArrays == 0) {
        if (p.current == &region) p.current = nullptr;
        UnmapRegion(region);
        p.regions.erase(found);
        return true;
    }
    // Huge pages wholly inside the array go back now; those it shares with others stay.
    uintptr_t first = RoundUp(reinterpret_cast<uintptr_t>(header), kHugePageBytes);
    uintptr_t end = (reinterpret_cast<uintptr_t>(header) + blockBytes) / kHugePageBytes * kHugePageBytes;
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
    return true;
}
