// Allocations that the font and platform libraries under Qt keep for the
// life of the process (font caches made once and never freed): not leaks of
// ours, so the leak checker is told to pass over them.
extern "C" const char* __lsan_default_suppressions();
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libfreetype.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libdbus-1.so\n";
}

namespace win::detail {
// Referenced from the UI start-up so that the linker keeps this file.
const void* LeakSuppressionsAnchor() { return reinterpret_cast<const void*>(&__lsan_default_suppressions); }
}  // namespace win::detail
