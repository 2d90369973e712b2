// FoldProcessor: makes the 3D model from the flat model. The flat model is
// the master of folding: every flat bend carries a fold state (0 folded,
// 1 unfolded), and the processor walks the flat flange tree writing the 3D
// twin of each flange, bend, figure and element, turning a flange about its
// bend when the bend is folded and leaving it in its parent's plane when it
// is not. Both sheet faces are written: the flat geometry once on the model
// face and once a thickness away, with thickness lines across the sheet;
// bend-zone geometry is wrapped onto the bend cylinder.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/MatrixT.h"
#include "lib/geometry/Space.h"

class Entity2d;
class Entity3d;
class PartModel;

class FoldProcessor : public ModelVisitor {
public:
    explicit FoldProcessor(PartModel* part);
    ~FoldProcessor() override;
    FoldProcessor(const FoldProcessor&) = delete;
    FoldProcessor& operator=(const FoldProcessor&) = delete;

    // Bend id -1 sets every flange-table record. For one bend: 0 when its
    // state is already that one; 1 when its subtree holds at least 0.4 of
    // the records (regenerate everything), -1 otherwise (only the subtree).
    int SetFoldState(int state, std::int32_t bendId);
    // Writes the whole (emptied) 3D model; 1 done. A failed run leaves the
    // 3D model empty (bins built, MaxMin freed): never half a part.
    int Fold();
    // Rewrites the 3D twins of the flat records from start to stop (-1: the
    // start only, 0: its whole subtree).
    int FoldFrom(std::int32_t start, std::int32_t stop);

    int VisitElement(::ModelDb* db, std::int32_t id, ElementRecord* record, void* entity, int role) override;
    int BeginFigure(::ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;
    int EndFigure(::ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;
    int BeginFlange(::ModelDb* db, std::int32_t id, FlangeRecord* record) override;
    int EndFlange(::ModelDb* db, std::int32_t id, FlangeRecord* record) override;

    std::int32_t Counter() const { return counter_; }

private:
    void FoldFlange();
    void LoadFlatParent(std::int32_t flatParent);
    void BendCylinder(const Point3d& o, const Vector3d& x, double angle);
    // Rebuilds an existing 3D twin: its figures go, the record stays.
    bool ReuseTwin(std::int32_t twin);
    int AddElements(const Entity3d& first, const Entity3d* second, int pointMode, int layer, std::int32_t flatId,
                    ElementRecord* record);
    Entity3d Wrap(const Point3d& a, const Point3d& b, int kind) const;
    Entity3d OtherFace(const Entity3d& wrapped) const;
    std::int32_t StoreFigure(std::int32_t figure, ModelCursor* cursor);

    PartModel* part_ = nullptr;
    ::ModelDb* model_ = nullptr;
    ::ModelDb* flat_ = nullptr;
    int mode_ = 0;
    ModelCursor second_;
    double angle_ = 0.0;
    double radius_ = 0.0;
    double neutralRadius_ = 0.0;
    Space flange_, flatFlange_, parent_, flatParent_, cylinder_;
    int folded_ = 0;
    std::int32_t counter_ = 0;
    MatrixT firstFace_, secondFace_;
    std::int32_t currentFlange_ = 0;
    std::int32_t parentId_ = 0;
    std::int32_t bendLink_ = 0;
    // The 3D figures of each open flat figure (first face, second face).
    struct OpenFigure {
        std::int32_t first = 0, second = 0, flat = 0;
        int type = 0;
    };
    std::vector<OpenFigure> open_;
};
