// Exact-key and closest-value lookups over the rows of a table.
#include "runtime/formulaeval/SpecTable.h"

#include <cmath>

#include "runtime/formulaeval/ParamValues.h"
#include "runtime/formulaeval/SpecRow.h"
#include "runtime/formulaeval/detail/ValueCast.h"

// Made once when the library loads and never deleted, so a lookup made after
// one estimate server was torn down still finds it.
IParam* SpecTable::s_default = new Double("Default", 0.0);

namespace {

// Distances at or above this never choose a row.
constexpr double kNoDistance = 999999;

bool IsString(const IParam* p) { return p && p->GetType() == PARAM_STRING; }

// The column's name without a copy when the value is one of ours; column
// names are often too long for a string's inline buffer.
const std::string& ColumnName(const IParam* p, std::string& storage) {
    if (const auto* s = formulaeval::detail::CastParam<RtString>(p)) return s->Value();
    storage = static_cast<const IString*>(p)->GetValue();
    return storage;
}

const std::string& NameOf(const IParam* p, std::string& storage) {
    if (const auto* d = formulaeval::detail::CastParam<Double>(p)) return d->Name();
    storage = p->GetName();
    return storage;
}

}  // namespace

SpecTable::SpecTable() = default;

SpecTable::SpecTable(const SpecTable& other) : ITable(other), m_name(other.m_name) {
    m_rows.reserve(other.m_rows.size());
    for (const SpecRow* row : other.m_rows) m_rows.push_back(new SpecRow(*row));
}

SpecTable& SpecTable::operator=(const SpecTable& other) {
    if (this != &other) {
        Clear();
        m_name = other.m_name;
        for (const SpecRow* row : other.m_rows) m_rows.push_back(new SpecRow(*row));
    }
    return *this;
}

SpecTable::~SpecTable() { Clear(); }

void SpecTable::Clear() {
    for (SpecRow* row : m_rows) delete row;
    m_rows.clear();
}

void SpecTable::SetName(const std::string& name) { m_name = name; }
std::string SpecTable::GetName() const { return m_name; }
IParam* SpecTable::Clone() const { return nullptr; }

void SpecTable::AddAndAttachRow(SpecRow* row) {
    if (row) m_rows.push_back(row);
}

std::size_t SpecTable::GetRowCount() const { return m_rows.size(); }

IParam* SpecTable::QueryValue(const std::vector<IParam*>& query) {
    if (query.empty() || m_rows.empty() || !IsString(query[0])) return nullptr;
    std::string storage;
    const std::string& column = ColumnName(query[0], storage);
    // A keyless table of one row answers a bare column name.
    if (m_rows.size() == 1 && query.size() == 1) return m_rows.front()->QueryValue(column);
    if (query.size() < 2) return nullptr;
    for (const SpecRow* row : m_rows) {
        if (row->MatchByKeys(query.begin() + 1, query.end())) return row->QueryValue(column);
    }
    return s_default;
}

IParam* SpecTable::QueryClosestValue(const std::vector<IParam*>& query) {
    if (m_rows.empty() || query.size() < 2 || !IsString(query[0])) return nullptr;
    const IParam* target = query.back();
    if (!target || target->GetType() != PARAM_DOUBLE) return nullptr;
    std::string columnStorage, targetStorage;
    const std::string& column = ColumnName(query[0], columnStorage);
    const std::string& targetName = NameOf(target, targetStorage);
    const double targetValue = static_cast<const IDouble*>(target)->GetValue();

    double best = kNoDistance;
    const SpecRow* chosen = nullptr;
    for (const SpecRow* row : m_rows) {
        if (!row->MatchByKeys(query.begin() + 1, query.end() - 1)) continue;
        const IParam* key = row->QueryKey(targetName);
        if (!key || key->GetType() != PARAM_DOUBLE) continue;
        const double distance = std::fabs(static_cast<const IDouble*>(key)->GetValue() - targetValue);
        // Strictly smaller: of equal distances the first row in table order wins.
        if (distance < best) {
            best = distance;
            chosen = row;
        }
    }
    return chosen ? chosen->QueryValue(column) : s_default;
}
