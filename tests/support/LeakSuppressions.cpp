// Under the address sanitizer: fontconfig keeps its process-wide caches
// (font lists and patterns) until exit and never frees them; those are not
// leaks of this program.

extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
