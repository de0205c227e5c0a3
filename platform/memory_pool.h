// A pool for arrays that are filled once, right after they are made, and may live long: a song's
// event arrays as the reader makes them, and the file it reads them from.
//
// Arrays are laid one after another into large regions backed by huge pages, which many arrays
// (and many songs) share. A song then costs a few page faults in all instead of one per 4 KB; on
// virtual machines, where a page fault costs some microseconds, those faults were most of the time
// a read took. The huge pages that lie wholly inside a freed array go back to the system at once,
// and a region goes back when its last array is freed. The engine reaches it through
// memory_array_alloc and memory_array_free (memory.h).
#pragma once

#include <cstddef>

// `size` bytes of zeros, aligned for any type; null when out of memory. Safe from any thread.
void* memory_pool_alloc(size_t size);

// Frees an array from memory_pool_alloc and returns true; returns false and does nothing for any
// other pointer (null included), so callers can hand it every array they own.
bool memory_pool_free(void* array);
