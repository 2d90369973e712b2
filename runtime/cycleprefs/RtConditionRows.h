// Condition rows of the laser tables: each keyed by its E value at position 0,
// with plain values set one by one (a setter called twice keeps the second).
#pragma once

#include "runtime/formulaeval/SpecRow.h"

class RtTableRow : public SpecRow {
public:
    RtTableRow() = default;
    RtTableRow(const RtTableRow&) = default;
    RtTableRow& operator=(const RtTableRow&) = default;
    ~RtTableRow() override;

protected:
    // Removes the entry of that name, then stores the new one.
    void ReplaceKey(int position, const std::string& name, double value);
    void ReplaceValue(const std::string& name, double value);
    void ReplaceValue(const std::string& name, const std::string& value);
};

class RtCuttingTableRow : public RtTableRow {
public:
    RtCuttingTableRow() = default;
    RtCuttingTableRow(const RtCuttingTableRow&) = default;
    RtCuttingTableRow& operator=(const RtCuttingTableRow&) = default;
    ~RtCuttingTableRow() override;
};

// A row of "Cut_Condition_Table", keyed by "E_Value".
class RtCuttingCondition : public RtCuttingTableRow {
public:
    RtCuttingCondition() = default;
    RtCuttingCondition(const RtCuttingCondition&) = default;
    RtCuttingCondition& operator=(const RtCuttingCondition&) = default;
    ~RtCuttingCondition() override;

    void SetEValue(int eValue);
    void SetCuttingSpeed(double speed);
    void SetEdgeNumber(int number);
    void SetApproachNumber(int number);
    void SetPierceCondNumber(int number);
    void SetEtchCutTime(double time);
    // "Medium" for 2, "High" for 3, "Standard" for every other number.
    void SetHeadCtrl(int headControl);
};

// A row of "Edge_Condition_Table", keyed by "Edge_E_Value".
class RtEdgeCondition : public RtCuttingTableRow {
public:
    RtEdgeCondition() = default;
    RtEdgeCondition(const RtEdgeCondition&) = default;
    RtEdgeCondition& operator=(const RtEdgeCondition&) = default;
    ~RtEdgeCondition() override;

    void SetEValue(int eValue);
    void SetActionAngle(double angle);
    void SetEdgeApproachDist(double distance);
    void SetEdgeApproachSpeed(double speed);
};

// A row of "Pierce_Condition_Table", keyed by "Pierce_E_Value".
class RtPierceCondition : public RtCuttingTableRow {
public:
    RtPierceCondition() = default;
    RtPierceCondition(const RtPierceCondition&) = default;
    RtPierceCondition& operator=(const RtPierceCondition&) = default;
    ~RtPierceCondition() override;

    void SetEValue(int eValue);
    void SetPierceTime(double time);
    void SetGasTime(double time);
    void SetNozzleGap(double gap);
};
