// The part machines other than bending: painting, deburring, welding,
// assembly, hardware insertion and other. Each computes a part's process
// time from a speed table or a rate; zero means it cannot make the part.
#pragma once

#include <map>

#include "schedule/shopcore/CKVMachine.h"
#include "schedule/shopcore/CKVMachineProperty.h"

// Derives six machine types from CKVMachine, each overriding the part form of CalcProcessTime and
// handing itself to a visitor through Accept. Painting and assembly keep a part speed property,
// welding a time per inch and hardware a map from quantity to time, while deburring and other keep
// both a property and a map, with a type that can be switched. The maps are walked with a cursor
// stored in the machine: move to the first entry, read the current one, move to the next. Default
// constructors and destructors are protected, which leaves creation and deletion through these
// types to the two friend classes and derived classes.
class CKVWorkCenter;
class CKVWorkCenterList;

class CKVPaintingMachine : public CKVMachine {
public:
    CKVPaintingMachine(const CKVPaintingMachine&) = default;
    CKVPaintingMachine& operator=(const CKVPaintingMachine& o);

    using CKVMachine::CalcProcessTime;
    // Declaring this override alone would hide the base's other overloads, such as the one taking
    // a sheet; the using declaration keeps them callable on this type.
    CTimeSpan CalcProcessTime(CKVPart& part) override;
    void Accept(CKVMachineVisitor& visitor) override;

    CKVMachinePartSpeedProperty m_PartSpeed;

protected:
    // Friendship is not inherited, so each machine class has to name both friends itself for them
    // to reach its protected constructor and destructor.
    friend class CKVWorkCenter;
    friend class CKVWorkCenterList;
    CKVPaintingMachine() = default;
    ~CKVPaintingMachine() override;

private:
    CTimeSpan CalcBaseOnSize(int width, int height);
};

class CKVDeburringMachine : public CKVMachine {
public:
    using PerimeterMap = std::map<float, CTimeSpan>;

    // A memberwise copy would leave m_PerimeterCursor pointing into o's map, so a copy needs a
    // cursor into its own map.
    CKVDeburringMachine(const CKVDeburringMachine& o);
    CKVDeburringMachine& operator=(const CKVDeburringMachine& o);

    using CKVMachine::CalcProcessTime;
    CTimeSpan CalcProcessTime(CKVPart& part) override;
    void Accept(CKVMachineVisitor& visitor) override;

    // An existing key has its time replaced: setting 10.0 twice leaves one entry with the second
    // time. Keys match on the exact float value. Inserting into a map keeps its iterators valid,
    // so the cursor stays where it was.
    void AddOrUpdPerimeterPartSpeed(const float& perimeter, const CTimeSpan& time) {
        m_PerimeterPartSpeed[perimeter] = time;
    }
    int GetPerimeterPartSpeedCount() const { return static_cast<int>(m_PerimeterPartSpeed.size()); }
    void MoveToFirstPerimeterPartSpeed() { m_PerimeterCursor = m_PerimeterPartSpeed.begin(); }
    void MoveToNextPerimeterPartSpeed();
    // Compare the result with m_PerimeterPartSpeed.end() before dereferencing it. Although the
    // method is const, the iterator lets the caller change the stored time.
    PerimeterMap::iterator GetCurrentPerimeterPartSpeed() const { return m_PerimeterCursor; }
    void RemoveAllPerimeterPartSpeed();
    MAC_CALC_TIME_OPT GetPartSpeedType() const { return m_PartSpeedType; }
    // Changes the selector only; the property and the map keep their contents, so switching back
    // needs no refill.
    void SetPartSpeedType(MAC_CALC_TIME_OPT v) { m_PartSpeedType = v; }

    CKVMachinePartSpeedProperty m_PartSpeed;
    // Erasing the entry under m_PerimeterCursor directly through this public member would leave
    // that cursor invalid.
    PerimeterMap m_PerimeterPartSpeed;
    MAC_CALC_TIME_OPT m_PartSpeedType = MAC_CALC_BY_SIZE;

protected:
    friend class CKVWorkCenter;
    friend class CKVWorkCenterList;
    // Relies on m_PerimeterPartSpeed being declared before m_PerimeterCursor: members are built in
    // declaration order, so end() comes from a finished map.
    CKVDeburringMachine() : m_PerimeterCursor(m_PerimeterPartSpeed.end()) {}
    ~CKVDeburringMachine() override;

private:
    CTimeSpan CalcBaseOnSize(int width, int height);
    CTimeSpan CalcBaseOnPerimeter(float perimeter);
    PerimeterMap::iterator m_PerimeterCursor;
};

class CKVWeldingMachine : public CKVMachine {
public:
    CKVWeldingMachine(const CKVWeldingMachine&) = default;
    CKVWeldingMachine& operator=(const CKVWeldingMachine& o);

    using CKVMachine::CalcProcessTime;
    CTimeSpan CalcProcessTime(CKVPart& part) override;
    void Accept(CKVMachineVisitor& visitor) override;

    CTimeSpan GetTimeSpanPerInch() const { return m_TimeSpanPerInch; }
    void SetTimeSpanPerInch(CTimeSpan& v) { m_TimeSpanPerInch = v; }

    CTimeSpan m_TimeSpanPerInch;

protected:
    friend class CKVWorkCenter;
    friend class CKVWorkCenterList;
    CKVWeldingMachine() = default;
    ~CKVWeldingMachine() override;
};

class CKVAssemblyMachine : public CKVMachine {
public:
    CKVAssemblyMachine(const CKVAssemblyMachine&) = default;
    CKVAssemblyMachine& operator=(const CKVAssemblyMachine& o);

    using CKVMachine::CalcProcessTime;
    CTimeSpan CalcProcessTime(CKVPart& part) override;

    CKVMachinePartSpeedProperty m_PartSpeed;

protected:
    friend class CKVWorkCenter;
    friend class CKVWorkCenterList;
    CKVAssemblyMachine() = default;
    ~CKVAssemblyMachine() override;

private:
    // Reached through the base class only (CKVMachine::Accept is public).
    void Accept(CKVMachineVisitor& visitor) override;
    // Private to this class; the painting, deburring and other machines each declare their own
    // function of the same name, so a change to one does not reach the rest.
    CTimeSpan CalcBaseOnSize(int width, int height);
};

class CKVHardwareMachine : public CKVMachine {
public:
    using QtyMap = std::map<int, CTimeSpan>;

    // After a copy m_QtyCursor must point into this object's own map, which a memberwise copy
    // would not achieve.
    CKVHardwareMachine(const CKVHardwareMachine& o);
    CKVHardwareMachine& operator=(const CKVHardwareMachine& o);

    using CKVMachine::CalcProcessTime;
    CTimeSpan CalcProcessTime(CKVPart& part) override;
    void Accept(CKVMachineVisitor& visitor) override;

    // The map keeps quantities ascending whatever the order of calls: adding 50 and then 10 is
    // walked as 10, 50. A repeated quantity overwrites its time.
    void AddOrUpdQtyPartSpeed(const int& quantity, const CTimeSpan& time) { m_QtyPartSpeed[quantity] = time; }
    int GetQtyPartSpeedCount() const { return static_cast<int>(m_QtyPartSpeed.size()); }
    // With no entries begin() equals end(), so the cursor then rests on nothing and must not be
    // dereferenced.
    void MoveToFirstQtyPartSpeed() { m_QtyCursor = m_QtyPartSpeed.begin(); }
    void MoveToNextQtyPartSpeed();
    QtyMap::iterator GetCurrentQtyPartSpeed() const { return m_QtyCursor; }
    void RemoveAllQtyPartSpeed();

    QtyMap m_QtyPartSpeed;

protected:
    friend class CKVWorkCenter;
    friend class CKVWorkCenterList;
    // The cursor starts at end(), so MoveToFirstQtyPartSpeed has to run before the first entry can
    // be read.
    CKVHardwareMachine() : m_QtyCursor(m_QtyPartSpeed.end()) {}
    ~CKVHardwareMachine() override;

private:
    CTimeSpan CalcBaseOnQty(int quantity);
    QtyMap::iterator m_QtyCursor;
};

class CKVOtherMachine : public CKVMachine {
public:
    using QtyMap = std::map<int, CTimeSpan>;

    CKVOtherMachine(const CKVOtherMachine& o);
    // Assignment has the same duty as copying: the cursor must end up in this object's
    // m_QtyPartSpeed, not in o's.
    CKVOtherMachine& operator=(const CKVOtherMachine& o);

    using CKVMachine::CalcProcessTime;
    CTimeSpan CalcProcessTime(CKVPart& part) override;
    void Accept(CKVMachineVisitor& visitor) override;

    void AddOrUpdQtyPartSpeed(const int& quantity, const CTimeSpan& time) { m_QtyPartSpeed[quantity] = time; }
    int GetQtyPartSpeedCount() const { return static_cast<int>(m_QtyPartSpeed.size()); }
    void MoveToFirstQtyPartSpeed() { m_QtyCursor = m_QtyPartSpeed.begin(); }
    void MoveToNextQtyPartSpeed();
    QtyMap::iterator GetCurrentQtyPartSpeed() const { return m_QtyCursor; }
    void RemoveAllQtyPartSpeed();
    CTimeSpan GetLoosePartSpeed() const { return m_LoosePartSpeed; }
    void SetLoosePartSpeed(CTimeSpan v) { m_LoosePartSpeed = v; }
    MAC_CALC_TIME_OPT GetPartSpeedType() const { return m_PartSpeedType; }
    void SetPartSpeedType(MAC_CALC_TIME_OPT v) { m_PartSpeedType = v; }

    CKVMachinePartSpeedProperty m_PartSpeed;
    QtyMap m_QtyPartSpeed;
    // Held apart from the quantity map, so adding or replacing map entries never touches it.
    CTimeSpan m_LoosePartSpeed;
    MAC_CALC_TIME_OPT m_PartSpeedType = MAC_CALC_BY_SIZE;

protected:
    friend class CKVWorkCenter;
    friend class CKVWorkCenterList;
    // As in the other map-based machines, the map must stay declared above the cursor for this
    // end() to be valid.
    CKVOtherMachine() : m_QtyCursor(m_QtyPartSpeed.end()) {}
    ~CKVOtherMachine() override;

private:
    CTimeSpan CalcBaseOnSize(int width, int height);
    CTimeSpan CalcBaseOnQty(int quantity);
    QtyMap::iterator m_QtyCursor;
};
