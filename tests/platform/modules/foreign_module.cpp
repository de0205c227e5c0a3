// Stand-ins for output modules that must be refused: built with TONEWERK_WITH_ENTRY it has the
// entry but accepts no version (a module of another build), without it it has no entry at all.
#include <cstdint>

#if defined(TONEWERK_WITH_ENTRY)
extern "C" __attribute__((visibility("default"))) const void* tonewerk_midi_out_backend(uint32_t) { return nullptr; }
#else
extern "C" __attribute__((visibility("default"))) int tonewerk_something_else() { return 0; }
#endif
