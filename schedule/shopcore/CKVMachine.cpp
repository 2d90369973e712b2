// Machines: identity, the working calendar and the time-ordered task list.
#include "schedule/shopcore/CKVMachine.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/core/BinaryIO.h"
#include "platform/core/Paths.h"
#include "schedule/shopcore/CKVSvrTime.h"
#include "schedule/shopcore/KVCompare.h"
#include "schedule/shopcore/detail/ListCursor.h"
#include "schedule/shopcore/detail/LocalDays.h"
#include "schedule/shopcore/detail/TaskKey.h"
#include "schedule/shopcore/detail/TextCopy.h"

using shopcore::detail::DayOfWeekOfDay;
using shopcore::detail::LocalDayOf;
using shopcore::detail::LocalInstant;

namespace {

// A run of more days than this without working time means the calendar has
// none to give (every window empty, or only windows a clock change eats).
constexpr int kMaxIdleDays = 15;

struct DayWindow {
    CTime begin;
    CTime end;
    bool Working() const { return end > begin; }
    CTimeSpan Span() const { return Working() ? end - begin : CTimeSpan(0); }
};

// The window of one local day as instants, read through the virtual day
// operations so a derived machine's calendar is honoured. Built from the
// date and the clock times, so a day of 23 or 25 hours is measured right.
DayWindow WindowOf(CKVMachine& m, std::int64_t day) {
    const int dow = DayOfWeekOfDay(day);
    return DayWindow{LocalInstant(day, m.GetDayOfWeekBegin(dow)), LocalInstant(day, m.GetDayOfWeekEnd(dow))};
}

}  // namespace


CKVMachine::CKVMachine() : m_PicUpdateTime(CKVSvrTime::GetTickCount()), m_TaskCursor(m_Tasks.end()) {}

CKVMachine::CKVMachine(const CKVMachine& o)
    : m_Flag(o.m_Flag),
      m_MachineID(o.m_MachineID),
      m_WCID(o.m_WCID),
      m_ToolInvID(o.m_ToolInvID),
      m_DriverID(o.m_DriverID),
      m_MachineType(o.m_MachineType),
      m_MachineName(o.m_MachineName),
      m_PicturePath(o.m_PicturePath),
      m_Tasks(o.m_Tasks),
      m_Reserved(o.m_Reserved),
      m_UpdateTime(o.m_UpdateTime),
      m_PicUpdateTime(o.m_PicUpdateTime),
      m_CurTaskForAdjust(o.m_CurTaskForAdjust),
      m_StopTaskForAdjust(o.m_StopTaskForAdjust),
      m_TaskCursor(m_Tasks.end()),
      m_OperaState(o.m_OperaState),
      m_CurOperaTask(o.m_CurOperaTask),
      m_OwnsReserved(false) {
    std::copy(std::begin(o.m_Week), std::end(o.m_Week), std::begin(m_Week));
    m_TaskCursor = shopcore::detail::MapCursor(o.m_Tasks, o.m_TaskCursor, m_Tasks);
}

CKVMachine& CKVMachine::operator=(const CKVMachine& o) {
    m_MachineID = o.m_MachineID;
    return *this;
}

CKVMachine::~CKVMachine() { ClearReservedTaskList(); }

CTimeSpan CKVMachine::CalcProcessTime(CKVSheet&) { return CTimeSpan(0); }
CTimeSpan CKVMachine::CalcProcessTime(CKVPart&) { return CTimeSpan(0); }
void CKVMachine::Accept(CKVMachineVisitor&) {}

void CKVMachine::GetMachineName(char* buffer, int size) const {
    shopcore::detail::CopyText(m_MachineName, buffer, size);
}

// --- day windows ---

CTimeSpan CKVMachine::GetDayOfWeekBegin(int day) { return m_Week[day - 1].Begin; }
CTimeSpan CKVMachine::GetDayOfWeekEnd(int day) { return m_Week[day - 1].End; }
CTimeSpan CKVMachine::GetDayOfWeekTimeSpan(int day) { return GetDayOfWeekEnd(day) - GetDayOfWeekBegin(day); }

void CKVMachine::GetTimeNode(KVOnTimeNode& node, int index) const { node = m_Week[index]; }
void CKVMachine::SetTimeNode(const KVOnTimeNode& node, int index) { m_Week[index] = node; }

void CKVMachine::GetTimeNode(KVOnTimeNode& node, const CTime& t) const {
    const int dow = t.GetDayOfWeek();
    if (dow >= 1 && dow <= 7) node = m_Week[dow - 1];
}

bool CKVMachine::HasAnyWorkingDay() {
    for (int d = 1; d <= 7; ++d)
        if (GetDayOfWeekTimeSpan(d) > CTimeSpan(0)) return true;
    return false;
}

// A machine whose week holds no working time at all cannot follow its
// calendar; it is treated as always available (plain time arithmetic)
// rather than searching forever.

CTime CKVMachine::AdjustIntoWorkTime(CTime t) {
    if (!HasAnyWorkingDay()) return t;
    std::int64_t day = LocalDayOf(t);
    DayWindow w = WindowOf(*this, day);
    if (w.Working()) {
        if (t < w.begin) return w.begin;
        if (t <= w.end) return t;
    }
    // After the window, or a day without working time: the next working
    // day's start. (Never a day without working time.)
    for (int i = 0; i < kMaxIdleDays; ++i) {
        ++day;
        w = WindowOf(*this, day);
        if (w.Working()) return w.begin;
    }
    return t;
}

CTimeSpan CKVMachine::CalcWorkTimeSpanBetween(CTime a, CTime b) {
    if (b < a) return -CalcWorkTimeSpanBetween(b, a);
    if (!HasAnyWorkingDay()) return b - a;
    const std::int64_t dayA = LocalDayOf(a);
    const std::int64_t dayB = LocalDayOf(b);
    const DayWindow wa = WindowOf(*this, dayA);
    if (dayA == dayB) {
        // Within one day only the part inside the window counts.
        const CTime from = std::max(a, wa.begin);
        const CTime to = std::min(b, wa.end);
        return to > from ? to - from : CTimeSpan(0);
    }
    CTimeSpan total(0);
    if (wa.end > std::max(a, wa.begin)) total += wa.end - std::max(a, wa.begin);
    const DayWindow wb = WindowOf(*this, dayB);
    if (std::min(b, wb.end) > wb.begin) total += std::min(b, wb.end) - wb.begin;
    for (std::int64_t day = dayA + 1; day < dayB; ++day) total += WindowOf(*this, day).Span();
    return total;
}

CTime CKVMachine::CalcEndTime(CTime t, CTimeSpan d) {
    if (!HasAnyWorkingDay()) return t + d;
    std::int64_t day = LocalDayOf(t);
    const DayWindow w = WindowOf(*this, day);
    const CTime start = std::max(t, w.begin);
    const CTimeSpan avail = w.end > start ? w.end - start : CTimeSpan(0);
    // Inclusive: a job that exactly fills the rest of the window ends at
    // the window's end, not on the next day.
    if (avail >= d) return start + d;
    CTimeSpan rest = d - avail;
    for (int idle = 0; idle < kMaxIdleDays;) {
        ++day;
        const DayWindow next = WindowOf(*this, day);
        if (!next.Working()) {
            ++idle;
            continue;
        }
        idle = 0;
        if (next.Span() >= rest) return next.begin + rest;
        rest -= next.Span();
    }
    return t + d;
}

CTime CKVMachine::CalcBeginTime(CTime t, CTimeSpan d) {
    if (!HasAnyWorkingDay()) return t - d;
    std::int64_t day = LocalDayOf(t);
    const DayWindow w = WindowOf(*this, day);
    const CTime cap = std::min(t, w.end);
    const CTimeSpan avail = cap > w.begin ? cap - w.begin : CTimeSpan(0);
    if (avail >= d) return cap - d;
    CTimeSpan rest = d - avail;
    for (int idle = 0; idle < kMaxIdleDays;) {
        --day;
        const DayWindow prev = WindowOf(*this, day);
        if (!prev.Working()) {
            ++idle;
            continue;
        }
        idle = 0;
        if (prev.Span() >= rest) return prev.end - rest;
        rest -= prev.Span();
    }
    return t - d;
}

CTimeSpan CKVMachine::CalcUsedTimeSpanFromNow() {
    // Every task not yet over counts with the part of it that lies ahead,
    // wherever it stands in the list: a finished task early in the list
    // must not hide the bookings behind it.
    const CTime now = CKVSvrTime::GetTickCount();
    CTimeSpan used(0);
    for (const CKVTask* t : m_Tasks) {
        if (t->GetState() == KV_TASK_COMPLETED) continue;
        const CTime s = t->GetScheduleStartTime();
        const CTime e = t->GetScheduleEndTime();
        if (e <= now) continue;
        used += e - std::max(s, now);
    }
    return used;
}

// --- the task list ---

CKVMachine::TaskList::iterator CKVMachine::AddTask(CKVTask* task) {
    return shopcore::InsertBefore(m_Tasks, task, CKVEarlier<CKVTask>(*task));
}

CKVMachine::TaskList::iterator CKVMachine::AddReservedTask(CKVTask* task) {
    m_Reserved.push_back(task);
    return AddTask(task);
}

CKVMachine::TaskList::iterator CKVMachine::InsertTask(CKVTask* task, CKVTask* before) {
    auto it = std::find(m_Tasks.begin(), m_Tasks.end(), before);
    return m_Tasks.insert(it, task);
}

CKVMachine::TaskList::iterator CKVMachine::InsertTask(CKVTask* task, TaskList::iterator pos) {
    return m_Tasks.insert(pos, task);
}

CKVMachine::TaskList::iterator CKVMachine::FindTask(int id, int subId, int step) {
    return std::find_if(m_Tasks.begin(), m_Tasks.end(), shopcore::detail::TaskKeyIs(id, subId, step));
}

void CKVMachine::RemoveTask(CKVTask* task) {
    shopcore::detail::RemoveKeepingCursor(m_Tasks, task, m_TaskCursor);
    // A removed task no longer anchors an adjustment pass or the operator's
    // current task here.
    if (m_CurTaskForAdjust == task) m_CurTaskForAdjust = nullptr;
    if (m_StopTaskForAdjust == task) m_StopTaskForAdjust = nullptr;
    if (m_CurOperaTask == task) m_CurOperaTask = nullptr;
}

void CKVMachine::RemoveReservedTask(CKVTask* task) {
    m_Reserved.remove(task);
    RemoveTask(task);
}

void CKVMachine::ClearTaskList() {
    m_Tasks.clear();
    m_TaskCursor = m_Tasks.end();
    m_CurTaskForAdjust = nullptr;
    m_StopTaskForAdjust = nullptr;
}

void CKVMachine::ClearReservedTaskList() {
    TaskList reserved;
    reserved.swap(m_Reserved);
    for (CKVTask* t : reserved) {
        RemoveTask(t);
        if (m_OwnsReserved) delete t;
    }
}

int CKVMachine::Get_CurOperaTask_ListID() const {
    int i = 0;
    for (const CKVTask* t : m_Tasks) {
        if (t == m_CurOperaTask) return i;
        ++i;
    }
    return -1;
}

void CKVMachine::MoveToNextTask() {
    if (m_TaskCursor != m_Tasks.end()) ++m_TaskCursor;
}

CKVTask* CKVMachine::GetCurTask() const { return m_TaskCursor == m_Tasks.end() ? nullptr : *m_TaskCursor; }

void CKVMachine::SetCurTaskForAdjust(CKVTask* t) {
    if (t == nullptr)
        m_CurTaskForAdjust = nullptr;
    else if (t->GetMachineID() == m_MachineID)
        m_CurTaskForAdjust = t;
}

void CKVMachine::SetStopTaskForAdjust(CKVTask* t) {
    if (t == nullptr)
        m_StopTaskForAdjust = nullptr;
    else if (t->GetMachineID() == m_MachineID)
        m_StopTaskForAdjust = t;
}

// --- machine file probes ---

namespace {

// The longest header a machine file can have: version, block length, a
// 256-byte block, kind, flag, four values, flag, name length, 256-byte name.
constexpr std::size_t kMaxHeader = 2 + 4 + 256 + 4 + 1 + 16 + 1 + 4 + 256;
constexpr std::int32_t kMaxBlock = 256;

bool ReadHeader(const char* path, std::vector<std::uint8_t>& bytes) {
    if (path == nullptr) return false;
    std::ifstream in(plat::MapPath(path), std::ios::binary);
    if (!in) return false;
    bytes.resize(kMaxHeader);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

bool VersionAccepted(std::int16_t v) { return v == 1 || v == 6 || (v >= 52 && v <= 102); }

enum class HeaderStart { Ok, ReadFailed, Refused };

// Reads and checks the version and skips the block. A block longer than
// 256 bytes counts as a failed read.
HeaderStart ReadVersionAndBlock(plat::ByteReader& r, std::int16_t& version) {
    version = r.ReadI16();
    if (!r.Ok()) return HeaderStart::ReadFailed;
    if (!VersionAccepted(version)) return HeaderStart::Refused;
    if (version >= 52) {
        const std::int32_t n = r.ReadI32();
        if (!r.Ok() || n < 0 || n > kMaxBlock) return HeaderStart::ReadFailed;
        if (!r.Skip(static_cast<std::size_t>(n))) return HeaderStart::ReadFailed;
    }
    return HeaderStart::Ok;
}

int KindFromCode(std::int32_t code) {
    switch (code) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    default: return -1;
    }
}

}  // namespace

int CKVMachine::GetMacFileType(const char* path) {
    std::vector<std::uint8_t> bytes;
    if (!ReadHeader(path, bytes)) return -1;
    plat::ByteReader r(bytes);
    std::int16_t version = 0;
    const HeaderStart start = ReadVersionAndBlock(r, version);
    if (start == HeaderStart::ReadFailed) return -2;
    // Version 1 files carry no kind code.
    if (start == HeaderStart::Refused || version == 1) return -3;
    const std::int32_t code = r.ReadI32();
    if (!r.Ok()) return -2;
    const int kind = KindFromCode(code);
    return kind < 0 ? -3 : kind;
}

std::string CKVMachine::GetToolInvName(const char* path) {
    std::vector<std::uint8_t> bytes;
    if (!ReadHeader(path, bytes)) return {};
    plat::ByteReader r(bytes);
    std::int16_t version = 0;
    if (ReadVersionAndBlock(r, version) != HeaderStart::Ok) return {};
    if (version != 1) {
        const std::int32_t code = r.ReadI32();
        if (!r.Ok() || KindFromCode(code) < 0) return {};
    }
    const std::uint8_t flagA = r.ReadU8();
    if (!r.Ok()) return {};
    if (flagA == 1 && !r.Skip(16)) return {};
    const std::uint8_t flagB = r.ReadU8();
    if (!r.Ok() || flagB != 1) return {};
    const std::int32_t n = r.ReadI32();
    if (!r.Ok() || n <= 0 || n > kMaxBlock) return {};
    std::string name = r.ReadFixedString(static_cast<std::size_t>(n));
    return r.Ok() ? name : std::string();
}
