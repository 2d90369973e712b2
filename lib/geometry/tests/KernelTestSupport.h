// Shared fixtures of the geometry kernel tests: a private root folder for the
// debug file, the current tolerance set the application would install, and
// guards that restore the process-wide tolerances after a test changes them.
#pragma once

#include <filesystem>
#include <string>

#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/Vector3d.h"

namespace kernel_test {

// The folder KORVEN_ROOT points at while the tests run.
const std::filesystem::path& TestRoot();

// Installs a tolerance set for one test and puts the previous one back.
class ScopedToleranceSet {
public:
    ScopedToleranceSet(double coord, double angle, double scale, double space, double bulge);
    ~ScopedToleranceSet();
    ToleranceSet& Set() { return set_; }

private:
    ToleranceSet set_;
    ToleranceSet* previous_;
};

// Sets the global coordinate and angle tolerances for one test.
class ScopedGlobalTolerance {
public:
    ScopedGlobalTolerance(double coord, double angle);
    ~ScopedGlobalTolerance();

private:
    double coord_;
    double angle_;
};

// Reads the whole debug file ("" when missing).
std::string ReadDebugFile();
void RemoveDebugFile();

// Component distance for "up to rounding" checks.
inline double Gap(const RealTriple& a, const RealTriple& b) {
    return Distance3d(Point3d(a.x(), a.y(), a.z()), Point3d(b.x(), b.y(), b.z()));
}
inline double Gap2(const RealPair& a, const RealPair& b) {
    return Distance2d(Point2d(a.x(), a.y()), Point2d(b.x(), b.y()));
}

}  // namespace kernel_test
