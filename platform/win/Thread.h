// Threads with the Win32 life cycle the nesting engine's workers rely on:
// created suspended, resumed, an exit code that reads STILL_ACTIVE until the
// thread has ended, ExitThread from deep inside the work. Each thread made
// here has its message queue from the start, so a PostThreadMessage right
// after creation is not lost.
#pragma once

#include "platform/win/WinDefs.h"

namespace win {

using LPTHREAD_START_ROUTINE = DWORD (*)(void* param);

// nullptr when the thread cannot be started. threadId (may be nullptr) gets
// the id that PostThreadMessage takes.
HANDLE CreateThread(void* security, std::size_t stackSize, LPTHREAD_START_ROUTINE start, void* param,
                    DWORD flags, DWORD* threadId);
DWORD ResumeThread(HANDLE thread);  // the previous suspend count, or 0xFFFFFFFF
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
// Waits for a thread handle; WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
DWORD WaitForSingleObject(HANDLE thread, DWORD milliseconds);
// Ends the calling thread (unwinding its stack) with the code. Only for
// threads made by CreateThread.
[[noreturn]] void ExitThread(DWORD exitCode);
// Releases the handle; the thread runs on (detached) when it has not ended.
BOOL CloseHandle(HANDLE handle);
DWORD GetThreadId(HANDLE thread);

}  // namespace win
