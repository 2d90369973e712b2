// The Inquire window, Inquire By ID and the line, point and arc data windows
// inside the real frame on a part of two flanges and a bend: the walk up the
// part's structure, picks filling data fields, adding and modifying geometry
// (local coordinates in, global ones stored), the arc's rebuilding rules.
#include "apps/sheetsolver/ui/inquire/tests/ShellFixture.h"

#include <cmath>
#include <numbers>

#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/ColorTable.h"
#include "apps/sheetsolver/setup/ValueEdit.h"
#include "apps/sheetsolver/ui/commands/AxisTriad.h"
#include "apps/sheetsolver/ui/inquire/ArcDataWindow.h"
#include "apps/sheetsolver/ui/inquire/InquireByIdWindow.h"
#include "apps/sheetsolver/ui/inquire/InquireWindow.h"
#include "apps/sheetsolver/ui/inquire/LineDataWindow.h"
#include "platform/core/Crt.h"
#include "platform/win/Gdi.h"
#include "platform/win/Menu.h"
#include "platform/win/Window.h"

namespace {

// Adds the Inquire window to the loaded part, with helpers that call the windows' handlers
// directly, so a test can play a focus change or an edit without real keyboard input.
struct Inquiry : shelltest::ShellFixture {
    void SetUp() override {
        // Has to come first: it opens the part and sets g, from which the Inquire window is
        // fetched.
        ShellFixture::SetUp();
        inquire = g->Inquiry();
        ASSERT_NE(inquire, nullptr);
    }
    // Clicks the model point in the part window.
    void Pick(const Point3d& p) {
        // std::to_string writes six decimals, so 76.5 is sent as 76.500000 and anything finer is
        // lost from the picked position.
        Run("click-model " + std::to_string(p.x()) + "," + std::to_string(p.y()) + "," + std::to_string(p.z()));
    }
    void Focus(ElementDataWindow* w, std::int32_t field) { w->FocusChanged(ControlEvent(nullptr, field, 1)); }
    // Setting the text and reporting the edit are two steps, so the test does not rely on
    // SetWindowText to tell the window that a field changed.
    void Type(ElementDataWindow* w, std::int32_t field, const char* text) {
        win::SetWindowText(win::GetDlgItem(w->Handle(), field), text);
        w->TextChanged(ControlEvent(nullptr, field));
    }
    // Either flag counts as grayed. MF_BYCOMMAND finds the item by its command id, so it does not
    // matter which popup holds it.
    bool Grayed(unsigned id) const {
        return (win::GetMenuState(frame->FrameMenu(), id, win::MF_BYCOMMAND) & (win::MF_GRAYED | win::MF_DISABLED)) != 0;
    }
    // Reads the element from the database on each call, so a test compares what is stored and not
    // what a window shows. A failed read is recorded but does not stop the test; the caller then
    // gets the entity as it was left by that read.
    Entity3d Element(std::int32_t id) const {
        Entity3d e;
        EXPECT_TRUE(db->ReadElementEntity3d(&e, id, 0, nullptr)) << id;
        return e;
    }
    InquireWindow* inquire = nullptr;
};

void ExpectPoint(const Point3d& p, double x, double y, double z) {
    EXPECT_NEAR(p.x(), x, 1e-6);
    EXPECT_NEAR(p.y(), y, 1e-6);
    EXPECT_NEAR(p.z(), z, 1e-6);
}

// Needs no frame, since ContourName is called on the class. Types 5 and 28 lie just outside the
// specially named ones and must still give "Contour", as must 14, 15 and 19 in between.
TEST(ContourNames, FigureTypesAreNamed) {
    const struct {
        int type;
        const char* name;
    } cases[] = {{6, "Round Hole"}, {10, "Sub-Flange"}, {12, "Sub-Bend"}, {13, "Thickness lines"}, {14, "Contour"},
                 {15, "Contour"},   {16, "Cutouts"},    {17, "Cutouts"},  {18, "Cutout"},          {19, "Contour"},
                 {21, "Polyline"},  {23, "Rectangle"},  {24, "Single D"}, {25, "Double D"},        {26, "Obround S."},
                 {27, "Radius S."}, {5, "Contour"},     {28, "Contour"}};
    for (const auto& c : cases) EXPECT_STREQ(InquireWindow::ContourName(c.type), c.name) << c.type;
}

// Table 1 stands for elements and table 2 for figures here; the test follows Current() from one to
// the other and back, then asks for the owning flange or bend.
TEST_F(Inquiry, WalksFromTheElementToItsContoursAndBackAndToItsFlangeOrBend) {
    Run("command 14006");
    Pick(Point3d(40, 0, 0));
    EXPECT_TRUE(inquire->IsVisible());
    EXPECT_EQ(inquire->TypeText(), "Line");
    EXPECT_EQ(inquire->IdText(), "1");
    EXPECT_TRUE(inquire->ContourEnabled());
    EXPECT_TRUE(inquire->FlangeEnabled());

    // Up through every enclosing figure, then back at the element.
    std::vector<std::string> seen;
    // The walk starts on an element, so Table() is already 1 and the condition would stop it at
    // once; press == 0 forces the first step. The limit of ten ends a walk that does not come
    // back, and the table check after the loop then fails.
    for (int press = 0; (press < 10 && inquire->Current().Table() != 1) || press == 0; ++press) {
        ASSERT_TRUE(inquire->InquireContour(0));
        if (inquire->Current().Table() == 1) break;
        EXPECT_EQ(inquire->Current().Table(), 2);
        EXPECT_FALSE(inquire->ShowDataEnabled());
        EXPECT_EQ(inquire->IdText(), std::to_string(inquire->Current().Id()));
        seen.push_back(inquire->TypeText());
    }
    // Without this, a walk that stayed on the element and visited no figure would pass the checks
    // that follow.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(inquire->Current().Table(), 1);
    EXPECT_EQ(inquire->TypeText(), "Line") << "the walk ends at the element again";
    EXPECT_TRUE(inquire->ShowDataEnabled());

    ASSERT_TRUE(inquire->InquireFlange());
    EXPECT_EQ(inquire->TypeText(), "Flange");
    EXPECT_EQ(inquire->IdText(), "1");

    // An arc of the bend.
    Pick(Point3d(78.5, 0, 0.5));
    const std::int32_t arc = inquire->Element();
    // The pick may land on either arc of the bend. Whichever it returns, the other one is used
    // below, because that one can be coloured only through the bend and not through the pick
    // itself.
    ASSERT_TRUE(arc == 11 || arc == 12) << arc;
    EXPECT_EQ(inquire->TypeText(), "Arc");
    ASSERT_TRUE(inquire->InquireFlange());
    EXPECT_EQ(inquire->TypeText(), "Bend");
    EXPECT_EQ(inquire->IdText(), "2");
    // The bend is highlighted: its elements, the other arc too, in colour 12.
    const std::int32_t other = arc == 11 ? 12 : 11;
    const Entity3d e = Element(other);
    // The mask keeps the three colour bytes, so that the value can be compared with what GetPixel
    // returns.
    const win::COLORREF selected = doc->Settings()->ColorTable()->GetColor(12).Value() & 0xFFFFFF;
    const IntPoint at = PixelOf(g, e.PointAt(0.5));
    const win::HDC dc = win::GetDC(g->Handle());
    bool found = false;
    // Looks at the 3 x 3 pixels around the projected point, since rounding may put the drawn arc
    // one pixel off. Library rows count upwards and GetPixel's downwards, hence Top() minus Y. The
    // search stops at the first hit, so a later pixel cannot overwrite it.
    for (int dx = -1; dx <= 1 && !found; ++dx)
        for (int dy = -1; dy <= 1 && !found; ++dy)
            found = win::GetPixel(dc, at.X() + dx, g->ClientArea().Top() - at.Y() + dy) == selected;
    win::ReleaseDC(g->Handle(), dc);
    EXPECT_TRUE(found) << "element " << other << " of the bend drawn selected";
}

// Uses element 1, which runs from (0, 0, 0) to (76.5, 0, 0). Coordinates are shown with four
// decimals and the length with five, and the comparisons are on the exact text.
TEST_F(Inquiry, APickFillsTheFocusedFieldOfTheShownLineAndMovesTheMarker) {
    Run("command 14006");
    Pick(Point3d(40, 0, 0));
    inquire->ControlClicked(ControlEvent(nullptr, InquireWindow::kShowData));
    ASSERT_TRUE(inquire->ShowDataChecked());
    LineDataWindow* line = inquire->LineWindow();
    EXPECT_TRUE(line->IsVisible());
    EXPECT_EQ(line->FieldText(LineDataWindow::kEndX), "76.5000");
    EXPECT_EQ(line->FieldText(LineDataWindow::kLength), "76.50000");

    // Focusing the X field selects the whole start point: the pick that follows fills Y as well as
    // X.
    Focus(line, LineDataWindow::kStartX);
    ASSERT_EQ(line->CurrentField(), LineDataWindow::kStartX);
    // A focused start field shows its point as the reference point.
    ASSERT_NE(inquire->ReferencePoint(), nullptr);
    ExpectPoint(*inquire->ReferencePoint(), 0, 0, 0);
    Pick(Point3d(76.5, 50, 0));
    EXPECT_EQ(line->FieldText(LineDataWindow::kStartX), "76.5000");
    EXPECT_EQ(line->FieldText(LineDataWindow::kStartY), "50.0000");
    // Both ends read: the preview is built and the start applied to it.
    EXPECT_EQ(line->GroupState(0), 1);
    // Asserted and not merely expected, because the next line dereferences the preview.
    ASSERT_NE(line->Preview(), nullptr);
    ExpectPoint(*line->Preview()->StartPoint(), 76.5, 50, 0);
    // The focus went on to the end, whose point is the marker now; the next
    // pick replaces it.
    EXPECT_EQ(line->CurrentField(), LineDataWindow::kEndX);
    ASSERT_NE(inquire->ReferencePoint(), nullptr);
    // The marker is the end as the fields still hold it, (76.5, 0, 0), and not the point (76.5,
    // 50, 0) that was just picked for the start.
    ExpectPoint(*inquire->ReferencePoint(), 76.5, 0, 0);
    Pick(Point3d(0, 50, 0));
    ExpectPoint(*inquire->ReferencePoint(), 0, 50, 0);
    EXPECT_EQ(line->FieldText(LineDataWindow::kEndY), "50.0000");
}

// Halves the length of element 1, from 76.5 to 38.25. With start and direction kept, the end must
// come out at (38.25, 0, 0), and a single Undo must bring back the full length.
TEST_F(Inquiry, ALengthEditKeepsStartAndDirectionAndIsOneUndoStep) {
    LineDataWindow* line = inquire->LineWindow();
    ASSERT_TRUE(line->ShowElement(db, 1, 1.0));
    Type(line, LineDataWindow::kLength, "38.25");
    EXPECT_EQ(line->GroupState(2), 2);
    line->ControlClicked(ControlEvent(nullptr, ElementDataWindow::kApplyButton));
    const Entity3d e = Element(1);
    ExpectPoint(*e.StartPoint(), 0, 0, 0);
    ExpectPoint(*e.EndPoint(), 38.25, 0, 0);
    EXPECT_EQ(line->FieldText(LineDataWindow::kEndX), "38.2500");
    // One call has to be enough: if Apply had saved the edit in several steps, the end read next
    // would not be back at 76.5.
    ASSERT_EQ(db->Undo(), 1);
    ExpectPoint(*Element(1).EndPoint(), 76.5, 0, 0);

    // Ends that coincide make no line.
    ASSERT_TRUE(line->ShowElement(db, 1, 1.0));
    // The element was loaded again because the fields still held the length from before the undo.
    // A zero here moves the end from (76.5, 0, 0) onto the start, and BuildLine answers with the
    // id of the "Modified Line data found inconsistent" message.
    Type(line, LineDataWindow::kEndX, "0");
    Entity3d out;
    EXPECT_EQ(line->BuildLine(&out), 2088);
}

// Follows the coordinates both ways: picks are shown in the local system and Apply stores global
// values. Converting twice, or not at all, would leave the stored line away from the picked
// points.
TEST_F(Inquiry, AddLineByTwoPicksUnderALocalSystemStoresGlobalCoordinatesOnce) {
    // A local system at (10, 0, 0) whose X runs along the global Y.
    auto local = std::make_unique<AxisTriad>(g, nullptr, g->Handle(), 0);
    const Point3d origin(10, 0, 0);
    const Vector3d x(0, 1, 0), z(0, 0, 1);
    // Y is not passed but follows as Z x X = (0, 0, 1) x (0, 1, 0) = (-1, 0, 0). The triad is then
    // moved into the graphics window's slot, which owns it from there on.
    local->Set(&origin, &x, &z);
    *g->LocalAxesSlot() = std::move(local);

    Run("command 14040");
    LineDataWindow* add = inquire->AddLineWindow();
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->IsVisible());
    EXPECT_TRUE(Grayed(14040));
    ASSERT_EQ(add->CurrentField(), LineDataWindow::kStartX);
    Pick(Point3d(0, 0, 0));
    // (0, 0, 0) in the local system: x = 0 along global Y, y = 10 along -X.
    EXPECT_EQ(add->FieldText(LineDataWindow::kStartX), "0.0000");
    EXPECT_EQ(add->FieldText(LineDataWindow::kStartY), "10.0000");
    EXPECT_EQ(add->CurrentField(), LineDataWindow::kEndX) << "the start pick moves on to the end";
    Pick(Point3d(0, 50, 0));
    // Seen from the origin (10, 0, 0), the pick is at (-10, 50, 0); along the global Y that is a
    // local x of 50.
    EXPECT_EQ(add->FieldText(LineDataWindow::kEndX), "50.0000");

    // Element ids start at 1 and a new element goes to the end, so the count taken here plus one
    // is the id of the added line.
    const std::uint32_t before = db->Count(1);
    add->ControlClicked(ControlEvent(nullptr, ElementDataWindow::kApplyButton));
    ASSERT_EQ(db->Count(1), before + 1);
    const Entity3d e = Element(static_cast<std::int32_t>(before + 1));
    ASSERT_EQ(e.Type(), 2);
    ExpectPoint(*e.StartPoint(), 0, 0, 0);
    ExpectPoint(*e.EndPoint(), 0, 50, 0);

    // The same line again is refused.
    add->ControlClicked(ControlEvent(nullptr, ElementDataWindow::kApplyButton));
    // The count must stay as it was after the first Apply, which left the window open with the
    // same values in its fields.
    EXPECT_EQ(db->Count(1), before + 1);
    EXPECT_NE(out.str().find("Geometry had not been modified"), std::string::npos) << out.str();

    // The close box gives Add Line back.
    add->Closing(WinEvent());
    // After Closing the Inquire window no longer hands out this window, so the test does not touch
    // add again.
    EXPECT_EQ(inquire->AddLineWindow(), nullptr);
    EXPECT_FALSE(Grayed(14040));
}

// Works on element 11, one of the bend's arcs. For an arc, Length() gives the radius and
// Parameter() the sweep in radians, as the comparisons with the radius and angle fields show.
TEST_F(Inquiry, ARadiusEditKeepsCentreAxisAndSweep) {
    ArcDataWindow* arc = inquire->ArcWindow();
    const Entity3d before = Element(11);
    ASSERT_TRUE(arc->ShowElement(db, 11, 1.0));
    const double r = before.Length();
    EXPECT_EQ(arc->FieldText(ArcDataWindow::kRadius), plat::FormatC("%.5lf", r));
    EXPECT_EQ(arc->FieldText(ArcDataWindow::kAngle), "90.0000");
    // Three decimals suffice only if the radius itself has no more; otherwise the rounding would
    // exceed the 1e-9 allowed when the stored radius is compared.
    Type(arc, ArcDataWindow::kRadius, plat::FormatC("%.3lf", r + 1).c_str());
    arc->ControlClicked(ControlEvent(nullptr, ElementDataWindow::kApplyButton));
    const Entity3d after = Element(11);
    EXPECT_NEAR(after.Length(), r + 1, 1e-9);
    ExpectPoint(*after.Center(), before.Center()->x(), before.Center()->y(), before.Center()->z());
    EXPECT_NEAR(after.Parameter(nullptr), before.Parameter(nullptr), 1e-9);
    const Vector3d a = *before.Direction(), b = *after.Direction();
    // This and the next line are components of the cross product of the old and new axis, which
    // are zero when the two are parallel.
    EXPECT_NEAR(a.x() * b.y() - a.y() * b.x(), 0, 1e-9);
    EXPECT_NEAR(a.y() * b.z() - a.z() * b.y(), 0, 1e-9);
    // The start moved along its own direction from the centre.
    const Point3d c = *before.Center(), s0 = *before.StartPoint(), s1 = *after.StartPoint();
    // The start's offset from the centre is scaled by (r + 1) / r. With r = 2, for example, a
    // start 2 away from the centre would end up 3 away in the same direction.
    ExpectPoint(s1, c.x() + (s0.x() - c.x()) * (r + 1) / r, c.y() + (s0.y() - c.y()) * (r + 1) / r,
                c.z() + (s0.z() - c.z()) * (r + 1) / r);
}

// Uses one Add Arc window throughout, so each block starts from the fields and edit state the
// block before it left behind.
TEST_F(Inquiry, TheArcRulesFollowTheGroupEditedFirst) {
    Run("command 14041");
    ArcDataWindow* add = inquire->AddArcWindow();
    ASSERT_NE(add, nullptr);
    // Fills three fields from the id of the first, which works because the X, Y and Z ids of a
    // point follow one another.
    auto fill = [&](std::int32_t first, double x, double y, double z) {
        Type(add, first, plat::FormatC("%g", x).c_str());
        Type(add, first + 1, plat::FormatC("%g", y).c_str());
        Type(add, first + 2, plat::FormatC("%g", z).c_str());
    };
    // Start-centre-end: past 180 degrees the long way round.
    const struct {
        const char* angle;
        double sweep;
    } ends[] = {{"90", std::numbers::pi / 2}, {"270", 3 * std::numbers::pi / 2}};
    // Both rounds use the same points: from (10, 0, 0) to (0, 10, 0) about the origin is 90
    // degrees one way and 270 the other, so the angle field alone tells which arc is meant.
    for (const auto& c : ends) {
        fill(ArcDataWindow::kCentreX, 0, 0, 0);
        fill(ArcDataWindow::kStartX, 10, 0, 0);
        fill(ArcDataWindow::kEndX, 0, 10, 0);
        Type(add, ArcDataWindow::kAngle, c.angle);
        Entity3d arc;
        ASSERT_EQ(add->BuildArc(&arc), 0) << c.angle;
        EXPECT_NEAR(arc.Parameter(nullptr), c.sweep, 1e-9) << c.angle;
    }
    // A point picked for the normal gives the vector from the centre.
    add->FocusChanged(ControlEvent(nullptr, ArcDataWindow::kNormalX, 1));
    ASSERT_EQ(add->CurrentField(), ArcDataWindow::kNormalX);
    // The centre fields still hold (0, 0, 0), so the vector to the picked point is (0, 0, 7). The
    // field shows 7.0000, which means that the vector is not brought to unit length.
    add->SetPointFromPick(Point3d(0, 0, 7));
    EXPECT_EQ(add->FieldText(ArcDataWindow::kNormalZ), "7.0000");
    EXPECT_EQ(add->FieldText(ArcDataWindow::kNormalX), "0.0000");

    // An end edit rebuilds from start, end, normal and angle.
    fill(ArcDataWindow::kEndX, -10, 0, 0);
    // The end (-10, 0, 0) lies opposite the start (10, 0, 0), so at 180 degrees the centre is
    // their midpoint, the origin. Two opposite points leave the plane of the arc open, which is
    // why the normal is needed as well.
    Type(add, ArcDataWindow::kAngle, "180");
    Entity3d half;
    ASSERT_EQ(add->BuildArc(&half), 0);
    ExpectPoint(*half.Center(), 0, 0, 0);
    EXPECT_NEAR(half.Parameter(nullptr), std::numbers::pi, 1e-9);

    // Nothing to build from.
    for (std::int32_t id : {ArcDataWindow::kStartX, ArcDataWindow::kStartY, ArcDataWindow::kStartZ})
        Type(add, id, "");
    Entity3d none;
    // With the start emptied the arc lacks one of its points; BuildArc then returns the id of the
    // "Modified Arc data found inconsistent" message and not 0.
    EXPECT_EQ(add->BuildArc(&none), 2086);
}

// An Add Line window opened while the line's data is shown must not cover it: its left edge goes
// to the line window's X plus its width, and its Y to 0.
TEST_F(Inquiry, AddLineWithShowDataOpensBesideTheLineWindow) {
    Run("command 14006");
    Pick(Point3d(40, 0, 0));
    inquire->ControlClicked(ControlEvent(nullptr, InquireWindow::kShowData));
    ASSERT_TRUE(inquire->ShowDataChecked());
    Run("command 14040");
    LineDataWindow* add = inquire->AddLineWindow();
    ASSERT_NE(add, nullptr);
    const IntPoint at = inquire->LineWindow()->GetPos();
    EXPECT_EQ(add->GetPos().X(), at.X() + inquire->LineWindow()->Size().Width());
    EXPECT_EQ(add->GetPos().Y(), 0);
}

TEST_F(Inquiry, CommandsThatRebuildThePartCloseTheAddWindows) {
    // Unfold all and the model updates drop an open add window first.
    for (int step = 0; step < 2; ++step) {
        // Run again in each round, because the round before has closed the window and made the
        // command available once more.
        Run("command 14040");
        ASSERT_NE(inquire->AddLineWindow(), nullptr);
        if (step == 0)
            g->FoldAllBends(false);
        else
            g->UpdateModel(true);
        EXPECT_EQ(inquire->AddLineWindow(), nullptr) << step;
        EXPECT_FALSE(Grayed(14040)) << step;
    }
}

// The window is built directly on the flat database and not fetched from the Inquire window, so it
// lives only as long as this test.
TEST_F(Inquiry, InTheFlatPatternALineIsBuiltIn2d) {
    ModelDb* flat = frame->Model()->FlatDb();
    LineDataWindow line(g, inquire, doc, 1);
    line.EnableZ(flat);
    EXPECT_FALSE(win::IsWindowEnabled(win::GetDlgItem(line.Handle(), LineDataWindow::kStartZ)));
    EXPECT_FALSE(win::IsWindowEnabled(win::GetDlgItem(line.Handle(), LineDataWindow::kLength)));
    for (std::int32_t id : {LineDataWindow::kStartX, LineDataWindow::kStartY, LineDataWindow::kEndX})
        Type(&line, id, "1");
    Type(&line, LineDataWindow::kEndY, "4");
    // Disabling a field does not stop the program from setting its text, so the 9 does get in. It
    // must still be ignored: the line runs from (1, 1, 0) to (1, 4, 0).
    Type(&line, LineDataWindow::kStartZ, "9");
    Entity3d e;
    ASSERT_EQ(line.BuildLine(&e), 0);
    ExpectPoint(*e.StartPoint(), 1, 1, 0);
    ExpectPoint(*e.EndPoint(), 1, 4, 0);
}

// Neither start, end nor angle is given, so the arc has nothing to limit it and closes to a full
// turn of 2 pi.
TEST_F(Inquiry, InTheFlatPatternARadiusAndACentreGiveAFullCircle) {
    ModelDb* flat = frame->Model()->FlatDb();
    ASSERT_NE(flat, nullptr);
    ASSERT_EQ(flat->Mode(), 4);
    ArcDataWindow arc(g, inquire, doc, 1);
    arc.EnableZ(flat);
    EXPECT_FALSE(win::IsWindowEnabled(win::GetDlgItem(arc.Handle(), ArcDataWindow::kCentreZ)));
    EXPECT_FALSE(win::IsWindowEnabled(win::GetDlgItem(arc.Handle(), ArcDataWindow::kNormalX)));
    Type(&arc, ArcDataWindow::kCentreX, "5");
    Type(&arc, ArcDataWindow::kCentreY, "6");
    Type(&arc, ArcDataWindow::kRadius, "2");
    Entity3d circle;
    ASSERT_EQ(arc.BuildArc(&circle), 0);
    EXPECT_NEAR(circle.Parameter(nullptr), 2 * std::numbers::pi, 1e-9);
    // The circle begins at the centre plus the radius along X: (5 + 2, 6) gives (7, 6).
    ExpectPoint(*circle.StartPoint(), 7, 6, 0);
    EXPECT_NEAR(circle.Length(), 2, 1e-12);
}

TEST_F(Inquiry, InquireByIdFindsElementsContoursAndBendsAndReportsMissingIds) {
    Run("command 14075");
    InquireByIdWindow* byId = InquireByIdWindow::Slot();
    ASSERT_NE(byId, nullptr);
    EXPECT_TRUE(byId->IsVisible());
    EXPECT_TRUE(Grayed(14075));
    EXPECT_FALSE(byId->SelectEnabled()) << "Select waits for the first change of the field";
    // Plays one complete search: choose the type, enter the id, press Select. The type constants
    // are themselves control ids, which is why one can be sent as the clicked control. A
    // successful search closes the window, so byId must be fetched again before the next call.
    auto select = [&](std::int32_t type, const char* id) {
        byId->ControlClicked(ControlEvent(nullptr, static_cast<std::uint32_t>(type)));
        win::SetWindowText(win::GetDlgItem(byId->Handle(), InquireByIdWindow::kIdField), id);
        byId->TextChanged(ControlEvent(nullptr, InquireByIdWindow::kIdField));
        EXPECT_TRUE(byId->SelectEnabled());
        byId->ControlClicked(ControlEvent(nullptr, InquireByIdWindow::kSelect));
    };
    // Missing ids: the message and the window back for another try.
    for (const char* missing : {"999", "", "0"}) {
        // Emptied in each round, otherwise the message of an earlier id would satisfy the check
        // for a later one.
        out.str("");
        select(InquireByIdWindow::kElement, missing);
        EXPECT_NE(out.str().find("No geometry corresponding to the given ID was found."), std::string::npos)
            << missing;
        // A failed search has to keep the same window object, since the next round goes on using
        // the byId pointer.
        ASSERT_EQ(InquireByIdWindow::Slot(), byId);
        EXPECT_TRUE(byId->IsVisible());
        EXPECT_TRUE(Grayed(14075));
    }
    // A bend by its flange id.
    select(InquireByIdWindow::kFlange, "2");
    EXPECT_EQ(InquireByIdWindow::Slot(), nullptr);
    EXPECT_FALSE(Grayed(14075));
    EXPECT_EQ(g->Mode(), 14006);
    // Flanges and bends are searched under one type and share their numbering; id 2 turns out to
    // be the bend.
    EXPECT_EQ(inquire->TypeText(), "Bend");
    EXPECT_EQ(inquire->IdText(), "2");

    // A contour: the walk ends on that figure.
    const std::int32_t figure = db->FindAncestorFigure(1, 21, 0, nullptr);
    // Type 21 is the one ContourName calls "Polyline". A result of 0 would mean that element 1 has
    // no such figure, and searching for 0 only brings up the message checked above.
    ASSERT_NE(figure, 0);
    Run("command 14075");
    byId = InquireByIdWindow::Slot();
    select(InquireByIdWindow::kContour, std::to_string(figure).c_str());
    EXPECT_EQ(inquire->Current().Table(), 2);
    EXPECT_EQ(inquire->IdText(), std::to_string(figure));
    EXPECT_NE(inquire->TypeText(), "");
}

}  // namespace

namespace {

// Leaves an inquiry, an Add Line window and the dimensions open before loading, so that each of
// them could still hold pointers into the part that goes away.
TEST_F(Inquiry, OpeningAnotherPartForgetsTheInquiryAndTheDimensions) {
    Run("command 14006");
    Pick(Point3d(40, 0, 0));
    inquire->ControlClicked(ControlEvent(nullptr, InquireWindow::kShowData));
    Run("command 14040");
    ASSERT_NE(inquire->AddLineWindow(), nullptr);
    Run("command 14060");
    ASSERT_NE(g->Dimensions(), nullptr);
    // It is the fixture's own file once more; loading it still replaces the model. The db pointer
    // from SetUp belongs to the earlier model and is therefore read again below before it is used.
    Run("open " + (root / "l.3d").string());
    EXPECT_FALSE(inquire->IsVisible());
    EXPECT_EQ(inquire->Element(), 0);
    EXPECT_EQ(inquire->AddLineWindow(), nullptr);
    // Unlike the Add Line window, the line window itself stays, so it must have let go of the
    // earlier database.
    EXPECT_EQ(inquire->LineWindow()->Database(), nullptr);
    EXPECT_EQ(g->Dimensions(), nullptr);
    // The new part is inquired as usual.
    db = frame->Model()->ModelDb();
    inquire->RefreshData();
    Run("command 14006");
    Pick(Point3d(40, 0, 0));
    EXPECT_EQ(inquire->TypeText(), "Line");
}

}  // namespace
