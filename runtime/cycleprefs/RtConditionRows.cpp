// Setters of the cutting, edge and pierce condition rows.
#include "runtime/cycleprefs/RtConditionRows.h"

// Defined here and not in the header, so that the classes' virtual tables have this file as their
// home.
RtTableRow::~RtTableRow() = default;
RtCuttingTableRow::~RtCuttingTableRow() = default;
RtCuttingCondition::~RtCuttingCondition() = default;
RtEdgeCondition::~RtEdgeCondition() = default;
RtPierceCondition::~RtPierceCondition() = default;

// The old entry has to go first, so that a second call leaves one entry of that name. Deleting is
// by name alone; the position matters only for the new key.
void RtTableRow::ReplaceKey(int position, const std::string& name, double value) {
    Delete(name);
    AddKeyValue(position, name, value);
}

void RtTableRow::ReplaceValue(const std::string& name, double value) {
    Delete(name);
    AddValue(name, value);
}

void RtTableRow::ReplaceValue(const std::string& name, const std::string& value) {
    Delete(name);
    AddValue(name, value);
}

// The key is stored as a number like the plain values, but at position 0. Setting 5 and then 7
// leaves a single E_Value of 7.
void RtCuttingCondition::SetEValue(int eValue) { ReplaceKey(0, "E_Value", eValue); }
void RtCuttingCondition::SetCuttingSpeed(double speed) { ReplaceValue("CuttingSpeed", speed); }
void RtCuttingCondition::SetEdgeNumber(int number) { ReplaceValue("EdgeNo", static_cast<double>(number)); }
void RtCuttingCondition::SetApproachNumber(int number) { ReplaceValue("ApproachNo", static_cast<double>(number)); }
void RtCuttingCondition::SetPierceCondNumber(int number) { ReplaceValue("PierceNo", static_cast<double>(number)); }
void RtCuttingCondition::SetEtchCutTime(double time) { ReplaceValue("EtchingCuttingTime", time); }
// The one setting here that is stored as text. A number out of range is not refused: 0 or 9 gives
// Standard.
void RtCuttingCondition::SetHeadCtrl(int headControl) {
    const char* text = headControl == 2 ? "Medium" : headControl == 3 ? "High" : "Standard";
    ReplaceValue("HeadControl", std::string(text));
}

// The key's name differs from table to table, so a row filled through another class's setter would
// lack the key its own table looks for.
void RtEdgeCondition::SetEValue(int eValue) { ReplaceKey(0, "Edge_E_Value", eValue); }
void RtEdgeCondition::SetActionAngle(double angle) { ReplaceValue("ActionAngle", angle); }
void RtEdgeCondition::SetEdgeApproachDist(double distance) { ReplaceValue("EdgeApproachDist", distance); }
void RtEdgeCondition::SetEdgeApproachSpeed(double speed) { ReplaceValue("EdgeApproachSpeed", speed); }

void RtPierceCondition::SetEValue(int eValue) { ReplaceKey(0, "Pierce_E_Value", eValue); }
void RtPierceCondition::SetPierceTime(double time) { ReplaceValue("PierceTime", time); }
void RtPierceCondition::SetGasTime(double time) { ReplaceValue("GasTime", time); }
void RtPierceCondition::SetNozzleGap(double gap) { ReplaceValue("NozzleGap", gap); }
