// A named table of SpecRows held as a parameter value.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "runtime/formulaeval/ITable.h"

class SpecRow;

class SpecTable : public ITable {
public:
    SpecTable();
    // Copies clone every row and its values.
    SpecTable(const SpecTable& other);
    SpecTable& operator=(const SpecTable& other);
    ~SpecTable() override;

    void SetName(const std::string& name);
    std::string GetName() const override;
    IParam* Clone() const override;

    // Appends and takes ownership; null is ignored.
    void AddAndAttachRow(SpecRow* row);
    std::size_t GetRowCount() const;

    IParam* QueryValue(const std::vector<IParam*>& query) override;
    IParam* QueryClosestValue(const std::vector<IParam*>& query) override;

    // The answer of both queries when no row matches: a double named
    // "Default" holding 0.0. It lives as long as the library.
    static IParam* s_default;

private:
    void Clear();

    std::string m_name;
    std::vector<SpecRow*> m_rows;
};
