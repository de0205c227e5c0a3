#include "memory.h"

#include <cstdlib>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
}  // namespace

void* memory_alloc_large(size_t size) {
    if (size < kHugePage) return std::malloc(size == 0 ? 1 : size);
    void* block = nullptr;
    if (posix_memalign(&block, kHugePage, size) != 0) return nullptr;
#if defined(MADV_HUGEPAGE)
    madvise(block, size & ~(kHugePage - 1), MADV_HUGEPAGE);
#endif
    return block;
}
