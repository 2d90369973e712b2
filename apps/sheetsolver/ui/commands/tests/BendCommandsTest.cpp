// The bend, fold, update and arc corner commands on a bent part built into
// the real frame: whole-part folds and unfolds, one bend at a time by pick,
// rebuilds that fail, the Modify Bend dialog from the flat window, and the
// radius dialog of the arc corners with its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/tests/BentPartFixture.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/ui/commands/CommandSlots.h"
#include "apps/sheetsolver/ui/commands/CoordinateSystemDialog.h"
#include "apps/sheetsolver/ui/shell/MainWindow.h"
#include "apps/sheetsolver/ui/shell/ScriptRunner.h"
#include "apps/sheetsolver/ui/shell/SheetSolverApp.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "apps/sheetsolver/ui/windows/tests/HatFrameFixture.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/window/PromptWind.h"
#include "platform/win/Window.h"
#include "platform/win/testing/DialogScript.h"

namespace {

shell::SheetSolverApp theApp;

struct Bends : shelltest::ScratchFrame {
    Bends() : ScratchFrame(theApp, "shell-bends-", ToleranceSet(1e-6, 1e-6, 1e-6, 1e-6, 1e-6)) {}
    void SetUp() override {
        ScratchFrame::SetUp();
        part = frame->Model();
        db = part->ModelDb();
    }
    // The part as the part builder writes it, shown as a load shows it.
    void Build(const foldtest::PartSpec& spec, bool withFlat) {
        ASSERT_TRUE(foldtest::BuildPart(*part, spec, &built));
        if (withFlat) {
            if (!part->FlatDb()) part->SetFlatDb(nullptr);
            DudevuProcessor dudevu(part);
            ASSERT_EQ(dudevu.Dudevu(0), 1);
        }
        g->AfterLoad();
        frame->EnableMenus();
    }
    void RunAll(const std::vector<std::string>& lines) {
        ASSERT_TRUE(script->RunAll(lines)) << script->Error() << "\n" << out.str();
    }
    static std::string At(const Point3d& p) {
        std::ostringstream s;
        s << "click-model " << p.x() << "," << p.y() << "," << p.z();
        return s.str();
    }
    // The live elements of a model as sorted text: the same part whatever
    // the record order.
    static std::vector<std::string> Shape(ModelDb* m) {
        std::vector<std::string> v;
        for (std::int32_t id = 1; m && id <= static_cast<std::int32_t>(m->Count(1)); ++id) {
            Entity3d e;
            if (!GetElementEntity3d(m, id, &e)) continue;
            std::ostringstream s;
            s.precision(4);
            s << std::fixed << e.Type();
            for (int k : {1, 2, 4}) {
                const Point3d p = e.Point(k);
                // Rounded first, so that -0.00001 and 0 read the same.
                auto r = [](double v) { return std::round(v * 1e4) / 1e4 + 0.0; };
                s << " " << r(p.x()) << "," << r(p.y()) << "," << r(p.z());
            }
            v.push_back(s.str());
        }
        std::sort(v.begin(), v.end());
        return v;
    }
    int FoldState(std::int32_t flatBend) const {
        FramedHandle<FlangeBuffer, 4> h(part->FlatDb(), flatBend);
        return h.Buffer().FoldState();
    }
    bool Said(const std::string& text) const { return out.str().find("message: " + text) != std::string::npos; }

    PartModel* part = nullptr;
    ModelDb* db = nullptr;
    foldtest::BuiltPart built;
};

// The middle of an element that only the flange has: an arc of a bend's
// zone, the longest line of a flange.
Point3d MiddleOf(ModelDb* m, std::int32_t flange, bool arc) {
    Point3d best(1e9, 1e9, 1e9);
    double longest = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(m->Count(1)); ++id) {
        Entity3d e;
        if (!GetElementEntity3d(m, id, &e) || (arc ? !Entity3d::IsArc(e.Type()) : e.Type() != 2)) continue;
        if (m->OwningFlange(1, id, nullptr) != flange) continue;
        if (arc) return e.Point(3);
        if (e.Length() > longest) {
            longest = e.Length();
            best = e.Point(3);
        }
    }
    return best;
}

TEST_F(Bends, UnfoldAllBuildsTheFlatFirstAndFoldAllGivesThePartBack) {
    Build(foldtest::UChannel(20, 30, 20, 2, 1, 0.5), false);
    part->SetChangeLevels(3, 3);
    const std::vector<std::string> before = Shape(db);
    Run("command 14038");
    ASSERT_NE(part->FlatDb(), nullptr);
    EXPECT_TRUE(part->FlatDb()->HasRecords(1)) << "the flat pattern was built first";
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(part->FlatDb()->Count(4)); ++id) {
        FramedHandle<FlangeBuffer, 4> h(part->FlatDb(), id);
        if (h.Buffer().Type() == 11) { EXPECT_EQ(h.Buffer().FoldState(), 1) << id; }
    }
    const std::vector<std::string> unfolded = Shape(db);
    EXPECT_NE(unfolded, before);
    for (const std::string& e : unfolded) EXPECT_EQ(e.find(",22."), std::string::npos) << "nothing stands up: " << e;
    EXPECT_EQ(part->ChangeLevel(0), 0);
    EXPECT_EQ(part->ChangeLevel(1), 0);
    EXPECT_NE(db->Step(), 0u) << "the journal is on again";
    Run("command 14037");
    EXPECT_EQ(Shape(db), before);
    EXPECT_FALSE(Said("Operation failed")) << out.str();
}

TEST_F(Bends, DudevuCurrentBendByPickStaysArmedForTheNext) {
    Build(foldtest::UChannel(20, 30, 20, 2, 1, 0.5), true);
    const std::int32_t bendA = built.bend[1], bendB = built.bend[2];
    auto twin = [this](std::int32_t bend) {
        FramedHandle<FlangeBuffer, 4> h(db, bend);
        return h.Buffer().Ref();
    };
    const std::int32_t flatA = twin(bendA), flatB = twin(bendB);
    const Point3d onB = MiddleOf(db, bendB, true);
    RunAll({"command 14056", At(MiddleOf(db, bendA, true))});
    EXPECT_EQ(FoldState(flatA), 1);
    EXPECT_EQ(FoldState(flatB), 0);
    EXPECT_EQ(g->Mode(), 14056);
    // The bend's other side is still where it was: pick it there.
    RunAll({At(onB)});
    EXPECT_EQ(FoldState(flatB), 1);
    EXPECT_EQ(g->Mode(), 14056);
    // Unfolding it again has nothing to do, and the journal is on again.
    EXPECT_EQ(g->FoldBend(false, bendA), 0);
    EXPECT_NE(db->Step(), 0u);
    // A pick on a flange is no bend.
    RunAll({"command 14057", At(MiddleOf(db, built.flange[0], false))});
    EXPECT_TRUE(Said("Selected geometry is not a part of bend geometry.! Operation canceled!"));
    EXPECT_EQ(g->Mode(), 14057);
    EXPECT_FALSE(frame->Document()->HasSelection());
}

TEST_F(Bends, AFailedRebuildKeepsThePart) {
    struct Case {
        int command;
        const char* name;
    };
    for (const Case& c : {Case{14073, "update part"}, Case{14037, "fold all"}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Build(foldtest::UChannel(20, 30, 20, 2, 1, 0.5), true);
        const std::vector<std::string> before = Shape(db);
        // A flat pattern without flanges folds into nothing.
        part->FlatDb()->Reset(7);
        Run("command " + std::to_string(c.command));
        EXPECT_TRUE(Said("Operation failed due internal software error!")) << out.str();
        EXPECT_EQ(Shape(db), before);
        EXPECT_NE(db->Step(), 0u) << "the journal is on again";
    }
}

TEST_F(Bends, ModifyBendInTheFlatWindowWorksOnTheBendsThreeDTwin) {
    Build(foldtest::UChannel(20, 30, 20, 2, 1, 0.5), true);
    Run("command 14014");
    WorkWindow* flat = g->FlatWorkWindow();
    ASSERT_NE(flat, nullptr);
    ModelDb* f = part->FlatDb();
    // The flat bend whose 3D twin has another id.
    std::int32_t flatBend = 0, modelBend = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(f->Count(4)); ++id) {
        FramedHandle<FlangeBuffer, 4> h(f, id);
        if (h.Buffer().Type() == 11 && h.Buffer().Ref() != id) {
            flatBend = id;
            modelBend = h.Buffer().Ref();
            break;
        }
    }
    ASSERT_NE(flatBend, 0);
    // Armed with the flat bend selected, the dialog runs at once; the bend
    // it works on is the one drawn highlighted and, after Cancel, drawn back
    // in its own colour.
    frame->Document()->Select(f, 4, flatBend, 0);
    RunAll({"command 14008", "dialogs", "press &Cancel"});
    EXPECT_NE(out.str().find("dialog \"Modify Bend Parameters\""), std::string::npos) << out.str();
    const sheetfiles::PartDocument::Notice& last = frame->Document()->LastNotice();
    EXPECT_EQ(last.db, db);
    EXPECT_EQ(last.code, 1000);
    EXPECT_EQ(db->OwningFlange(1, last.id, nullptr), modelBend);
}

TEST_F(Bends, SelectedFlangesAreMovedWholeAndDeletedUnlessOthersHangOnThem) {
    Build(foldtest::UChannel(20, 30, 20, 2, 1, 0.5), true);
    const std::vector<std::string> before = Shape(db);
    sheetfiles::PartDocument* doc = frame->Document();
    // The root flange carries the others.
    doc->Select(db, 4, built.flange[0], 0);
    Run("command 14019");
    Run("command 14031");
    EXPECT_TRUE(Said("Selected flange is the base flange for other flanges and therefore cannot be deleted!"));
    EXPECT_EQ(Shape(db), before);
    // A selected flange is taken as it is: the first pick is the origin.
    const std::int32_t leaf = built.flange[1];
    std::vector<Point3d> ends;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(db->Count(1)); ++id) {
        Entity3d e;
        if (GetElementEntity3d(db, id, &e) && db->OwningFlange(1, id, nullptr) == leaf) ends.push_back(*e.StartPoint());
    }
    ASSERT_FALSE(ends.empty());
    doc->Select(db, 4, leaf, 0);
    Run("command 14063");
    EXPECT_EQ(frame->Document()->StatusLine()->Message(), 2134);
    // From the base's corner (0, 30, 0) to its corner (20, 30, 0): +20 in x.
    RunAll({At(Point3d(0, 30, 0)), At(Point3d(20, 30, 0))});
    std::size_t moved = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(db->Count(1)); ++id) {
        Entity3d e;
        if (!GetElementEntity3d(db, id, &e) || db->OwningFlange(1, id, nullptr) != leaf) continue;
        const Point3d s = *e.StartPoint();
        for (const Point3d& p : ends)
            if (std::fabs(s.x() - p.x() - 20) < 1e-6 && std::fabs(s.y() - p.y()) < 1e-6 &&
                std::fabs(s.z() - p.z()) < 1e-6) {
                ++moved;
                break;
            }
    }
    EXPECT_EQ(moved, ends.size()) << "every element of the flange";
    Run("command 1305");
    EXPECT_EQ(Shape(db), before);
}

TEST_F(Bends, TheFlatWindowMovesInItsPlaneAndReadsNoZ) {
    Build(foldtest::UChannel(20, 30, 20, 2, 1, 0.5), true);
    Run("command 14014");
    WorkWindow* flat = g->FlatWorkWindow();
    ASSERT_NE(flat, nullptr);
    ASSERT_EQ(frame->Document()->ActiveWindow(), flat);
    ModelDb* f = part->FlatDb();
    // The longest flat line, moved by two of its own points (Copy is a part
    // window command).
    std::int32_t id = 0;
    Entity3d line;
    for (std::int32_t k = 1; k <= static_cast<std::int32_t>(f->Count(1)); ++k) {
        Entity3d e;
        if (GetElementEntity3d(f, k, &e) && e.Type() == 2 && (!id || e.Length() > line.Length())) {
            id = k;
            line.Assign(&e);
        }
    }
    ASSERT_NE(id, 0);
    const Point3d s = *line.StartPoint(), e = *line.EndPoint();
    const std::size_t before = Shape(f).size();
    RunAll({"command 14063", At(line.Point(3)), At(s), At(e)});
    EXPECT_EQ(Shape(f).size(), before);
    const Point3d d(e.x() - s.x(), e.y() - s.y(), 0);
    bool found = false;
    for (std::int32_t k = 1; k <= static_cast<std::int32_t>(f->Count(1)); ++k) {
        Entity3d c;
        if (!GetElementEntity3d(f, k, &c) || c.Type() != 2) continue;
        found = found || (std::fabs(c.StartPoint()->x() - s.x() - d.x()) < 1e-6 &&
                          std::fabs(c.StartPoint()->y() - s.y() - d.y()) < 1e-6 &&
                          std::fabs(c.EndPoint()->x() - e.x() - d.x()) < 1e-6);
    }
    EXPECT_TRUE(found) << "the line shifted by end - start: " << out.str();
    // The coordinate-system dialog reads no Z in the flat pattern.
    Run("command 14069");
    commands::CoordinateSystemDialog* dialog = commands::Objects().coordinates;
    ASSERT_NE(dialog, nullptr);
    for (int group = 0; group < 4; ++group) {
        EXPECT_FALSE(win::IsWindowEnabled(win::GetDlgItem(dialog->Handle(),
                                                          commands::CoordinateSystemDialog::kFields[group][2])));
        EXPECT_TRUE(win::IsWindowEnabled(win::GetDlgItem(dialog->Handle(),
                                                         commands::CoordinateSystemDialog::kFields[group][0])));
    }
    dialogscript::Click(dialog->Handle(), commands::CoordinateSystemDialog::kCancel);
    EXPECT_EQ(commands::Objects().coordinates, nullptr);
}

TEST_F(Bends, ArcCornerAsksForTheRadiusAgainWhenItIsTooLarge) {
    foldtest::PartSpec plate = foldtest::LBracket(30, 10, 1.5707963267948966, 2, 1, 0.5);
    plate.flanges.resize(1);
    Build(plate, true);
    std::int32_t corner = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(db->Count(1)); ++id) {
        Entity3d e;
        if (!GetElementEntity3d(db, id, &e)) continue;
        ElementHandle h(db, id);
        const Point3d s = *e.StartPoint();
        if (h.Buffer().Layer() == 3 && std::fabs(s.x()) + std::fabs(s.y()) + std::fabs(s.z()) < 1e-9) corner = id;
    }
    ASSERT_NE(corner, 0);
    Entity3d line;
    GetElementEntity3d(db, corner, &line);
    const std::vector<std::string> before = Shape(db);
    // 0 is refused in the dialog, which stays; Cancel leaves the corner sharp.
    RunAll({"command 14033", At(line.Point(3)), "key 0", "press &Modify", "dialogs", "press &Cancel"});
    EXPECT_TRUE(Said("Value for bend radius should be positive!"));
    EXPECT_NE(out.str().find("dialog \"Define new Radius\""), std::string::npos);
    EXPECT_EQ(Shape(db), before);
    // Too large a radius names the limit and asks again; the next one is made.
    out.str("");
    RunAll({At(line.Point(3)), "key 25", "press &Modify", "dialogs", "key 3", "press &Modify"});
    EXPECT_TRUE(Said("Value for radius should be less than ")) << out.str();
    EXPECT_NE(out.str().find("dialog \"Define new Radius\""), std::string::npos) << "asked again";
    EXPECT_NE(Shape(db), before);
    int arcs = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(db->Count(1)); ++id) {
        Entity3d e;
        if (GetElementEntity3d(db, id, &e) && Entity3d::IsArc(e.Type()) && std::fabs(e.Length() - 3) < 1e-6) ++arcs;
    }
    EXPECT_EQ(arcs, 2) << "a radius-3 arc on each face";
    EXPECT_EQ(g->Mode(), 14033) << "armed for the next corner";
    // One Undo takes the corner back.
    Run("command 1305");
    EXPECT_EQ(Shape(db), before);
    // A corner that fails gives its step back: the next Undo meets the
    // last edit that was made.
    RunAll({"command 14007", At(Point3d(20, 30, 0.5))});
    const std::vector<std::string> deleted = Shape(db);
    ASSERT_NE(deleted, before);
    RunAll({"command 14033", At(line.Point(3)), "key 25", "press &Modify", "press &Cancel"});
    EXPECT_EQ(Shape(db), deleted);
    Run("command 1305");
    EXPECT_EQ(Shape(db), before);
}

}  // namespace
