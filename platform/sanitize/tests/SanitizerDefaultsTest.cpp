// The leak checker of a sanitizer build walks the thread-local blocks of a
// library loaded after start, wherever the heap put them. Run with the
// runtime's interception of those blocks on (ASAN_OPTIONS=
// intercept_tls_get_addr=1 overrides the program's defaults), the checker
// reads a block at 16 bytes past a page as one of the old glibc layout and
// dies ("Tracer caught signal 11"); hundreds of live threads put some
// block there.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(SanitizerDefaults, TheLeakCheckerWalksTheThreadBlocksOfALoadedLibrary) {
    void* library = ::dlopen(SANITIZE_THREAD_BLOCKS, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto touch = reinterpret_cast<std::uintptr_t (*)(std::uintptr_t)>(::dlsym(library, "TouchThreadBlock"));
    ASSERT_NE(touch, nullptr);

    constexpr int kThreads = 600;
    std::mutex m;
    std::condition_variable cv;
    int ready = 0;
    bool release = false;
    int onPageStart = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            const std::uintptr_t at = touch(static_cast<std::uintptr_t>(i));
            std::unique_lock<std::mutex> lock(m);
            ++ready;
            if (at % 4096 == 16) ++onPageStart;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        });
    }
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return ready == kThreads; });
    }
    // The blocks are live in every waiting thread now: the walk that died.
    const int leaks = __lsan_do_recoverable_leak_check();
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(leaks, 0);
    // The case the checker met: a block 16 bytes past a page boundary.
    EXPECT_GT(onPageStart, 0);
    ::dlclose(library);
}

}  // namespace
