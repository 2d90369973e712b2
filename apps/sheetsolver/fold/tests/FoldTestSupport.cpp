/*
 * Gives the fold tests their part data and their measurements. Part text and saved images both
 * travel through a temporary file that is rewound between writing and reading, so the readers work
 * on a real stream. The two box functions walk the element table from id 1, skip ids that cannot
 * be read and take in end points only, so an arc's bulge between its ends is not measured.
 */
#include "apps/sheetsolver/fold/tests/FoldTestSupport.h"

#include <algorithm>
#include <cstdio>

#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/PartTextReader.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"

namespace foldtest {

// An L of a 100 x 60 and a 40 x 60 flange joined by a 90 degree bend. Each Line2d is a start point
// and an offset: 100 0 plus 0 60 leads to 100 60, where the next line starts.
const char* const kLText =
    "Part { 1 2 0 0 0 0 0 1 1 0 0\n"
    " Flange { 1 0 0 0 0 1 0 0 0 1 0 Bend { 0 0 0 0 0.44 } MultiLoop2d { Loop2d { 0 0 Line2d { 0 0 100 0 } "
    "Line2d { 100 0 0 60 } Line2d { 100 60 -100 0 } Line2d { 0 60 0 -60 } } } }\n"
    " Flange { 2 1 0 0 0 -1 100 0 0 -1 1 Bend { 1.5707963267948966 0 3 1 0.44 } MultiLoop2d { Loop2d { 0 0 "
    "Line2d { 0 0 40 0 } Line2d { 40 0 0 60 } Line2d { 40 60 -40 0 } Line2d { 0 60 0 -60 } } } }\n}\n";

// Returns the reader's own result, or -2 if no temporary file can be had. ADD_FAILURE is used
// because the ASSERT macros need a void function.
int LoadPartText(PartModel& part, const std::string& text) {
    std::FILE* f = std::tmpfile();
    if (!f) {
        ADD_FAILURE() << "no temporary file for the part text";
        return -2;
    }
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    int r;
    {
        // The reader is destroyed before the file it read from is closed.
        PartTextReader reader(&part);
        r = reader.Load(f);
    }
    std::fclose(f);
    return r;
}

void SaveAndReopen(PartModel& part, double thickness, PartModel& copy) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const int written = part.ModelDb()->WriteImage(f, 2, 1);
    part.ModelDb()->EndIdMap();
    // A failed ASSERT returns at once, so the file is closed before it.
    if (written != 1) std::fclose(f);
    ASSERT_EQ(written, 1) << "the part's image could not be written";
    std::rewind(f);
    copy.SetFlatDb(nullptr);
    copy.SetThickness(thickness);
    const int read = copy.ModelDb()->ReadImage(f);
    std::fclose(f);
    ASSERT_EQ(read, 2) << "the saved image could not be read back";
}

void Extent::Add(double x, double y) {
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
    // Counts points, not elements: a line adds two.
    ++count;
}

Extent FlatExtent(ModelDb& flat, std::int32_t flange) {
    Extent e;
    for (std::uint32_t id = 1; id <= flat.Count(1); ++id) {
        Entity2d en;
        if (flat.ReadElementEntity2d(&en, static_cast<std::int32_t>(id), 0, nullptr) <= 0) continue;
        // Flange 0 measures the whole pattern; any other id keeps only the elements that flange
        // owns.
        if (flange && flat.OwningFlange(1, static_cast<std::int32_t>(id), nullptr) != flange) continue;
        if (const Point2d* s = en.StartPoint()) e.Add(s->x(), s->y());
        if (const Point2d* p = en.EndPoint()) e.Add(p->x(), p->y());
    }
    return e;
}

Box ModelBox(ModelDb& model) {
    Box b;
    for (std::uint32_t id = 1; id <= model.Count(1); ++id) {
        Entity3d en;
        if (model.ReadElementEntity3d(&en, static_cast<std::int32_t>(id), 0, nullptr) <= 0) continue;
        for (const Point3d* p : {en.StartPoint(), en.EndPoint()}) {
            if (!p) continue;
            const double v[3] = {p->x(), p->y(), p->z()};
            for (int k = 0; k < 3; ++k) {
                b.lo[k] = std::min(b.lo[k], v[k]);
                b.hi[k] = std::max(b.hi[k], v[k]);
            }
        }
    }
    return b;
}

}  // namespace foldtest
