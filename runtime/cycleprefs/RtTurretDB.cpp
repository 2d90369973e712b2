// Turret station tables.
#include "runtime/cycleprefs/RtTurretDB.h"

#include "runtime/formulaeval/SpecRow.h"
#include "runtime/formulaeval/SpecTable.h"

// Keeps named station tables in a map that owns them and lends them out by name, both to direct
// lookups and to the indexed lookup through HoldingOf. Stations are appended row by row, and the
// table is made with the first one. Making or clearing tables is reported through
// NoteHoldingsChanged, since lookup plans may hold their pointers.
RtTurretDB::RtTurretDB() {
    formulaeval::DeclareIndexedProvider(this, typeid(RtTurretDB), &RtTurretDB::HoldingOf);
}

RtTurretDB::RtTurretDB(const RtTurretDB& other) : IParamProvider(other) {
    for (const auto& t : other.m_tables) m_tables.emplace(t.first, new SpecTable(*t.second));
    formulaeval::DeclareIndexedProvider(this, typeid(RtTurretDB), &RtTurretDB::HoldingOf);
}

RtTurretDB& RtTurretDB::operator=(const RtTurretDB& other) {
    if (this != &other) {
        // Emptied first, since emplace would keep an old table of the same name.
        Clear();
        for (const auto& t : other.m_tables) m_tables.emplace(t.first, new SpecTable(*t.second));
    }
    return *this;
}

RtTurretDB::~RtTurretDB() {
    formulaeval::WithdrawIndexedProvider(this);
    Clear();
}

void RtTurretDB::Clear() {
    for (auto& t : m_tables) delete t.second;
    m_tables.clear();
    formulaeval::NoteHoldingsChanged();
}

formulaeval::Holding RtTurretDB::HoldingOf(IParamProvider& provider, const std::string& name) {
    auto& self = static_cast<RtTurretDB&>(provider);
    formulaeval::Holding h;
    if (auto it = self.m_tables.find(name); it != self.m_tables.end()) {
        h.kind = formulaeval::Holding::Value;
        h.value = it->second;
    }
    return h;
}

void RtTurretDB::SetStationInfo(const std::string& tableName, int stationId, double size,
                                const std::string& sizeRange, double angle) {
    // operator[] adds a null entry for a new name, and the reference lets the new table be stored
    // straight into it.
    SpecTable*& table = m_tables[tableName];
    if (!table) {
        table = new SpecTable;
        table->SetName(tableName);
        formulaeval::NoteHoldingsChanged();
    }
    auto* row = new SpecRow;
    row->AddKeyValue(0, "Stn_ID", stationId);
    row->AddValue("Stn_Size", size);
    row->AddValue("Stn_SizeRange", sizeRange);
    row->AddValue("Stn_Angle", angle);
    // The table takes the row, so it isn't deleted here.
    table->AddAndAttachRow(row);
}

IParam* RtTurretDB::FindParameter(const std::string& name, const bool&) {
    auto it = m_tables.find(name);
    return it == m_tables.end() ? nullptr : it->second;
}
