// Shared helpers of the model database tests: the tolerance set a program
// installs, records read straight from their stores, text captured from a
// dump, a printed seed, and a recording listener of change notices.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/ToleranceSet.h"

class ModelDb;

namespace modeltest {

// Installs a tolerance set (and the value tolerances) for its lifetime and
// puts back whatever was current before.
class ScopedTolerances {
public:
    explicit ScopedTolerances(double coord = 0.001, double angle = 1e-6, double scale = 1e-6, double space = 1e-6,
                              double bulge = 1e-6);
    ~ScopedTolerances();
    ToleranceSet& Set() { return set_; }

private:
    ToleranceSet set_;
    ToleranceSet* previous_;
    double previousCoord_;
    double previousAngle_;
};

// The element, figure and flange records of an id as their stores hold them.
ElementRecord El(ModelDb& db, std::int32_t id);
FigureRecord Fig(ModelDb& db, std::int32_t id);
FlangeRecord Fl(ModelDb& db, std::int32_t id);

// What fn writes to a file, as text.
std::string Capture(const std::function<void(std::FILE*)>& fn);

// A seed from the clock, printed; MODEL_SEED=<seed> replays a run.
unsigned Seed(const char* test);

// Records every change notice as one line.
class RecordingListener : public ModelVisitor {
public:
    explicit RecordingListener(std::int32_t code) { Reset(code); }
    int VisitEntity2d(ModelDb* db, std::int32_t id, const Entity2d* entity, int code) override;
    int VisitEntity3d(ModelDb* db, std::int32_t id, const Entity3d* entity, int code) override;
    int RecordChanged(ModelDb* db, int kind, int table, std::int32_t id, int detail) override;
    std::vector<std::string> lines;
};

// The test fixture every model test uses: tolerances 0.001 and a private
// root folder for anything written to the debug file.
class ModelTest : public ::testing::Test {
protected:
    ScopedTolerances tolerances_;
};

}  // namespace modeltest
