// The automatic unfold from the two base lines to the flat pattern, with the
// shipped check tables, on wireframes of bent profiles as a solid modeller
// exports them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/tools/ProfileWireframe.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/detail/FlatPieces.h"
#include "apps/sheetsolver/model/EscapeChecker.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/win/Message.h"

namespace {

using unfoldprofile::Profile;
constexpr double kPi = 3.14159265358979323846;

class Sink : public ModelVisitor {
public:
    static constexpr std::size_t kMaxQuestions = 20;
    int ReportIssue(std::int32_t, std::int32_t, void* problem, int kind) override {
        if (kind == 0 && problem) {
            auto* issue = static_cast<CheckIssue*>(problem);
            codes.push_back(issue->Code());
            if (issue->ElementCount() > 0) elements.push_back(*issue->Element(1));
        }
        if (kind == 2) ++ended;
        kinds.push_back(kind);
        // A question that keeps coming back stops the run instead of
        // spinning: the test then sees it in the codes.
        return codes.size() > kMaxQuestions ? 0 : answer;
    }
    std::vector<int> codes;
    std::vector<EntityRef> elements;
    std::vector<int> kinds;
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
    // What a saved .mdl keeps of a stopped run: the image and the checker's
    // state written to a file, the models and the checker made afresh and
    // read back from it. A factor of 0 or more is set as the bend default
    // before the state loads.
    void SaveAndReload(double thickness, double factor) {
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(db_->WriteImage(f, 2, 1), 1);
        std::fseek(f, 0, SEEK_END);  // the checker block follows the image
        ASSERT_EQ(checker_->SaveState(f, 2), 1);
        ASSERT_EQ(checker_->SaveWalkState(f), 1);
        db_->EndIdMap();
        std::rewind(f);
        checker_.reset();
        model_.reset();
        flat_.reset();
        db_ = std::make_unique<ModelDb>(8, 5, 0.02);
        flat_ = std::make_unique<ModelDb>(4, 5, 0.02);
        const int version = db_->ReadImage(f);
        ASSERT_EQ(version, 2);
        model_ = std::make_unique<PartModel>(db_.get(), flat_.get());
        model_->SetThickness(thickness);
        checker_ = std::make_unique<PartChecker>(model_.get(), &sink_, CHECK_TABLES_DIR);
        if (factor >= 0) checker_->SetBendDefaults(factor, 0);
        ASSERT_EQ(checker_->LoadState(f, version), 1);
        ASSERT_EQ(checker_->LoadWalkState(f), 1);
        std::fclose(f);
    }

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
    int Run(const Profile& p, double k = 0.44, int cutouts = 2, const std::vector<unfoldprofile::Edge>& extra = {}) {
        return RunWire(unfoldprofile::Build(p), k, cutouts, extra);
    }
    // The same for any wireframe whose base lines it names.
    int RunWire(const unfoldprofile::Wireframe& w, double k = 0.44, int cutouts = 2,
                const std::vector<unfoldprofile::Edge>& extra = {}) {
        wire_ = w;
        wire_.edges.insert(wire_.edges.end(), extra.begin(), extra.end());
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
    // The area of the flat pattern's flanges and bends.
    double FlatArea() {
        double area = 0;
        for (std::uint32_t i = 1; i <= flat_->Count(4); ++i) {
            const std::int32_t id = static_cast<std::int32_t>(i);
            if (!Live(flat_.get(), 4, id)) continue;
            {
                FlangeHandle h(flat_.get(), id);
                if (h.Id() <= 0 || (id != 1 && h.Buffer().Parent() == 0)) continue;
            }
            fold_detail::Piece piece;
            if (fold_detail::ReadPiece(flat_.get(), id, &piece)) area += fold_detail::PieceArea(piece);
        }
        return area;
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

    // What the run made of the model, independent of record numbers: every
    // live element's code, point mode and ends, sorted, and the record counts.
    std::vector<std::string> Signature() {
        std::vector<std::string> out;
        char buf[200];
        for (std::uint32_t i = 1; i <= db_->Count(1); ++i) {
            const std::int32_t id = static_cast<std::int32_t>(i);
            if (!Live(db_.get(), 1, id)) continue;
            ElementHandle h(db_.get(), id);
            Entity3d e;
            h.GetEntity(&e, 0);
            std::snprintf(buf, sizeof buf, "%d %d %.6f %.6f %.6f %.6f %.6f %.6f", h.Buffer().Layer(),
                          h.Buffer().PointMode(), e.StartPoint()->x(), e.StartPoint()->y(), e.StartPoint()->z(),
                          e.EndPoint()->x(), e.EndPoint()->y(), e.EndPoint()->z());
            out.push_back(buf);
        }
        std::sort(out.begin(), out.end());
        out.push_back("flanges " + std::to_string(Records(9)) + " bends " + std::to_string(Records(11)));
        const auto size = FlatSize();
        std::snprintf(buf, sizeof buf, "flat %.6f %.6f", size.first, size.second);
        out.push_back(buf);
        // The flat's material: its outline less its holes.
        std::snprintf(buf, sizeof buf, "flat area %.3f", FlatArea());
        out.push_back(buf);
        return out;
    }
    // The raw bytes of every ELEMENT, FIGURE and FLANGE record with its state.
    std::string Tables() {
        std::string out;
        for (int table : {1, 2, 4}) {
            JournalledStore* st = db_->Table(table);
            if (!st) continue;
            for (std::uint32_t i = 1; i <= st->Count(); ++i) {
                std::uint8_t b[64] = {};
                st->Read(b, static_cast<std::int32_t>(i));
                out.append(reinterpret_cast<const char*>(b), sizeof b);
                std::int32_t state = 0;
                st->TrailerWords(static_cast<std::int32_t>(i), &state, nullptr);
                out += std::to_string(state);
            }
        }
        return out;
    }

    ToleranceSet tolerances_{0.001, 1e-6, 1e-6, 1e-6, 0.05};
    ToleranceSet* previous_ = nullptr;
    // The scripted user: each question is answered with Delete where
    // offered, else Continue, else Ignore; the run ends, no question comes
    // more than a few times, and the judge looks at the part it made. Then
    // the same part with a save and a load at every stop the run makes: it
    // resumes to the model of the run without a stop.
    void EndsAndResumes(const unfoldprofile::Wireframe& w, double thickness, int cutouts,
                        const std::vector<unfoldprofile::Edge>& extra, const std::function<void()>& judge) {
        constexpr int kMaxAnswers = 6;
        auto answerOf = [](const CheckIssue* issue) {
            for (int bit : {CheckIssue::kDelete, CheckIssue::kContinue, CheckIssue::kIgnore})
                if (issue && issue->Offers(bit)) return bit;
            return 0;
        };
        // Without a stop.
        TearDown();
        SetUp();
        sink_.codes.clear();
        sink_.answer = 0;
        int result = RunWire(w, 0.44, cutouts, extra);
        ASSERT_NE(result, 99) << "the base lines are refused";
        int answers = 0;
        while (result == 0 && answers < kMaxAnswers) {
            const int bit = answerOf(checker_->Tables()->Issue());
            if (!bit) break;
            ++answers;
            result = checker_->Dudevu(bit);
        }
        ASSERT_NE(result, 0) << "the run did not end; questions " << ::testing::PrintToString(sink_.codes);
        // With the cut-outs off no check of leftover lines runs.
        EXPECT_EQ(result, cutouts == 0 ? -1 : -2) << ::testing::PrintToString(sink_.codes);
        judge();
        const std::vector<std::string> straight = Signature();
        const std::vector<int> questions = sink_.codes;

        // With a save and a load at every stop.
        TearDown();
        SetUp();
        sink_.codes.clear();
        result = RunWire(w, 0.44, cutouts, extra);
        int stops = 0;
        while (result == 0 && stops < kMaxAnswers) {
            ++stops;
            ASSERT_NO_FATAL_FAILURE(SaveAndReload(thickness, 0.44));
            checker_->OnEvent(cutouts);
            const std::size_t asked = sink_.codes.size();
            result = checker_->Dudevu(2048);
            if (result != 0) break;
            // The resumed run asks the question it was saved at once more.
            ASSERT_EQ(sink_.codes.size(), asked + 1);
            EXPECT_EQ(sink_.codes.back(), sink_.codes[asked - 1]);
            const int bit = answerOf(checker_->Tables()->Issue());
            if (!bit) break;
            result = checker_->Dudevu(bit);
        }
        EXPECT_EQ(stops, answers);
        EXPECT_EQ(Signature(), straight) << "questions without a stop " << ::testing::PrintToString(questions)
                                         << ", with " << ::testing::PrintToString(sink_.codes);
    }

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
        EXPECT_TRUE(sink_.codes.empty()) << sink_.codes.front();
        const auto layers = Layers();
        const int cut = (layers.count(4) ? layers.at(4) : 0) + (layers.count(5) ? layers.at(5) : 0);
        EXPECT_EQ(cut, m.cutLayers);
        EXPECT_EQ(layers.count(0) ? layers.at(0) : 0, m.mode == 0 ? holeElements : 0);
        const auto size = FlatSize();
        EXPECT_NEAR(size.second, wire_.FlatLength(p, 0.44), 1e-6);
    }
}

// A duplicated line stops the run with 1001 at its vertex; a trial of
// Delete changes nothing; Delete resumes there and the run ends with the
// model of the clean part. The thickness line's vertex needs no change of
// face; the side line's vertex opens a bend, so the decision taken after
// the resumed analysis must still move the walk on.
TEST_F(Unfold, DuplicateLineStopsAndDeleteResumes) {
    const Profile p = unfoldprofile::UProfile(15, 30, 20, kPi / 2, 2, 1);
    ASSERT_EQ(Run(p), -2);
    const std::vector<std::string> clean = Signature();
    struct Case {
        const char* what;
        Point3d start, end;
        int stage;
        Point3d at;
        bool byHand;  // the user deletes the element shown, then presses Delete
    } cases[] = {
        {"thickness line at the base flange's corner", Point3d(p.width, 0, 0), Point3d(p.width, 0, 1), 1,
         Point3d(p.width, 0, 0), false},
        {"side line up to the first bend", Point3d(0, 0, 0), Point3d(0, 15, 0), 2, Point3d(0, 15, 0), false},
        {"side line deleted by hand", Point3d(0, 0, 0), Point3d(0, 15, 0), 2, Point3d(0, 15, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        sink_.codes.clear();
        sink_.elements.clear();
        unfoldprofile::Edge dup;
        dup.start = c.start;
        dup.end = c.end;
        sink_.answer = 0;
        ASSERT_EQ(Run(p, 0.44, 2, {dup}), 0);
        ASSERT_EQ(sink_.codes, std::vector<int>{1001});
        EXPECT_EQ(sink_.elements.size(), 1u);
        EXPECT_EQ(checker_->Stage(), c.stage);
        EXPECT_NEAR(Distance3d(checker_->EdgeEnd(0), c.at), 0.0, 1e-12);

        if (c.byHand) {
            db_->DeleteEntity(sink_.elements.front().Id(), 1);
        } else {
            const std::string before = Tables();
            checker_->Simulate(4);
            EXPECT_EQ(Tables(), before) << "a trial only shows what it would do";
        }

        sink_.answer = 1;
        EXPECT_EQ(checker_->Dudevu(4), -2);
        EXPECT_EQ(sink_.codes, std::vector<int>{1001}) << "Delete answers the issue: it is not asked again";
        EXPECT_EQ(Signature(), clean);
    }
}

// "2016 Dangling Geometry" came back after every answer: the
// answer was taken for a new start, which re-ran the cut-out pass, and that
// pass set the answer back to "ask".
TEST_F(Unfold, AStrayElementIsDeletedOrIgnoredByItsAnswer) {
    const Profile p = unfoldprofile::LProfile(30, 20, kPi / 2, 2, 1);
    unfoldprofile::Edge stray;
    stray.start = Point3d(10, 10, 10);
    stray.end = Point3d(15, 15, 15);
    struct Case {
        const char* what;
        int answer;
        int cutOutEvent;  // 0: none; else the cut-out mode switched to before the answer
        bool strayLeft;
    } cases[] = {
        {"Delete", CheckIssue::kDelete, 0, false},
        {"Ignore", CheckIssue::kIgnore, 0, true},
        {"Delete after the cut-outs were switched to thin", CheckIssue::kDelete, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        sink_.codes.clear();
        sink_.elements.clear();
        sink_.answer = 0;
        ASSERT_EQ(Run(p, 0.44, 2, {stray}), 0);
        ASSERT_EQ(sink_.codes, std::vector<int>{2016});
        ASSERT_EQ(sink_.elements.size(), 1u);
        const std::int32_t strayId = sink_.elements.front().Id();
        if (c.cutOutEvent) checker_->OnEvent(c.cutOutEvent);
        sink_.answer = 1;
        const int result = checker_->Dudevu(c.answer);
        EXPECT_EQ(sink_.codes, std::vector<int>{2016}) << "the answer settles the issue: it is not asked again";
        EXPECT_EQ(result, -2);
        EXPECT_EQ(Live(db_.get(), 1, strayId), c.strayLeft);
        EXPECT_EQ(Records(9), 2);
        EXPECT_EQ(Records(11), 1);
    }
}

// Undo flanges gives back the wireframe as it was imported: the copies of
// split lines go, every element loses its code, partner, links and flat
// twin, and no figure or FLANGE record is left.
TEST_F(Unfold, UndoFlangesGivesBackTheImportedWireframe) {
    Profile p = unfoldprofile::UProfile(15, 30, 20, kPi / 2, 2, 1);
    p.holes.push_back({1, false, 10, 15, 4, 4});
    wire_ = unfoldprofile::Build(p);
    ASSERT_TRUE(unfoldprofile::Load(*db_, wire_, &ids_));
    auto state = [&]() {
        std::vector<std::string> out;
        for (std::uint32_t i = 1; i <= db_->Count(1); ++i) {
            const std::int32_t id = static_cast<std::int32_t>(i);
            if (!Live(db_.get(), 1, id)) continue;
            ElementHandle h(db_.get(), id);
            const ElementRecord& r = h.Buffer();
            int mode = 0;
            char buf[240];
            Entity3d e;
            h.GetEntity(&e, 0);
            std::snprintf(buf, sizeof buf, "%d: %d %d %d %d %u %u %u %d %.6f %.6f %.6f %.6f %.6f %.6f", id, r.Layer(),
                          r.PointMode(), r.Partner(&mode), r.Reversed(), r.Prev().Raw(), r.Next().Raw(),
                          r.Parent().Raw(), r.Ref(), e.StartPoint()->x(), e.StartPoint()->y(), e.StartPoint()->z(),
                          e.EndPoint()->x(), e.EndPoint()->y(), e.EndPoint()->z());
            out.push_back(buf);
        }
        return out;
    };
    const std::vector<std::string> imported = state();
    checker_ = std::make_unique<PartChecker>(model_.get(), &sink_, CHECK_TABLES_DIR);
    ASSERT_TRUE(checker_->SetBaseFlange(ids_[wire_.baseOuter - 1], ids_[wire_.baseInner - 1]));
    ASSERT_EQ(checker_->Dudevu(1), -2);
    ASSERT_GT(db_->Count(1), ids_.size());
    // The marker points a vertex may get went on living as
    // points of the wireframe.
    ASSERT_TRUE(checker_->Tables()->AddMarkerPoints(2, 0).Id() > 0);
    EXPECT_EQ(checker_->Check(nullptr), 1);
    EXPECT_EQ(state(), imported);
    EXPECT_EQ(Records(9) + Records(11), 0);
    for (std::uint32_t i = 1; i <= db_->Count(2); ++i) EXPECT_FALSE(Live(db_.get(), 2, static_cast<std::int32_t>(i)));
    EXPECT_EQ(checker_->Stage(), 0);
    // And the same lines unfold again to the same part.
    ASSERT_TRUE(checker_->SetBaseFlange(ids_[wire_.baseOuter - 1], ids_[wire_.baseInner - 1]));
    EXPECT_EQ(checker_->Dudevu(1), -2);
    EXPECT_EQ(Records(9), 3);
}

namespace {

// A curve in the words of the judges below: its kind and its points, four
// places each, no -0.
std::string Words(const char* kind, std::initializer_list<Point3d> points) {
    std::string out = kind;
    char buf[40];
    for (const Point3d& q : points) {
        for (double v : {q.x(), q.y(), q.z()}) {
            const double r = std::round(v * 1e4) / 1e4;
            std::snprintf(buf, sizeof buf, " %.4f", r == 0 ? 0.0 : r);
            out += buf;
        }
    }
    return out;
}

// The wireframe as its generator wrote it, sorted, read from the edges and
// never from the model.
std::vector<std::string> DrawnWire(const unfoldprofile::Wireframe& w) {
    std::vector<std::string> out;
    for (const auto& e : w.edges)
        out.push_back(e.arc ? Words("A", {e.start, e.end, e.centre}) : Words("L", {e.start, e.end}));
    std::sort(out.begin(), out.end());
    return out;
}

// The live elements of a model in the same words, with every trace of an
// unfold named: a code, a partner, a flat twin, a figure or a neighbour.
std::vector<std::string> LiveWire(ModelDb* db) {
    std::vector<std::string> out;
    for (std::uint32_t i = 1; i <= db->Count(1); ++i) {
        const std::int32_t id = static_cast<std::int32_t>(i);
        if (!Live(db, 1, id)) continue;
        ElementHandle h(db, id);
        const ElementRecord& r = h.Buffer();
        Entity3d e;
        if (!h.GetEntity(&e, 0) || !e.StartPoint()) {
            out.push_back("unreadable " + std::to_string(id));
            continue;
        }
        const Point3d s = *e.StartPoint();
        const Point3d t = e.EndPoint() ? *e.EndPoint() : s;
        std::string line = e.Type() >= Entity3d::ARC_LP && e.Center() ? Words("A", {s, t, *e.Center()})
                           : e.Type() == Entity3d::POINT               ? Words("P", {s})
                                                                       : Words("L", {s, t});
        int mode = 0;
        if (r.Layer() != 0) line += " code " + std::to_string(r.Layer());
        if (r.PointMode() >= 2 || r.Partner(&mode) > 0) line += " paired";
        if (r.Ref() != 0) line += " twin";
        if (r.Parent().Index() != 0 || r.Prev().Index() != 0 || r.Next().Index() != 0) line += " linked";
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

int LiveRecords(ModelDb* db, int table) {
    int n = 0;
    JournalledStore* s = db->Table(table);
    for (std::uint32_t i = 1; s && i <= s->Count(); ++i) n += Live(db, table, static_cast<std::int32_t>(i)) ? 1 : 0;
    return n;
}

// The first live figure of a type holding at least one element.
std::int32_t FigureOfType(ModelDb* db, int type) {
    for (std::uint32_t i = 1; i <= db->Count(2); ++i) {
        const std::int32_t id = static_cast<std::int32_t>(i);
        if (!Live(db, 2, id)) continue;
        FigureHandle h(db, id);
        if (h.Id() <= 0 || h.Buffer().Type() != type) continue;
        h.Release(0);
        int dir = 0;
        if (db->ContourFirst(id, &dir) > 0) return id;
    }
    return 0;
}

}  // namespace

// Undo flanges after markers and split lines the unfold left inside a
// flange: the markers go, the line that follows a marker in its figure and
// whose copy goes is kept (it is the user's line), and so is a point the
// user drew there.
TEST_F(Unfold, UndoFlangesKeepsTheUsersLinesAndPointsBesideMarkers) {
    Profile p = unfoldprofile::UProfile(15, 30, 20, kPi / 2, 2, 1);
    p.holes.push_back({1, false, 10, 15, 4, 4});
    wire_ = unfoldprofile::Build(p);
    ASSERT_TRUE(unfoldprofile::Load(*db_, wire_, &ids_));
    checker_ = std::make_unique<PartChecker>(model_.get(), &sink_, CHECK_TABLES_DIR);
    ASSERT_TRUE(checker_->SetBaseFlange(ids_[wire_.baseOuter - 1], ids_[wire_.baseInner - 1]));
    ASSERT_EQ(checker_->Dudevu(1), -2);
    const std::int32_t border = FigureOfType(db_.get(), 14);
    ASSERT_GT(border, 0);
    // A line split at a marker: its copy in the figure, then the user's
    // point, the marker and the original.
    std::int32_t line = 0;
    for (std::int32_t id : ids_) {
        ElementHandle h(db_.get(), id);
        Entity3d e;
        if (h.Id() > 0 && h.Buffer().PointMode() < 2 && h.GetEntity(&e, 0) && e.Type() == Entity3d::LINE) {
            line = id;
            break;
        }
    }
    ASSERT_GT(line, 0);
    Entity3d e;
    ASSERT_EQ(db_->ReadElementEntity3d(&e, line, 0, nullptr), 1);
    std::int32_t none = 0;
    db_->SetCurrent(&none, &none, &none);
    const std::int32_t copy = db_->AddElement3d(e, 2, 0);
    ASSERT_GT(copy, 0);
    {
        ElementHandle c(db_.get(), copy);
        c.Buffer().SetPartner(2, line);
    }
    {
        ElementHandle l(db_.get(), line);
        l.Buffer().SetPartner(3, copy);
    }
    ASSERT_TRUE(checker_->MoveItem(1, copy, 0, 2, border));
    const Point3d drawn(3, 4, 5);
    {
        Entity3d point;
        point.SetPoint(drawn);
        db_->SetCurrent(&none, &none, &none);
        const std::int32_t user = db_->AddElement3d(point, 1, 0);
        ASSERT_GT(user, 0);
        ASSERT_TRUE(checker_->MoveItem(1, user, 0, 2, border));
    }
    const EntityRef marker = checker_->Tables()->AddMarkerPoints(2, 0);
    ASSERT_GT(marker.Id(), 0);
    ASSERT_TRUE(checker_->MoveItem(1, marker.Id(), 0, 2, border));
    ASSERT_TRUE(checker_->MoveItem(1, line, 0, 2, border));

    EXPECT_EQ(checker_->Check(nullptr), 1);
    std::vector<std::string> expected = DrawnWire(wire_);
    expected.push_back(Words("P", {drawn}));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(LiveWire(db_.get()), expected);
    EXPECT_EQ(LiveRecords(db_.get(), 2), 0);
    EXPECT_EQ(LiveRecords(db_.get(), 4), 0);
}

// Saved while stopped on an issue, loaded into a fresh model and resumed
// with 2048, the run ends with the model an uninterrupted run makes: an
// open profile, and a tube stopped in its last flange, whose closing join
// with the bend the base flange opened comes after the load.
TEST_F(Unfold, SaveStoppedLoadAndResumeEndLikeAnUninterruptedRun) {
    const Profile u = unfoldprofile::UProfile(15, 30, 20, kPi / 2, 2, 1);
    const Profile tube = unfoldprofile::TubeProfile(30, 20, 2, 1);
    struct Case {
        const char* what;
        Profile profile;
        Point3d start, end;  // the duplicated line
    } cases[] = {
        {"U, a second thickness line", u, Point3d(u.width, 0, 0), Point3d(u.width, 0, 1)},
        // Stopped inside the first flange at the vertex that opens
        // the first bend; the resumed run made a bend of 180 degrees.
        {"U, a second side line up to the first bend", u, Point3d(0, 0, 0), Point3d(0, 15, 0)},
        {"tube, a second side line of the last flange", tube, Point3d(0, 33, 3), Point3d(0, 33, 23)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        sink_.codes.clear();
        const Profile& p = c.profile;
        unfoldprofile::Edge dup;
        dup.start = c.start;
        dup.end = c.end;
        sink_.answer = 1;
        ASSERT_EQ(Run(p, 0.44, 2, {dup}), -2);
        EXPECT_EQ(sink_.codes, std::vector<int>{1001});
        const std::vector<std::string> uninterrupted = Signature();

        TearDown();
        SetUp();
        sink_.codes.clear();
        sink_.answer = 0;
        ASSERT_EQ(Run(p, 0.44, 2, {dup}), 0);
        ASSERT_NO_FATAL_FAILURE(SaveAndReload(p.thickness, -1));
        sink_.answer = 1;
        EXPECT_EQ(checker_->Dudevu(2048), -2);
        EXPECT_EQ(Signature(), uninterrupted);
    }
}

// Journalling and the listeners of both models are as they were after a
// base-flange setting, a run that stops, a run that ends and an undo.
TEST_F(Unfold, JournalAndListenersAreRestoredOnEveryWayOut) {
    const Profile p = unfoldprofile::UProfile(15, 30, 20, kPi / 2, 2, 1);
    wire_ = unfoldprofile::Build(p);
    unfoldprofile::Edge dup;
    dup.start = Point3d(p.width, 0, 0);
    dup.end = Point3d(p.width, 0, 1);
    wire_.edges.push_back(dup);
    ASSERT_TRUE(unfoldprofile::Load(*db_, wire_, &ids_));
    Sink window;
    model_->SetWindow(&window);  // the model listens to both databases
    db_->EnableJournal(1);
    flat_->EnableJournal(1);
    auto same = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(db_->Listener(), model_.get());
        EXPECT_EQ(flat_->Listener(), model_.get());
        EXPECT_EQ(db_->EnableJournal(1), 1);
        EXPECT_EQ(flat_->EnableJournal(1), 1);
    };
    checker_ = std::make_unique<PartChecker>(model_.get(), &sink_, CHECK_TABLES_DIR);
    ASSERT_TRUE(checker_->SetBaseFlange(ids_[wire_.baseOuter - 1], ids_[wire_.baseInner - 1]));
    same("base flange");
    ASSERT_EQ(checker_->Dudevu(1), 0);
    same("stopped");
    EXPECT_EQ(model_->Checker(), checker_.get()) << "edits made while the issue is shown reach the checker";
    sink_.answer = 1;
    ASSERT_EQ(checker_->Dudevu(4), -2);
    same("ended");
    EXPECT_EQ(checker_->Check(nullptr), 1);
    same("undone");
    model_->SetWindow(nullptr);
}

// An element deleted while an issue is shown leaves the situation classes;
// Continue then runs on without it. The sink is asked only about edits that
// touch what the recognised faces hold: a loose element deleted is not one
// (the change warning came up for it), an element added is.
TEST_F(Unfold, EditWhileAnIssueIsShownReachesTheChecker) {
    const Profile p = unfoldprofile::UProfile(15, 30, 20, kPi / 2, 2, 1);
    unfoldprofile::Edge dup;
    dup.start = Point3d(p.width, 0, 0);
    dup.end = Point3d(p.width, 0, 1);
    ASSERT_EQ(Run(p, 0.44, 2, {dup}), 0);
    ASSERT_EQ(sink_.codes, std::vector<int>{1001});
    const std::int32_t duplicate = sink_.elements.front().Id();
    const int before = checker_->Member(2, 1, 0);
    ASSERT_EQ(before, 2) << "both lines are members of class 2";
    checker_->Tables()->SetCount(2, before);
    sink_.kinds.clear();
    db_->DeleteEntity(duplicate, 1);
    EXPECT_EQ(std::find(sink_.kinds.begin(), sink_.kinds.end(), 1), sink_.kinds.end())
        << "a loose element deleted is no change the issue stands on";
    EXPECT_EQ(model_->ChangeLevel(0), 0);
    EXPECT_EQ(checker_->Tables()->Count(2), before - 1);
    for (int i = 1; i <= checker_->Tables()->Count(2); ++i) {
        const std::int32_t m = checker_->Member(2, i);
        EXPECT_NE(EntityRef::FromRaw(static_cast<std::uint32_t>(m)).Id(), duplicate);
        EXPECT_NE(m < 0 ? -m : m, duplicate);
    }
    sink_.answer = 1;
    sink_.codes.clear();
    EXPECT_EQ(checker_->Dudevu(1), -2);
    EXPECT_TRUE(sink_.codes.empty());

    // Stopped again on a stray: an element added while it is shown is heard.
    TearDown();
    SetUp();
    unfoldprofile::Edge stray;
    stray.start = Point3d(10, 10, 10);
    stray.end = Point3d(15, 15, 15);
    sink_.codes.clear();
    sink_.answer = 0;
    ASSERT_EQ(Run(p, 0.44, 2, {stray}), 0);
    ASSERT_EQ(sink_.codes, std::vector<int>{2016});
    sink_.kinds.clear();
    Entity3d added;
    added.SetLine(Point3d(-40, -40, -40), Point3d(-30, -40, -40));
    std::int32_t none = 0;
    db_->SetCurrent(&none, &none, &none);
    ASSERT_GT(db_->AddElement3d(added, 1, 1), 0);
    EXPECT_NE(std::find(sink_.kinds.begin(), sink_.kinds.end(), 1), sink_.kinds.end());
    EXPECT_EQ(model_->ChangeLevel(0), 3);
    EXPECT_EQ(model_->ChangeLevel(1), 3);
}

// The stray of a 2016 deleted by hand while the issue is shown
// asks nothing, and Ignore then finishes the run without it.
TEST_F(Unfold, AStrayDeletedByHandWhileItsIssueIsShownAsksNothing) {
    const Profile p = unfoldprofile::LProfile(30, 20, kPi / 2, 2, 1);
    unfoldprofile::Edge stray;
    stray.start = Point3d(10, 10, 10);
    stray.end = Point3d(15, 15, 15);
    ASSERT_EQ(Run(p, 0.44, 2, {stray}), 0);
    ASSERT_EQ(sink_.codes, std::vector<int>{2016});
    const std::int32_t strayId = sink_.elements.front().Id();
    sink_.kinds.clear();
    ASSERT_EQ(db_->DeleteEntity(strayId, 1), 1);
    EXPECT_TRUE(sink_.kinds.empty()) << "no refresh, so no change warning";
    sink_.answer = 1;
    EXPECT_EQ(checker_->Dudevu(CheckIssue::kIgnore), -2);
    EXPECT_EQ(sink_.codes, std::vector<int>{2016});
    EXPECT_FALSE(Live(db_.get(), 1, strayId));
    EXPECT_EQ(Records(9), 2);
}

// With a visitor, Check reports the geometry no flange took: here the
// walls of a hole left alone with cut-outs off.
TEST_F(Unfold, CheckReportsTheGeometryOfNoFlange) {
    Profile p = unfoldprofile::LProfile(40, 30, kPi / 2, 2, 1);
    p.holes.push_back({0, false, 10, 20, 6, 8});
    ASSERT_EQ(Run(p, 0.44, 0), -1);
    class Collect : public ModelVisitor {
    public:
        int VisitElement(ModelDb*, std::int32_t id, ElementRecord*, void*, int) override {
            ids.push_back(id);
            return 2;
        }
        std::vector<std::int32_t> ids;
    } collect;
    EXPECT_EQ(checker_->Check(&collect), 1);
    std::vector<std::int32_t> loose;
    for (std::int32_t id : ids_) {
        ElementHandle h(db_.get(), id);
        if (h.Buffer().Layer() == 0) loose.push_back(id);
    }
    std::sort(collect.ids.begin(), collect.ids.end());
    EXPECT_EQ(collect.ids, loose);
    EXPECT_EQ(loose.size(), 12u);
    EXPECT_EQ(Records(9), 2) << "reporting changes nothing";
}

// Cut-outs written without thickness lines unfold with cut-out mode 6:
// drawn on both faces, and (an endless 2003 "only one face of the
// sheet has geometry") drawn on one face only, on a flange or on the
// flange after a bend.
TEST_F(Unfold, ThinCutOutsAreWalkedInModeSix) {
    struct Case {
        const char* what;
        int flange, face;
        bool round;
        int walls;  // elements of the drawing that become the hole's walls
    } cases[] = {
        {"both faces", 0, 0, false, 8},
        {"outer face only", 0, 1, false, 4},
        {"inner face only", 0, 2, false, 4},
        {"outer face only, second flange", 1, 1, false, 4},
        {"round, inner face only", 1, 2, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        sink_.codes.clear();
        Profile p = unfoldprofile::LProfile(40, 30, kPi / 2, 2, 1);
        unfoldprofile::Hole h{c.flange, c.round, 10, 15, c.round ? 3.0 : 6.0, 8, true};
        h.face = c.face;
        p.holes.push_back(h);
        EXPECT_EQ(Run(p, 0.44, 6), -2) << (sink_.codes.empty() ? 0 : sink_.codes[0]) << " stage "
                                       << checker_->Stage() << " side " << checker_->SideState();
        EXPECT_TRUE(sink_.codes.empty());
        const auto layers = Layers();
        EXPECT_EQ(layers.count(0), 0u) << "every line of the drawing is taken";
        EXPECT_EQ((layers.count(4) ? layers.at(4) : 0) + (layers.count(5) ? layers.at(5) : 0), c.walls);
        const auto size = FlatSize();
        EXPECT_NEAR(size.second, wire_.FlatLength(p, 0.44), 1e-6);
    }
}

// Esc during a run, confirmed, stops it with 0 and no issue; the next run
// goes on from where it stopped to the end.
TEST_F(Unfold, EscStopsTheRunAndContinueFinishesIt) {
    class Confirm : public EscapeChecker {
    public:
        int Progress(int kind, std::int32_t) override {
            asked = kind;
            return 1;
        }
        int asked = 0;
    } esc;
    tolerances_.SetAbortCheck(&esc);
    const Profile p = unfoldprofile::UProfile(15, 30, 20, kPi / 2, 2, 1);
    wire_ = unfoldprofile::Build(p);
    ASSERT_TRUE(unfoldprofile::Load(*db_, wire_, &ids_));
    checker_ = std::make_unique<PartChecker>(model_.get(), &sink_, CHECK_TABLES_DIR);
    ASSERT_TRUE(checker_->SetBaseFlange(ids_[wire_.baseOuter - 1], ids_[wire_.baseInner - 1]));
    win::MSG msg;
    win::PeekMessage(&msg, nullptr, 0, 0, win::PM_NOREMOVE);  // the thread's queue, as on Windows
    ASSERT_TRUE(win::PostMessage(nullptr, win::WM_KEYDOWN, 27, 0));
    EXPECT_EQ(checker_->Dudevu(1), 0);
    EXPECT_EQ(esc.asked, 2169) << "the stop is confirmed first";
    EXPECT_TRUE(sink_.codes.empty());
    EXPECT_GE(checker_->Stage(), 1);
    EXPECT_EQ(checker_->Dudevu(1), -2);
    EXPECT_EQ(Records(9), 3);
    tolerances_.SetAbortCheck(nullptr);
}

TEST_F(Unfold, LProfileEndsWithEveryElementAssociated) {
    const Profile p = unfoldprofile::LProfile(30, 20, kPi / 2, 2, 1);
    EXPECT_EQ(Run(p), -2) << (sink_.codes.empty() ? 0 : sink_.codes.front());
    // The finished flat keeps its bins for the windows, not the box table
    // it was laid out under.
    EXPECT_NE(flat_->TreeList(), nullptr);
    EXPECT_EQ(flat_->MaxMin(), nullptr);
    EXPECT_TRUE(sink_.codes.empty());
    EXPECT_EQ(Records(9), 2);
    EXPECT_EQ(Records(11), 1);
    const auto size = FlatSize();
    EXPECT_NEAR(size.first, p.width, 1e-6);
    EXPECT_NEAR(size.second, wire_.FlatLength(p, 0.44), 1e-6);
}

// A section closed on itself: the walk goes round the ring, and the last
// bend, opened from the base flange and never walked, is reached again from
// the other side. Its two halves are joined into one bend, the ring is cut
// at that bend's tangent line on the base flange, and the flat is one strip:
// every flange and every bend once.
TEST_F(Unfold, ClosedSectionsUnfoldToOneStrip) {
    Profile triangle = unfoldprofile::TubeProfile(25, 25, 1.5, 1);
    triangle.lengths = {25, 25, 25};
    triangle.bends = {{2 * kPi / 3, 1.5}, {2 * kPi / 3, 1.5}, {2 * kPi / 3, 1.5}};
    // An L-shaped section: five corners turn one way and one the other.
    Profile ell = triangle;
    ell.lengths = {34, 14, 15, 15, 14, 34};
    ell.bends = {{kPi / 2, 2}, {kPi / 2, 2}, {-kPi / 2, 2}, {kPi / 2, 2}, {kPi / 2, 2}, {kPi / 2, 2}};
    const Profile inside = unfoldprofile::TubeProfile(30, 20, 2, 1);
    Profile outside = inside;  // the outer face on the inside of the tube
    for (auto& b : outside.bends) b.angle = -b.angle;
    struct Case {
        const char* name;
        Profile profile;
        int otherSide;  // 1: the base lines are the side lines at x = width
        double k;
    } cases[] = {
        {"tube", inside, 0, 0.44},
        {"tube walked the other way round", inside, 1, 0.44},
        {"tube k 0.3", inside, 0, 0.3},
        {"tube outer face inside", outside, 0, 0.44},
        {"triangle", triangle, 0, 0.44},
        {"L-shaped section", ell, 0, 0.44},
        {"L-shaped section walked the other way round", ell, 1, 0.44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        sink_.codes.clear();
        wire_ = unfoldprofile::Build(c.profile);
        ids_.clear();
        ASSERT_TRUE(unfoldprofile::Load(*db_, wire_, &ids_));
        checker_ = std::make_unique<PartChecker>(model_.get(), &sink_, CHECK_TABLES_DIR);
        checker_->SetBendDefaults(c.k, 0);
        checker_->OnEvent(2);
        ASSERT_TRUE(checker_->SetBaseFlange(ids_[wire_.baseOuter - 1 + c.otherSide],
                                            ids_[wire_.baseInner - 1 + c.otherSide]));
        EXPECT_EQ(checker_->Dudevu(1), -2);
        EXPECT_TRUE(sink_.codes.empty()) << sink_.codes.front();
        const int n = static_cast<int>(c.profile.lengths.size());
        EXPECT_EQ(Records(9), n);
        EXPECT_EQ(Records(11), n);
        // Every face line and arc is on a face for good: no tentative codes.
        for (const auto& [layer, count] : Layers()) EXPECT_TRUE(layer == 1 || layer == 2 || layer == 6 || layer == 7) << layer;
        const auto size = FlatSize();
        EXPECT_NEAR(size.first, c.profile.width, 1e-6);
        EXPECT_NEAR(size.second, wire_.FlatLength(c.profile, c.k), 1e-6);
    }
}

}  // namespace

// A slot as wide as the sheet is thick, drawn without thickness lines: the
// line across its end is as long as a thickness line but lies in the face.
// It was taken as crossing the sheet, and the cut-out walk stopped at once
// with questions that came back for ever (3001, 3002).
TEST_F(Unfold, ASlotAsWideAsTheSheetIsThickUnfoldsWithoutThicknessLines) {
    for (int face : {0, 1, 2}) {
        for (bool across : {false, true}) {
            SCOPED_TRACE(std::string("face ") + std::to_string(face) + (across ? " across" : " along"));
            TearDown();
            SetUp();
            sink_.codes.clear();
            Profile p = unfoldprofile::LProfile(40, 30, kPi / 2, 2, 2);
            p.width = 50;
            unfoldprofile::Hole h;
            h.flange = 0;
            h.u = 25, h.v = 20;
            h.a = across ? 2 : 15;  // along the width
            h.b = across ? 15 : 2;  // along the flange
            h.thin = true;
            h.face = face;
            p.holes.push_back(h);
            const int result = Run(p, 0.44, 6);
            EXPECT_EQ(result, -2) << ::testing::PrintToString(sink_.codes);
            EXPECT_TRUE(sink_.codes.empty()) << ::testing::PrintToString(sink_.codes);
            const auto size = FlatSize();
            EXPECT_NEAR(size.first, p.width, 1e-6);
            EXPECT_NEAR(size.second, wire_.FlatLength(p, 0.44), 1e-6);
            EXPECT_NEAR(FlatArea(), p.width * wire_.FlatLength(p, 0.44) - 30, 1e-6);
        }
    }
}

namespace {

// A part a shop meets, drawn at random from a seed: L, U, Z, hat or tube,
// any thickness and inside radius, holes with thickness lines, without
// them on both faces or on one face only, and sometimes a line drawn twice
// or a stray line. The cut-out mode follows the holes.
struct ShopPart {
    Profile profile;
    int cutouts = 2;
    std::vector<unfoldprofile::Edge> extra;
    std::string what;
};

ShopPart MakeShopPart(unsigned seed) {
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    ShopPart part;
    const double ts[] = {0.5, 1.0, 1.5, 2.0, 3.0};
    const double t = ts[pick(5)];
    const double r = t * uniform(0.5, 3.0);
    auto len = [&]() { return std::round(uniform(12.0, 50.0)); };
    const int kind = pick(5);
    static const char* kinds[] = {"L", "U", "Z", "hat", "tube"};
    std::ostringstream what;
    what << "seed " << seed << ": " << kinds[kind] << " t " << t << " r " << r;
    Profile& p = part.profile;
    switch (kind) {
    case 0: {
        // Any angle a press brake bends, not only the square one.
        const double angle = (pick(2) ? 1 : -1) * kPi * uniform(0.2, 0.8);
        p = unfoldprofile::LProfile(len(), len(), angle, r, t);
        what << " angle " << angle;
        break;
    }
    case 1: p = unfoldprofile::UProfile(len(), len(), len(), kPi / 2, r, t); break;
    case 2: p = unfoldprofile::ZProfile(len(), len(), len(), kPi / 2, r, t); break;
    case 3: p = unfoldprofile::HatProfile(len(), len(), len(), r, t); break;
    default: p = unfoldprofile::TubeProfile(len(), len(), r, t); break;
    }
    p.width = std::round(uniform(20.0, 70.0));
    bool thin = false, thick = false;
    const int holes = pick(3);
    for (int i = 0; i < holes; ++i) {
        unfoldprofile::Hole h;
        h.flange = pick(static_cast<int>(p.lengths.size()));
        const double l = p.lengths[static_cast<std::size_t>(h.flange)];
        h.round = pick(2) == 0;
        h.a = h.round ? uniform(1.0, std::min(p.width, l) / 8) : uniform(2.0, p.width / 4);
        h.b = h.round ? 0.0 : uniform(2.0, l / 4);
        const double ha = h.round ? h.a : h.a / 2, hb = h.round ? h.a : h.b / 2;
        // Each hole in its own quarter of the width, clear of the edges.
        const double u0 = (i == 0 ? 0.0 : 0.5) * p.width;
        h.u = std::round(uniform(u0 + ha + 2, u0 + p.width / 2 - ha - 2) * 10) / 10;
        h.v = std::round(uniform(hb + 2, l - hb - 2) * 10) / 10;
        const int style = pick(3);
        h.thin = style != 0;
        h.face = style == 2 ? 1 + pick(2) : 0;
        (h.thin ? thin : thick) = true;
        p.holes.push_back(h);
        what << " hole(" << h.flange << (h.round ? " round" : " rect") << (h.thin ? " thin" : "") << " face "
             << h.face << ")";
    }
    part.cutouts = thin ? 6 : thick ? 2 : (pick(2) ? 2 : 0);
    // A fault to stop at: a line of the drawing twice, or a stray line.
    const int fault = pick(6);
    if (fault <= 1) {
        const unfoldprofile::Wireframe w = unfoldprofile::Build(p);
        std::vector<unfoldprofile::Edge> lines;
        for (const auto& e : w.edges)
            if (!e.arc) lines.push_back(e);
        part.extra.push_back(lines[static_cast<std::size_t>(pick(static_cast<int>(lines.size())))]);
        what << " a line twice";
    } else if (fault == 2) {
        unfoldprofile::Edge stray;
        stray.start = Point3d(-30, -30, -30);
        stray.end = Point3d(-20, -25, -30);
        part.extra.push_back(stray);
        what << " a stray line";
    } else if (fault == 3) {
        const unfoldprofile::Wireframe w = unfoldprofile::Build(p);
        if (!p.holes.empty()) {
            // A hole's line or arc drawn twice: an edge the part without
            // its holes does not have.
            Profile plain = p;
            plain.holes.clear();
            const unfoldprofile::Wireframe bare = unfoldprofile::Build(plain);
            std::vector<unfoldprofile::Edge> holeEdges;
            for (const auto& e : w.edges) {
                bool outline = false;
                for (const auto& b : bare.edges)
                    outline = outline || (b.arc == e.arc && Distance3d(b.start, e.start) < 1e-9 &&
                                          Distance3d(b.end, e.end) < 1e-9);
                if (!outline) holeEdges.push_back(e);
            }
            part.extra.push_back(holeEdges[static_cast<std::size_t>(pick(static_cast<int>(holeEdges.size())))]);
            what << " a hole's edge twice";
        }
    }
    part.what = what.str();
    return part;
}

// The flat of a profile, from its own flanges and bends: the straight
// lengths and each bend's arc on the neutral axis.
std::pair<double, double> HandFlat(const Profile& p, double k) {
    double length = 0;
    for (double l : p.lengths) length += l;
    for (const auto& b : p.bends) length += std::fabs(b.angle) * (b.radius + k * p.thickness);
    return {std::min(length, p.width), std::max(length, p.width)};
}

}  // namespace

// Every shop part ends under the scripted user with the flat of its
// flanges and bends, and resumes from every stop to the same model.
TEST_F(Unfold, ShopPartsEndAndResumeFromEveryStopToTheSameFlat) {
    constexpr unsigned kSeeds = 120;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        const ShopPart part = MakeShopPart(seed);
        SCOPED_TRACE(part.what);
        const Profile& p = part.profile;
        EndsAndResumes(unfoldprofile::Build(p), p.thickness, part.cutouts, part.extra, [&] {
            const auto hand = HandFlat(p, 0.44);
            const auto flat = FlatSize();
            EXPECT_NEAR(flat.first, hand.first, 1e-6 * hand.second);
            EXPECT_NEAR(flat.second, hand.second, 1e-6 * hand.second);
        });
    }
}

// Undo flanges after the unfold of any shop part, with the markers of a
// vertex left in a flange, gives back the wireframe the generator drew and
// nothing of the unfold; the part then unfolds again to the same flat.
TEST_F(Unfold, ShopPartsUndoToTheirDrawnWireframeAndUnfoldAgain) {
    constexpr unsigned kSeeds = 60;
    int judged = 0;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        const ShopPart part = MakeShopPart(seed);
        SCOPED_TRACE(part.what);
        TearDown();
        SetUp();
        sink_.codes.clear();
        sink_.answer = 0;
        // The other face's copies of a thin cut-out are made without a mark
        // and stay as lines of the wireframe: such parts are left out here.
        const auto& holes = part.profile.holes;
        if (std::any_of(holes.begin(), holes.end(), [](const unfoldprofile::Hole& h) { return h.thin; })) continue;
        const unfoldprofile::Wireframe w = unfoldprofile::Build(part.profile);
        const int expected = part.cutouts == 0 ? -1 : -2;
        const int first = RunWire(w, 0.44, part.cutouts);
        // A part that asks the user is judged by the other rounds.
        if (first != expected || !sink_.codes.empty()) continue;
        ++judged;
        const auto flat = FlatSize();
        const int flanges = Records(9), bends = Records(11);
        const std::int32_t border = FigureOfType(db_.get(), 14);
        ASSERT_GT(border, 0);
        const EntityRef marker = checker_->Tables()->AddMarkerPoints(2, 0);
        ASSERT_GT(marker.Id(), 0);
        ASSERT_TRUE(checker_->MoveItem(1, marker.Id(), 0, 2, border));
        EXPECT_EQ(checker_->Check(nullptr), 1);
        EXPECT_EQ(LiveWire(db_.get()), DrawnWire(w));
        EXPECT_EQ(LiveRecords(db_.get(), 2), 0);
        EXPECT_EQ(LiveRecords(db_.get(), 4), 0);
        checker_->OnEvent(part.cutouts);
        ASSERT_TRUE(checker_->SetBaseFlange(ids_[w.baseOuter - 1], ids_[w.baseInner - 1]));
        EXPECT_EQ(checker_->Dudevu(1), expected);
        EXPECT_TRUE(sink_.codes.empty()) << ::testing::PrintToString(sink_.codes);
        EXPECT_EQ(Records(9), flanges);
        EXPECT_EQ(Records(11), bends);
        const auto again = FlatSize();
        EXPECT_NEAR(again.first, flat.first, 1e-6 * flat.second);
        EXPECT_NEAR(again.second, flat.second, 1e-6 * flat.second);
    }
    EXPECT_GE(judged, static_cast<int>(kSeeds) / 4);
}

// The walk kept after the image is outside input when it is read back: cut
// short anywhere or damaged at random, it is passed over or read without
// harm, the part itself always loads, and a resume from what was read
// still ends.
TEST_F(Unfold, ADamagedWalkTailIsPassedOverAndThePartStillLoads) {
    const Profile p = unfoldprofile::UProfile(15, 30, 20, kPi / 2, 2, 1);
    unfoldprofile::Edge dup;
    dup.start = Point3d(0, 0, 0);
    dup.end = Point3d(0, 15, 0);
    ASSERT_EQ(Run(p, 0.44, 2, {dup}), 0);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(db_->WriteImage(f, 2, 1), 1);
    std::fseek(f, 0, SEEK_END);
    ASSERT_EQ(checker_->SaveState(f, 2), 1);
    const long tailAt = std::ftell(f);
    ASSERT_EQ(checker_->SaveWalkState(f), 1);
    db_->EndIdMap();
    std::string bytes;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<char>(c));
    std::fclose(f);
    ASSERT_GT(bytes.size(), static_cast<std::size_t>(tailAt) + 100);

    auto load = [&](const std::string& image, int* resumed) {
        checker_.reset();
        model_.reset();
        flat_.reset();
        db_ = std::make_unique<ModelDb>(8, 5, 0.02);
        flat_ = std::make_unique<ModelDb>(4, 5, 0.02);
        std::FILE* g = std::tmpfile();
        std::fwrite(image.data(), 1, image.size(), g);
        std::rewind(g);
        EXPECT_EQ(db_->ReadImage(g), 2);
        model_ = std::make_unique<PartModel>(db_.get(), flat_.get());
        model_->SetThickness(p.thickness);
        checker_ = std::make_unique<PartChecker>(model_.get(), &sink_, CHECK_TABLES_DIR);
        EXPECT_EQ(checker_->LoadState(g, 2), 1);
        const int ok = checker_->LoadWalkState(g);
        std::fclose(g);
        if (resumed) {
            sink_.codes.clear();
            sink_.answer = 1;
            *resumed = checker_->Dudevu(2048);
            // Answered as the user would: Delete where offered.
            for (int n = 0; n < 6 && *resumed == 0; ++n) {
                const CheckIssue* issue = checker_->Tables()->Issue();
                if (!issue || !issue->Offers(CheckIssue::kDelete)) break;
                *resumed = checker_->Dudevu(CheckIssue::kDelete);
            }
        }
        return ok;
    };
    EXPECT_EQ(load(bytes.substr(0, static_cast<std::size_t>(tailAt)), nullptr), 1) << "no tail: an older image";
    for (std::size_t n = static_cast<std::size_t>(tailAt) + 1; n < bytes.size(); n += 7) {
        int resumed = 0;
        EXPECT_EQ(load(bytes.substr(0, n), &resumed), 1) << "cut at " << n;
        EXPECT_LE(sink_.codes.size(), Sink::kMaxQuestions + 1) << "cut at " << n;
    }
    std::mt19937 rng(87);
    for (int round = 0; round < 40; ++round) {
        std::string damaged = bytes;
        const std::size_t at =
            static_cast<std::size_t>(tailAt) + rng() % (bytes.size() - static_cast<std::size_t>(tailAt));
        damaged[at] = static_cast<char>(rng());
        int resumed = 0;
        EXPECT_EQ(load(damaged, &resumed), 1) << "damaged at " << at;
        EXPECT_LE(sink_.codes.size(), Sink::kMaxQuestions + 1) << "damaged at " << at;
    }
}
namespace {

// A part bent from a plate, as a solid modeller exports its wireframe: the
// base's flat face [0, A] x [0, B] (outer face z = 0, inner z = t) with tabs
// on its edges, each a bend and a wall over its own span of the edge. Along
// a tab the base ends at the bend's tangent line; beside it the base ends
// there too (a tab as wide as its edge, or the corner relief of a box, or
// a notch) or reaches out past it, with a relief slot either side of the
// tab. Edges run round the base with the outward normal n and the
// direction d = n x z, so a positive angle bends a tab up.
struct TrayTab {
    int edge = 0;  // 0 y = B, 1 x = A, 2 y = 0, 3 x = 0
    double s0 = 0, s1 = 0;
    double angle = 0, radius = 1, length = 10;
    // A lip after the wall: its own bend (the other way, so it turns out
    // from the part) and length; none when its length is 0.
    double lipAngle = 0, lipLength = 0;
};

// A hole through the base, round (radius a) or a rectangle (a x b), with
// thickness lines, or without them on both faces or on one (1 the outer
// face, 2 the inner).
struct TrayHole {
    double x = 0, y = 0, a = 0, b = 0;
    bool round = false, thin = false;
    int face = 0;
};

struct TrayPart {
    double A = 50, B = 40, t = 1;
    double reach = 0, slot = 0;  // the base past the tangent line, relief slot width
    std::vector<TrayTab> tabs;
    std::vector<TrayHole> holes;
    std::string what;
};

struct TrayEdgeFrame {
    Point3d o;
    Vector3d d, n;
    double length;
};

TrayEdgeFrame TrayFrame(const TrayPart& p, int edge) {
    switch (edge) {
    case 0: return {Point3d(0, p.B, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), p.A};
    case 1: return {Point3d(p.A, p.B, 0), Vector3d(0, -1, 0), Vector3d(1, 0, 0), p.B};
    case 2: return {Point3d(p.A, 0, 0), Vector3d(-1, 0, 0), Vector3d(0, -1, 0), p.A};
    default: return {Point3d(0, 0, 0), Vector3d(0, 1, 0), Vector3d(-1, 0, 0), p.B};
    }
}

Point3d TrayPoint(const TrayPart& p, int edge, double s, double y, double z) {
    const TrayEdgeFrame f = TrayFrame(p, edge);
    return f.o + f.d * s + f.n * y + Vector3d(0, 0, z);
}

struct TrayCorner {
    Point3d at;  // on the outer face
    int tab;     // the segment from here on is the tangent line of this tab, else -1
};

// The base outline on its outer face, edge by edge from the corner at the
// start of edge 0.
std::vector<TrayCorner> TrayOutline(const TrayPart& p) {
    std::vector<TrayCorner> out;
    auto add = [&](int e, double s, double y, int tab) {
        const Point3d q = TrayPoint(p, e, s, y, 0);
        if (!out.empty() && Distance3d(out.back().at, q) < 1e-12) {
            if (tab >= 0) out.back().tab = tab;
            return;
        }
        out.push_back({q, tab});
    };
    for (int e = 0; e < 4; ++e) {
        const double L = TrayFrame(p, e).length;
        std::vector<int> tabs;
        for (int i = 0; i < static_cast<int>(p.tabs.size()); ++i)
            if (p.tabs[static_cast<std::size_t>(i)].edge == e) tabs.push_back(i);
        std::sort(tabs.begin(), tabs.end(), [&](int a, int b) {
            return p.tabs[static_cast<std::size_t>(a)].s0 < p.tabs[static_cast<std::size_t>(b)].s0;
        });
        const double y = tabs.empty() ? 0 : p.reach;
        add(e, 0, 0, -1);
        add(e, 0, y, -1);
        for (int i : tabs) {
            const TrayTab& t = p.tabs[static_cast<std::size_t>(i)];
            if (y > 0) {
                add(e, t.s0 - p.slot, y, -1);
                add(e, t.s0 - p.slot, 0, -1);
            }
            add(e, t.s0, 0, i);
            add(e, t.s1, 0, -1);
            if (y > 0) {
                add(e, t.s1 + p.slot, 0, -1);
                add(e, t.s1 + p.slot, y, -1);
            }
        }
        add(e, L, y, -1);
    }
    if (out.size() > 1 && Distance3d(out.back().at, out.front().at) < 1e-12) out.pop_back();
    return out;
}

// The base outline in the plane of the base, for the hand area.
std::vector<Point2d> TrayPolygon(const TrayPart& p) {
    std::vector<Point2d> out;
    for (const TrayCorner& c : TrayOutline(p)) out.push_back(Point2d(c.at.x(), c.at.y()));
    return out;
}

// The flat of the part worked out from its own flanges and bends: the base
// outline, and each tab's width times its bend's arc on the neutral axis
// and its wall.
double TrayHandArea(const TrayPart& p, double k) {
    const std::vector<Point2d> poly = TrayPolygon(p);
    double a = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Point2d& u = poly[i];
        const Point2d& v = poly[(i + 1) % poly.size()];
        a += u.x() * v.y() - v.x() * u.y();
    }
    a = std::fabs(a) / 2;
    for (const TrayTab& t : p.tabs) {
        a += (t.s1 - t.s0) * (std::fabs(t.angle) * (t.radius + k * p.t) + t.length);
        if (t.lipLength > 0) a += (t.s1 - t.s0) * (std::fabs(t.lipAngle) * (t.radius + k * p.t) + t.lipLength);
    }
    for (const TrayHole& h : p.holes) a -= h.round ? kPi * h.a * h.a : h.a * h.b;
    return a;
}

unfoldprofile::Wireframe TrayWire(const TrayPart& p) {
    unfoldprofile::Wireframe w;
    auto line = [&](const Point3d& a, const Point3d& b) {
        unfoldprofile::Edge e;
        e.start = a, e.end = b;
        w.edges.push_back(e);
        return static_cast<int>(w.edges.size());
    };
    auto arc = [&](const Point3d& start, const Point3d& centre, const Vector3d& axis, const Point3d& end) {
        unfoldprofile::Edge e;
        e.arc = true;
        e.start = start, e.centre = centre, e.axis = axis, e.end = end;
        w.edges.push_back(e);
    };
    const double t = p.t;
    const std::vector<TrayCorner> c = TrayOutline(p);
    const std::size_t n = c.size();
    for (std::size_t i = 0; i < n; ++i) {
        const TrayCorner& a = c[i];
        const TrayCorner& b = c[(i + 1) % n];
        const Point3d pa = a.at, pb = b.at;
        const Vector3d up(0, 0, t);
        const int outer = line(pa, pb);
        const int inner = line(pa + up, pb + up);
        if (a.tab < 0 && w.baseOuter == 0) w.baseOuter = outer, w.baseInner = inner;
        // A thickness line where the base's end faces meet each other or a
        // bend's side face across the line; none where a tab on a corner
        // turns the base's end face into the side face of its bend.
        const TrayCorner& before = c[(i + n - 1) % n];
        bool thickness = true;
        if ((a.tab >= 0) != (before.tab >= 0)) {
            const int tab = a.tab >= 0 ? a.tab : before.tab;
            const TrayEdgeFrame f = TrayFrame(p, p.tabs[static_cast<std::size_t>(tab)].edge);
            const Point3d along = (a.tab >= 0 ? before.at : b.at) - pa;
            thickness = std::fabs(along.x() * f.d.x() + along.y() * f.d.y()) > 1e-9;
        }
        if (thickness) line(pa, pa + up);
    }
    for (const TrayTab& tab : p.tabs) {
        const TrayEdgeFrame f = TrayFrame(p, tab.edge);
        auto at = [&](double s, double y, double z) { return f.o + f.d * s + f.n * y + Vector3d(0, 0, z); };
        auto rot = [](double y, double z, double a, double* oy, double* oz) {
            const double ry = y * std::cos(a) - z * std::sin(a), rz = y * std::sin(a) + z * std::cos(a);
            *oy = ry, *oz = rz;
        };
        // The cross-section from the tangent line on the base, as the
        // profile wireframes walk it: the bend's centre on the inside, the
        // straight length from its end.
        double ey = 0, ez = 0, dy = 1, dz = 0;
        std::vector<std::pair<double, double>> steps{{tab.angle, tab.length}};
        if (tab.lipLength > 0) steps.push_back({tab.lipAngle, tab.lipLength});
        for (std::size_t k = 0; k < steps.size(); ++k) {
            const double a = steps[k].first, L = steps[k].second, r = tab.radius;
            const double ny = -dz, nz = dy;
            const double iy0 = ey + ny * t, iz0 = ez + nz * t;
            const double cy = a > 0 ? ey + ny * (r + t) : ey - ny * r, cz = a > 0 ? ez + nz * (r + t) : ez - nz * r;
            double oy, oz, iy, iz;
            rot(ey - cy, ez - cz, a, &oy, &oz);
            oy += cy, oz += cz;
            rot(iy0 - cy, iz0 - cz, a, &iy, &iz);
            iy += cy, iz += cz;
            rot(dy, dz, a, &dy, &dz);
            const double fy = oy + dy * L, fz = oz + dz * L, gy = iy + dy * L, gz = iz + dz * L;
            const bool last = k + 1 == steps.size();
            for (double s : {tab.s0, tab.s1}) {
                arc(at(s, ey, ez), at(s, cy, cz), f.d * a, at(s, oy, oz));
                arc(at(s, iy0, iz0), at(s, cy, cz), f.d * a, at(s, iy, iz));
                line(at(s, oy, oz), at(s, fy, fz));
                line(at(s, iy, iz), at(s, gy, gz));
                if (last) line(at(s, fy, fz), at(s, gy, gz));
            }
            line(at(tab.s0, oy, oz), at(tab.s1, oy, oz));
            line(at(tab.s0, iy, iz), at(tab.s1, iy, iz));
            line(at(tab.s0, fy, fz), at(tab.s1, fy, fz));
            line(at(tab.s0, gy, gz), at(tab.s1, gy, gz));
            ey = fy, ez = fz;
        }
    }
    for (const TrayHole& h : p.holes) {
        std::vector<double> faces{0.0, t};
        if (h.thin && h.face == 1) faces = {0.0};
        if (h.thin && h.face == 2) faces = {t};
        if (h.round) {
            for (double z : faces) {
                const Point3d c(h.x, h.y, z), a(h.x + h.a, h.y, z), b(h.x - h.a, h.y, z);
                arc(a, c, Vector3d(0, 0, kPi), b);
                arc(b, c, Vector3d(0, 0, kPi), a);
            }
            if (!h.thin) {
                line(Point3d(h.x + h.a, h.y, 0), Point3d(h.x + h.a, h.y, t));
                line(Point3d(h.x - h.a, h.y, 0), Point3d(h.x - h.a, h.y, t));
            }
        } else {
            const double xs[4] = {h.x - h.a / 2, h.x + h.a / 2, h.x + h.a / 2, h.x - h.a / 2};
            const double ys[4] = {h.y - h.b / 2, h.y - h.b / 2, h.y + h.b / 2, h.y + h.b / 2};
            for (double z : faces)
                for (int k = 0; k < 4; ++k)
                    line(Point3d(xs[k], ys[k], z), Point3d(xs[(k + 1) % 4], ys[(k + 1) % 4], z));
            if (!h.thin)
                for (int k = 0; k < 4; ++k) line(Point3d(xs[k], ys[k], 0), Point3d(xs[k], ys[k], t));
        }
    }
    return w;
}

// Plates with 1 to 8 tabs narrower than or as wide as their edges, with
// and without relief slots, and boxes with corner reliefs, drawn from a
// seed; any thickness and radius, tabs bent up or down.
TrayPart MakeTrayPart(unsigned seed) {
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    TrayPart p;
    const double ts[] = {0.5, 1.0, 1.5, 2.0, 3.0};
    p.t = ts[pick(5)];
    const double r = std::round(p.t * uniform(0.5, 3.0) * 100) / 100;
    p.A = std::round(uniform(40, 120));
    p.B = std::round(uniform(40, 120));
    std::ostringstream what;
    what << "seed " << seed << ": ";
    const int kind = pick(3);
    if (kind == 0) {
        // A box: a wall on every edge, bent up square, short of the corners.
        const double c = std::round(uniform(1, 4) * p.t * 10) / 10;
        const double h = std::round(uniform(8, 30));
        for (int e = 0; e < 4; ++e) {
            const double L = e % 2 ? p.B : p.A;
            p.tabs.push_back({e, c, L - c, kPi / 2, r, h});
        }
        what << "box corner relief " << c;
    } else {
        // A plate: tabs in their own places along the edges.
        const bool relief = kind == 2;
        if (relief) {
            p.slot = std::round(uniform(1, 3) * p.t * 10) / 10;
            p.reach = std::round(uniform(0.3, 1.0) * (r + p.t) * 100) / 100;
        }
        const int count = 1 + pick(8);
        // A tab as wide as its edge only on two opposite edges, and only
        // without relief slots (the base does not reach past its bend there).
        const bool wide = !relief && pick(3) == 0;
        std::vector<std::vector<std::pair<double, double>>> taken(4);
        int made = 0;
        for (int tries = 0; made < count && tries < 200; ++tries) {
            const int e = pick(4);
            const double L = e % 2 ? p.B : p.A;
            TrayTab tab;
            tab.edge = e;
            tab.radius = r;
            tab.angle = (pick(3) ? 1 : -1) * kPi * uniform(0.25, 0.5);
            tab.length = std::round(uniform(6, 30));
            if (wide && made == 0 && (e == 0 || e == 2)) {
                tab.s0 = 0, tab.s1 = L;
            } else {
                const double margin = 2 + p.slot;
                const double width = std::round(uniform(5, std::max(6.0, L / 3)));
                tab.s0 = std::round(uniform(margin, std::max(margin, L - margin - width)));
                tab.s1 = tab.s0 + width;
                if (tab.s1 > L - margin) continue;
            }
            bool clear = true;
            for (const auto& [a, b] : taken[static_cast<std::size_t>(e)])
                if (tab.s0 < b + 2 + 2 * p.slot && tab.s1 > a - 2 - 2 * p.slot) clear = false;
            // A wide tab spans its corners: the edges beside keep theirs clear.
            for (const TrayTab& o : p.tabs)
                if (o.s0 == 0 && std::abs(o.edge - e) % 2 == 1 && tab.s0 == 0) clear = false;
            if (!clear) continue;
            taken[static_cast<std::size_t>(e)].push_back({tab.s0, tab.s1});
            p.tabs.push_back(tab);
            ++made;
        }
        what << "plate " << p.tabs.size() << " tabs" << (relief ? " relief slots" : "") << (wide ? " a wide tab" : "");
    }
    // Lips turned out from some walls.
    int lips = 0;
    for (TrayTab& tab : p.tabs)
        if (pick(3) == 0) {
            tab.lipAngle = (tab.angle > 0 ? -1 : 1) * kPi * uniform(0.25, 0.5);
            tab.lipLength = std::round(uniform(4, 15));
            ++lips;
        }
    if (lips) what << " " << lips << " lips";
    // Holes through the base, one in each half.
    const int holes = pick(3);
    for (int i = 0; i < holes; ++i) {
        TrayHole h;
        h.round = pick(2) == 0;
        h.a = h.round ? std::round(uniform(1, std::min(p.A, p.B) / 10) * 10) / 10 : std::round(uniform(2, p.A / 5));
        h.b = h.round ? 0 : std::round(uniform(2, p.B / 3));
        const double ha = h.round ? h.a : h.a / 2, hb = h.round ? h.a : h.b / 2;
        const double x0 = i == 0 ? 0 : p.A / 2;
        h.x = std::round(uniform(x0 + ha + 3, x0 + p.A / 2 - ha - 3) * 10) / 10;
        h.y = std::round(uniform(hb + 3, p.B - hb - 3) * 10) / 10;
        const int style = pick(3);
        h.thin = style != 0;
        h.face = style == 2 ? 1 + pick(2) : 0;
        p.holes.push_back(h);
        what << " hole(" << (h.round ? "round" : "rect") << (h.thin ? " thin" : "") << " face " << h.face << ")";
    }
    what << " t " << p.t << " r " << r << " base " << p.A << " x " << p.B;
    p.what = what.str();
    return p;
}

}  // namespace

// The automatic unfold of plates with tabs and of boxes, answered by the
// scripted user: each run ends, its flat has the area of the part's base
// and of its tabs' bends and walls, and a part saved at every stop resumes
// to the same model.
TEST_F(Unfold, TraysEndAndResumeFromEveryStopToTheAreaOfTheirFlanges) {
    constexpr unsigned kSeeds = 60;
    unsigned first = 1;
    if (const char* s = std::getenv("UNFOLD_TRAY_SEED")) first = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    // Seeds that failed once (a slot as wide as the sheet is thick), then
    // the run's own.
    std::vector<unsigned> seeds = {326, 384, 511, 749};
    for (unsigned seed = first; seed < first + kSeeds; ++seed) seeds.push_back(seed);
    for (unsigned seed : seeds) {
        const TrayPart part = MakeTrayPart(seed);
        SCOPED_TRACE(part.what);
        const unfoldprofile::Wireframe w = TrayWire(part);
        // A fault to stop at: a line of the drawing twice, or a stray line.
        std::vector<unfoldprofile::Edge> extra;
        if (seed % 4 == 0) {
            std::vector<unfoldprofile::Edge> lines;
            for (const auto& e : w.edges)
                if (!e.arc) lines.push_back(e);
            extra.push_back(lines[seed % lines.size()]);
        } else if (seed % 4 == 1) {
            unfoldprofile::Edge stray;
            stray.start = Point3d(-30, -30, -30);
            stray.end = Point3d(-20, -25, -30);
            extra.push_back(stray);
        }
        bool thin = false;
        for (const TrayHole& h : part.holes) thin = thin || h.thin;
        EndsAndResumes(w, part.t, thin ? 6 : 2, extra, [&] {
            const double hand = TrayHandArea(part, 0.44);
            EXPECT_NEAR(FlatArea(), hand, 1e-6 * hand);
            std::size_t bends = part.tabs.size();
            for (const TrayTab& tab : part.tabs) bends += tab.lipLength > 0 ? 1 : 0;
            EXPECT_EQ(Records(11), static_cast<int>(bends));
        });
        if (::testing::Test::HasFailure()) {
            std::printf("UNFOLD_TRAY_SEED=%u fails: %s\n", seed, part.what.c_str());
            return;
        }
    }
}

// Every issue of the shipped issue table offers an answer, its first
// resolution among them; a critical one, a disconnected vertex and tables
// that ran away offer no Continue, which on the unchanged part would only
// meet the same situation again.
TEST(IssueTable, EveryCriticalIssueOffersOnlyAnswersThatLeadSomewhere) {
    const std::string path = std::string(CHECK_TABLES_DIR) + "/pcerror.dat";
    int critical = 0;
    for (int base : {1000, 2000, 3000, 4000}) {
        for (int code = base; code < base + 20; ++code) {
            CheckIssue issue(path);
            int first = 0;
            if (!issue.Load(code, &first)) continue;
            SCOPED_TRACE(code);
            EXPECT_NE(issue.OfferedResolutions(), 0);
            EXPECT_TRUE(issue.Offers(first) || first == CheckIssue::kClose);
            if ((code >= 3000 && code < 4000) || code == 2001 || code == 2002 ||
                code == CheckTableEngine::kRunawayIssue) {
                ++critical;
                EXPECT_FALSE(issue.Offers(CheckIssue::kContinue));
                EXPECT_NE(first, CheckIssue::kContinue);
            }
        }
    }
    EXPECT_GE(critical, 10) << "every critical row was read";
}

namespace {

// A construction line drawn from a corner of the part: from one end of a
// random edge, in a random direction, 3 to 15 long.
unfoldprofile::Edge LineFromAVertex(const unfoldprofile::Wireframe& w, std::mt19937& rng) {
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    const unfoldprofile::Edge& from = w.edges[rng() % w.edges.size()];
    unfoldprofile::Edge stray;
    stray.start = rng() % 2 ? from.start : from.end;
    // The straight edges at that vertex, as directions away from it.
    std::vector<Vector3d> at;
    for (const auto& e : w.edges) {
        if (e.arc) continue;
        if (Distance3d(e.start, stray.start) < 1e-9) at.push_back(e.end - e.start);
        else if (Distance3d(e.end, stray.start) < 1e-9) at.push_back(e.start - e.end);
    }
    Vector3d d;
    const int how = static_cast<int>(rng() % 3);
    do {
        if (how == 0 || at.size() < 2) {
            d = Vector3d(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        } else {
            // In the plane of two of the edges there: on a face, or beside it.
            const Vector3d& a = at[rng() % at.size()];
            const Vector3d& b = at[rng() % at.size()];
            const double s = how == 1 ? uniform(0, 1) : uniform(-1, 1);
            d = a * (s / a.Length()) + b * (uniform(-1, 1) / b.Length());
        }
    } while (d.Length() < 0.2);
    d = d * (uniform(3.0, 15.0) / d.Length());
    stray.end = Point3d(stray.start.x() + d.x(), stray.start.y() + d.y(), stray.start.z() + d.z());
    return stray;
}

}  // namespace

// Hats, Zs and tubes with a construction line from any of their vertices:
// the line is said as a stray and offered for deletion, and once it is
// deleted the unfold goes on to the flat of the part without it.
TEST_F(Unfold, ALineFromAnyVertexIsAStrayAndTheUnfoldGoesOn) {
    const unsigned kSeeds = std::getenv("UNFOLD_VERTEX_SEED") ? 1 : 120;
    unsigned from = 1;
    if (const char* s = std::getenv("UNFOLD_VERTEX_SEED")) from = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    for (unsigned seed = from; seed < from + kSeeds; ++seed) {
        std::mt19937 rng(seed * 7919u);
        const ShopPart part = MakeShopPart(seed);
        const Profile& p = part.profile;
        const double t = p.thickness;
        const unfoldprofile::Wireframe w = unfoldprofile::Build(p);
        const unfoldprofile::Edge stray = LineFromAVertex(w, rng);
        SCOPED_TRACE(::testing::Message() << part.what << " from (" << stray.start.x() << ", " << stray.start.y()
                                          << ", " << stray.start.z() << ") to (" << stray.end.x() << ", "
                                          << stray.end.y() << ", " << stray.end.z() << ")");
        EndsAndResumes(w, t, part.cutouts, {stray}, [&] {
            const auto hand = HandFlat(p, 0.44);
            const auto flat = FlatSize();
            EXPECT_NEAR(flat.first, hand.first, 1e-6 * hand.second);
            EXPECT_NEAR(flat.second, hand.second, 1e-6 * hand.second);
            EXPECT_TRUE(std::find(sink_.codes.begin(), sink_.codes.end(), 3001) == sink_.codes.end() &&
                        std::find(sink_.codes.begin(), sink_.codes.end(), 3002) == sink_.codes.end() &&
                        std::find(sink_.codes.begin(), sink_.codes.end(), 2003) == sink_.codes.end())
                << ::testing::PrintToString(sink_.codes);
        });
        if (::testing::Test::HasFailure()) {
            std::printf("UNFOLD_VERTEX_SEED=%u fails\n", seed);
            return;
        }
    }
}

// A part saved at a stop inside its first flange, read back without the
// walk kept after the image (an older file, or a tail that did not pass):
// the block alone serves, and the run resumes to the flat of the run
// without a stop.
TEST_F(Unfold, AStopInTheFirstFlangeResumesFromTheBlockAloneToTheSameFlat) {
    const Profile p = unfoldprofile::UProfile(15, 30, 20, kPi / 2, 2, 1);
    const unfoldprofile::Wireframe w = unfoldprofile::Build(p);
    for (int which : {0, 1, 2}) {
        SCOPED_TRACE(which);
        // A line of the first flange drawn twice, or a stray at its corner.
        unfoldprofile::Edge extra;
        extra.start = Point3d(0, 0, 0);
        extra.end = which == 0 ? Point3d(0, 15, 0) : which == 1 ? Point3d(20, 0, 0) : Point3d(-4, -3, 0);
        TearDown();
        SetUp();
        sink_.codes.clear();
        int result = RunWire(w, 0.44, 2, {extra});
        for (int n = 0; n < 4 && result == 0; ++n) result = checker_->Dudevu(CheckIssue::kDelete);
        ASSERT_EQ(result, -2) << ::testing::PrintToString(sink_.codes);
        const std::vector<std::string> straight = Signature();

        TearDown();
        SetUp();
        sink_.codes.clear();
        ASSERT_EQ(RunWire(w, 0.44, 2, {extra}), 0);
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(db_->WriteImage(f, 2, 1), 1);
        std::fseek(f, 0, SEEK_END);
        ASSERT_EQ(checker_->SaveState(f, 2), 1);
        db_->EndIdMap();
        std::rewind(f);
        checker_.reset();
        model_.reset();
        flat_.reset();
        db_ = std::make_unique<ModelDb>(8, 5, 0.02);
        flat_ = std::make_unique<ModelDb>(4, 5, 0.02);
        ASSERT_EQ(db_->ReadImage(f), 2);
        model_ = std::make_unique<PartModel>(db_.get(), flat_.get());
        model_->SetThickness(p.thickness);
        checker_ = std::make_unique<PartChecker>(model_.get(), &sink_, CHECK_TABLES_DIR);
        checker_->SetBendDefaults(0.44, 0);
        ASSERT_EQ(checker_->LoadState(f, 2), 1);
        ASSERT_EQ(checker_->LoadWalkState(f), 1);
        std::fclose(f);
        checker_->OnEvent(2);
        result = checker_->Dudevu(2048);
        for (int n = 0; n < 4 && result == 0; ++n) {
            const CheckIssue* issue = checker_->Tables()->Issue();
            if (!issue || !issue->Offers(CheckIssue::kDelete)) break;
            result = checker_->Dudevu(CheckIssue::kDelete);
        }
        EXPECT_EQ(result, -2) << ::testing::PrintToString(sink_.codes);
        EXPECT_EQ(Signature(), straight) << ::testing::PrintToString(sink_.codes);
    }
}

namespace {

// The flange (type 9) or bend (type 11) records of the part, in order.
std::vector<std::int32_t> FaceRecords(ModelDb* db, int type) {
    std::vector<std::int32_t> out;
    for (std::uint32_t i = 1; i <= db->Count(4); ++i) {
        const std::int32_t id = static_cast<std::int32_t>(i);
        if (!Live(db, 4, id)) continue;
        FlangeHandle h(db, id);
        if (h.Id() > 0 && h.Buffer().Type() == type) out.push_back(id);
    }
    return out;
}

}  // namespace

// The records of the face queues after an unfold has walked every face: a
// face taken up again from a queued record is queued once more under its
// new record, and a walked face whose record holds a face of the other
// kind still to walk starts that one instead of being passed over.
TEST_F(Unfold, QueuedFacesAreTakenUpAgainAndSwitchToTheFaceWaiting) {
    const Profile p = unfoldprofile::LProfile(25, 18, kPi / 2, 3, 2);
    ASSERT_EQ(Run(p), -2);
    const std::vector<std::int32_t> flanges = FaceRecords(db_.get(), 9), bends = FaceRecords(db_.get(), 11);
    ASSERT_EQ(flanges.size(), 2u);
    ASSERT_EQ(bends.size(), 1u);
    const std::int32_t second = checker_->LastFigureOf(flanges[1]);
    ASSERT_EQ(checker_->FigureType(second), 10);
    ASSERT_EQ(checker_->StackTop(1), 0);

    // A face to be started again (code 10) from queue A.
    std::int32_t again[10] = {};
    again[1] = 10, again[3] = second;
    checker_->PushQueue(again, 0);
    EXPECT_EQ(checker_->NextFace(0), 2);
    const std::vector<std::int32_t> after = FaceRecords(db_.get(), 9);
    ASSERT_EQ(after.size(), 3u);
    ASSERT_NE(checker_->StackTop(1), 0);
    std::int32_t queued[10] = {};
    ASSERT_GT(checker_->PopQueue(queued, 1), 0);
    EXPECT_EQ(queued[1], 9);
    EXPECT_EQ(queued[2], after.back());
    EXPECT_EQ(queued[3], second);
    EXPECT_EQ(checker_->StackTop(1), 0);

    // A closed bend face whose record holds a flange still to walk: a
    // record of queue B for the bend starts that flange as a new face.
    TearDown();
    SetUp();
    ASSERT_EQ(Run(p), -2);
    const std::int32_t bend = FaceRecords(db_.get(), 11).front();
    const std::int32_t bendFigure = checker_->LastFigureOf(bend);
    ASSERT_EQ(checker_->FigureType(bendFigure), 12);
    const std::int32_t waiting = checker_->LastFigureOf(FaceRecords(db_.get(), 9)[1]);
    ASSERT_TRUE(checker_->MoveItem(2, waiting, 0, 4, bend));
    ASSERT_EQ(checker_->LastFigureOf(bend), waiting);
    std::int32_t closed[10] = {};
    closed[1] = 11, closed[3] = bendFigure;
    checker_->PushQueue(closed, 1);
    EXPECT_EQ(checker_->NextFace(0), 2);
    EXPECT_EQ(checker_->Stage(), 1) << "the flange waiting is walked";
    EXPECT_EQ(FaceRecords(db_.get(), 9).size(), 3u);
    EXPECT_EQ(checker_->FigureId(), waiting);

    // Without a face waiting the closed record is passed over.
    TearDown();
    SetUp();
    ASSERT_EQ(Run(p), -2);
    const std::int32_t bend2 = FaceRecords(db_.get(), 11).front();
    std::int32_t passed[10] = {};
    passed[1] = 11, passed[3] = checker_->LastFigureOf(bend2);
    checker_->PushQueue(passed, 1);
    EXPECT_EQ(checker_->NextFace(0), 0);
    EXPECT_EQ(FaceRecords(db_.get(), 9).size(), 2u);
}

// A new flange stores its angular position around the bend it hangs on,
// and a new bend turns the way its axis lies from the flange it leaves:
// for bends either way and of any opening, the flange's angle is the
// bend's developed angle with the bend's sign, and the bend's sign is the
// side of its axis.
TEST_F(Unfold, FlangesStoreTheirPlaceAroundTheBendAndBendsTheSideOfTheirAxis) {
    for (double angle : {kPi / 6, kPi / 2, 5 * kPi / 6, -kPi / 6, -kPi / 2, -5 * kPi / 6}) {
        SCOPED_TRACE(angle);
        TearDown();
        SetUp();
        ASSERT_EQ(Run(unfoldprofile::LProfile(25, 18, angle, 3, 2)), -2);
        const std::vector<std::int32_t> flanges = FaceRecords(db_.get(), 9), bends = FaceRecords(db_.get(), 11);
        ASSERT_EQ(flanges.size(), 2u);
        ASSERT_EQ(bends.size(), 1u);
        double bendAngle = 0, flangeAngle = 0;
        {
            FlangeHandle b(db_.get(), bends[0]);
            bendAngle = b.Buffer().Angle();
        }
        {
            FlangeHandle f(db_.get(), flanges[1]);
            flangeAngle = f.Buffer().Angle();
        }
        EXPECT_NEAR(std::fabs(bendAngle), std::fabs(angle), 1e-9);
        EXPECT_NEAR(flangeAngle, bendAngle, 1e-9);
        // The outer face convex (a positive angle) puts the axis beyond the
        // inner face.
        EXPECT_EQ(bendAngle > 0, angle > 0);
    }
}

namespace {

// Debris a shop drawing brings along.
enum class Debris {
    None, LineTwice, ArcTwice, ThicknessTwice, HoleEdgeTwice, StrayFar, StrayInFace, StrayFromVertex,
    SplitOneFace, SplitBothFaces, SideMissing
};
const char* const kDebrisNames[] = {"none", "a line twice", "an arc twice", "a thickness line twice",
                                    "a hole's edge twice", "a stray far off", "a stray in a face",
                                    "a stray from a vertex", "a side line split on one face",
                                    "a side line split on both faces", "a side line missing"};

// A part drawn from a seed with its flat computed from the generator's own
// numbers, debris and all, in a random place and order.
struct GeneratedPart {
    unfoldprofile::Wireframe wire;
    double thickness = 1;
    int cutouts = 2;
    double area = 0;                      // the flat's material
    std::pair<double, double> box{0, 0};  // sorted sides; 0 when not judged
    int bends = 0;
    // The debris leaves the part without a way on (an edge missing or
    // split on one face, a scribe line where cut-outs have no thickness):
    // the run may end at a stop that offers nothing to go on with.
    bool mayStop = false;
    std::string what;
};

double Length3d(const Point3d& a, const Point3d& b) { return Distance3d(a, b); }

// The section of a profile keeps clear of itself: no two flanges that are
// not neighbours come closer than twice the sheet.
bool SectionClear(const Profile& p) {
    std::vector<std::pair<double, double>> pts{{0, 0}};
    double y = 0, z = 0, dy = 1, dz = 0;
    for (std::size_t i = 0; i < p.lengths.size(); ++i) {
        y += dy * p.lengths[i], z += dz * p.lengths[i];
        pts.push_back({y, z});
        if (i < p.bends.size()) {
            const double a = p.bends[i].angle, r = p.bends[i].radius + p.thickness;
            // The tangent point after the bend, on the same centreline.
            const double c = std::cos(a), s = std::sin(a);
            const double ny = -dz, nz = dy;
            const double sign = a > 0 ? 1 : -1;
            const double cy = y + sign * ny * r, cz = z + sign * nz * r;
            const double vy = y - cy, vz = z - cz;
            y = cy + vy * c - vz * s, z = cz + vy * s + vz * c;
            const double ndy = dy * c - dz * s, ndz = dy * s + dz * c;
            dy = ndy, dz = ndz;
            pts.push_back({y, z});
        }
    }
    auto distance = [](std::pair<double, double> p, std::pair<double, double> a, std::pair<double, double> b) {
        const double ux = b.first - a.first, uy = b.second - a.second;
        const double l2 = ux * ux + uy * uy;
        double t = l2 > 0 ? ((p.first - a.first) * ux + (p.second - a.second) * uy) / l2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double x = a.first + t * ux - p.first, yy = a.second + t * uy - p.second;
        return std::sqrt(x * x + yy * yy);
    };
    const double clear = 2 * p.thickness + 2;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        for (std::size_t j = i + 3; j + 1 < pts.size(); ++j)
            for (int k = 0; k <= 10; ++k) {
                const double f = k / 10.0;
                const std::pair<double, double> a{pts[j].first + f * (pts[j + 1].first - pts[j].first),
                                                  pts[j].second + f * (pts[j + 1].second - pts[j].second)};
                const std::pair<double, double> b{pts[i].first + f * (pts[i + 1].first - pts[i].first),
                                                  pts[i].second + f * (pts[i + 1].second - pts[i].second)};
                if (distance(a, pts[i], pts[i + 1]) < clear || distance(b, pts[j], pts[j + 1]) < clear) return false;
            }
    return true;
}

// Puts the wireframe somewhere else in space, turned, with its records in
// another order and some of them drawn the other way round.
void Present(unfoldprofile::Wireframe* w, std::mt19937& rng, std::ostringstream& what) {
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    if (rng() % 10 < 7) {
        Vector3d k(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        if (k.Length() < 0.1) k = Vector3d(0, 0, 1);
        k = k * (1 / k.Length());
        const double angle = uniform(0, 2 * kPi), c = std::cos(angle), s = std::sin(angle);
        const Vector3d move(uniform(-150, 150), uniform(-150, 150), uniform(-150, 150));
        auto turn = [&](const Vector3d& v) {
            const Vector3d kv = Cross3d(k, v);
            const double kd = Dot3d(k, v) * (1 - c);
            return Vector3d(v.x() * c + kv.x() * s + k.x() * kd, v.y() * c + kv.y() * s + k.y() * kd,
                            v.z() * c + kv.z() * s + k.z() * kd);
        };
        auto place = [&](const Point3d& p) {
            const Vector3d v = turn(Vector3d(p.x(), p.y(), p.z()));
            return Point3d(v.x() + move.x(), v.y() + move.y(), v.z() + move.z());
        };
        for (auto& e : w->edges) {
            e.start = place(e.start), e.end = place(e.end);
            if (e.arc) e.centre = place(e.centre), e.axis = turn(e.axis);
        }
        what << " moved";
    }
    if (rng() % 2) {
        for (auto& e : w->edges) {
            if (rng() % 10 >= 3) continue;
            std::swap(e.start, e.end);
            if (e.arc) e.axis = e.axis * -1.0;
        }
        what << " reversed";
    }
    if (rng() % 2) {
        std::vector<std::size_t> order(w->edges.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), rng);
        std::vector<unfoldprofile::Edge> edges(order.size());
        int outer = 0, inner = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            edges[i] = w->edges[order[i]];
            if (static_cast<int>(order[i]) + 1 == w->baseOuter) outer = static_cast<int>(i) + 1;
            if (static_cast<int>(order[i]) + 1 == w->baseInner) inner = static_cast<int>(i) + 1;
        }
        w->edges = edges;
        w->baseOuter = outer, w->baseInner = inner;
        what << " shuffled";
    }
}

// The side lines of a profile's faces (along a flange at x = 0 or at the
// width), other than the base lines.
std::vector<std::size_t> SideLines(const unfoldprofile::Wireframe& w, const Profile& p) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < w.edges.size(); ++i) {
        const auto& e = w.edges[i];
        if (e.arc || static_cast<int>(i) + 1 == w.baseOuter || static_cast<int>(i) + 1 == w.baseInner) continue;
        const bool side = (std::fabs(e.start.x()) < 1e-9 && std::fabs(e.end.x()) < 1e-9) ||
                          (std::fabs(e.start.x() - p.width) < 1e-9 && std::fabs(e.end.x() - p.width) < 1e-9);
        if (side && Length3d(e.start, e.end) > 4 && std::fabs(Length3d(e.start, e.end) - p.thickness) > 1e-6)
            out.push_back(i);
    }
    return out;
}

GeneratedPart MakeGeneratedPart(unsigned seed) {
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    GeneratedPart g;
    std::ostringstream what;
    what << "seed " << seed << ": ";
    const int family = pick(5);
    Debris debris = pick(3) == 0 ? Debris::None : static_cast<Debris>(1 + pick(10));
    Profile p;
    bool profile = family < 3;
    if (profile) {
        // An open profile of 1-6 bends or a staircase of 6-14, each bend
        // its own angle and inside radius.
        const bool stair = family == 2;
        p.thickness = std::round(uniform(0.3, 4.0) * 10) / 10;
        p.width = std::round(uniform(20, 70));
        for (int tries = 0; tries < 50; ++tries) {
            p.lengths.clear();
            p.bends.clear();
            const int bends = stair ? 6 + pick(9) : 1 + pick(6);
            for (int i = 0; i <= bends; ++i) p.lengths.push_back(std::round(uniform(stair ? 10 : 12, stair ? 30 : 50)));
            for (int i = 0; i < bends; ++i) {
                const double magnitude = kPi * uniform(20, stair ? 110 : 160) / 180;
                const double sign = stair ? (i % 2 ? -1 : 1) : (pick(2) ? 1 : -1);
                p.bends.push_back({sign * magnitude, std::round(p.thickness * uniform(0.3, 3.0) * 100) / 100});
            }
            if (SectionClear(p)) break;
        }
        what << (stair ? "stair " : "profile ") << p.bends.size() << " bends t " << p.thickness << " w " << p.width;
        // Holes of four shapes, drawn with thickness lines, on both faces
        // without them, or on one face only; each in its own column.
        const int holes = pick(4);
        for (int i = 0; i < holes; ++i) {
            unfoldprofile::Hole h;
            h.flange = pick(static_cast<int>(p.lengths.size()));
            if (debris == Debris::StrayInFace && h.flange == 0) continue;
            const double l = p.lengths[static_cast<std::size_t>(h.flange)];
            const double column = p.width / 4;
            const int shape = pick(4);
            double hu = 0, hv = 0;
            if (shape == 0) {
                h.round = true;
                h.a = std::round(uniform(1, std::min(column, l) / 5) * 10) / 10;
                hu = hv = h.a;
            } else if (shape == 1) {
                h.a = std::round(uniform(2, column / 2) * 10) / 10;
                h.b = std::round(uniform(2, l / 3) * 10) / 10;
                hu = h.a / 2, hv = h.b / 2;
            } else if (shape == 2) {
                h.shape = unfoldprofile::Hole::Shape::Slot;
                h.a = std::round(uniform(1, std::min(column, l) / 8) * 10) / 10;
                h.b = std::round(uniform(1, column / 3) * 10) / 10;
                hu = h.b / 2 + h.a, hv = h.a;
            } else {
                h.shape = unfoldprofile::Hole::Shape::Hexagon;
                h.a = std::round(uniform(1.5, std::min(column, l) / 5) * 10) / 10;
                hu = h.a, hv = h.a;
            }
            if (2 * hv + 5 > l || 2 * hu + 4 > column) continue;
            h.u = std::round(uniform(i * column + hu + 2, (i + 1) * column - hu - 2) * 100) / 100;
            h.v = std::round(uniform(hv + 2.5, l - hv - 2.5) * 100) / 100;
            const int style = pick(3);
            h.thin = style != 0;
            h.face = style == 2 ? 1 + pick(2) : 0;
            p.holes.push_back(h);
            static const char* shapes[] = {"round", "rect", "slot", "hex"};
            what << " hole(" << h.flange << " " << shapes[shape] << (h.thin ? " thin" : "") << " face " << h.face
                 << ")";
        }
        g.wire = unfoldprofile::Build(p);
        g.thickness = p.thickness;
        g.box = HandFlat(p, 0.44);
        g.area = g.box.first * g.box.second;
        for (const auto& h : p.holes) g.area -= unfoldprofile::HoleArea(h);
        g.bends = static_cast<int>(p.bends.size());
        bool thin = false, thick = false;
        for (const auto& h : p.holes) (h.thin ? thin : thick) = true;
        g.cutouts = thin ? 6 : thick ? 2 : (pick(2) ? 2 : 0);
    } else {
        // A plate with tabs or a box.
        const TrayPart tray = MakeTrayPart(seed * 31 + 7);
        what << tray.what;
        g.wire = TrayWire(tray);
        g.thickness = tray.t;
        g.area = TrayHandArea(tray, 0.44);
        g.bends = static_cast<int>(tray.tabs.size());
        for (const TrayTab& tab : tray.tabs) g.bends += tab.lipLength > 0 ? 1 : 0;
        bool thin = false;
        for (const TrayHole& h : tray.holes) thin = thin || h.thin;
        g.cutouts = thin ? 6 : 2;
        // Side lines are a profile's: a tray takes the debris of elements.
        if (debris >= Debris::StrayInFace && debris != Debris::StrayFromVertex) debris = Debris::StrayFar;
    }
    // The debris.
    auto& edges = g.wire.edges;
    std::vector<std::size_t> lines, arcs, thickness;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (edges[i].arc) arcs.push_back(i);
        else if (std::fabs(Length3d(edges[i].start, edges[i].end) - g.thickness) < 1e-9) thickness.push_back(i);
        else lines.push_back(i);
    }
    auto any = [&](const std::vector<std::size_t>& from) { return from[rng() % from.size()]; };
    if (debris == Debris::ArcTwice && arcs.empty()) debris = Debris::LineTwice;
    if (debris == Debris::ThicknessTwice && thickness.empty()) debris = Debris::LineTwice;
    if (debris == Debris::HoleEdgeTwice && (!profile || p.holes.empty())) debris = Debris::LineTwice;
    std::vector<std::size_t> sides = profile ? SideLines(g.wire, p) : std::vector<std::size_t>();
    if ((debris == Debris::SplitOneFace || debris == Debris::SplitBothFaces || debris == Debris::SideMissing) &&
        sides.empty())
        debris = Debris::StrayFar;
    switch (debris) {
    case Debris::None: break;
    case Debris::LineTwice: {
        unfoldprofile::Edge e = edges[any(lines)];
        if (pick(2)) std::swap(e.start, e.end);
        edges.push_back(e);
        break;
    }
    case Debris::ArcTwice: edges.push_back(edges[any(arcs)]); break;
    case Debris::ThicknessTwice: edges.push_back(edges[any(thickness)]); break;
    case Debris::HoleEdgeTwice: {
        Profile plain = p;
        plain.holes.clear();
        const unfoldprofile::Wireframe bare = unfoldprofile::Build(plain);
        std::vector<unfoldprofile::Edge> holeEdges(edges.begin() + static_cast<long>(bare.edges.size()), edges.end());
        // Build writes a flange's holes after its outline: the edges the
        // bare part lacks are the holes'.
        holeEdges.clear();
        for (const auto& e : edges) {
            bool outline = false;
            for (const auto& b : bare.edges)
                outline = outline || (b.arc == e.arc && Distance3d(b.start, e.start) < 1e-9 &&
                                      Distance3d(b.end, e.end) < 1e-9);
            if (!outline) holeEdges.push_back(e);
        }
        edges.push_back(holeEdges[rng() % holeEdges.size()]);
        break;
    }
    case Debris::StrayFar: {
        unfoldprofile::Edge e;
        e.start = Point3d(uniform(-300, -200), uniform(-300, 300), uniform(-300, 300));
        e.end = Point3d(e.start.x() + uniform(1, 30), e.start.y() + uniform(1, 30), e.start.z() + uniform(-5, 5));
        edges.push_back(e);
        break;
    }
    case Debris::StrayInFace: {
        // A scribe line on the base flange's outer face, clear of its edges.
        const double l = p.lengths[0];
        unfoldprofile::Edge e;
        e.start = Point3d(0.25 * p.width, 0.3 * l, 0);
        e.end = Point3d(0.45 * p.width, 0.55 * l, 0);
        edges.push_back(e);
        g.mayStop = g.cutouts == 6;
        break;
    }
    case Debris::StrayFromVertex: {
        edges.push_back(LineFromAVertex(g.wire, rng));
        // Drawn in a face where cut-outs have no thickness, it is that
        // face's scribe line.
        g.mayStop = g.cutouts == 6;
        const auto& e = edges.back();
        what << " (" << e.start.x() << ", " << e.start.y() << ", " << e.start.z() << ") to (" << e.end.x() << ", "
             << e.end.y() << ", " << e.end.z() << ")";
        break;
    }
    case Debris::SplitOneFace:
    case Debris::SplitBothFaces: {
        const std::size_t i = any(sides);
        std::vector<std::size_t> split{i};
        if (debris == Debris::SplitBothFaces) {
            for (std::size_t j : sides)
                if (j != i && std::fabs(Length3d(edges[j].start, edges[i].start) - g.thickness) < 1e-6 &&
                    std::fabs(Length3d(edges[j].end, edges[i].end) - g.thickness) < 1e-6) {
                    split.push_back(j);
                    break;
                }
            if (split.size() < 2) debris = Debris::SplitOneFace;
        }
        const double f = uniform(0.3, 0.7);
        for (std::size_t k : split) {
            const Point3d a = edges[k].start, b = edges[k].end;
            const Point3d m(a.x() + f * (b.x() - a.x()), a.y() + f * (b.y() - a.y()), a.z() + f * (b.z() - a.z()));
            edges[k].end = m;
            unfoldprofile::Edge rest;
            rest.start = m, rest.end = b;
            edges.push_back(rest);
        }
        g.mayStop = debris == Debris::SplitOneFace;
        break;
    }
    case Debris::SideMissing: {
        const std::size_t i = any(sides);
        edges.erase(edges.begin() + static_cast<long>(i));
        if (static_cast<int>(i) + 1 < g.wire.baseOuter) --g.wire.baseOuter;
        if (static_cast<int>(i) + 1 < g.wire.baseInner) --g.wire.baseInner;
        g.mayStop = true;
        break;
    }
    }
    what << " cut-outs " << g.cutouts << ", " << kDebrisNames[static_cast<int>(debris)];
    Present(&g.wire, rng, what);
    if (!profile) g.box = {0, 0};
    g.what = what.str();
    return g;
}

}  // namespace

// The generator's parts under the scripted user: open profiles with their
// own angle and radius per bend, staircases, plates with tabs and boxes,
// holes of four shapes drawn three ways, in any place and record order,
// with the debris of shop drawings. Every run ends, no question comes more
// than a few times; a part that can go on gets the flat of its own numbers
// (area and box), and an image saved at every stop loads and resumes to
// the model of the run without a stop, or to the same stop.
TEST_F(Unfold, GeneratedShopPartsEndAndEveryStopResumesToTheSameFlat) {
    unsigned first = 1, count = 40;
    if (const char* s = std::getenv("UNFOLD_GEN_FIRST")) first = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    if (const char* s = std::getenv("UNFOLD_GEN_SEEDS")) count = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    std::vector<unsigned> seeds;
    for (unsigned seed = first; seed < first + count; ++seed) seeds.push_back(seed);
    constexpr int kMaxAnswers = 6;
    auto answerOf = [](const CheckIssue* issue) {
        for (int bit : {CheckIssue::kDelete, CheckIssue::kContinue, CheckIssue::kIgnore})
            if (issue && issue->Offers(bit)) return bit;
        return 0;
    };
    int failures = 0;
    for (unsigned seed : seeds) {
        const GeneratedPart g = MakeGeneratedPart(seed);
        SCOPED_TRACE(g.what);
        const int partsBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        // Without a stop.
        TearDown();
        SetUp();
        sink_.codes.clear();
        sink_.answer = 0;
        int result = RunWire(g.wire, 0.44, g.cutouts);
        ASSERT_NE(result, 99) << "the base lines are refused";
        int answers = 0;
        while (result == 0 && answers < kMaxAnswers) {
            const int bit = answerOf(checker_->Tables()->Issue());
            if (!bit) break;
            ++answers;
            result = checker_->Dudevu(bit);
        }
        const std::vector<int> questions = sink_.codes;
        EXPECT_LE(questions.size(), static_cast<std::size_t>(kMaxAnswers)) << ::testing::PrintToString(questions);
        const bool stopped = result == 0;
        if (stopped) {
            EXPECT_TRUE(g.mayStop) << "stopped; questions " << ::testing::PrintToString(questions);
            EXPECT_EQ(answerOf(checker_->Tables()->Issue()), 0) << "a stop that could go on";
        } else {
            EXPECT_EQ(result, g.cutouts == 0 ? -1 : -2) << ::testing::PrintToString(questions);
            const double area = FlatArea();
            EXPECT_NEAR(area, g.area, 1e-5 * g.area) << ::testing::PrintToString(questions);
            if (g.box.second > 0) {
                const auto flat = FlatSize();
                EXPECT_NEAR(flat.first, g.box.first, 1e-5 * g.box.second);
                EXPECT_NEAR(flat.second, g.box.second, 1e-5 * g.box.second);
            }
            EXPECT_EQ(Records(11), g.bends);
        }
        const std::vector<std::string> straight = Signature();
        const int lastCode = questions.empty() ? 0 : questions.back();

        // With a save and a load at every stop.
        TearDown();
        SetUp();
        sink_.codes.clear();
        result = RunWire(g.wire, 0.44, g.cutouts);
        int stops = 0;
        while (result == 0 && stops <= kMaxAnswers) {
            ++stops;
            ASSERT_NO_FATAL_FAILURE(SaveAndReload(g.thickness, 0.44));
            checker_->OnEvent(g.cutouts);
            const std::size_t asked = sink_.codes.size();
            result = checker_->Dudevu(2048);
            if (result != 0) break;
            ASSERT_EQ(sink_.codes.size(), asked + 1);
            const int bit = answerOf(checker_->Tables()->Issue());
            // A stop that can go on is asked again where it was saved; one
            // that cannot stops the resumed run too.
            if (bit || !stopped) {
                EXPECT_EQ(sink_.codes.back(), sink_.codes[asked - 1]);
            }
            if (!bit) break;
            result = checker_->Dudevu(bit);
        }
        EXPECT_EQ(result == 0, stopped);
        if (stopped) {
            EXPECT_EQ(answerOf(checker_->Tables()->Issue()), 0);
            EXPECT_TRUE(lastCode >= 2003) << lastCode;
        }
        std::vector<std::string> resumed = Signature();
        std::vector<std::string> before = straight;
        if (stopped) {
            // A cut-out walked before a stop that cannot go on may be
            // walked the other way round after a resume: its lines are
            // the same either way.
            auto undirected = [](std::vector<std::string>* lines) {
                for (std::string& line : *lines) {
                    std::istringstream in(line);
                    std::string layer, mode, a[3], b[3];
                    if (!(in >> layer >> mode >> a[0] >> a[1] >> a[2] >> b[0] >> b[1] >> b[2])) continue;
                    const std::string p = a[0] + " " + a[1] + " " + a[2], q = b[0] + " " + b[1] + " " + b[2];
                    line = layer + " " + mode + " " + std::min(p, q) + " " + std::max(p, q);
                }
                std::sort(lines->begin(), lines->end());
            };
            undirected(&resumed);
            undirected(&before);
        }
        std::string only;
        for (const std::string& line : before)
            if (std::find(resumed.begin(), resumed.end(), line) == resumed.end()) only += "\n  without a stop only: " + line;
        for (const std::string& line : resumed)
            if (std::find(before.begin(), before.end(), line) == before.end()) only += "\n  resumed only: " + line;
        // A run that cannot go on has no flat to judge: the one laid out
        // at the stop holds the faces as far as each run had walked them.
        if (stopped) {
            std::string kept;
            for (std::size_t at = 0; at < only.size();) {
                const std::size_t end = std::min(only.find('\n', at + 1), only.size());
                const std::string line = only.substr(at, end - at);
                if (line.find(": flat") == std::string::npos) kept += line;
                at = end;
            }
            only = kept;
        }
        EXPECT_TRUE(only.empty()) << "questions without a stop " << ::testing::PrintToString(questions) << ", with "
                                  << ::testing::PrintToString(sink_.codes) << only;
        if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > partsBefore) {
            std::printf("UNFOLD_GEN_FIRST=%u UNFOLD_GEN_SEEDS=1 fails: %s\n", seed, g.what.c_str());
            if (++failures >= 20) return;
        }
    }
}
