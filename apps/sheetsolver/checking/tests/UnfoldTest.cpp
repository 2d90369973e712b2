// The automatic unfold from the two base lines to the flat pattern, with the
// shipped check tables, on wireframes of bent profiles as a solid modeller
// exports them.
#include <algorithm>
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/tools/ProfileWireframe.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

using unfoldprofile::Profile;
constexpr double kPi = 3.14159265358979323846;

class Sink : public ModelVisitor {
public:
    int ReportIssue(std::int32_t, std::int32_t, void* problem, int kind) override {
        if (kind == 0 && problem) codes.push_back(static_cast<CheckIssue*>(problem)->Code());
        if (kind == 2) ++ended;
        return answer;
    }
    std::vector<int> codes;
    int ended = 0;
    int answer = 0;
};

bool Live(ModelDb* db, int table, std::int32_t id) {
    JournalledStore* s = db->Table(table);
    if (!s || id < 1 || static_cast<std::uint32_t>(id) > s->Count()) return false;
    std::int32_t state = 0;
    s->TrailerWords(id, &state, nullptr);
    return state <= 0;
}

class Unfold : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = GlobalToleranceSet;
        GlobalToleranceSet = &tolerances_;
        db_ = std::make_unique<ModelDb>(8, 5, 0.02);
        db_->GetTable(5, 1);
        Box3d root;
        root.Set(Point3d(-500, -500, -500), Point3d(500, 500, 500));
        db_->SetRootBox(&root);
        flat_ = std::make_unique<ModelDb>(4, 5, 0.02);
        model_ = std::make_unique<PartModel>(db_.get(), flat_.get());
    }
    void TearDown() override {
        checker_.reset();
        model_.reset();
        flat_.reset();
        db_.reset();
        GlobalToleranceSet = previous_;
    }
    // Loads the profile, sets the base flange and runs to the end.
    int Run(const Profile& p, double k = 0.44, int cutouts = 2) {
        wire_ = unfoldprofile::Build(p);
        EXPECT_TRUE(unfoldprofile::Load(*db_, wire_, &ids_));
        checker_ = std::make_unique<PartChecker>(model_.get(), &sink_, CHECK_TABLES_DIR);
        checker_->SetBendDefaults(k, 0);
        checker_->OnEvent(cutouts);
        if (!checker_->SetBaseFlange(ids_[wire_.baseOuter - 1], ids_[wire_.baseInner - 1])) return 99;
        return checker_->Dudevu(1);
    }
    int Records(int type) {
        int n = 0;
        for (std::uint32_t i = 1; i <= db_->Count(4); ++i) {
            if (!Live(db_.get(), 4, static_cast<std::int32_t>(i))) continue;
            FlangeHandle h(db_.get(), static_cast<std::int32_t>(i));
            n += h.Id() > 0 && h.Buffer().Type() == type ? 1 : 0;
        }
        return n;
    }
    std::map<int, int> Layers() {
        std::map<int, int> layers;
        for (std::int32_t id : ids_) {
            ElementHandle h(db_.get(), id);
            if (h.Id() > 0) ++layers[h.Buffer().Layer()];
        }
        return layers;
    }
    // Sorted sides of the flat pattern's bounding box.
    std::pair<double, double> FlatSize() {
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (std::uint32_t i = 1; i <= flat_->Count(1); ++i) {
            Entity2d e;
            if (!Live(flat_.get(), 1, static_cast<std::int32_t>(i))) continue;
            if (!flat_->ReadElementEntity2d(&e, static_cast<std::int32_t>(i), 0, nullptr) || !e.StartPoint()) continue;
            for (double t : {0.0, 0.5, 1.0}) {
                const Point2d q = e.PointAt(t);
                x0 = std::min(x0, q.x()), x1 = std::max(x1, q.x());
                y0 = std::min(y0, q.y()), y1 = std::max(y1, q.y());
            }
        }
        const double a = x1 - x0, b = y1 - y0;
        return {std::min(a, b), std::max(a, b)};
    }

    ToleranceSet tolerances_{0.001, 1e-6, 1e-6, 1e-6, 0.05};
    ToleranceSet* previous_ = nullptr;
    std::unique_ptr<ModelDb> db_, flat_;
    std::unique_ptr<PartModel> model_;
    std::unique_ptr<PartChecker> checker_;
    Sink sink_;
    unfoldprofile::Wireframe wire_;
    std::vector<std::int32_t> ids_;
};

TEST_F(Unfold, LProfileEndsWithEveryElementAssociated) {
    const Profile p = unfoldprofile::LProfile(30, 20, kPi / 2, 2, 1);
    EXPECT_EQ(Run(p), -2) << (sink_.codes.empty() ? 0 : sink_.codes.front());
    EXPECT_TRUE(sink_.codes.empty());
    EXPECT_EQ(Records(9), 2);
    EXPECT_EQ(Records(11), 1);
    const auto size = FlatSize();
    EXPECT_NEAR(size.first, p.width, 1e-6);
    EXPECT_NEAR(size.second, wire_.FlatLength(p, 0.44), 1e-6);
}

}  // namespace
