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
        if (kind == 0 && problem) {
            auto* issue = static_cast<CheckIssue*>(problem);
            codes.push_back(issue->Code());
            if (issue->ElementCount() > 0) elements.push_back(*issue->Element(1));
        }
        if (kind == 2) ++ended;
        return answer;
    }
    std::vector<int> codes;
    std::vector<EntityRef> elements;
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
        ids_.clear();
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

struct ProfileCase {
    const char* name;
    Profile profile;
    double k;
};

// Every profile ends with every element associated, one FLANGE record per
// flange and one BEND per bend, and a flat pattern as wide as the part and
// as long as the flanges plus the developed neutral arcs.
TEST_F(Unfold, ProfilesUnfoldToTheHandComputedFlat) {
    const ProfileCase cases[] = {
        {"L 90", unfoldprofile::LProfile(30, 20, kPi / 2, 2, 1), 0.44},
        {"L 90 k 0.3", unfoldprofile::LProfile(30, 20, kPi / 2, 2, 1), 0.3},
        {"L 1 degree", unfoldprofile::LProfile(30, 20, kPi / 180, 2, 1), 0.44},
        {"L 179 degrees", unfoldprofile::LProfile(30, 20, kPi * 179 / 180, 2, 1), 0.44},
        {"L inner convex", unfoldprofile::LProfile(30, 20, -kPi / 2, 3, 1.5), 0.44},
        {"U 120", unfoldprofile::UProfile(15, 40, 25, kPi * 2 / 3, 2, 1), 0.44},
        {"U 120 k 0.5", unfoldprofile::UProfile(15, 40, 25, kPi * 2 / 3, 2, 1), 0.5},
        {"Z", unfoldprofile::ZProfile(15, 30, 20, kPi / 2, 1, 2), 0.44},
        {"hat", unfoldprofile::HatProfile(10, 15, 20, 1.5, 1), 0.44},
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        sink_.codes.clear();
        EXPECT_EQ(Run(c.profile, c.k), -2);
        EXPECT_TRUE(sink_.codes.empty()) << sink_.codes.front();
        EXPECT_EQ(Records(9), static_cast<int>(c.profile.lengths.size()));
        EXPECT_EQ(Records(11), static_cast<int>(c.profile.bends.size()));
        const auto size = FlatSize();
        EXPECT_NEAR(size.first, c.profile.width, 1e-6);
        EXPECT_NEAR(size.second, wire_.FlatLength(c.profile, c.k), 1e-6);
    }
}

// The layer byte of each imported element tells the face and the side it
// was recognised as: 1/2 the outer and inner outline of a flange, 3 a
// thickness line, 6/7 the outer and inner faces of a bend (its arcs).
TEST_F(Unfold, ElementsCarryTheirAssignmentCodes) {
    const Profile p = unfoldprofile::LProfile(30, 20, kPi / 2, 2, 1);
    ASSERT_EQ(Run(p), -2);
    std::map<int, int> expected;
    for (std::size_t i = 0; i < wire_.edges.size(); ++i) {
        const auto& e = wire_.edges[i];
        int layer;
        if (e.arc) {
            // Outer arcs start on the outer face (z = 0 at the first flange's end).
            layer = std::fabs(e.start.z()) < 1e-9 ? 6 : 7;
        } else if (Distance3d(e.start, e.end) == p.thickness && e.start.x() == e.end.x()) {
            layer = 3;
        } else {
            continue;
        }
        ++expected[layer];
    }
    const auto layers = Layers();
    EXPECT_EQ(layers.count(0), 0u);
    EXPECT_EQ(layers.at(3), expected[3]);
    // A line a flange and a bend share is kept twice: the walk that reaches
    // it first keeps the original, the face on the other side gets a copy.
    // The base flange keeps its tangent line; the bend keeps the second
    // flange's, so the bend's faces hold two arcs and one line each.
    EXPECT_EQ(layers.at(6), 3);
    EXPECT_EQ(layers.at(7), 3);
    EXPECT_EQ(layers.at(1), 7);
    EXPECT_EQ(layers.at(2), 7);
    // Copies: one per shared line, partners of their originals.
    int copies = 0;
    for (std::uint32_t i = 1; i <= db_->Count(1); ++i) {
        const std::int32_t id = static_cast<std::int32_t>(i);
        if (!Live(db_.get(), 1, id) || std::find(ids_.begin(), ids_.end(), id) != ids_.end()) continue;
        ElementHandle h(db_.get(), id);
        int mode = 0;
        const std::int32_t partner = h.Buffer().Partner(&mode);
        EXPECT_EQ(h.Buffer().PointMode(), 2);
        ASSERT_GT(partner, 0);
        ElementHandle o(db_.get(), partner);
        EXPECT_EQ(o.Buffer().PointMode(), 3);
        EXPECT_EQ(o.Buffer().Partner(&mode), id);
        ++copies;
    }
    EXPECT_EQ(copies, 4);
}

// Holes: with cut-outs processed every hole becomes a CONTUR under the
// flange's CUT_OT and CUT_IN figures and its elements get codes 4 and 5;
// switched off, the holes stay unassociated and the run ends with -1.
TEST_F(Unfold, CutOutsAreWalkedWhenProcessed) {
    Profile p = unfoldprofile::LProfile(40, 30, kPi / 2, 2, 1);
    p.holes.push_back({0, false, 10, 20, 6, 8});
    p.holes.push_back({1, true, 10, 15, 3, 0});
    const int holeElements = 12 + 6;
    struct Mode {
        int mode;
        int result;
        int cutLayers;
    } modes[] = {{2, -2, holeElements - 6}, {0, -1, 0}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.mode);
        TearDown();
        SetUp();
        sink_.codes.clear();
        EXPECT_EQ(Run(p, 0.44, m.mode), m.result);
        EXPECT_TRUE(sink_.codes.empty()) << sink_.codes.front() << " stage " << checker_->Stage() << " side "
                                         << checker_->SideState() << " at " << checker_->EdgeEnd(0).x() << ","
                                         << checker_->EdgeEnd(0).y() << "," << checker_->EdgeEnd(0).z() << " / "
                                         << checker_->EdgeEnd(1).x() << "," << checker_->EdgeEnd(1).y() << ","
                                         << checker_->EdgeEnd(1).z() << " counts " << checker_->Tables()->Count(0)
                                         << " " << checker_->Tables()->Count(1) << " " << checker_->Tables()->Count(2) << " el "
                                         << (sink_.elements.empty() ? 0 : sink_.elements[0].Table()) << ":"
                                         << (sink_.elements.empty() ? 0 : sink_.elements[0].Id()) << " of " << ids_.size();
        const auto layers = Layers();
        const int cut = (layers.count(4) ? layers.at(4) : 0) + (layers.count(5) ? layers.at(5) : 0);
        EXPECT_EQ(cut, m.cutLayers);
        EXPECT_EQ(layers.count(0) ? layers.at(0) : 0, m.mode == 0 ? holeElements : 0);
        const auto size = FlatSize();
        EXPECT_NEAR(size.second, wire_.FlatLength(p, 0.44), 1e-6);
    }
}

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
