// Memory hints for the large arrays a song is made of.
#pragma once

#include <cstddef>

// Allocates `size` bytes that free() and realloc() accept, asking the system to back them with
// huge pages where it can: a dense song touches hundreds of megabytes once, and on small pages
// the page faults cost more than reading the file. Blocks too small for huge pages are faulted
// in at once. Null when out of memory.
void* memory_alloc_large(size_t size);
