// Memory for the large arrays a song is made of.
#pragma once

#include <cstddef>

// A song's event arrays, and the file they are read from: `size` bytes of zeros, aligned for any
// type, from the pool of arrays that are filled once and may live long (memory_pool.h). Null when
// out of memory. Safe from any thread.
void* memory_array_alloc(size_t size);
// Frees an event array, whichever way it was made: by memory_array_alloc, or by malloc, calloc or
// realloc, where arrays that change size after they are made come from. Null does nothing. Safe
// from any thread.
void memory_array_free(void* array);

// Allocates `size` bytes that free() and realloc() accept, asking the system to back them with
// huge pages where it can: a dense song touches hundreds of megabytes once, and on small pages
// the page faults cost more than reading the file. Blocks too small for huge pages are faulted
// in at once. Null when out of memory.
void* memory_alloc_large(size_t size);
