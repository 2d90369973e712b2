// Shared fixtures of the checking tests: the tolerance set, a 3D model with
// its bin tree under a part model, a private folder for hand-written check
// tables, writers of the three table formats and an issue sink that records
// what it was shown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/checking/CheckIssue.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"

namespace checktest {

// Records every issue shown and answers with `answer`.
class RecordingSink : public ModelVisitor {
public:
    int ReportIssue(std::int32_t, std::int32_t, void* problem, int kind) override;
    struct Shown {
        int code, messageId, offered, kind, elements;
    };
    std::vector<Shown> shown;
    int answer = 1;
};

// A pcerror.dat record: the message id and the resolution numbers.
struct ErrorEntry {
    int messageId = 2500;
    std::vector<int> resolutions;  // the closing 0 is added
};

class CheckTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the private folder; the path.
    std::string Write(const std::string& name, const std::string& text);
    // pctable1.dat from rows of (key, 48 entries).
    static std::string SituationText(const std::vector<std::pair<std::int32_t, std::vector<int>>>& rows);
    // pctable2.dat from row lines ("T 0 1.01 2.01 0 2 0 3" without the row
    // number); rows are padded to at least `minRows` with rows that end at once.
    static std::string ProcedureText(const std::vector<std::string>& rows, int minRows = 0);
    // pcerror.dat with twenty codes in each range (1000-1019 ... 4000-4019);
    // codes not given get message 2500 and Continue.
    static std::string ErrorText(const std::map<int, ErrorEntry>& entries, bool lf = false);
    // Writes the three tables and makes the checker on them.
    void MakeChecker(const std::string& t1, const std::string& t2, const std::map<int, ErrorEntry>& errors = {});

    // A loose element (in a figure of its own under the current flange).
    std::int32_t Line(const Point3d& a, const Point3d& b);
    std::int32_t Arc(const Point3d& start, const Point3d& centre, const Vector3d& axis);
    std::int32_t Polyline(const std::vector<Point3d>& pts);
    // Whether an element record is live, and the number of live elements.
    bool Live(std::int32_t id) const;
    int LiveElements() const;
    // A live element from a to b.
    bool HasElement(const Point3d& a, const Point3d& b) const;

    ToleranceSet tolerances_{0.001, 1e-6, 1e-6, 1e-6, 0.05};
    ToleranceSet* previous_ = nullptr;
    std::filesystem::path folder_;
    std::unique_ptr<ModelDb> db_;
    std::unique_ptr<ModelDb> flat_;
    std::unique_ptr<PartModel> model_;
    RecordingSink sink_;
    std::unique_ptr<PartChecker> checker_;
};

}  // namespace checktest
