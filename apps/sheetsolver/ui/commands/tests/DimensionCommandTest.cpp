// Dimensions, notes and printing in the real frame on a part of two flanges
// and a bend: a linear dimension by three picks, a drag and a final pick;
// the pick rules and their messages; notes through their text dialog;
// deleting by pick; the set of the arming window; the printed page and its
// title; the inverting rubber line.
#include "apps/sheetsolver/ui/inquire/tests/ShellFixture.h"

#include <filesystem>
#include <string>
#include <vector>

#include "apps/sheetsolver/display/dimensions/DimensionSet.h"
#include "apps/sheetsolver/ui/commands/AxisTriad.h"
#include "apps/sheetsolver/ui/commands/DimensionCommand.h"
#include "lib/geometry/Entity2d.h"
#include "lib/window/PromptWind.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Print.h"
#include "platform/win/Window.h"

namespace {

using sheetdisplay::DimensionSet;
using sheetdisplay::DimText;

std::string Text(const DimText& t) {
    char buffer[128] = {};
    t.CopyTo(buffer, sizeof buffer);
    return buffer;
}

struct Dimensions : shelltest::ShellFixture {
    void SetUp() override {
        ShellFixture::SetUp();
        // Seen from the top the picks meet the lines they aim at.
        Run("command 1315");
    }
    void Pick(const Point3d& p) {
        Run("click-model " + std::to_string(p.x()) + "," + std::to_string(p.y()) + "," + std::to_string(p.z()));
    }
    DimensionCommand* Command() const { return DimensionCommand::Slot(); }
    int Prompt() const { return doc->StatusLine() ? doc->StatusLine()->Message() : 0; }
    // Non-background pixels of the part window in a box about a library pixel.
    int InkAround(WorkWindow* w, IntPoint at, int half) const {
        const win::HDC dc = win::GetDC(w->Handle());
        const int h = w->ClientArea().Top();
        const win::COLORREF background = win::GetPixel(dc, 1, 1);
        int n = 0;
        for (int y = at.Y() - half; y <= at.Y() + half; ++y)
            for (int x = at.X() - half; x <= at.X() + half; ++x)
                n += win::GetPixel(dc, x, h - y) != background;
        win::ReleaseDC(w->Handle(), dc);
        return n;
    }
    // A linear dimension along X from the base's corner (0, 0, 0) to the
    // corner (76.5, 50, 0), placed at the pixel of the model point text.
    void BuildLinear(const Point3d& text) {
        Run("command 14060");
        EXPECT_EQ(Prompt(), 2136);
        Pick(Point3d(10, 0, 0));
        EXPECT_EQ(Prompt(), 2137);
        Pick(Point3d(70, 50, 0));
        EXPECT_EQ(Prompt(), 2138);
        Pick(Point3d(40, 0, 0));
        ASSERT_EQ(Prompt(), 2139);
        ASSERT_NE(Command()->Preview(), nullptr);
        const IntPoint at = PixelOf(g, text);
        Run("click " + std::to_string(at.X()) + " " + std::to_string(g->ClientArea().Top() - at.Y()));
    }
};

TEST_F(Dimensions, ALinearDimensionByThreePicksADragAndAFinalPick) {
    Run("command 14060");
    Pick(Point3d(10, 0, 0));
    Pick(Point3d(70, 50, 0));
    Pick(Point3d(40, 0, 0));
    DimensionCommand* command = Command();
    ASSERT_NE(command, nullptr);
    ASSERT_EQ(command->Step(), 4);
    ASSERT_NE(command->Preview(), nullptr);
    EXPECT_EQ(command->Target(), g->Dimensions());

    // The preview follows the mouse from two pixels on.
    const IntPoint start = command->LastPixel();
    const DimensionSet* preview = command->Preview();
    EXPECT_FALSE(command->Drag(g, IntPoint(start.X() + 1, start.Y() + 1)));
    EXPECT_EQ(command->Preview(), preview);
    EXPECT_TRUE(command->Drag(g, IntPoint(start.X(), start.Y() + 2)));
    EXPECT_EQ(command->LastPixel().Y(), start.Y() + 2);

    const IntPoint at = PixelOf(g, Point3d(40, -25, 0));
    const int before = InkAround(g, at, 40);
    Run("click " + std::to_string(at.X()) + " " + std::to_string(g->ClientArea().Top() - at.Y()));
    DimensionSet* set = g->Dimensions();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->Count(DimensionSet::kLinear), 1u);
    DimText text;
    ASSERT_TRUE(set->LinearText(&text, 1));
    EXPECT_NE(Text(text).find("76.5"), std::string::npos) << Text(text);
    EXPECT_GT(InkAround(g, at, 40), before) << "the dimension and its text are drawn";
    // Back at the first step for the next dimension, with no preview.
    EXPECT_EQ(command->Preview(), nullptr);
    EXPECT_EQ(Prompt(), 2136);
    EXPECT_EQ(g->Mode(), 14060);

    // A redraw shows it again.
    Run("command 14019");
    EXPECT_GT(InkAround(g, at, 40), before);
}

TEST_F(Dimensions, PickRulesKeepTheStepAndSaySo) {
    const struct {
        int command;
        std::vector<Point3d> picks;
        const char* message;  // of the last pick; null for none
        int step;             // after the picks
    } cases[] = {
        {14060, {Point3d(10, 0, 0), Point3d(10, 0, 0)}, "You need to select two different points", 2},
        {14062, {Point3d(40, 0, 0)}, "Selected geometry need to be associated with a bend!", 1},
        // A bend's own angle: straight to the text location.
        {14061, {Point3d(77.5, 0, 1)}, nullptr, 3},
        {14061, {Point3d(40, 0, 0), Point3d(40, 50, 0)}, "from two different flanges or bends", 2},
        {14061, {Point3d(40, 0, 0), Point3d(80, 25, 30)}, nullptr, 3},
    };
    for (const auto& c : cases) {
        Run("command " + std::to_string(c.command));
        for (const Point3d& p : c.picks) {
            out.str("");
            Pick(p);
        }
        if (c.message)
            EXPECT_NE(out.str().find(c.message), std::string::npos) << c.command << ": " << out.str();
        else
            EXPECT_EQ(out.str().find("message:"), std::string::npos) << c.command << ": " << out.str();
        ASSERT_NE(Command(), nullptr);
        EXPECT_EQ(Command()->Step(), c.step) << c.command;
    }
}

TEST_F(Dimensions, AngularAndRadialDimensionsOfTheBendAreStored) {
    const struct {
        int command;
        std::vector<Point3d> picks;
        DimensionSet::Kind kind;
    } cases[] = {
        // Between the base and the upright flange, then the text and the final pick.
        {14061, {Point3d(40, 0, 0), Point3d(80, 25, 30), Point3d(100, -20, 0), Point3d(100, -25, 0)},
         DimensionSet::kAngular},
        // The bend's own angle.
        {14061, {Point3d(77.5, 0, 1), Point3d(90, -20, 0), Point3d(90, -25, 0)}, DimensionSet::kAngular},
        {14062, {Point3d(77.5, 0, 1), Point3d(60, -20, 0), Point3d(60, -25, 0)}, DimensionSet::kRadial},
    };
    std::size_t angles = 0, radii = 0;
    for (const auto& c : cases) {
        Run("command " + std::to_string(c.command));
        out.str("");
        for (const Point3d& p : c.picks) Pick(p);
        EXPECT_EQ(out.str().find("message:"), std::string::npos) << c.command << ": " << out.str();
        (c.kind == DimensionSet::kAngular ? angles : radii) += 1;
        ASSERT_NE(g->Dimensions(), nullptr);
        EXPECT_EQ(g->Dimensions()->Count(DimensionSet::kAngular), angles) << c.command;
        EXPECT_EQ(g->Dimensions()->Count(DimensionSet::kRadial), radii) << c.command;
        EXPECT_EQ(Command()->Step(), 1) << "ready for the next one";
    }
    DimText text;
    ASSERT_TRUE(g->Dimensions()->AngleText(&text, 2));
    // The bend's quarter turn, measured on the side the text was placed.
    EXPECT_TRUE(Text(text).rfind("90", 0) == 0 || Text(text).rfind("270", 0) == 0) << Text(text);
}

TEST_F(Dimensions, ADimensionStartedInOneWindowCannotBeFinishedInAnother) {
    const Rect2d box = g->GetWorldWindow();
    WorkWindow* child = g->CreateChildWindow("B", &box);
    ASSERT_NE(child, nullptr);
    g->MakeActive();
    Run("command 14060");
    Pick(Point3d(10, 0, 0));
    ASSERT_EQ(Command()->Step(), 2);
    out.str("");
    EXPECT_FALSE(Command()->Pick(child, PixelOf(child, Point3d(70, 50, 0))));
    EXPECT_NE(out.str().find("inside the same single window"), std::string::npos) << out.str();
    EXPECT_EQ(Command()->Step(), 2);
    EXPECT_EQ(Command()->Window(), g);

    // Armed again in the child, the items go into the child's own set.
    child->MakeActive();
    Run("command 14060");
    ASSERT_NE(child->Dimensions(), nullptr);
    EXPECT_EQ(Command()->Target(), child->Dimensions());
    EXPECT_NE(Command()->Target(), g->Dimensions());
}

TEST_F(Dimensions, NotesTakeTheirTextFromTheDialogAndDeleteByPick) {
    const std::string eighty(80, 'N');
    // The note dialog runs modally; the lines after the command answer it.
    script->RunAll({"command 14078", "dialogs", "key " + eighty + "XYZ", "dialogs", "press Okay",
                    "click-model 40,-20,0", "dialogs", "press Cancel"});
    const std::string shown = out.str();
    EXPECT_NE(shown.find("dialog \"Text For Note Window\": [Cancel]\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("dialog \"Text For Note Window\": [Okay] [Cancel]\n"), std::string::npos) << shown;
    DimensionSet* set = g->Dimensions();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->Count(DimensionSet::kNote), 1u);
    DimText note;
    set->RewindAll();
    ASSERT_TRUE(set->NextText(&note));
    EXPECT_EQ(Text(note), eighty) << "80 characters, taken whole";
    EXPECT_NE(g->Mode(), 14078) << "no second text: the note command ended";

    // Delete Dimension: empty space deletes nothing, the note's box does.
    Run("command 14066");
    EXPECT_EQ(Prompt(), 2146);
    Pick(Point3d(-30, 80, 0));
    set->RewindAll();
    EXPECT_TRUE(set->NextText(&note));
    Entity3d edge;
    ASSERT_TRUE(set->Db()->ReadElementEntity3d(&edge, 1, 0, nullptr));
    const Point3d mid = edge.PointAt(0.5);
    Pick(mid);
    set->RewindAll();
    EXPECT_FALSE(set->NextText(&note)) << "the deleted note is skipped";
    EXPECT_EQ(set->Count(DimensionSet::kNote), 1u) << "its record stays";
}

TEST_F(Dimensions, DrawingOneDimensionLeavesTheSetAsItWas) {
    BuildLinear(Point3d(40, -25, 0));
    DimensionSet* set = g->Dimensions();
    ASSERT_EQ(set->Count(DimensionSet::kLinear), 1u);
    ModelDb* own = set->Db();
    const std::uint32_t drawn = own->Count(1);
    std::uint32_t index = 0, kind = 0;
    set->DrawnTag(1, &index, &kind);
    EXPECT_TRUE(g->DrawDimension(set, 2, 1, true));
    EXPECT_EQ(set->Db(), own);
    EXPECT_EQ(own->Count(1), drawn);
    EXPECT_EQ(set->Layer(), 0);
    std::uint32_t index2 = 0, kind2 = 0;
    set->DrawnTag(1, &index2, &kind2);
    EXPECT_EQ(index2, index);
    EXPECT_EQ(kind2, kind);

    // Deleting it by a pick on one of its lines.
    Entity3d line;
    ASSERT_TRUE(own->ReadElementEntity3d(&line, 1, 0, nullptr));
    Run("command 14066");
    Pick(line.PointAt(0.5));
    sheetdisplay::DimGraphic item;
    EXPECT_EQ(set->LoadLinear(&item, 1), 0);
}

TEST_F(Dimensions, ClearAllDimensionsAsksFirst) {
    BuildLinear(Point3d(40, -25, 0));
    ASSERT_NE(g->Dimensions(), nullptr);
    out.str("");
    Run("answer no");
    Run("command 14067");
    EXPECT_NE(out.str().find("Do you want to delete all the dimensions for the active window?"), std::string::npos)
        << out.str();
    EXPECT_NE(g->Dimensions(), nullptr);
    Run("answer yes");
    Run("command 14067");
    EXPECT_EQ(g->Dimensions(), nullptr);
    EXPECT_EQ(Command(), nullptr);
}

TEST_F(Dimensions, APrintedFlatPatternIsTitledTwentyUnitsBelowTheTop) {
    Run("command 14014");
    auto* flat = dynamic_cast<WorkWindow*>(doc->FlatWindow());
    ASSERT_NE(flat, nullptr);
    // The pattern moved out of view: the title is the only ink on the page.
    const Rect2d w = flat->GetWorldWindow();
    flat->SetWorldWindow(Rect2d(w.X1() + 1e4, w.Y1() + 1e4, w.X2() + 1e4, w.Y2() + 1e4));
    flat->ApplyWorldWindow();
    win::SetPrintTarget(win::PrintTarget::Images);
    win::SetModalHook([](win::HWND) { win::SimulateKeyPress(win::VK_RETURN); });
    flat->Command(14065);
    win::SetModalHook(nullptr);
    win::SetPrintTarget(win::PrintTarget::Automatic);
    EXPECT_NE(flat->Mode(), 14065) << "printing gives the previous mode back";
    const auto pages = win::LastPrintedPages();
    ASSERT_EQ(pages.size(), 1u);
    const win::PrintedPage& page = pages[0];
    const int cw = flat->ClientArea().Right(), ch = flat->ClientArea().Top();
    const double unit = std::min(static_cast<double>(page.width) / cw, static_cast<double>(page.height) / ch);
    auto dark = [&page](int x, int y) {
        const std::uint32_t c = page.pixels[static_cast<std::size_t>(y * page.width + x)];
        return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) <= 300;
    };
    // The middle half of the page across: the title (the triad is parked
    // in the upper right corner).
    int n = 0, top = page.height;
    double sumX = 0;
    for (int y = 0; y < page.height; ++y)
        for (int x = page.width / 4; x < page.width * 3 / 4; ++x) {
            if (!dark(x, y)) continue;
            ++n;
            sumX += x;
            top = std::min(top, y);
        }
    ASSERT_GT(n, 0) << "a title is printed";
    // The triad's arms go to the printer too, about its parked position.
    const IntPoint triad = flat->GlobalAxes()->ScreenPos();
    const int tx = static_cast<int>(page.width / 2.0 + (triad.X() - cw / 2.0) * unit);
    const int ty = static_cast<int>(page.height / 2.0 - (triad.Y() - ch / 2.0) * unit);
    const int reach = static_cast<int>((flat->GlobalAxes()->ArmPixels() + 4) * unit);
    int arms = 0;
    for (int y = std::max(0, ty - reach); y < std::min(page.height, ty + reach); ++y)
        for (int x = std::max(0, tx - reach); x < std::min(page.width, tx + reach); ++x) arms += dark(x, y);
    EXPECT_GT(arms, 0) << "the triad is printed";
    // Drawing y = h - 20 is 20 units below the drawing's top edge, which is
    // h / 2 units above the page centre.
    const double expectedTop = page.height / 2.0 - (ch / 2.0 - 20) * unit;
    EXPECT_NEAR(top, expectedTop, 3 * unit);
    EXPECT_NEAR(sumX / n, page.width / 2.0, page.width * 0.04) << "centred";
}

TEST_F(Dimensions, TheScriptPrintsTheActiveWindowIntoAPdfPage) {
    const std::string pdf = (root / "part.pdf").string();
    Run("print " + pdf);
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
    std::size_t pages = 0;
    for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        pages += bytes.compare(at, 12, "/Type /Pages") != 0;
    EXPECT_EQ(pages, 1u);
    EXPECT_FALSE(script->Run("print")) << "a file name is needed";
}

TEST_F(Dimensions, APrintIntoAFileSaysWhereTheFileWentOnTheStatusLine) {
    // The part window and the flat window are windows of their
    // own; the job looked for a prompt line only under the printing window.
    Run("command 14014");
    auto* flat = dynamic_cast<WorkWindow*>(doc->FlatWindow());
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(doc->StatusLine(), nullptr);
    WorkWindow* windows[] = {g, flat};
    for (WorkWindow* w : windows) {
        const std::string pdf = (root / (w == g ? "part-window.pdf" : "flat-window.pdf")).string();
        doc->StatusLine()->Clear();
        win::SetPrintTarget(win::PrintTarget::PdfFile, pdf);
        win::SetModalHook([](win::HWND) { win::SimulateKeyPress(win::VK_RETURN); });
        w->Command(14065);
        win::SetModalHook(nullptr);
        win::SetPrintTarget(win::PrintTarget::Automatic);
        ASSERT_TRUE(std::filesystem::exists(pdf));
        EXPECT_EQ(doc->StatusLine()->ShownText(), "Printed to " + pdf) << (w == g ? "the part window" : "the flat window");
    }
}

TEST_F(Dimensions, ARubberLineDrawnTwiceLeavesTheWindowAsItWas) {
    const std::string a = (root / "a.png").string(), b = (root / "b.png").string();
    Run("screenshot " + a);
    Entity2d line;
    ASSERT_TRUE(line.SetLine(Point2d(10, 10), Point2d(300, 200)));
    EXPECT_EQ(g->DrawRubberLine(&line), 2);
    const win::HDC dc = win::GetDC(g->Handle());
    const win::COLORREF mid = win::GetPixel(dc, 155, g->ClientArea().Top() - 105);
    win::ReleaseDC(g->Handle(), dc);
    EXPECT_NE(mid, win::RGB(255, 255, 255)) << "the line is on the screen";
    g->DrawRubberLine(&line);
    Run("screenshot " + b);
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    const std::string da((std::istreambuf_iterator<char>(fa)), {}), db2((std::istreambuf_iterator<char>(fb)), {});
    EXPECT_EQ(da, db2);

    Entity2d arc;
    ASSERT_TRUE(arc.SetArcByAngle(Point2d(10, 0), Point2d(0, 0), 1.0));
    EXPECT_EQ(g->DrawRubberLine(&arc), arc.Type());
}

}  // namespace
