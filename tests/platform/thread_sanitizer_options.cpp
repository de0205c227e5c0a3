// FluidSynth loads soundfont samples with OpenMP, and the system's OpenMP runtime is not built
// for ThreadSanitizer: its own hand-offs between worker threads are invisible to the sanitizer
// and show up as races inside that library. Reports whose stack passes through it are dropped.
// JACK's ring buffer, which the program's JACK ports use between the sending thread and JACK's
// process thread, is lock-free on memory barriers in a library the sanitizer does not see into,
// and JACK's port buffers pass from one client's process thread to the next through the server,
// another process: their reads and writes are dropped the same way.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TONEWERK_THREAD_SANITIZER
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define TONEWERK_THREAD_SANITIZER
#endif

#if defined(TONEWERK_THREAD_SANITIZER)
extern "C" const char* __tsan_default_suppressions() {
    return "race:libgomp.so\n"
           "race:jack_ringbuffer_\n"
           "race:jack_midi_event_write\n";
}
#endif
