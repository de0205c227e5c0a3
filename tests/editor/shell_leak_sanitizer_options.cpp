// Fontconfig, which FLTK's Xft text drawing loads, keeps its font caches for the life of the
// process and never frees them; the leak checker reports those blocks at exit. Reports whose
// stack passes through that library are dropped.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
