// HlrCollector: copies the geometry of one face (a FLANGE or BEND record of
// the FLANGE table) out of the part's 3D database, chosen by figure type and
// element layer. Run over one face with ModelDb::WalkFlange (the face id as
// first and last). The code says what to take:
//   2 outline of the surface in the face plane (BOR_OT figures, layers 1, 6)
//   3 outline of the offset surface (BOR_IN, layers 2, 7)
//   4 holes of the plane surface (CONTUR of side 0, layers 4, 9)
//   5 holes of the offset surface (CONTUR of side 1, layers 5, 10)
//   6, 7 the two end arcs of each bend figure of the surface (layers 6, 7)
//   8 every edge of the plane surface (layers 1, 6, 4, 9)
//   9 every edge of the offset surface (layers 2, 7, 5, 10)
//   10 the thickness lines (layers 3, 8)
// Codes 2-5 hand every collected figure to the sink as one figure; the
// others accumulate into the target.
#pragma once

#include <cstdint>
#include <memory>

#include "apps/sheetsolver/display/hidden/EdgeSet.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"

namespace sheetdisplay {

// The frame of a face: origin, unit normal, x direction.
struct FacePlane {
    Point3d origin;
    Vector3d normal{0.0, 0.0, 1.0};
    Vector3d x{1.0, 0.0, 0.0};
};

// Receives the figures of codes 2-5, one at a time.
class FigureSink {
public:
    virtual ~FigureSink() = default;
    virtual void AddFigureRegion(const EdgeSet& figure, const FacePlane& frame) = 0;
};

class HlrCollector : public ModelVisitor {
public:
    enum : int { kFigureTypeSubFlange = 10, kFigureTypeSubBend = 12, kBorOt = 14, kBorIn = 15, kCutOt = 16,
                 kCutIn = 17, kContur = 18 };

    // target: where codes 6-10 put the edges (not owned); owner: the sink of
    // codes 2-5; frame: the face frame handed on with each figure.
    HlrCollector(EdgeSet* target, FigureSink* owner, int code, const FacePlane* frame);

    // Walks the face with this collector; 0 when the walk failed.
    int Walk(ModelDb* db, std::int32_t faceId);

    int VisitElement(ModelDb* db, std::int32_t id, ElementRecord* record, void* entity, int role) override;
    int BeginFigure(ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;
    int EndFigure(ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;

    // True when the code takes elements of this layer.
    static bool TakesLayer(int code, int layer);

private:
    bool CollectsPerFigure(ModelDb* db, const FigureRecord& figure) const;
    void EndBendFigure(ModelDb* db, std::int32_t figureId);

    EdgeSet* target_;
    std::unique_ptr<EdgeSet> figure_;
    std::unique_ptr<EdgeSet> bendTarget_;
    FigureSink* owner_;
    int code_;
    FacePlane frame_;
    int faceType_ = 0;
};

// The side of a CONTUR figure: 0 when its nearest enclosing BOR_OT, BOR_IN,
// CUT_OT or CUT_IN is BOR_OT or CUT_OT, 1 when BOR_IN or CUT_IN, 3 none.
int FigureSide(ModelDb* db, const FigureRecord& figure);

}  // namespace sheetdisplay
