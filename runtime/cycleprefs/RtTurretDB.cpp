// Turret station tables.
#include "runtime/cycleprefs/RtTurretDB.h"

#include "runtime/formulaeval/SpecRow.h"
#include "runtime/formulaeval/SpecTable.h"

RtTurretDB::RtTurretDB() = default;

RtTurretDB::RtTurretDB(const RtTurretDB& other) : IParamProvider(other) {
    for (const auto& t : other.m_tables) m_tables.emplace(t.first, new SpecTable(*t.second));
}

RtTurretDB& RtTurretDB::operator=(const RtTurretDB& other) {
    if (this != &other) {
        Clear();
        for (const auto& t : other.m_tables) m_tables.emplace(t.first, new SpecTable(*t.second));
    }
    return *this;
}

RtTurretDB::~RtTurretDB() { Clear(); }

void RtTurretDB::Clear() {
    for (auto& t : m_tables) delete t.second;
    m_tables.clear();
}

void RtTurretDB::SetStationInfo(const std::string& tableName, int stationId, double size,
                                const std::string& sizeRange, double angle) {
    SpecTable*& table = m_tables[tableName];
    if (!table) {
        table = new SpecTable;
        table->SetName(tableName);
    }
    auto* row = new SpecRow;
    row->AddKeyValue(0, "Stn_ID", stationId);
    row->AddValue("Stn_Size", size);
    row->AddValue("Stn_SizeRange", sizeRange);
    row->AddValue("Stn_Angle", angle);
    table->AddAndAttachRow(row);
}

IParam* RtTurretDB::FindParameter(const std::string& name, const bool&) {
    auto it = m_tables.find(name);
    return it == m_tables.end() ? nullptr : it->second;
}
