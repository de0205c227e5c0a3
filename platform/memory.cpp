#include "memory.h"

#include <cstdint>
#include <cstdlib>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kPage = 4096;
constexpr size_t kPopulateFrom = size_t{256} << 10;
}  // namespace

void* memory_alloc_large(size_t size) {
    if (size < kHugePage) {
        void* block = std::malloc(size == 0 ? 1 : size);
#if defined(MADV_POPULATE_WRITE)
        // Too small for huge pages: fault the whole block in with one call instead of one
        // fault per page, which is several times cheaper on virtual machines.
        if (block != nullptr && size >= kPopulateFrom) {
            uintptr_t first = (reinterpret_cast<uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
            uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(kPage - 1);
            if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
        }
#endif
        return block;
    }
    void* block = nullptr;
    if (posix_memalign(&block, kHugePage, size) != 0) return nullptr;
#if defined(MADV_HUGEPAGE)
    madvise(block, size & ~(kHugePage - 1), MADV_HUGEPAGE);
#endif
    return block;
}
