// The export's progress text and the copy of an exported flange into the
// CAD/CAM window's database.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/files/ExportProgress.h"
#include "apps/sheetsolver/files/ExportVisitor.h"
#include "apps/sheetsolver/files/PrtRecordVisitor.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

using sheetfiles::ExportProgress;

// Checks two pieces of the export apart from the whole: the progress report that turns flange
// counts into a percentage text, and the visitor that copies a flange's figures into another
// database. The first is observed through a callback that collects each text. The second walks a
// small hand-built source flange and then counts what arrived in the target.
TEST(ExportProgressTest, PercentOfFlangesAndOtherCodes) {
    std::vector<std::string> shown;
    // Of three flanges, one gives 33 and two give 66: the percentage is cut off, not rounded.
    ExportProgress p([&](const std::string& s) { shown.push_back(s); }, 3);
    EXPECT_EQ(p.Progress(6, 1), 1);
    EXPECT_EQ(p.Progress(6, 2), 1);
    // Only code 6 is a flange report here; code 5 returns 0 and leaves the status alone.
    EXPECT_EQ(p.Progress(5, 2), 0);
    ASSERT_EQ(shown.size(), 4u) << "cleared, then the text, per report";
    EXPECT_EQ(shown[0], "");
    EXPECT_EQ(shown[1], "Exporting Part: Performing stage 2 out of 3 (identifying patterns). 33% Done...");
    EXPECT_EQ(shown[3], "Exporting Part: Performing stage 2 out of 3 (identifying patterns). 66% Done...");
    // A total of zero must not be divided by: the report is refused and no text is shown.
    ExportProgress none([&](const std::string& s) { shown.push_back(s); }, 0);
    EXPECT_EQ(none.Progress(6, 1), 0);
    EXPECT_EQ(shown.size(), 4u);
}

Entity2d L(double x0, double y0, double x1, double y1) {
    Entity2d e;
    e.SetLine(Point2d(x0, y0), Point2d(x1, y1));
    return e;
}

TEST(ExportVisitorTest, CopiesFiguresWithTheirTypesAndSkipsWidth) {
    ToleranceSet tol(0.001, 1e-6, 1e-6, 1e-6, 1e-6);
    ToleranceSet* previous = GlobalToleranceSet;
    // The global pointer now refers to a local object, so the previous set has to be put back
    // before the test returns.
    SetToleranceSet(&tol);
    ModelDb source(4, 5, 1.0);
    source.Append(4);
    auto figure = [&](int type, std::vector<Entity2d> els) {
        source.Append(2);
        // The type goes into the open figure's buffer before its elements are added and the figure
        // is flushed.
        source.Cursor()->GetFigureBuffer()->SetFields(nullptr, &type, nullptr, nullptr);
        for (auto& e : els) source.AddElement2d(e, 1, 1);
        source.Flush(2);
        source.Flush(2);
    };
    figure(sheetfiles::kFigureContour, {L(0, 0, 0, 1), L(0, 1, 1, 1), L(1, 1, 1, 0), L(1, 0, 0, 0)});
    figure(sheetfiles::kFigureWidth, {L(0, 5, 1, 5)});
    figure(sheetfiles::kFigureBorderOuter, {L(0, 9, 9, 9)});
    source.Flush(4);
    source.Flush(4);

    ModelDb target(4, 5, 1.0);
    target.Append(4);
    sheetfiles::ExportVisitor v(&target);
    source.WalkFlange(&v, 1, 1, 2);
    target.Flush(4);
    EXPECT_EQ(target.Count(2), 2u);
    // The source holds 4 + 1 + 1 = 6 lines in three figures; without the width figure, 5 lines in
    // two figures remain.
    EXPECT_EQ(target.Count(1), 5u) << "the width line stays behind";
    std::vector<int> types;
    for (std::int32_t id : {1, 2}) {
        FigureRecord r;
        target.Table(2)->Read(r.Data(), id);
        types.push_back(r.Type());
    }
    // Sorted so that the check does not depend on the order in which the figures were copied.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<int>{sheetfiles::kFigureBorderOuter, sheetfiles::kFigureContour}));
    // Element 5 is the border line, copied after the contour's four.
    EXPECT_EQ(target.OwningFlange(1, 5, nullptr), 1) << "the last figure sits beside the first, not inside it";
    SetToleranceSet(previous);
}

}  // namespace
