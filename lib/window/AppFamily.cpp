// The family check over the platform's named mutex and its per-user window
// registry.
#include "lib/window/AppFamily.h"

#include <memory>

#include "platform/core/Process.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace {

const char* const kNames[kAppFamilyMembers] = {"IMPORT",     "DUDEVU",    "LINEMENDER", "SHAPETUNE",
                                              "PARTCOMMIT", "PARTFETCH", "VIEWLIFTER"};

unsigned g_startingWaitMs = 5000;
unsigned g_closingWaitMs = 5000;
constexpr unsigned kPollMs = 50;

// Held for the life of the process: the system frees it at exit.
std::unique_ptr<plat::NamedMutex>& Mutex() {
    static std::unique_ptr<plat::NamedMutex> mutex;
    return mutex;
}

struct Search {
    const char* name;
    win::HWND found = nullptr;
};

BOOL FindMarked(win::HWND h, win::LPARAM data) {
    auto* s = reinterpret_cast<Search*>(data);
    if (win::GetProp(h, s->name)) {
        s->found = h;
        return FALSE;
    }
    return TRUE;
}

// The first top-level window, in Z order, that carries the property.
win::HWND FindMember(const char* name) {
    Search s{name};
    win::EnumWindows(FindMarked, reinterpret_cast<win::LPARAM>(&s));
    return s.found;
}

void Raise(win::HWND h) {
    if (win::IsIconic(h)) win::ShowWindow(h, win::SW_RESTORE);
    win::SetForegroundWindow(h);
    const win::HWND popup = win::GetLastActivePopup(h);
    if (popup && popup != h) win::SetForegroundWindow(popup);
}

}  // namespace

const char* AppFamilyName(int member) {
    return member >= 1 && member <= kAppFamilyMembers ? kNames[member - 1] : nullptr;
}

void SetAppFamilyWaits(unsigned startingCopyMs, unsigned closingMemberMs) {
    g_startingWaitMs = startingCopyMs;
    g_closingWaitMs = closingMemberMs;
}

int ActivateAppFamily(int member, bool unattended) {
    const char* own = AppFamilyName(member);
    if (!own) return 1;
    auto& mutex = Mutex();
    if (!mutex) mutex = std::make_unique<plat::NamedMutex>(own);
    if (!mutex->IsHeld() && !mutex->TryLock()) {
        // Another copy holds the lock: raise its frame, waiting a little for
        // one that is still starting. Should that copy end meanwhile, its
        // lock comes free and this one goes on as the first.
        for (unsigned waited = 0;; waited += kPollMs) {
            if (const win::HWND h = FindMember(own)) {
                Raise(h);
                return 0;
            }
            if (mutex->TryLock() || waited >= g_startingWaitMs) break;
            win::Sleep(kPollMs);
        }
    }
    for (int m = 1; m <= kAppFamilyMembers; ++m) {
        if (m == member) continue;
        const win::HWND h = FindMember(kNames[m - 1]);
        if (!h) continue;
        if (m == kAppFamilyPartCommit) return 0;
        // Returns once that program has handled the close, questions to its
        // user included, or when it ends; unattended, within the closing
        // wait. A program that has not answered by then is not raised
        // either: its window answers no requests.
        if (unattended) {
            win::UINT_PTR answer = 0;
            if (!win::SendMessageTimeout(h, win::WM_CLOSE, 0, 0, win::SMTO_ABORTIFHUNG, g_closingWaitMs, &answer))
                return FindMember(kNames[m - 1]) != h ? 1 : 0;
        } else {
            win::SendMessage(h, win::WM_CLOSE, 0, 0);
        }
        for (unsigned waited = 0;; waited += kPollMs) {
            if (FindMember(kNames[m - 1]) != h) return 1;
            if (waited >= g_closingWaitMs) break;
            win::Sleep(kPollMs);
        }
        // Its user kept it open: this program gives way.
        Raise(h);
        return 0;
    }
    return 1;
}

bool MarkAppFamilyFrame(win::HWND frame, int member) {
    const char* name = AppFamilyName(member);
    return name && frame && win::SetProp(frame, name, reinterpret_cast<win::HANDLE>(1));
}

void UnmarkAppFamilyFrame(win::HWND frame, int member) {
    if (const char* name = AppFamilyName(member)) win::RemoveProp(frame, name);
}
