// Machine actions: variable table, storage and the provider lookup.
#include "runtime/gcodelexer/MachineAction.h"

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

}  // namespace

MachineActionImpl::MachineActionImpl() { m_texts.fill(EmptyText()); }

MachineActionImpl::~MachineActionImpl() {
    for (Cached& c : m_cache) c.param->~IParam();
}

MachineAction::~MachineAction() = default;

void MachineActionImpl::Set(mv::Text v, const std::string& value) {
    // One variable mostly takes the text it took in the action before, so
    // the last text of each variable is tried before the pool.
    static const std::string* last[mv::kTextCount] = {};
    const std::string* known = last[v];
    if (known == nullptr || *known != value) last[v] = known = Intern(value);
    m_texts[v] = known;
}

const std::string& MachineActionImpl::Get(mv::Text v) const { return *m_texts[v]; }

int MachineActionImpl::SetDouble(const std::string& name, double value) {
    mv::Variable var;
    if (!mv::Lookup(name, var) || var.kind != mv::Kind::Number) return 1;
    m_numbers[var.index] = value;
    return 0;
}

int MachineActionImpl::SetString(const std::string& name, const std::string& value) {
    mv::Variable var;
    if (!mv::Lookup(name, var) || var.kind != mv::Kind::Text) return 1;
    m_texts[var.index] = Intern(value);
    return 0;
}

int MachineActionImpl::SetBOOL(const std::string& name, bool value) {
    mv::Variable var;
    if (!mv::Lookup(name, var) || var.kind != mv::Kind::Bool) return 1;
    m_bools[var.index] = value;
    return 0;
}

double MachineActionImpl::GetDouble(const std::string& name) {
    mv::Variable var;
    if (!mv::Lookup(name, var) || var.kind != mv::Kind::Number) return 0.0;
    return m_numbers[var.index];
}

bool MachineActionImpl::GetBOOL(const std::string& name) {
    mv::Variable var;
    if (!mv::Lookup(name, var) || var.kind != mv::Kind::Bool) return false;
    return m_bools[var.index];
}

std::string MachineActionImpl::GetString(const std::string& name) {
    mv::Variable var;
    if (!mv::Lookup(name, var) || var.kind != mv::Kind::Text) return std::string();
    return *m_texts[var.index];
}

IParam* MachineActionImpl::FindParameter(const std::string& name, const bool& /*evaluate*/) {
    mv::Variable var;
    if (!mv::Lookup(name, var)) return nullptr;
    return FindVariable(KeyOf(var), name);
}

IParam* MachineActionImpl::FindVariable(int key, const std::string& name) {
    for (const Cached& c : m_cache) {
        if (c.key == key) return c.param;
    }
    // Room for the entry first, so that a failed allocation leaves no
    // parameter without its entry.
    if (m_cache.size() == m_cache.capacity()) {
        m_cache.reserve(m_cache.empty() ? kTypicalLookups : 2 * m_cache.size());
    }
    // The classes ParameterFactory makes, placed in the action's own storage.
    const mv::Variable var{static_cast<mv::Kind>(key / 100), key % 100};
    IParam* made = nullptr;
    switch (var.kind) {
        case mv::Kind::Text:
            made = ::new (m_storage.Allocate(sizeof(RtString))) RtString(name, *m_texts[var.index]);
            break;
        case mv::Kind::Bool:
            made = ::new (m_storage.Allocate(sizeof(RtBOOL))) RtBOOL(name, m_bools[var.index]);
            break;
        case mv::Kind::Number:
            made = ::new (m_storage.Allocate(sizeof(Double))) Double(name, m_numbers[var.index]);
            break;
    }
    m_cache.push_back(Cached{key, made});
    return made;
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
