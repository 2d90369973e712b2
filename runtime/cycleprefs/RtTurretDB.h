// The turret stations the host describes, as named station tables that
// formulas read with FINDINTABLE.
#pragma once

#include <map>
#include <string>

#include "runtime/formulaeval/IParamProvider.h"
#include "runtime/formulaeval/ProviderIndex.h"

class IParam;
class SpecTable;

class RtTurretDB : public IParamProvider {
public:
    RtTurretDB();
    // Copies clone every table and row.
    RtTurretDB(const RtTurretDB& other);
    RtTurretDB& operator=(const RtTurretDB& other);
    ~RtTurretDB() override;

    // Appends one station row ("Stn_ID" key, "Stn_Size", "Stn_SizeRange",
    // "Stn_Angle") to the table of that name, made when absent. Nothing is
    // replaced: a station given twice is found by its first row.
    void SetStationInfo(const std::string& tableName, int stationId, double size, const std::string& sizeRange,
                        double angle);

    // The table of that name or null; lent.
    IParam* FindParameter(const std::string& name, const bool& evaluate) override;

private:
    void Clear();
    // What FindParameter would answer, for the context's lookup plans.
    static formulaeval::Holding HoldingOf(IParamProvider& provider, const std::string& name);

    std::map<std::string, SpecTable*> m_tables;
};
