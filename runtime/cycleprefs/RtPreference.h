// The run-time preferences as a parameter provider: scalar settings the host
// fills (machine, thickness, head control, axis speed ...) and the laser
// cutting, edge and pierce condition tables.
#pragma once

#include <map>
#include <string>

#include "runtime/formulaeval/IParamProvider.h"
#include "runtime/formulaeval/ProviderIndex.h"

class IParam;
class SpecRow;
class SpecTable;
class RtCuttingCondition;
class RtEdgeCondition;
class RtPierceCondition;

class RtPreference : public IParamProvider {
public:
    RtPreference();
    // Copies clone every table, row and preference.
    RtPreference(const RtPreference& other);
    RtPreference& operator=(const RtPreference& other);
    ~RtPreference() override;

    // A condition table of that name, else the preference of that name;
    // `evaluate` plays no part. Lent.
    IParam* FindParameter(const std::string& name, const bool& evaluate) override;

    void SetMachineName(const std::string& name);
    void SetMutiTapType(const std::string& type);
    // False (argument untouched) while the preference is unset.
    bool GetMachineName(std::string& name);
    bool GetMultiTapType(std::string& type);

    void SetThickness(double thickness);
    // 2 "Medium", 3 "High", any other number "Standard".
    void SetHeadControl(int headControl);
    // 1 to 4 give "F1" to "F4"; any other number keeps this object's
    // current choice ("F1" at first).
    void SetAxisSpeed(int axisSpeed);
    bool GetAxisSpeed(int& axisSpeed);
    void SetOuterDecSetting(int setting);
    bool GetOuterDecSetting(int& setting);

    // Append to "Cut_Condition_Table", "Edge_Condition_Table" or
    // "Pierce_Condition_Table" (made on first use); the table takes the row.
    void AddAndAttachCondition(RtCuttingCondition* condition);
    void AddAndAttachCondition(RtEdgeCondition* condition);
    void AddAndAttachCondition(RtPierceCondition* condition);
    // Deletes the three condition tables; the preferences stay.
    void ResetCondition();

private:
    void SetParam(const std::string& name, const std::string& value);
    void SetParam(const std::string& name, double value);
    void SetParam(const std::string& name, int value);
    void SetParam(const std::string& name, bool value);
    void AddParam(IParam* value);
    void DeleteParam(const std::string& name);
    SpecTable* AddNewTable(const std::string& name);
    void AddAndAttachTableRow(const std::string& tableName, SpecRow* row);
    void Clear();
    void CopyFrom(const RtPreference& other);
    // What FindParameter would answer, for the context's lookup plans.
    static formulaeval::Holding HoldingOf(IParamProvider& provider, const std::string& name);

    std::map<std::string, SpecTable*> m_tables;
    std::map<std::string, IParam*> m_preferences;
};
