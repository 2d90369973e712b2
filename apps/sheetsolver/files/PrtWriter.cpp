/*
 * Writes a flange in two walks and a table scan. The first walk measures the box, whose lower-left
 * corner becomes the file's origin; the second produces the records, and the scan adds the layer-0
 * elements it did not reach. The order matters, because the visitor converts each position as it
 * writes it. Nothing goes to disk until the records are complete and Save is called.
 */
#include "apps/sheetsolver/files/PrtWriter.h"

#include <utility>

#include "apps/sheetsolver/files/PrtRecordVisitor.h"
#include "apps/sheetsolver/files/PrtUnitConverter.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/prtfile/CamPartFile.h"

namespace sheetfiles {
namespace {

// Grows a box by every element the walk reaches.
class BoxVisitor : public ModelVisitor {
public:
    BoxVisitor() { Reset(kEntity | kElements | kBeginFigure | kEndFigure); }
    int VisitElement(ModelDb*, std::int32_t, ElementRecord*, void* entity, int) override {
        if (entity) {
            ExtendBox2d(box, *static_cast<const Entity2d*>(entity));
            any = true;
        }
        return 2;
    }
    Box2d box;
    bool any = false;
};

// The state starts at 1 and only zero or less counts as live; a missing table or a failed read
// also means not live.
bool Live(ModelDb* db, std::int32_t id) {
    std::int32_t state = 1;
    return db->Table(1) && db->Table(1)->TrailerWords(id, &state, nullptr) && state <= 0;
}

}  // namespace

PrtWriter::PrtWriter(ModelDb* model, std::string fileName, int groupPatterns, int metric)
    : model_(model), fileName_(std::move(fileName)), group_(groupPatterns), metric_(metric) {}

int PrtWriter::Write(std::int32_t flangeId) {
    error_ = 0;
    errorText_.clear();
    PrtUnitConverter units;
    // Output is in inches: with metric set, 50.8 becomes 2; otherwise the factor is 1.
    units.SetUnits(metric_ ? PrtUnitConverter::Millimetre : PrtUnitConverter::Inch, PrtUnitConverter::Inch);
    units.SetOrigin(Point2d(0, 0));
    prt::CamPartWriter out(prt::Layout::CadCam);

    if (model_ && flangeId != 0) {
        ModelCursor saved(1);
        // The measuring walk is bracketed by a saved cursor, so it does not disturb the model's
        // position.
        model_->SaveCursor(&saved);
        BoxVisitor box;
        model_->WalkFlange(&box, flangeId, flangeId, 2);
        model_->ReloadCursor(&saved);
        if (box.any) {
            const Point2d lo = box.box.Min(), hi = box.box.Max();
            out.SetExtents(static_cast<float>(units.Scale(hi.x() - lo.x())),
                           static_cast<float>(units.Scale(hi.y() - lo.y())));
            // An empty box skips this, leaving the origin at (0, 0) and the extents unset.
            units.SetOrigin(lo);
        }

        // Point comparisons of the recognition go by the coordinate tolerance.
        const double savedCoord = GlobalCoordTolerance, savedAngle = GlobalAngleTolerance;
        if (GlobalToleranceSet) SetGlobalTolerance(GlobalToleranceSet->Coord(), savedAngle);
        PrtRecordVisitor visitor(model_, &out, &units, group_);
        model_->WalkFlange(&visitor, flangeId, flangeId, 2);
        // Loose elements: layer 0 of this flange, left unwritten by the walk.
        const std::uint32_t count = model_->Count(1);
        // Element ids start at 1, so the last one equals the count.
        for (std::uint32_t id = 1; id <= count; ++id) {
            const auto eid = static_cast<std::int32_t>(id);
            if (visitor.Written().count(eid) || !Live(model_, eid)) continue;
            Entity2d e;
            if (!model_->ReadElementEntity2d(&e, eid, 0, nullptr)) continue;
            if (e.Layer() != 0 || model_->OwningFlange(1, eid, nullptr) != flangeId) continue;
            visitor.WriteElement(e, 0);
        }
        // Puts back the tolerances changed above; a return added before this line would leave them
        // changed for the rest of the program.
        SetGlobalTolerance(savedCoord, savedAngle);
    }

    // Taken before saving, so the totals are available even when Save refuses or fails.
    recordCount_ = static_cast<std::uint32_t>(out.Count());
    indexATotal_ = out.IndexA();
    indexBTotal_ = out.IndexB();
    if (!out.Save(fileName_, &errorText_)) error_ = 1;
    return error_;
}

}  // namespace sheetfiles
