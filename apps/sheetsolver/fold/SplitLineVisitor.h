// SplitLineVisitor: the visitor through which the flat pattern's topology
// edits read and rewrite flange outlines, driven by the model's walks. The
// mode given at construction selects its job:
//    0 join: the walked flange A is copied to the cursor's flange (ArgB the
//      target's CUT_OT once it exists); along each bend line of A that has
//      a partner in flange ArgA (B) the outlines of A and B are merged, the
//      shared lines left out (PointA (1, 1) once joined; Entity the last
//      joined line)
//    1 join, second pass (walk of the target): B's cut-outs inside the
//      joined outline and its thickness points are brought in
//    2 copy the cut-outs lying inside an outline (ArgA a BOR_OT figure) into
//      the cursor's figure, or (ArgA 0) a WIDTH figure's points into ArgB
//    3 align the bend lines of the walked flange with the flange ArgA
//      (ArgB 1: only ask where, into the work set's point)
//    4 find the element lying on Entity the opposite way (ArgA, PointA (0, 1))
//    5 copy the thickness points on the right of Entity (or on it, point
//      mode 2) to the cursor
//    6 delete the thickness points lying on Entity
//    7 merge runs of collinear plain lines and of concentric arcs
//    8 crossings reset the point mode to 0; with ArgA, unmarked elements get 1
//    9 collect the crossings of unmarked elements (ArgA: and mark them)
//   10 give each bend line's partner in flange ArgA its point mode
//   11 collect every crossing into the work set's lists
//   12 copy the outline from the crossing PointA on ArgA to PointB on ArgB
//   13 copy a contour range without its two boundary elements ArgA, ArgB
#pragma once

#include <cstdint>
#include <vector>

#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Point2d.h"

class FoldWorkSet;
class ModelCursor;

class SplitLineVisitor : public ModelVisitor {
public:
    // The jobs of the header's list, by their fixed numbers.
    enum class Mode : int {
        Join = 0,
        JoinSecondPass = 1,
        CopyInside = 2,
        AlignBendLines = 3,
        FindOpposite = 4,
        CopyThicknessPoints = 5,
        DeleteThicknessPoints = 6,
        MergeRuns = 7,
        ResetPointModes = 8,
        CollectUnmarked = 9,
        GivePartnerModes = 10,
        CollectCrossings = 11,
        CopyOutlineRange = 12,
        CopyContourRange = 13,
    };

    SplitLineVisitor(::ModelDb* model, FoldWorkSet* work, const Point2d* a, const Point2d* b, std::int32_t argA,
                     std::int32_t argB, Entity2d* entity, ModelCursor* cursor, Mode mode);
    ~SplitLineVisitor() override = default;

    int VisitIntersection(::ModelDb* db, std::int32_t id, const Point3d* point, int side) override;
    int VisitElement(::ModelDb* db, std::int32_t id, ElementRecord* record, void* entity, int role) override;
    int BeginFigure(::ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;
    int EndFigure(::ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;

    Point2d* ResultPoint() { return &pointA_; }
    std::int32_t ArgA() const { return argA_; }
    // The element of the flange (kind 9) or figure owner lying on the bend
    // line element (geometry entity) the opposite way, linked with it as its
    // partner; 0 when there is none.
    std::int32_t FindPartner(const Entity2d& entity, std::int32_t element, std::int32_t owner, int kind);
    int WalkFlanges(std::int32_t first, std::int32_t last);
    // 2 merged into previous; else 3 after a merged run (state 2), 1.
    int MergeNeighbours(Entity2d* previous, const Entity2d& current, int state);

private:
    ModelCursor* UseCursor();
    int JoinElement(::ModelDb* db, std::int32_t id, ElementRecord* record, const Entity2d& e);
    int JoinBegin(::ModelDb* db, std::int32_t id, FigureRecord* record);
    int JoinEnd(::ModelDb* db, std::int32_t id, FigureRecord* record);
    int SecondPass(::ModelDb* db, std::int32_t id, FigureRecord* record);
    // The contour range from..to (to == from: the whole loop) without its
    // two ends appended at the cursor.
    void CopyRange(std::int32_t from, std::int32_t to);
    // The type of the cursor's figure, above any polyline (its id in *id).
    int CursorFigureType(std::int32_t* id);
    void Append(const Entity2d& e, int pointMode);
    int Align(std::int32_t id, const Entity2d& line, int pointMode);

    ::ModelDb* model_;
    FoldWorkSet* work_;
    Mode mode_;
    Point2d pointA_;
    Point2d pointB_;
    std::int32_t argA_;
    std::int32_t argB_;
    Entity2d* entity_;
    ModelCursor* cursor_;
    int toggle_ = 1;
    int done_ = 0;
    std::int32_t firstElement_ = 0;
    // Mode 0: the target's outline (BOR_OT) and whether the elements of the
    // figure being walked are copied one by one (any figure but an outline
    // or a cut-out).
    std::int32_t targetBorder_ = 0;
    // The element being copied, whose partner link the copy takes over.
    ElementRecord* copyOf_ = nullptr;
    std::int32_t copyId_ = 0;
    std::vector<int> looseFigure_;
};
