// Machine actions: variable table, storage and the provider lookup.
#include "runtime/gcodelexer/MachineAction.h"

#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Assert.h"
#include "runtime/formulaeval/IParam.h"
#include "runtime/formulaeval/ParamValues.h"
#include "runtime/formulaeval/ProviderIndex.h"

namespace mv {
namespace {

const char* const kBoolNames[kBoolCount] = {
    "Pre_TNo_AI", "Cur_TNo_AI", "Punch_On", "KnockOut_Mode", "Slotting_Mode", "Forming_Mode",
    "Marking_Mode", "Nibbling_Mode", "M08_Mode", "M180_Mode", "M288_Mode", "M500_Mode", "M501_Mode",
    "M592_Mode", "M696_Mode", "Mild_Mode", "MultiTap_Mode", "Brush_Sufacing_Mode", "UpPoint_Mode",
    "HasXMoved", "HasYMoved", "Cutting_Mode", "First_Pierce", "IsFCodeSet", "IsChangeTool"};

const char* const kTextNames[kTextCount] = {"Cur_NC_Code", "Pre_NC_Code", "Next_NC_Code",
                                            "Material_Type", "M104_Mode", "PreStartPoint",
                                            "Start_Point", "End_Point", "F_Val"};

const char* const kNumberNames[kNumberCount] = {
    "Model_NC_TNo", "Cur_NC_TNo", "Next_NC_TNo", "Model_NC_C_Value", "Cur_NC_C_Value",
    "Mac_Org_X", "Mac_Org_Y", "Pre_Mac_Coor_X", "Pre_Mac_Coor_Y", "Cur_Mac_Coor_X",
    "Cur_Mac_Coor_Y", "Cur_X_Start_Coordinate", "Pre_X_End_Coordinate", "Cur_Y_Start_Coordinate",
    "Pre_Y_End_Coordinate", "Cutting_Move_Distance", "StartPoint_Speed_Setting",
    "EndPoint_Speed_Setting", "G93X", "G93Y", "MultiTap_No", "MultiTap_Next_No",
    "MultiTap_Diameter", "G06_Thickness", "Pre_E_Value", "Cur_E_Value", "Next_E_Value",
    "Pierce_E_Value", "Pre_Pierce_E_Value", "M104_Z_Value", "Cur_Action_Angle", "G04_Time",
    "Arc_Radius", "Pre_Arc_Radius", "Next_Arc_Radius", "Pie_Type"};

const std::unordered_map<std::string, Variable>& Table() {
    static const std::unordered_map<std::string, Variable> table = [] {
        std::unordered_map<std::string, Variable> t;
        for (int i = 0; i < kTextCount; ++i) t.emplace(kTextNames[i], Variable{Kind::Text, i});
        for (int i = 0; i < kBoolCount; ++i) t.emplace(kBoolNames[i], Variable{Kind::Bool, i});
        for (int i = 0; i < kNumberCount; ++i) t.emplace(kNumberNames[i], Variable{Kind::Number, i});
        PLAT_ASSERT(t.size() == 70);  // names are unique across the three kinds
        return t;
    }();
    return table;
}

}  // namespace

bool Lookup(const std::string& name, Variable& out) {
    const auto& t = Table();
    auto it = t.find(name);
    if (it == t.end()) return false;
    out = it->second;
    return true;
}

const char* BoolName(Bool v) { return kBoolNames[v]; }
const char* TextName(Text v) { return kTextNames[v]; }
const char* NumberName(Number v) { return kNumberNames[v]; }

}  // namespace mv

namespace {

using gcodelexer::detail::ParamStorage;
static_assert(alignof(Double) <= ParamStorage::kAlignment && alignof(RtBOOL) <= ParamStorage::kAlignment &&
              alignof(RtString) <= ParamStorage::kAlignment);

// Room made for the lookup entries at the first lookup: the time formulas
// of a specification read about this many variables of each action.
constexpr std::size_t kTypicalLookups = 16;

const std::string* Intern(const std::string& text) {
    static std::unordered_set<std::string> pool;
    return &*pool.insert(text).first;
}

const std::string* EmptyText() {
    static const std::string* empty = Intern(std::string());
    return empty;
}

// The own numbers are the eight coordinates, which follow each other in
// mv::Number; the others have their place in the shared block.
constexpr int kFirstOwn = mv::Pre_Mac_Coor_X;
static_assert(mv::Pre_Y_End_Coordinate - kFirstOwn + 1 == MachineActionImpl::kOwnNumbers);
static_assert(mv::kBoolCount <= 32);
// Keys (kind * 100 + index) index the lookups' table of places, and the
// seventy variables' places fit in a byte.
static_assert(mv::kNumberCount < 100 && mv::kTextCount < 100 && mv::kBoolCount < 100);
static_assert(int{mv::kNumberCount} + int{mv::kTextCount} + int{mv::kBoolCount} < 255);

bool IsOwn(int v) { return v >= kFirstOwn && v < kFirstOwn + MachineActionImpl::kOwnNumbers; }
int SharedSlot(int v) { return v < kFirstOwn ? v : v - MachineActionImpl::kOwnNumbers; }

using Shared = MachineActionImpl::Shared;

void Release(Shared* s) {
    if (s->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete s;
}

Shared* Acquire(Shared* s) {
    s->refs.fetch_add(1, std::memory_order_relaxed);
    return s;
}

// Every variable at its default; never changed (its own reference keeps it
// from being taken as an action's alone) and never freed.
Shared* DefaultShared() {
    static Shared* const block = [] {
        auto* b = new Shared;
        b->texts.fill(EmptyText());
        b->numbers.fill(0.0);
        return b;
    }();
    return block;
}

bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameValues(const Shared& a, const Shared& b) {
    return a.texts == b.texts && std::memcmp(a.numbers.data(), b.numbers.data(), sizeof a.numbers) == 0;
}

// A hash of the block's values, a word at a time (the text pointers are
// interned, so equal texts have equal pointers).
std::uint64_t HashOf(const Shared& s) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    auto mix = [&h](std::uint64_t w) { h = (h ^ w) * 0xFF51AFD7ED558CCDull; h ^= h >> 29; };
    for (const std::string* t : s.texts) mix(reinterpret_cast<std::uintptr_t>(t));
    for (double d : s.numbers) {
        std::uint64_t w;
        std::memcpy(&w, &d, sizeof w);
        mix(w);
    }
    return h;
}

// The blocks of the actions sealed last on this thread. A program's steps
// take turns (a move, a hit, a bolt circle's hits, the move again), so an
// action mostly publishes what one of the last few did; sharing with any of
// them rather than the very last keeps a program near one block per kind
// of step instead of one per action. Bounded, so a program whose every step
// differs costs no more than before.
struct RecentShared {
    static constexpr int kSlots = 32;
    Shared* block[kSlots] = {};
    std::uint64_t hash[kSlots] = {};
    int next = 0;
    // A block given up by an action that took a recent one instead: the
    // next action's copy is written into it rather than into a new one.
    Shared* spare = nullptr;
    ~RecentShared() {
        for (Shared* b : block)
            if (b) Release(b);
        delete spare;
    }
    Shared* Copy(const Shared& from) {
        Shared* copy = spare != nullptr ? spare : new Shared;
        spare = nullptr;
        copy->refs.store(1, std::memory_order_relaxed);
        copy->texts = from.texts;
        copy->numbers = from.numbers;
        return copy;
    }
    // Lets go of an action's block; kept as the spare when nobody else holds it.
    void GiveUp(Shared* s) {
        if (spare == nullptr && s->refs.load(std::memory_order_acquire) == 1) {
            spare = s;
            return;
        }
        Release(s);
    }
    int Find(const Shared* s) const {
        for (int i = 0; i < kSlots; ++i)
            if (block[i] == s) return i;
        return -1;
    }
    Shared* Match(const Shared& s, std::uint64_t h) const {
        for (int i = 0; i < kSlots; ++i)
            if (block[i] && hash[i] == h && SameValues(*block[i], s)) return block[i];
        return nullptr;
    }
    void Remember(Shared* s, std::uint64_t h) {
        if (block[next]) Release(block[next]);
        block[next] = Acquire(s);
        hash[next] = h;
        next = (next + 1) % kSlots;
    }
    // Lets go of a block that is about to change in place.
    void Forget(int i) {
        Release(block[i]);
        block[i] = nullptr;
    }
};
thread_local RecentShared t_recent;

}  // namespace

MachineActionImpl::MachineActionImpl() : m_shared(Acquire(DefaultShared())) {}

MachineActionImpl::~MachineActionImpl() {
    ReleaseLookups();
    Release(m_shared);
}

void MachineActionImpl::ReleaseLookups() {
    if (!m_lookups) return;
    std::unique_ptr<Lookups>& spare = SpareLookups();
    if (spare) {
        m_lookups.reset();
        return;
    }
    for (Cached& c : m_lookups->cache) c.live = false;
    spare = std::move(m_lookups);
}

MachineActionImpl::Lookups::~Lookups() {
    for (Cached& c : cache) c.param->~IParam();
}

std::unique_ptr<MachineActionImpl::Lookups>& MachineActionImpl::SpareLookups() {
    thread_local std::unique_ptr<Lookups> spare;
    return spare;
}

MachineAction::~MachineAction() = default;

MachineActionImpl::Shared& MachineActionImpl::OwnShared() {
    // Changed in place when no other action holds it (the thread's recent
    // blocks are only starting points for the next actions: one that only
    // they hold leaves them before it changes).
    const int holders = m_shared->refs.load(std::memory_order_acquire);
    if (holders == 1) return *m_shared;
    if (holders == 2) {
        const int slot = t_recent.Find(m_shared);
        if (slot >= 0) {
            t_recent.Forget(slot);
            return *m_shared;
        }
    }
    Shared* copy = t_recent.Copy(*m_shared);
    Release(m_shared);
    m_shared = copy;
    return *copy;
}

void MachineActionImpl::Seal() {
    if (m_shared == DefaultShared()) return;
    const std::uint64_t h = HashOf(*m_shared);
    if (Shared* known = t_recent.Match(*m_shared, h)) {
        if (known != m_shared) {
            t_recent.GiveUp(m_shared);
            m_shared = Acquire(known);
        }
        return;
    }
    t_recent.Remember(m_shared, h);
}

void MachineActionImpl::Set(mv::Text v, std::string_view value) {
    // One variable mostly takes the text it took in the action before, so
    // the last text of each variable is tried before the pool.
    // The action's block mostly holds that text already (it was copied
    // from the action before): then there is nothing to store.
    if (*m_shared->texts[v] == value) return;
    static thread_local const std::string* last[mv::kTextCount] = {};
    const std::string* known = last[v];
    if (known == nullptr || *known != value) last[v] = known = Intern(std::string(value));
    if (m_shared->texts[v] != known) OwnShared().texts[v] = known;
}

void MachineActionImpl::Set(mv::Number v, double value) {
    if (IsOwn(v)) {
        m_own[v - kFirstOwn] = value;
        return;
    }
    const int slot = SharedSlot(v);
    if (!Same(m_shared->numbers[slot], value)) OwnShared().numbers[slot] = value;
}

double MachineActionImpl::Get(mv::Number v) const {
    return IsOwn(v) ? m_own[v - kFirstOwn] : m_shared->numbers[SharedSlot(v)];
}

int MachineActionImpl::SetDouble(const std::string& name, double value) {
    mv::Variable var;
    if (!mv::Lookup(name, var) || var.kind != mv::Kind::Number) return 1;
    Set(static_cast<mv::Number>(var.index), value);
    return 0;
}

int MachineActionImpl::SetString(const std::string& name, const std::string& value) {
    mv::Variable var;
    if (!mv::Lookup(name, var) || var.kind != mv::Kind::Text) return 1;
    Set(static_cast<mv::Text>(var.index), value);
    return 0;
}

int MachineActionImpl::SetBOOL(const std::string& name, bool value) {
    mv::Variable var;
    if (!mv::Lookup(name, var) || var.kind != mv::Kind::Bool) return 1;
    Set(static_cast<mv::Bool>(var.index), value);
    return 0;
}

double MachineActionImpl::GetDouble(const std::string& name) {
    mv::Variable var;
    if (!mv::Lookup(name, var) || var.kind != mv::Kind::Number) return 0.0;
    return Get(static_cast<mv::Number>(var.index));
}

bool MachineActionImpl::GetBOOL(const std::string& name) {
    mv::Variable var;
    if (!mv::Lookup(name, var) || var.kind != mv::Kind::Bool) return false;
    return Get(static_cast<mv::Bool>(var.index));
}

std::string MachineActionImpl::GetString(const std::string& name) {
    mv::Variable var;
    if (!mv::Lookup(name, var) || var.kind != mv::Kind::Text) return std::string();
    return Get(static_cast<mv::Text>(var.index));
}

IParam* MachineActionImpl::FindParameter(const std::string& name, const bool& /*evaluate*/) {
    mv::Variable var;
    if (!mv::Lookup(name, var)) return nullptr;
    return FindVariable(KeyOf(var), name);
}

IParam* MachineActionImpl::FindVariable(int key, const std::string& name) {
    if (!m_lookups) {
        std::unique_ptr<Lookups>& spare = SpareLookups();
        m_lookups = spare ? std::move(spare) : std::make_unique<Lookups>();
    }
    std::vector<Cached>& cache = m_lookups->cache;
    const auto at = static_cast<std::size_t>(key);
    if (at >= m_lookups->where.size()) return nullptr;
    if (const std::uint8_t place = m_lookups->where[at]; place != 0) {
        Cached& c = cache[place - 1u];
        if (!c.live) Refresh(c, name);
        return c.param;
    }
    // Room for the entry first, so that a failed allocation leaves no
    // parameter without its entry.
    if (cache.size() == cache.capacity()) {
        cache.reserve(cache.empty() ? kTypicalLookups : 2 * cache.size());
    }
    IParam* made = MakeVariable(key, name);
    cache.push_back(Cached{key, made, true});
    m_lookups->where[at] = static_cast<std::uint8_t>(cache.size());
    return made;
}

// The classes ParameterFactory makes, placed in the store's own memory.
IParam* MachineActionImpl::MakeVariable(int key, const std::string& name) {
    const mv::Variable var{static_cast<mv::Kind>(key / 100), key % 100};
    switch (var.kind) {
        case mv::Kind::Text:
            return ::new (m_lookups->storage.Allocate(sizeof(RtString)))
                RtString(name, Get(static_cast<mv::Text>(var.index)));
        case mv::Kind::Bool:
            return ::new (m_lookups->storage.Allocate(sizeof(RtBOOL))) RtBOOL(name, Get(static_cast<mv::Bool>(var.index)));
        case mv::Kind::Number:
            break;
    }
    return ::new (m_lookups->storage.Allocate(sizeof(Double))) Double(name, Get(static_cast<mv::Number>(var.index)));
}

// A value made for an action before: this action's value. Its name stays:
// a key is the variable of exactly one name (names and variables are one to
// one, and the name a key is asked under is the name it was found by).
void MachineActionImpl::Refresh(Cached& entry, const std::string& name) {
    const mv::Variable var{static_cast<mv::Kind>(entry.key / 100), entry.key % 100};
    switch (var.kind) {
        case mv::Kind::Text: {
            auto* p = static_cast<RtString*>(entry.param);
            const std::string& value = Get(static_cast<mv::Text>(var.index));
            if (p->Value() != value) p->SetValue(value);
            entry.live = true;
            return;
        }
        case mv::Kind::Bool:
            static_cast<RtBOOL*>(entry.param)->SetValue(Get(static_cast<mv::Bool>(var.index)));
            entry.live = true;
            return;
        case mv::Kind::Number:
            static_cast<Double*>(entry.param)->SetValue(Get(static_cast<mv::Number>(var.index)));
            entry.live = true;
            return;
    }
    IParam* fresh = MakeVariable(entry.key, name);
    entry.param->~IParam();
    entry.param = fresh;
    entry.live = true;
}

int MachineActionImpl::SlotOf(const std::string& name) {
    mv::Variable var;
    return mv::Lookup(name, var) ? KeyOf(var) : -1;
}

IParam* MachineActionImpl::FindBySlot(IParamProvider& provider, int slot, const std::string& name, bool /*evaluate*/) {
    return static_cast<MachineActionImpl&>(provider).FindVariable(slot, name);
}

namespace {

// Every action answers the same seventy names, so the evaluation context may
// remember a name's variable instead of looking the name up in each action.
// Withdrawn when the library is unloaded.
struct SlottedActions {
    SlottedActions() {
        formulaeval::DeclareSlottedClass(typeid(MachineActionImpl), &MachineActionImpl::SlotOf,
                                         &MachineActionImpl::FindBySlot);
        formulaeval::DeclareSlottedClass(typeid(MachineAction), &MachineActionImpl::SlotOf,
                                         &MachineActionImpl::FindBySlot);
    }
    ~SlottedActions() {
        formulaeval::WithdrawSlottedClass(typeid(MachineAction));
        formulaeval::WithdrawSlottedClass(typeid(MachineActionImpl));
    }
};
const SlottedActions s_slottedActions;

}  // namespace
