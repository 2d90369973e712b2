// The unit table.
#include "apps/import/readers/UnitConv.h"

#include "platform/core/Ascii.h"

namespace imp {

namespace {

// Names the units and converts lengths by way of millimetres, using two tables that share one
// index order and so must change together.
const char* const kNames[kUnitCount] = {"IN", "MM", "FT", "MI", "M", "KM", "MIL", "UM", "CM", "UIN"};
const double kMillimetres[kUnitCount] = {25.4, 1.0, 304.8, 1609344.0, 1000.0, 1000000.0, 0.0254, 0.001, 10.0, 0.0000254};

bool Valid(int i) { return i >= 0 && i < kUnitCount; }

}  // namespace

const char* UnitName(int index) { return Valid(index) ? kNames[index] : nullptr; }

int UnitIndex(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < kUnitCount; ++i)
        if (plat::EqualsNoCase(name, kNames[i])) return i;
    return -1;
}

double UnitMillimetres(int index) { return Valid(index) ? kMillimetres[index] : 1.0; }

void UnitConv::Set(int from, int to) {
    from_ = Valid(from) ? from : 1;
    to_ = Valid(to) ? to : 1;
}

// Set has already forced both indices into range, so the tables are read unchecked. From inches to
// millimetres, 2 gives 2 * 25.4 / 1.0 = 50.8.
double UnitConv::Apply(double value) const { return value * kMillimetres[from_] / kMillimetres[to_]; }

}  // namespace imp
