// Row storage and the positional key test.
#include "runtime/formulaeval/SpecRow.h"

#include "runtime/formulaeval/ParamValues.h"
#include "runtime/formulaeval/detail/ValueCast.h"

// Stores one table row as two owned collections: keys, which have a position and a name, and
// values, which have only a name. The Add methods take over the objects they are given, and the
// queries lend them out. A table can test a row with MatchByKeys, which goes by key position and
// ignores names, then read a column by name.
SpecRow::SpecRow() = default;

SpecRow::SpecRow(const SpecRow& other) { CopyFrom(other); }

SpecRow& SpecRow::operator=(const SpecRow& other) {
    // Without this test, assigning a row to itself would delete the very objects it is about to
    // copy.
    if (this != &other) {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

SpecRow::~SpecRow() { Clear(); }

void SpecRow::Clear() {
    for (auto& key : m_keys) delete key.second;
    m_keys.clear();
    for (auto& value : m_values) delete value.second;
    m_values.clear();
}

// Expects an empty row. Clone gives null for tables and formulas: such a key keeps its position
// and name with a null value, so later keys don't shift, while such a value is left out.
void SpecRow::CopyFrom(const SpecRow& other) {
    m_keys.reserve(other.m_keys.size());
    for (const auto& key : other.m_keys) {
        m_keys.emplace_back(key.first, key.second ? key.second->Clone() : nullptr);
    }
    for (const auto& value : other.m_values) {
        if (IParam* copy = value.second ? value.second->Clone() : nullptr) m_values.emplace(value.first, copy);
    }
}

void SpecRow::AddKeyValue(int position, IParam* value) {
    if (!value) return;
    if (position < 0) {
        delete value;
        return;
    }
    const auto at = static_cast<std::size_t>(position);
    // Skipped positions become empty entries: a first key at position 2 makes three entries, with
    // 0 and 1 null.
    if (at >= m_keys.size()) m_keys.resize(at + 1);
    // Unlike AddValue, a second key at the same position replaces the first.
    delete m_keys[at].second;
    m_keys[at] = {value->GetName(), value};
}

void SpecRow::AddKeyValue(int position, const std::string& name, double value) {
    AddKeyValue(position, static_cast<IParam*>(new Double(name, value)));
}
// Whole numbers are stored as Double, so a key of 3 equals a queried Double of 3.0.
void SpecRow::AddKeyValue(int position, const std::string& name, int value) {
    AddKeyValue(position, static_cast<IParam*>(new Double(name, value)));
}
void SpecRow::AddKeyValue(int position, const std::string& name, bool value) {
    AddKeyValue(position, static_cast<IParam*>(new RtBOOL(name, value)));
}
void SpecRow::AddKeyValue(int position, const std::string& name, const std::string& value) {
    AddKeyValue(position, static_cast<IParam*>(new RtString(name, value)));
}
void SpecRow::AddKeyValue(int position, const std::string& name, const char* value) {
    // The std::string picks the string overload; passing the bare pointer would call this one
    // again.
    AddKeyValue(position, name, std::string(value ? value : ""));
}

void SpecRow::AddValue(IParam* value) {
    if (!value) return;
    auto [it, inserted] = m_values.emplace(value->GetName(), value);
    // The first value of a name wins, and the late one is deleted because the row already owns it.
    if (!inserted) delete value;
}

void SpecRow::AddValue(const std::string& name, double value) { AddValue(new Double(name, value)); }
void SpecRow::AddValue(const std::string& name, int value) { AddValue(new Double(name, value)); }
void SpecRow::AddValue(const std::string& name, bool value) { AddValue(new RtBOOL(name, value)); }
void SpecRow::AddValue(const std::string& name, const std::string& value) { AddValue(new RtString(name, value)); }
void SpecRow::AddValue(const std::string& name, const char* value) { AddValue(name, std::string(value ? value : "")); }

IParam* SpecRow::QueryKey(const std::string& name) const {
    for (const auto& key : m_keys) {
        if (key.second && key.first == name) return key.second;
    }
    return nullptr;
}

IParam* SpecRow::QueryValue(const std::string& name) const {
    auto it = m_values.find(name);
    return it == m_values.end() ? nullptr : it->second;
}

// A key hides a value of the same name.
IParam* SpecRow::Query(const std::string& name) const {
    IParam* key = QueryKey(name);
    return key ? key : QueryValue(name);
}

void SpecRow::Delete(const std::string& name) {
    for (auto it = m_keys.begin(); it != m_keys.end(); ++it) {
        if (it->second && it->first == name) {
            delete it->second;
            // Later keys move down one position: removing key 1 of three puts the old key 2 at
            // position 1, which changes what MatchByKeys compares.
            m_keys.erase(it);
            break;
        }
    }
    auto v = m_values.find(name);
    if (v != m_values.end()) {
        delete v->second;
        m_values.erase(v);
    }
}

// Tests only as many leading keys as the query has elements: a row keyed 1.0, "A" matches a query
// of 1.0 alone, but not one of three elements. An empty query matches no row.
bool SpecRow::MatchByKeys(QueryList::const_iterator first, QueryList::const_iterator end) const {
    if (first >= end) return false;
    if (static_cast<std::size_t>(end - first) > m_keys.size()) return false;
    std::size_t position = 0;
    for (auto it = first; it != end; ++it, ++position) {
        const auto* element = formulaeval::detail::ComparableOf(*it);
        const auto* key = formulaeval::detail::ComparableOf(m_keys[position].second);
        // The key is the receiver, so a NullValue key accepts any comparable element, while a
        // NullValue element doesn't match a Double key.
        if (!element || !key || !key->IsEqual(element)) return false;
    }
    return true;
}
