// The model clock: a start time and the tick count taken at that time.
#include "schedule/shopcore/CKVSvrTime.h"

#include "platform/core/Process.h"

namespace {
struct ClockStart {
    CTime time;
    std::uint32_t tick;
};

ClockStart& Start() {
    // Set when the library is loaded (see the initialiser below), or on the
    // first read if something reads the clock during static start-up.
    static ClockStart start{CTime::GetCurrentTime(), win::GetTickCount()};
    return start;
}

[[maybe_unused]] const bool g_StartedAtLoad = (Start(), true);
}  // namespace

CKVSvrTime::CKVSvrTime() = default;
CKVSvrTime::~CKVSvrTime() = default;
CKVSvrTime& CKVSvrTime::operator=(const CKVSvrTime&) { return *this; }

CTime CKVSvrTime::GetTickCount() {
    const ClockStart& s = Start();
    const std::uint32_t elapsedMs = win::GetTickCount() - s.tick;
    return s.time + CTimeSpan(static_cast<std::int64_t>(elapsedMs / 1000u));
}

void CKVSvrTime::SetServerTime(const CTime& t) {
    ClockStart& s = Start();
    s.time = t;
    s.tick = win::GetTickCount();
}
