// Threads on pthreads. ExitThread is pthread_exit, which unwinds the stack
// (destructors run), so a worker can leave from deep inside its work.
#include "platform/win/Thread.h"

#include <pthread.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/win/detail/State.h"

namespace win {
namespace detail {
void AdoptThreadId(DWORD id);
DWORD NewThreadId();
void DropQueue(DWORD threadId);
void ForgetCurrentQueue();
}  // namespace detail

namespace {

struct ThreadObj {
    LPTHREAD_START_ROUTINE start = nullptr;
    void* param = nullptr;
    DWORD id = 0;
    std::mutex mutex;
    std::condition_variable cv;
    int suspendCount = 0;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    DWORD pendingExit = 0;
    bool exitCalled = false;
    pthread_t pthread{};
    bool detached = false;
};

// The handle holds one reference and the running thread another.
struct Handle {
    std::shared_ptr<ThreadObj> obj;
};

thread_local ThreadObj* t_self = nullptr;

// Marks the thread ended whichever way it leaves (return or pthread_exit's
// unwinding).
struct EndGuard {
    std::shared_ptr<ThreadObj> obj;
    DWORD code = 0;
    ~EndGuard() {
        {
            std::lock_guard lock(obj->mutex);
            obj->exitCode = obj->exitCalled ? obj->pendingExit : code;
            obj->ended = true;
        }
        obj->cv.notify_all();
        detail::ForgetCurrentQueue();
        detail::DropQueue(obj->id);
    }
};

void* Trampoline(void* arg) {
    auto* holder = static_cast<std::shared_ptr<ThreadObj>*>(arg);
    std::shared_ptr<ThreadObj> obj = *holder;
    delete holder;
    detail::AdoptThreadId(obj->id);
    t_self = obj.get();
    EndGuard guard{obj};
    {
        std::unique_lock lock(obj->mutex);
        obj->cv.wait(lock, [&] { return obj->suspendCount == 0; });
    }
    guard.code = obj->start(obj->param);
    return nullptr;
}

}  // namespace

HANDLE CreateThread(void*, std::size_t stackSize, LPTHREAD_START_ROUTINE start, void* param, DWORD flags,
                    DWORD* threadId) {
    if (!start) return nullptr;
    auto obj = std::make_shared<ThreadObj>();
    obj->start = start;
    obj->param = param;
    obj->id = detail::NewThreadId();
    obj->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
    // The queue exists before the thread runs: a message posted to a
    // suspended worker waits for it.
    detail::QueueOf(obj->id, true);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackSize) pthread_attr_setstacksize(&attr, std::max<std::size_t>(stackSize, 65536));
    auto* holder = new std::shared_ptr<ThreadObj>(obj);
    const int rc = pthread_create(&obj->pthread, &attr, Trampoline, holder);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete holder;
        detail::DropQueue(obj->id);
        return nullptr;
    }
    if (threadId) *threadId = obj->id;
    return new Handle{obj};
}

DWORD ResumeThread(HANDLE thread) {
    auto* h = static_cast<Handle*>(thread);
    if (!h) return 0xFFFFFFFF;
    DWORD previous;
    {
        std::lock_guard lock(h->obj->mutex);
        previous = static_cast<DWORD>(h->obj->suspendCount);
        if (h->obj->suspendCount > 0) --h->obj->suspendCount;
    }
    h->obj->cv.notify_all();
    return previous;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
    auto* h = static_cast<Handle*>(thread);
    if (!h || !exitCode) return FALSE;
    std::lock_guard lock(h->obj->mutex);
    *exitCode = h->obj->ended ? h->obj->exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE thread, DWORD milliseconds) {
    auto* h = static_cast<Handle*>(thread);
    if (!h) return WAIT_FAILED;
    std::unique_lock lock(h->obj->mutex);
    if (milliseconds == INFINITE) {
        h->obj->cv.wait(lock, [&] { return h->obj->ended; });
        return WAIT_OBJECT_0;
    }
    return h->obj->cv.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return h->obj->ended; })
               ? WAIT_OBJECT_0
               : WAIT_TIMEOUT;
}

void ExitThread(DWORD exitCode) {
    PLAT_ASSERT_MSG(t_self != nullptr, "ExitThread outside a thread made by CreateThread");
    {
        std::lock_guard lock(t_self->mutex);
        t_self->exitCalled = true;
        t_self->pendingExit = exitCode;
    }
    pthread_exit(nullptr);
}

BOOL CloseHandle(HANDLE handle) {
    auto* h = static_cast<Handle*>(handle);
    if (!h) return FALSE;
    {
        std::lock_guard lock(h->obj->mutex);
        if (!h->obj->detached) {
            pthread_detach(h->obj->pthread);
            h->obj->detached = true;
        }
    }
    delete h;
    return TRUE;
}

DWORD GetThreadId(HANDLE thread) {
    auto* h = static_cast<Handle*>(thread);
    return h ? h->obj->id : 0;
}

}  // namespace win
