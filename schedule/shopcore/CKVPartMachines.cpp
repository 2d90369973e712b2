// Process times of the part machines.
#include "schedule/shopcore/CKVPartMachines.h"

#include <cstdint>

#include "schedule/shopcore/CKVMachineVisitor.h"
#include "schedule/shopcore/CKVPart.h"

namespace {
// The entry with the smallest key not less than `key`; zero when every key
// is smaller.
template <class Map, class Key>
CTimeSpan AtOrAbove(const Map& map, Key key) {
    // With keys 10, 20 and 50, a key of 10 takes the entry at 10, 11 takes the one at 20, and 51
    // finds none and gives zero. Tables therefore need a top entry that covers the largest value
    // expected.
    auto it = map.lower_bound(key);
    return it == map.end() ? CTimeSpan(0) : it->second;
}
}  // namespace

namespace {
// Sizes are looked up as whole numbers, truncated: a part of 99.9 is taken
// as 99. Values beyond the int range (or NaN) are clamped, not undefined.
int Whole(float v) {
    // NaN is the only value that does not equal itself.
    if (!(v == v)) return 0;
    // As a float this limit rounds to 2147483648, so every value reaching the cast below is small
    // enough for an int.
    if (v >= 2147483647.0f) return 2147483647;
    // The smallest int is written as a subtraction because 2147483648 by itself does not fit an
    // int.
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(v);
}
}  // namespace

CKVPaintingMachine::~CKVPaintingMachine() = default;
CKVDeburringMachine::~CKVDeburringMachine() = default;
CKVWeldingMachine::~CKVWeldingMachine() = default;
CKVAssemblyMachine::~CKVAssemblyMachine() = default;
CKVHardwareMachine::~CKVHardwareMachine() = default;
CKVOtherMachine::~CKVOtherMachine() = default;

// Each Accept hands the visitor the machine under its concrete type, so a caller holding a base
// pointer reaches the matching Visit method without a cast.
void CKVPaintingMachine::Accept(CKVMachineVisitor& v) { v.VisitPaintingMachine(this); }
void CKVDeburringMachine::Accept(CKVMachineVisitor& v) { v.VisitDeburringMachine(this); }
void CKVWeldingMachine::Accept(CKVMachineVisitor& v) { v.VisitWeldingMachine(this); }
void CKVAssemblyMachine::Accept(CKVMachineVisitor& v) { v.VisitAssemblyMachine(this); }
void CKVHardwareMachine::Accept(CKVMachineVisitor& v) { v.VisitHardwareMachine(this); }
void CKVOtherMachine::Accept(CKVMachineVisitor& v) { v.VisitOtherMachine(this); }

// --- painting ---

CKVPaintingMachine& CKVPaintingMachine::operator=(const CKVPaintingMachine& o) {
    // The base assignment covers the fields common to machines; each derived operator= has to add
    // its own tables, and a new field must be added there as well.
    CKVMachine::operator=(o);
    m_PartSpeed = o.m_PartSpeed;
    return *this;
}

CTimeSpan CKVPaintingMachine::CalcBaseOnSize(int width, int height) {
    return m_PartSpeed.GetLowerBoundPartSpeed(width, height);
}

// The result comes from width and height alone; the part's quantity is not multiplied in here.
CTimeSpan CKVPaintingMachine::CalcProcessTime(CKVPart& part) { return CalcBaseOnSize(Whole(part.GetWidth()), Whole(part.GetHeight())); }

// --- deburring ---

CKVDeburringMachine::CKVDeburringMachine(const CKVDeburringMachine& o)
    : CKVMachine(o),
      m_PartSpeed(o.m_PartSpeed),
      m_PerimeterPartSpeed(o.m_PerimeterPartSpeed),
      m_PartSpeedType(o.m_PartSpeedType),
      m_PerimeterCursor(m_PerimeterPartSpeed.end()) {}

CKVDeburringMachine& CKVDeburringMachine::operator=(const CKVDeburringMachine& o) {
    CKVMachine::operator=(o);
    m_PartSpeed = o.m_PartSpeed;
    m_PerimeterPartSpeed = o.m_PerimeterPartSpeed;
    // Must follow the map assignment, which invalidates iterators to the old entries. The source's
    // cursor is not taken over, as it points into the source's map.
    m_PerimeterCursor = m_PerimeterPartSpeed.end();
    m_PartSpeedType = o.m_PartSpeedType;
    return *this;
}

void CKVDeburringMachine::MoveToNextPerimeterPartSpeed() {
    if (m_PerimeterCursor != m_PerimeterPartSpeed.end()) ++m_PerimeterCursor;
}

void CKVDeburringMachine::RemoveAllPerimeterPartSpeed() {
    m_PerimeterPartSpeed.clear();
    // clear() invalidates the cursor, so it goes back to the end, where
    // MoveToNextPerimeterPartSpeed leaves it in place.
    m_PerimeterCursor = m_PerimeterPartSpeed.end();
}

CTimeSpan CKVDeburringMachine::CalcBaseOnSize(int width, int height) {
    return m_PartSpeed.GetLowerBoundPartSpeed(width, height);
}

// The perimeter is passed on without the truncation used for sizes. With entries at 100 and 150, a
// perimeter of 120.5 takes the time at 150; above 150 the result is zero.
CTimeSpan CKVDeburringMachine::CalcBaseOnPerimeter(float perimeter) {
    return AtOrAbove(m_PerimeterPartSpeed, perimeter);
}

// The speed type picks which table is asked. A type other than these two gives zero time, not an
// error.
CTimeSpan CKVDeburringMachine::CalcProcessTime(CKVPart& part) {
    switch (m_PartSpeedType) {
    case MAC_CALC_BY_SIZE: return CalcBaseOnSize(Whole(part.GetWidth()), Whole(part.GetHeight()));
    case MAC_CALC_BY_PERIMETER: return CalcBaseOnPerimeter(part.GetPerimeter());
    default: return CTimeSpan(0);
    }
}

// --- welding ---

CKVWeldingMachine& CKVWeldingMachine::operator=(const CKVWeldingMachine& o) {
    CKVMachine::operator=(o);
    m_TimeSpanPerInch = o.m_TimeSpanPerInch;
    return *this;
}

// A length of 12.5 at 3 seconds per unit is 37.5, which becomes 37 seconds.
CTimeSpan CKVWeldingMachine::CalcProcessTime(CKVPart& part) {
    // Truncated toward zero to whole seconds; a length beyond any real weld
    // (or NaN) gives no time rather than an undefined conversion.
    const double seconds =
        static_cast<double>(part.GetWeldingLineLength()) * static_cast<double>(m_TimeSpanPerInch.GetTotalSeconds());
    // Written as a negated range test so that NaN, which fails both comparisons, is caught too.
    // The bounds lie just inside the 64-bit range, so the cast below is defined.
    if (!(seconds > -9.0e18 && seconds < 9.0e18)) return CTimeSpan(0);
    return CTimeSpan(static_cast<std::int64_t>(seconds));
}

// --- assembly ---

CKVAssemblyMachine& CKVAssemblyMachine::operator=(const CKVAssemblyMachine& o) {
    CKVMachine::operator=(o);
    m_PartSpeed = o.m_PartSpeed;
    return *this;
}

CTimeSpan CKVAssemblyMachine::CalcBaseOnSize(int width, int height) {
    return m_PartSpeed.GetLowerBoundPartSpeed(width, height);
}

CTimeSpan CKVAssemblyMachine::CalcProcessTime(CKVPart& part) { return CalcBaseOnSize(Whole(part.GetWidth()), Whole(part.GetHeight())); }

// --- hardware insertion ---

CKVHardwareMachine::CKVHardwareMachine(const CKVHardwareMachine& o)
    : CKVMachine(o), m_QtyPartSpeed(o.m_QtyPartSpeed), m_QtyCursor(m_QtyPartSpeed.end()) {}

CKVHardwareMachine& CKVHardwareMachine::operator=(const CKVHardwareMachine& o) {
    CKVMachine::operator=(o);
    m_QtyPartSpeed = o.m_QtyPartSpeed;
    // The old cursor pointed into entries that the assignment replaced, so walks start afresh
    // after a copy.
    m_QtyCursor = m_QtyPartSpeed.end();
    return *this;
}

void CKVHardwareMachine::MoveToNextQtyPartSpeed() {
    if (m_QtyCursor != m_QtyPartSpeed.end()) ++m_QtyCursor;
}

void CKVHardwareMachine::RemoveAllQtyPartSpeed() {
    m_QtyPartSpeed.clear();
    m_QtyCursor = m_QtyPartSpeed.end();
}

CTimeSpan CKVHardwareMachine::CalcBaseOnQty(int quantity) { return AtOrAbove(m_QtyPartSpeed, quantity); }

// Looks up the number of holes in the part, not the number of parts ordered. With entries at 5 and
// 10, a part with 7 holes takes the time at 10.
CTimeSpan CKVHardwareMachine::CalcProcessTime(CKVPart& part) { return CalcBaseOnQty(part.GetHoleQty()); }

// --- other ---

CKVOtherMachine::CKVOtherMachine(const CKVOtherMachine& o)
    : CKVMachine(o),
      m_PartSpeed(o.m_PartSpeed),
      m_QtyPartSpeed(o.m_QtyPartSpeed),
      m_LoosePartSpeed(o.m_LoosePartSpeed),
      m_PartSpeedType(o.m_PartSpeedType),
      m_QtyCursor(m_QtyPartSpeed.end()) {}

// Copies all three speed sources together with the type that chooses between them, so the target
// calculates as the source does.
CKVOtherMachine& CKVOtherMachine::operator=(const CKVOtherMachine& o) {
    CKVMachine::operator=(o);
    m_PartSpeed = o.m_PartSpeed;
    m_QtyPartSpeed = o.m_QtyPartSpeed;
    m_QtyCursor = m_QtyPartSpeed.end();
    m_LoosePartSpeed = o.m_LoosePartSpeed;
    m_PartSpeedType = o.m_PartSpeedType;
    return *this;
}

void CKVOtherMachine::MoveToNextQtyPartSpeed() {
    if (m_QtyCursor != m_QtyPartSpeed.end()) ++m_QtyCursor;
}

void CKVOtherMachine::RemoveAllQtyPartSpeed() {
    m_QtyPartSpeed.clear();
    m_QtyCursor = m_QtyPartSpeed.end();
}

// Both sizes arrive already truncated to whole numbers by CalcProcessTime.
CTimeSpan CKVOtherMachine::CalcBaseOnSize(int width, int height) {
    return m_PartSpeed.GetLowerBoundPartSpeed(width, height);
}

CTimeSpan CKVOtherMachine::CalcBaseOnQty(int quantity) { return AtOrAbove(m_QtyPartSpeed, quantity); }

// Chooses between size table, quantity table and time per piece; an unlisted type gives zero.
CTimeSpan CKVOtherMachine::CalcProcessTime(CKVPart& part) {
    switch (m_PartSpeedType) {
    case MAC_CALC_BY_SIZE: return CalcBaseOnSize(Whole(part.GetWidth()), Whole(part.GetHeight()));
    // The order quantity is only the lookup key: the entry found is the result as it stands and is
    // not multiplied.
    case MAC_CALC_BY_QTY: return CalcBaseOnQty(part.GetQuantity());
    case MAC_CALC_BY_PIECE:
        // Here the time does grow with the quantity: 30 seconds per piece for 250 pieces is 7500
        // seconds. The cast keeps the product in 64 bits.
        return CTimeSpan(m_LoosePartSpeed.GetTotalSeconds() * static_cast<std::int64_t>(part.GetQuantity()));
    default: return CTimeSpan(0);
    }
}
