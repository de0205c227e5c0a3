#include "memory.h"

#include "memory_pool.h"

#include <cstdint>
#include <cstdlib>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
constexpr size_t kHugePageBytes = size_t{2} << 20;
constexpr size_t kPageBytes = 4096;
constexpr size_t kPopulateFromBytes = size_t{256} << 10;
}  // namespace

void* memory_array_alloc(size_t size) { return memory_pool_alloc(size); }

void memory_array_free(void* array) {
    // The pool knows its own arrays; anything else came from the C heap.
    if (!memory_pool_free(array)) std::free(array);
}

void* memory_alloc_large(size_t size) {
    if (size < kHugePageBytes) {
        void* block = std::malloc(size == 0 ? 1 : size);
#if defined(MADV_POPULATE_WRITE)
        // Too small for huge pages: fault the whole block in with one call instead of one
        // fault per page, which is several times cheaper on virtual machines.
        if (block != nullptr && size >= kPopulateFromBytes) {
            uintptr_t first = (reinterpret_cast<uintptr_t>(block) + kPageBytes - 1) & ~(kPageBytes - 1);
            uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(kPageBytes - 1);
            if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
        }
#endif
        return block;
    }
    void* block = nullptr;
    if (posix_memalign(&block, kHugePageBytes, size) != 0) return nullptr;
#if defined(MADV_HUGEPAGE)
    madvise(block, size & ~(kHugePageBytes - 1), MADV_HUGEPAGE);
#endif
    return block;
}
