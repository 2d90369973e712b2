// One row of a spec table: positional key values and named plain values.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

class IParam;

class SpecRow {
public:
    using QueryList = std::vector<IParam*>;

    SpecRow();
    // Copies clone every value the row holds.
    SpecRow(const SpecRow& other);
    SpecRow& operator=(const SpecRow& other);
    virtual ~SpecRow();

    // Stores a new value of that name as the key at `position` (a negative
    // position stores nothing). The key list grows with empty slots when
    // needed; a key already at that position is replaced. Ints become doubles.
    void AddKeyValue(int position, const std::string& name, double value);
    void AddKeyValue(int position, const std::string& name, int value);
    void AddKeyValue(int position, const std::string& name, bool value);
    void AddKeyValue(int position, const std::string& name, const std::string& value);
    void AddKeyValue(int position, const std::string& name, const char* value);

    // Enters a new plain value; when the name is taken the present one stays.
    void AddValue(const std::string& name, double value);
    void AddValue(const std::string& name, int value);
    void AddValue(const std::string& name, bool value);
    void AddValue(const std::string& name, const std::string& value);
    void AddValue(const std::string& name, const char* value);

    IParam* QueryKey(const std::string& name) const;
    IParam* QueryValue(const std::string& name) const;
    // The key of that name, else the plain value of that name.
    IParam* Query(const std::string& name) const;
    // Removes the first key of that name (later keys move up) and the plain
    // value of that name.
    void Delete(const std::string& name);

    // True when every element of [first, end) is comparable and equal to the
    // row's key at the same position, the row's key deciding (a null key
    // matches anything). An empty range never matches.
    bool MatchByKeys(QueryList::const_iterator first, QueryList::const_iterator end) const;

protected:
    // Take ownership of a value made elsewhere (a null value key is a
    // wildcard). Open to derived rows, which keep values of their own kinds.
    void AddKeyValue(int position, IParam* value);
    void AddValue(IParam* value);

private:
    void Clear();
    void CopyFrom(const SpecRow& other);

    std::vector<std::pair<std::string, IParam*>> m_keys;
    std::map<std::string, IParam*> m_values;
};
