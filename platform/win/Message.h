// Messages: one queue per thread, Win32 order of retrieval (sent, posted,
// quit, input, paint, timer), synchronous re-entrant SendMessage (also across
// threads and to another process's top-level window), nested modal loops,
// keyboard state and accelerator-free translation. GetMessage on the UI
// thread pumps Qt until the queue has something.
#pragma once

#include "platform/win/WinDefs.h"

namespace win {

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A send that waits at most `timeoutMs` for a window of another process
// (whose handler may be asking its user): nonzero with the handler's result
// in *result when handled, 0 when the window is gone or the time ran out.
// A window of this process is sent to as SendMessage does. The flags
// (SMTO_*) are accepted for the signature's sake.
LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                           UINT_PTR* result);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// 0 on WM_QUIT, -1 on error, else non-zero. A message-range filter of 0, 0
// takes everything; hwnd nullptr takes every window's and thread messages.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL WaitMessage();
// The kinds (QS_*) among `flags` queued for this thread now (high word) and
// queued since the last GetQueueStatus, PeekMessage or GetMessage (low
// word). Cheap enough to call once per step of a long loop: it neither
// takes a lock nor answers sends, and asks Qt for new input at most every
// few milliseconds. QS_PAINT and QS_TIMER cost a look at windows and timers.
DWORD GetQueueStatus(UINT flags);
DWORD GetMessageTime();
DWORD GetMessagePos();
BOOL InSendMessage();
// Ids from 0xC000 up, the same for the same name (case-insensitive) in this process.
UINT RegisterWindowMessage(LPCSTR name);

// Keyboard state as of the last input message taken from the queue
// (GetKeyState) and as of now (GetAsyncKeyState): high bit down, low bit toggled.
short GetKeyState(int vk);
short GetAsyncKeyState(int vk);
// The unshifted character of a virtual key (uMapType 2), 0 when none.
UINT MapVirtualKey(UINT code, UINT mapType);
inline constexpr UINT MAPVK_VK_TO_CHAR = 2;

// The message the innermost running window procedure of this thread was
// called with (what the class library's Default() hands on).
void GetCurrentWindowMessage(UINT* message, WPARAM* wParam, LPARAM* lParam);

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

}  // namespace win
