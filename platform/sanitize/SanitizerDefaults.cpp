// Defaults of the address sanitizer for every program of a sanitizer build
// (linked into executables only; the runtime reads them from the program).
//
// intercept_tls_get_addr=0: the runtime of GCC 12 (and of LLVM before 17)
// takes a thread-local block of a library loaded after start whose address
// lies 16 bytes past a page boundary for the old glibc layout and reads the
// two words before it as the block's start and size. Those are the
// allocator's own header, so the leak checker walks a range of terabytes
// from a near-null address and dies at exit ("Tracer caught signal 11").
// Where a block lands depends only on the allocations before it, so any
// program that loads a library holding thread-locals (the window layer
// brought in on demand, every spec library) can meet it on an unrelated
// change. Without the interception the blocks are plain heap blocks,
// reached through the thread's vector of them, so leaks through them are
// still found.
extern "C" const char* __asan_default_options();
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
