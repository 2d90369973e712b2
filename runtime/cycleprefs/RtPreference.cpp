// Run-time preferences and the condition tables.
#include "runtime/cycleprefs/RtPreference.h"

#include <cmath>
#include <limits>

#include "runtime/cycleprefs/RtConditionRows.h"
#include "runtime/formulaeval/ParameterFactory.h"
#include "runtime/formulaeval/SpecTable.h"

namespace {

// Stores the run's settings and condition tables in two maps that own their values, and answers
// lookups by name from them. The typed setters build a new parameter object and put it in place of
// the old one, while the typed getters look the name up and check the stored type before reading.
// Condition rows are sorted into tables by their C++ type. The setters, the row functions and the
// clearing code call NoteHoldingsChanged when a pointer enters or leaves the maps, so that lookup
// plans don't go on using a deleted value.
const char* const kMachineName = "Machine_Name";
const char* const kMultiTapType = "MultiTap_Type";
const char* const kThickness = "Thickness";
const char* const kHeadControl = "Head_Control_UI";
const char* const kAxisSpeed = "Axis_Speed_Default";
const char* const kOuterDecelerate = "Outer_Decelerate_Setting";

const char* const kCutTable = "Cut_Condition_Table";
const char* const kEdgeTable = "Edge_Condition_Table";
const char* const kPierceTable = "Pierce_Condition_Table";

// Writes to out only when the value exists and is a string, so the caller's earlier text survives
// a failure. SetAxisSpeed relies on this for its "F1" default.
bool ReadText(IParam* p, std::string& out) {
    if (!p || p->GetType() != PARAM_STRING) return false;
    out = static_cast<IString*>(p)->GetValue();
    return true;
}

}  // namespace

RtPreference::RtPreference() {
    formulaeval::DeclareIndexedProvider(this, typeid(RtPreference), &RtPreference::HoldingOf);
}

RtPreference::RtPreference(const RtPreference& other) : IParamProvider(other) {
    CopyFrom(other);
    // Registration goes by object address, so a copy has to declare itself; it does so once its
    // maps are filled.
    formulaeval::DeclareIndexedProvider(this, typeid(RtPreference), &RtPreference::HoldingOf);
}

RtPreference& RtPreference::operator=(const RtPreference& other) {
    if (this != &other) {
        // CopyFrom uses emplace, which keeps existing entries, so the old ones must go first. The
        // self-assignment test above keeps this from deleting the source.
        Clear();
        CopyFrom(other);
    }
    return *this;
}

RtPreference::~RtPreference() {
    // Withdrawn before the values are deleted, so the index no longer refers to this object while
    // it is being taken apart.
    formulaeval::WithdrawIndexedProvider(this);
    Clear();
}

void RtPreference::Clear() {
    for (auto& t : m_tables) delete t.second;
    m_tables.clear();
    for (auto& p : m_preferences) delete p.second;
    m_preferences.clear();
    formulaeval::NoteHoldingsChanged();
}

formulaeval::Holding RtPreference::HoldingOf(IParamProvider& provider, const std::string& name) {
    auto& self = static_cast<RtPreference&>(provider);
    formulaeval::Holding h;
    const bool evaluate = false;  // plays no part here
    // Goes through FindParameter so that both ways of looking up share one order of search. When
    // nothing is found, kind keeps its initial setting.
    h.value = self.FindParameter(name, evaluate);
    if (h.value) h.kind = formulaeval::Holding::Value;
    return h;
}

// Expects empty maps. A preference whose Clone returns null is left out of the copy.
void RtPreference::CopyFrom(const RtPreference& other) {
    for (const auto& t : other.m_tables) m_tables.emplace(t.first, new SpecTable(*t.second));
    for (const auto& p : other.m_preferences) {
        if (IParam* copy = p.second->Clone()) m_preferences.emplace(p.first, copy);
    }
}

// The returned pointer stays owned by the map: it ends with the next Set call for that name, with
// ResetCondition for a condition table, or with Clear.
IParam* RtPreference::FindParameter(const std::string& name, const bool&) {
    if (auto t = m_tables.find(name); t != m_tables.end()) return t->second;
    if (auto p = m_preferences.find(name); p != m_preferences.end()) return p->second;
    return nullptr;
}

void RtPreference::SetMachineName(const std::string& name) { SetParam(kMachineName, name); }
void RtPreference::SetMutiTapType(const std::string& type) { SetParam(kMultiTapType, type); }
bool RtPreference::GetMachineName(std::string& name) { return ReadText(FindParameter(kMachineName, false), name); }
bool RtPreference::GetMultiTapType(std::string& type) { return ReadText(FindParameter(kMultiTapType, false), type); }

void RtPreference::SetThickness(double thickness) { SetParam(kThickness, thickness); }

void RtPreference::SetHeadControl(int headControl) {
    // Each call says what it wants: a host going back from "Medium" to
    // "Standard" for its next estimate gets "Standard".
    const char* text = headControl == 2 ? "Medium" : headControl == 3 ? "High" : "Standard";
    // The explicit std::string matters: a bare const char* would convert to bool in preference to
    // std::string and pick the bool overload.
    SetParam(kHeadControl, std::string(text));
}

void RtPreference::SetAxisSpeed(int axisSpeed) {
    std::string text = "F1";
    if (axisSpeed >= 1 && axisSpeed <= 4) {
        text[1] = static_cast<char>('0' + axisSpeed);
    } else {
        // Out of range: takes over the stored text, or leaves "F1" when none is stored. After 3, a
        // call with 9 stores "F3" again. The text is a copy, so SetParam may delete the old value.
        ReadText(FindParameter(kAxisSpeed, false), text);
    }
    SetParam(kAxisSpeed, text);
}

bool RtPreference::GetAxisSpeed(int& axisSpeed) {
    std::string text;
    if (!ReadText(FindParameter(kAxisSpeed, false), text)) return false;
    if (text == "F1") axisSpeed = 1;
    else if (text == "F2") axisSpeed = 2;
    else if (text == "F3") axisSpeed = 3;
    else if (text == "F4") axisSpeed = 4;
    // An unknown text would leave axisSpeed untouched and still return true; SetAxisSpeed itself
    // stores just "F1" to "F4".
    return true;
}

void RtPreference::SetOuterDecSetting(int setting) { SetParam(kOuterDecelerate, setting); }

bool RtPreference::GetOuterDecSetting(int& setting) {
    IParam* p = FindParameter(kOuterDecelerate, false);
    if (!p || p->GetType() != PARAM_DOUBLE) return false;
    // The setting is stored as a double. Truncation is toward zero, so 3.9 gives 3 and -3.9 gives
    // -3.
    const double v = std::trunc(static_cast<IDouble*>(p)->GetValue());
    // Written as a negated test so that NaN, which fails both comparisons, is refused too. Casting
    // such a value to int would be undefined.
    if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())) return false;
    setting = static_cast<int>(v);
    return true;
}

void RtPreference::AddAndAttachCondition(RtCuttingCondition* condition) { AddAndAttachTableRow(kCutTable, condition); }
void RtPreference::AddAndAttachCondition(RtEdgeCondition* condition) { AddAndAttachTableRow(kEdgeTable, condition); }
void RtPreference::AddAndAttachCondition(RtPierceCondition* condition) { AddAndAttachTableRow(kPierceTable, condition); }

void RtPreference::ResetCondition() {
    for (const char* name : {kCutTable, kEdgeTable, kPierceTable}) {
        auto it = m_tables.find(name);
        // A table that was never made is skipped. The next row added for a deleted one makes a
        // fresh table.
        if (it == m_tables.end()) continue;
        delete it->second;
        m_tables.erase(it);
        formulaeval::NoteHoldingsChanged();
    }
}

void RtPreference::SetParam(const std::string& name, const std::string& value) {
    // The old value has to go first, because AddParam keeps an existing entry and deletes the
    // newcomer.
    DeleteParam(name);
    AddParam(ParameterFactory::NewString(name, value));
}
void RtPreference::SetParam(const std::string& name, double value) {
    DeleteParam(name);
    AddParam(ParameterFactory::NewDouble(name, value));
}
// Integers are kept as doubles, which is the type GetOuterDecSetting checks for.
void RtPreference::SetParam(const std::string& name, int value) { SetParam(name, static_cast<double>(value)); }
void RtPreference::SetParam(const std::string& name, bool value) {
    DeleteParam(name);
    AddParam(ParameterFactory::NewBOOL(name, value));
}

// Takes ownership and files the value under its own name. If that name is taken, the new value is
// deleted and the stored one stays.
void RtPreference::AddParam(IParam* value) {
    if (!value) return;
    auto [it, inserted] = m_preferences.emplace(value->GetName(), value);
    if (inserted) {
        formulaeval::NoteHoldingsChanged();
    } else {
        delete value;
    }
}

void RtPreference::DeleteParam(const std::string& name) {
    auto it = m_preferences.find(name);
    if (it == m_preferences.end()) return;
    delete it->second;
    m_preferences.erase(it);
    formulaeval::NoteHoldingsChanged();
}

SpecTable* RtPreference::AddNewTable(const std::string& name) {
    auto it = m_tables.find(name);
    if (it != m_tables.end()) return it->second;
    auto* table = new SpecTable;
    table->SetName(name);
    m_tables.emplace(name, table);
    // Needed just for a new table: later rows go into the same object, so its pointer stays good.
    formulaeval::NoteHoldingsChanged();
    return table;
}

void RtPreference::AddAndAttachTableRow(const std::string& tableName, SpecRow* row) {
    // Tested before the table is made, so a null row doesn't leave an empty table behind.
    if (!row) return;
    AddNewTable(tableName)->AddAndAttachRow(row);
}
