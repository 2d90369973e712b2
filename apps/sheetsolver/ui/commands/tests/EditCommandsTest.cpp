// The editing commands driven as a user drives them, through the program's
// script in the real frame: picks at model points, dialog buttons and typed
// values; each edit checked against the geometry worked out by hand and
// against the model's tables before and after Undo and Redo.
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
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/JournalledStore.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/ui/commands/AxisTriad.h"
#include "apps/sheetsolver/ui/commands/CommandSlots.h"
#include "apps/sheetsolver/ui/commands/CoordinateSystemDialog.h"
#include "apps/sheetsolver/ui/commands/TrimCommand.h"
#include "apps/sheetsolver/ui/shell/MainWindow.h"
#include "apps/sheetsolver/ui/shell/ScriptRunner.h"
#include "apps/sheetsolver/ui/shell/SheetSolverApp.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "apps/sheetsolver/ui/windows/tests/HatFrameFixture.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/window/PromptWind.h"
#include "platform/win/Dialog.h"
#include "platform/win/Window.h"
#include "platform/win/testing/DialogScript.h"

namespace {

shell::SheetSolverApp theApp;

// A flat wireframe (z = 0) of lines and one circle, far enough apart that
// every pick at a point of one hits that one.
const char* kFixture =
    "1 0 0 0 10 0 0\n"        // A (0,0)-(10,0)
    "1 15 -5 0 0 10 0\n"      // B (15,-5)-(15,5)
    "1 20 20 0 5 0 0\n"       // C (20,20)-(25,20)
    "2 32 20 0 0 0 1 3 0 0 3 6.283185307179586\n"  // circle about (32,20), radius 3
    "1 40 0 0 10 0 0\n"       // E (40,0)-(50,0)
    "1 45 -5 0 0 10 0\n"      // D (45,-5)-(45,5)
    "1 32 40 0 0 -10 0\n"     // T (32,40)-(32,30)
    "1 0 50 0 10 0 0\n";      // M (0,50)-(10,50)

struct Edits : shelltest::ScratchFrame {
    Edits() : ScratchFrame(theApp, "shell-edits-", ToleranceSet(1e-6, 1e-6, 1e-6, 1e-6, 1e-6)) {}
    void SetUp() override {
        ScratchFrame::SetUp();
        std::ofstream(root / "lines.imp") << kFixture;
    }
    void Open(const std::string& file) {
        Run("open " + file);
        g = frame->Graphics();
        db = frame->Model()->ModelDb();
    }
    void OpenLines() {
        Open((root / "lines.imp").string());
        Run("command 1315");
        Run("command 1310");
    }
    void RunAll(const std::vector<std::string>& lines) {
        ASSERT_TRUE(script->RunAll(lines)) << script->Error() << "\n" << out.str();
    }
    static std::string At(double x, double y, double z = 0) {
        std::ostringstream s;
        s << "click-model " << x << "," << y << "," << z;
        return s.str();
    }
    // Every live record of the four tables, id and bytes. An element's two
    // bin-chain links are left out: the bin tree puts an element that comes
    // back at the head of its bin's chain, which is the same bin content in
    // another order.
    std::string Tables() const {
        std::string all;
        for (int t : {0, 1, 2, 4}) {
            JournalledStore* s = db->Table(t);
            if (!s) continue;
            std::vector<std::uint8_t> buf(s->PayloadSize());
            for (std::int32_t id = 1; id <= static_cast<std::int32_t>(s->Count()); ++id)
                if (s->Read(buf.data(), id) == id) {
                    if (t == 1) std::fill(buf.begin() + 20, buf.begin() + 28, 0);
                    all += std::to_string(t) + ":" + std::to_string(id) + ":";
                    all.append(buf.begin(), buf.end());
                }
        }
        return all;
    }
    // The live elements as text, one line each, in id order.
    std::vector<std::string> Elements() const {
        std::vector<std::string> v;
        for (std::int32_t id = 1; id <= static_cast<std::int32_t>(db->Count(1)); ++id) {
            Entity3d e;
            if (db->ReadElementEntity3d(&e, id, 0, nullptr) <= 0) continue;
            std::ostringstream s;
            s.precision(6);
            s << std::fixed << e.Type();
            for (int k : {1, 2, 4}) {
                const Point3d p = e.Point(k);
                s << " " << p.x() << "," << p.y() << "," << p.z();
            }
            v.push_back(s.str());
        }
        return v;
    }
    std::int32_t LineWithEnds(const Point3d& a, const Point3d& b) const {
        for (std::int32_t id = 1; id <= static_cast<std::int32_t>(db->Count(1)); ++id) {
            Entity3d e;
            if (db->ReadElementEntity3d(&e, id, 0, nullptr) <= 0 || e.Type() != 2) continue;
            const Point3d s = *e.StartPoint(), t = *e.EndPoint();
            auto same = [](const Point3d& p, const Point3d& q) {
                return std::fabs(p.x() - q.x()) < 1e-6 && std::fabs(p.y() - q.y()) < 1e-6 &&
                       std::fabs(p.z() - q.z()) < 1e-6;
            };
            if ((same(s, a) && same(t, b)) || (same(s, b) && same(t, a))) return id;
        }
        return 0;
    }
    std::string DragModel(const Point3d& a, const Point3d& b) const {
        auto pixel = [this](const Point3d& p) {
            const Point3d q = g->ProjectPoint(p);
            const IntPoint px = g->ViewWindow::WorldToPixel(Point2d(q.x(), q.y()));
            return std::to_string(px.X()) + " " + std::to_string(g->ClientArea().Top() - px.Y());
        };
        return "drag " + pixel(a) + " " + pixel(b);
    }
    int Prompt() const { return frame->Document()->StatusLine()->Message(); }
    bool Said(const std::string& text) const { return out.str().find("message: " + text) != std::string::npos; }

    ModelDb* db = nullptr;
};

TEST_F(Edits, TrimAndExtendMoveTheRightEnd) {
    OpenLines();
    // One candidate on the extension beyond the end: the end goes there.
    // A view command between the picks keeps the first pick.
    RunAll({"command 14058", At(5, 0), "command 1310"});
    EXPECT_EQ(g->Mode(), 14058);
    ASSERT_NE(commands::Objects().trim, nullptr);
    EXPECT_NE(commands::Objects().trim->FirstElement(), 0);
    RunAll({At(15, 2)});
    EXPECT_NE(LineWithEnds({0, 0, 0}, {15, 0, 0}), 0);
    EXPECT_EQ(Prompt(), 2110) << "armed again for the next trim";
    // Another command forgets a pick.
    RunAll({At(5, 0), "command 14071"});
    EXPECT_EQ(commands::Objects().trim->FirstElement(), 0);
    Run("command 14058");

    // A circle gives two candidates: a third pick chooses the nearer one.
    RunAll({At(22, 20), At(32, 23)});
    EXPECT_EQ(Prompt(), 2113);
    EXPECT_NE(LineWithEnds({20, 20, 0}, {25, 20, 0}), 0) << "nothing moves before the choice";
    RunAll({At(29.2, 20)});
    EXPECT_NE(LineWithEnds({20, 20, 0}, {29, 20, 0}), 0);

    // An intersection inside the line asks for the side; the end on the
    // far side of the pick moves to it.
    RunAll({At(42, 0), At(45, 3)});
    EXPECT_EQ(Prompt(), 2114);
    RunAll({At(48, 0)});
    EXPECT_NE(LineWithEnds({40, 0, 0}, {45, 0, 0}), 0);
}

TEST_F(Edits, TangentLineKeepsTheFixedEndAndTouchesTheCircle) {
    OpenLines();
    RunAll({"command 14059", At(32, 35), At(35, 20)});
    EXPECT_EQ(Prompt(), 2116);
    RunAll({At(32, 39.5)});
    EXPECT_EQ(Prompt(), 2121);
    RunAll({At(35, 20)});
    const std::vector<std::string> after = Elements();
    // The moved end: on the circle, and the radius there is square to the line.
    bool found = false;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(db->Count(1)); ++id) {
        Entity3d e;
        if (db->ReadElementEntity3d(&e, id, 0, nullptr) <= 0 || e.Type() != 2) continue;
        const Point3d s = *e.StartPoint(), t = *e.EndPoint();
        if (std::fabs(s.x() - 32) > 1e-6 || std::fabs(s.y() - 40) > 1e-6) continue;
        found = true;
        const double r = std::hypot(t.x() - 32, t.y() - 20);
        EXPECT_NEAR(r, 3.0, 1e-6);
        EXPECT_NEAR((t.x() - 32) * (t.x() - s.x()) + (t.y() - 20) * (t.y() - s.y()), 0.0, 1e-6);
        EXPECT_GT(t.x(), 32.0) << "the candidate on the picked side";
    }
    EXPECT_TRUE(found);

    // A first pick on the circle is refused at the fixed-end pick.
    RunAll({At(32, 23), At(25, 20), At(32, 23)});
    EXPECT_TRUE(Said("Selected geometry must be a line!"));
    EXPECT_EQ(Prompt(), 2117);
}

TEST_F(Edits, EveryEditIsOneUndoStepAndRedoRepeatsIt) {
    OpenLines();
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int changedElements;  // live elements after the edit minus before
    };
    const std::vector<Case> cases = {
        {"trim", {"command 14058", At(5, 0), At(15, 2)}, 0},
        {"split", {"command 14071", At(2, 50), At(4, 50)}, 1},
        {"move", {"command 14063", At(2, 50), At(0, 50), At(0, 0)}, 0},
        {"copy", {"command 14064", At(42, 0), At(40, 0), At(0, 50)}, 1},
        {"delete", {"command 14007", At(15, 3)}, -1},
        {"region", {"command 14055", DragModel({-1, -6, 0}, {16, 6, 0})}, -2},
    };
    // Nothing done yet, nothing to undo.
    Run("command 1305");
    EXPECT_TRUE(Said("No more entities to Undo!"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = Tables();
        const std::size_t count = Elements().size();
        RunAll(c.lines);
        const std::string after = Tables();
        ASSERT_NE(after, before);
        EXPECT_EQ(static_cast<int>(Elements().size()) - static_cast<int>(count), c.changedElements);
        Run("command 1305");
        EXPECT_EQ(Tables(), before) << "one Undo takes the whole edit back";
        Run("command 14028");
        EXPECT_EQ(Elements().size(), count + c.changedElements);
        Run("command 1305");
        EXPECT_EQ(Tables(), before);
        Run("command 14007");  // leave the armed command
        Run("command 14007");
    }
    // A box round nothing deletes nothing and leaves no step: Undo meets
    // the edit before it.
    RunAll({"command 14007", At(15, 3)});
    const std::string deleted = Tables();
    RunAll({"command 14055", DragModel({60, 60, 0}, {70, 70, 0})});
    EXPECT_EQ(Tables(), deleted);
    Run("command 1305");
    EXPECT_NE(LineWithEnds({15, -5, 0}, {15, 5, 0}), 0);
    // Redo right after an edit has nothing to repeat: the message names the verb.
    RunAll({"command 14007", At(15, 3)});
    Run("command 14028");
    EXPECT_TRUE(Said("No more entities to Redo!"));
}

TEST_F(Edits, DeleteKeepsOrClearsTheSelectionAndRefusesNothingPicked) {
    OpenLines();
    const std::int32_t a = LineWithEnds({0, 0, 0}, {10, 0, 0});
    RunAll({"command 14006", At(5, 0)});
    ASSERT_EQ(frame->Document()->GetSelection().Id(), a);
    // Another element goes, the selection stays.
    RunAll({"command 14007", At(15, 3)});
    EXPECT_EQ(LineWithEnds({15, -5, 0}, {15, 5, 0}), 0);
    EXPECT_EQ(frame->Document()->GetSelection().Id(), a);
    // The selected one goes with its selection.
    RunAll({At(5, 0)});
    EXPECT_EQ(a != 0 && LineWithEnds({0, 0, 0}, {10, 0, 0}) == 0, true);
    EXPECT_FALSE(frame->Document()->HasSelection());
    EXPECT_EQ(g->Mode(), 14007) << "armed for the next pick";
    // Delete Selection takes the selected element.
    // (The redraw shows the selection, which offers Delete Selection.)
    RunAll({"command 14006", At(2, 50), "command 14019", "command 14031"});
    EXPECT_EQ(LineWithEnds({0, 50, 0}, {10, 50, 0}), 0);
    const std::size_t left = Elements().size();
    Run("command 14031");  // nothing selected: nothing happens
    EXPECT_EQ(Elements().size(), left);
}

TEST_F(Edits, MoveAndCopyTranslateByTheTwoPoints) {
    OpenLines();
    RunAll({"command 14063"});
    EXPECT_EQ(Prompt(), 2132);
    RunAll({At(2, 50)});
    EXPECT_EQ(Prompt(), 2134);
    RunAll({At(10, 50)});
    EXPECT_EQ(Prompt(), 2135);
    RunAll({At(10, 50)});
    EXPECT_TRUE(Said("Selected point must not be the same as the previously selected point!"));
    EXPECT_EQ(Prompt(), 2132) << "equal points start over";
    RunAll({At(2, 50), At(10, 50), At(15, 5)});
    EXPECT_NE(LineWithEnds({5, 5, 0}, {15, 5, 0}), 0);
    EXPECT_EQ(LineWithEnds({0, 50, 0}, {10, 50, 0}), 0);
    RunAll({"command 14064", At(42, 0), At(50, 0), At(10, 0)});
    EXPECT_NE(LineWithEnds({0, 0, 0}, {10, 0, 0}), 0) << "a copy of E ends where A ends";
    EXPECT_NE(LineWithEnds({40, 0, 0}, {50, 0, 0}), 0) << "the original stays";
    EXPECT_EQ(Prompt(), 2133) << "armed again";
}

TEST_F(Edits, SplitMakesTwoPiecesMeetingAtThePickedPoint) {
    OpenLines();
    RunAll({"command 14071"});
    EXPECT_EQ(Prompt(), 2172);
    RunAll({At(7, 50)});
    EXPECT_EQ(Prompt(), 2175);
    RunAll({At(5.2, 50)});
    EXPECT_NE(LineWithEnds({0, 50, 0}, {5, 50, 0}), 0);
    const std::int32_t second = LineWithEnds({5, 50, 0}, {10, 50, 0});
    ASSERT_NE(second, 0);
    {
        // The second piece is a new element with an ID of its
        // own, not the copy of the original's.
        ElementHandle h(db, second);
        ASSERT_GT(h.Id(), 0);
        EXPECT_EQ(h.Buffer().Id(), static_cast<std::uint32_t>(second));
    }
    EXPECT_EQ(Prompt(), 2172);
    // A circle splits into two arcs with the same centre.
    RunAll({At(35, 20), At(29.2, 20)});
    int arcs = 0;
    for (const std::string& e : Elements())
        if (e[0] >= '3' && e[0] <= '5' && e.find("32.000000,20.000000") != std::string::npos) ++arcs;
    EXPECT_EQ(arcs, 2);
}

TEST_F(Edits, DefineThicknessCopiesTheLineAThicknessAwayAndReverses) {
    OpenLines();
    RunAll({"command 14079"});
    EXPECT_EQ(Prompt(), 2194);
    RunAll({At(3, 0)});
    EXPECT_EQ(Prompt(), 2195);
    // Another command in between: the definition goes on with the same line.
    RunAll({"command 14058", "command 14079"});
    EXPECT_EQ(Prompt(), 2195);
    // A point on the line (its middle) is refused.
    RunAll({At(5, 0)});
    EXPECT_TRUE(Said("Selected point should not intersect the line to project."));
    EXPECT_EQ(Prompt(), 2195);
    const std::string before = Tables();
    // Thickness 0 offers no Okay until a value is typed; Reverse only after Okay.
    RunAll({At(15, 5), "dialogs", "key 2", "dialogs", "press &Okay", "dialogs", "press &Reverse", "press &Reverse",
            "press &Close"});
    EXPECT_NE(out.str().find("dialog \"Define value for Thickness\": [Close]\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("[Okay] [Close]\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("[Reverse] [Close]\n"), std::string::npos) << out.str();
    // The plane through A and (15, 5, 0) is z = 0; its normal d x (S - P)
    // is -z. Two Reverses put the copy back there.
    EXPECT_NE(LineWithEnds({0, 0, -2}, {10, 0, -2}), 0);
    EXPECT_EQ(Prompt(), 2194);
    // Okay and each Reverse are a step each.
    Run("command 1305");
    EXPECT_NE(LineWithEnds({0, 0, 2}, {10, 0, 2}), 0);
    Run("command 1305");
    EXPECT_NE(LineWithEnds({0, 0, -2}, {10, 0, -2}), 0);
    Run("command 1305");
    EXPECT_EQ(Tables(), before);
}

// The coordinate-system dialog, worked as the user works it: fields typed
// into and left for another group, picks in the window, the buttons.
struct Coordinates : Edits {
    void Arm(int command) {
        OpenLines();
        armedFrom = g->Mode();
        Run("command " + std::to_string(command));
        dialog = commands::Objects().coordinates;
        ASSERT_NE(dialog, nullptr);
    }
    void Type(int group, double a, double b, double c) {
        const double v[3] = {a, b, c};
        for (int k = 0; k < 3; ++k)
            win::SetDlgItemText(dialog->Handle(), commands::CoordinateSystemDialog::kFields[group][k],
                                std::to_string(v[k]).c_str());
    }
    void Focus(int group, int k = 0) {
        dialog->FocusChanged(ControlEvent(nullptr, commands::CoordinateSystemDialog::kFields[group][k], 1));
    }
    // Okay and Cancel delete the dialog inside its own click; the
    // click goes through the button as the user's does.
    void Click(int id) {
        dialogscript::Click(dialog->Handle(), id);
        Run("wait");
    }
    static void ExpectVector(const Vector3d& v, double x, double y, double z) {
        EXPECT_NEAR(v.x(), x, 1e-9);
        EXPECT_NEAR(v.y(), y, 1e-9);
        EXPECT_NEAR(v.z(), z, 1e-9);
    }
    commands::CoordinateSystemDialog* dialog = nullptr;
    int armedFrom = 0;
};

TEST_F(Coordinates, LocalSystemIsMadeAndCancelTakesItAway) {
    Arm(14069);
    ASSERT_NE(g->LocalAxes(), nullptr);
    EXPECT_EQ(dialog->Edited(), g->LocalAxes());
    EXPECT_EQ(dialog->PromptId(), 2162);
    Focus(1);
    EXPECT_EQ(dialog->PromptId(), 2157);
    Click(commands::CoordinateSystemDialog::kByPoints);
    EXPECT_EQ(dialog->PromptId(), 2163);
    Click(commands::CoordinateSystemDialog::kCancel);
    EXPECT_EQ(g->LocalAxes(), nullptr);
    EXPECT_EQ(commands::Objects().coordinates, nullptr);
    EXPECT_EQ(g->Mode(), armedFrom) << "the command before it is armed again";
    // Loading a part, and closing the frame, with the dialog open.
    Run("command 14069");
    ASSERT_NE(commands::Objects().coordinates, nullptr);
    OpenLines();
    EXPECT_EQ(commands::Objects().coordinates, nullptr);
    Run("command 14069");
    EXPECT_NE(commands::Objects().coordinates, nullptr);
}

TEST_F(Coordinates, AnAxisReplacesTheOtherOnlyWhenTheGroupIsLeft) {
    Arm(14069);
    Point3d o;
    Vector3d x, z;
    // A new X parallel to Z: Z becomes X' x Y.
    Focus(1);
    Type(1, 0, 0, 1);
    Focus(1, 2);  // within the group: nothing applied yet
    g->LocalAxes()->Get(&o, &x, &z);
    ExpectVector(x, 1, 0, 0);
    Focus(3);
    g->LocalAxes()->Get(&o, &x, &z);
    ExpectVector(x, 0, 0, 1);
    ExpectVector(z, -1, 0, 0);
    Click(commands::CoordinateSystemDialog::kCancel);

    // A new Z not parallel to Y: X becomes Y x Z'.
    Run("command 14069");
    dialog = commands::Objects().coordinates;
    ASSERT_NE(dialog, nullptr);
    Focus(3);
    Type(3, 1, 0, 1);
    Focus(0);
    g->LocalAxes()->Get(&o, &x, &z);
    const double h = std::sqrt(0.5);
    ExpectVector(z, h, 0, h);
    ExpectVector(x, h, 0, -h);
    // An empty field of the group is named and changes nothing.
    win::SetDlgItemText(dialog->Handle(), commands::CoordinateSystemDialog::kFields[0][1], "");
    Focus(1);
    EXPECT_TRUE(Said("Missing value(s) for space data!"));
    Point3d o2;
    g->LocalAxes()->Get(&o2, &x, &z);
    EXPECT_NEAR(o2.y(), 0.0, 1e-12);
    Click(commands::CoordinateSystemDialog::kCancel);
}

TEST_F(Coordinates, PicksDefineTheOriginAndTheAxes) {
    Arm(14069);
    Point3d o;
    Vector3d x, z;
    // The origin group takes a point.
    Run(At(10, 0));
    g->LocalAxes()->Get(&o, &x, &z);
    EXPECT_NEAR(o.x(), 10.0, 1e-9);
    // By Line: the X axis along line B; a circle is no line.
    Focus(1);
    Run(At(32, 23));
    EXPECT_TRUE(Said("Selected geometry should be a line. Please select a line for space definition!"));
    Run(At(15, 2));
    g->LocalAxes()->Get(&o, &x, &z);
    ExpectVector(x, 0, 1, 0);
    // By Points: the second point may not be the first.
    Click(commands::CoordinateSystemDialog::kByPoints);
    Run(At(40, 0));
    Run(At(40, 0));
    EXPECT_TRUE(Said("Selected point must not be the same as the previously selected point!"));
    Run(At(50, 0));
    g->LocalAxes()->Get(&o, &x, &z);
    ExpectVector(x, 1, 0, 0);
    // Okay with the view box checked: the view system takes the change too.
    Click(commands::CoordinateSystemDialog::kOkay);
    EXPECT_EQ(commands::Objects().coordinates, nullptr);
    ASSERT_NE(g->LocalAxes(), nullptr);
    g->GlobalAxes()->Get(&o, &x, &z);
    EXPECT_NEAR(o.x(), 10.0, 1e-9);
    // Global Coordinate System puts everything back, and closes an open dialog.
    Run("command 14069");
    ASSERT_NE(commands::Objects().coordinates, nullptr);
    Run("command 14070");
    EXPECT_EQ(commands::Objects().coordinates, nullptr);
    EXPECT_NE(g->Mode(), 14069);
    EXPECT_EQ(g->LocalAxes(), nullptr);
    g->GlobalAxes()->Get(&o, &x, &z);
    EXPECT_NEAR(o.x(), 0.0, 1e-12);
}

TEST_F(Coordinates, DefineViewOkayTurnsTheViewIntoTheNewSystem) {
    Arm(14030);
    EXPECT_EQ(dialog->Edited(), g->GlobalAxes());
    EXPECT_EQ(dialog->PromptId(), 2156);
    Type(0, 10, 0, 0);
    Focus(1);
    Point3d o;
    Vector3d x, z;
    g->GlobalAxes()->Get(&o, &x, &z);
    EXPECT_NEAR(o.x(), 10.0, 1e-9);
    const Point3d before = g->ProjectPoint(Point3d(10, 0, 0));
    Click(commands::CoordinateSystemDialog::kOkay);
    // The marker is back at its old values; the view carries the change:
    // the old origin appears where the new one did.
    g->GlobalAxes()->Get(&o, &x, &z);
    EXPECT_NEAR(o.x(), 0.0, 1e-9);
    const Point3d after = g->ProjectPoint(Point3d(0, 0, 0));
    EXPECT_NEAR(after.x(), before.x(), 1e-6);
    EXPECT_NEAR(after.y(), before.y(), 1e-6);
}

}  // namespace
