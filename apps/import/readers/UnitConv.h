// Length conversion between the ten units a drawing may declare (the unit
// indices of the IGES global section): a value converts as value times the
// source unit's millimetres divided by the target unit's.
#pragma once

#include "lib/geometry/RealTriple.h"

namespace imp {

inline constexpr int kUnitCount = 10;
// IN MM FT MI M KM MIL UM CM UIN
const char* UnitName(int index);
// The index of a unit name (as IGES spells it, any case); -1 when unknown.
int UnitIndex(const char* name);
double UnitMillimetres(int index);

class UnitConv {
public:
    // Indices outside 0..9 are taken as millimetres (1).
    UnitConv(int from = 1, int to = 1) { Set(from, to); }
    void Set(int from, int to);
    int From() const { return from_; }
    int To() const { return to_; }
    double Apply(double value) const;
    // Converts the three coordinates in place and returns the result.
    template <class T>
    T ConvertPoint(T& p) const {
        p.Set(Apply(p.x()), Apply(p.y()), Apply(p.z()));
        return p;
    }

private:
    int from_ = 1;
    int to_ = 1;
};

}  // namespace imp
