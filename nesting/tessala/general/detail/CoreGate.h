// The cores a search of several lanes may keep busy (see SearchLanes): the
// lead lane takes them whenever it has work, the lanes beside it only what
// it leaves idle, so the search keeps as many cores busy as it was given
// threads and never more, and the lead lane never waits for a helper.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace tsl::general {

class CoreGate {
public:
    explicit CoreGate(int cores) : cores_(cores < 1 ? 1 : cores) {}
    CoreGate(const CoreGate&) = delete;
    CoreGate& operator=(const CoreGate&) = delete;

    // A lead lane's thread starts or ends a piece of work: it never waits.
    void LeadBegin() {
        std::lock_guard<std::mutex> hold(lock_);
        lead_.fetch_add(1, std::memory_order_relaxed);
    }
    void LeadEnd() { Release(lead_); }

    // A helper's thread starts a piece of work once a core is free, and ends
    // it.
    void HelperBegin() {
        std::unique_lock<std::mutex> hold(lock_);
        free_.wait(hold, [&]() { return Busy() < cores_; });
        helpers_.fetch_add(1, std::memory_order_relaxed);
    }
    void HelperEnd() { Release(helpers_); }

    // Called often by a helper at work: while the lead lane wants more cores
    // than are free, gives its own back until one is free again.
    void Yield() {
        if (Busy() <= cores_) return;
        std::unique_lock<std::mutex> hold(lock_);
        if (Busy() <= cores_) return;
        helpers_.fetch_sub(1, std::memory_order_relaxed);
        free_.notify_one();
        free_.wait(hold, [&]() { return Busy() < cores_; });
        helpers_.fetch_add(1, std::memory_order_relaxed);
    }

private:
    // One core of `count`'s given back, for a helper waiting for one.
    void Release(std::atomic<int>& count) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            count.fetch_sub(1, std::memory_order_relaxed);
        }
        free_.notify_one();
    }
    int Busy() const { return lead_.load(std::memory_order_relaxed) + helpers_.load(std::memory_order_relaxed); }

    const int cores_;
    std::mutex lock_;
    std::condition_variable free_;
    std::atomic<int> lead_{0}, helpers_{0};
};

// The gate of the helper lane the calling thread works for; none on every
// other thread.
inline thread_local CoreGate* tHelperGate = nullptr;

// Where a helper's work can pause: the trials between copies, the
// separation and the fill between moves.
inline void YieldToLead() {
    if (CoreGate* g = tHelperGate) g->Yield();
}

}  // namespace tsl::general
