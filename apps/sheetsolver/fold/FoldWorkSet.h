// FoldWorkSet: the work object of the topology edits of the flat pattern
// (splitting a flange piece along a line, preparing a bend strip's
// crossings, joining pieces, resizing a strip): the flat model, the status
// of the last operation, and the crossings of a cutting line with a flange
// outline as three parallel lists (point, element, successor element along
// the outline).
#pragma once

#include <cstdint>
#include <memory>

#include "lib/geometry/IntLst.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Point2dList.h"

class Entity2d;
class ModelDb;

class FoldWorkSet {
public:
    explicit FoldWorkSet(ModelDb* model);
    ~FoldWorkSet();
    FoldWorkSet(const FoldWorkSet&) = delete;
    FoldWorkSet& operator=(const FoldWorkSet&) = delete;

    Point2dList* PointList() const { return points_.get(); }
    IntLst* IndexList() const { return elements_.get(); }
    IntLst* SuccessorList() const { return successors_.get(); }
    Point2d* Point() { return &point_; }
    void SetPoint(const Point2d& p) { point_ = p; }
    void SetFlag(std::int32_t flange) { flag_ = flange; }
    std::int32_t Flag() const { return flag_; }
    // A list takes the place of the present one (which is destroyed); null
    // leaves none.
    void SetPointList(Point2dList* list);
    void SetIndexList(IntLst* list);
    int Status() const { return status_; }
    void SetStatus(int s) { status_ = s; }
    ModelDb* Model() const { return model_; }

    // Orders the crossings of a LINE along it and gives each the element of
    // the crossing where the outline leaving the line there comes back.
    void SortCrossings(const Entity2d& line);

private:
    ModelDb* model_;
    int status_ = 0;
    std::unique_ptr<Point2dList> points_;
    std::unique_ptr<IntLst> elements_;
    std::unique_ptr<IntLst> successors_;
    ::Point2d point_{0, 0};
    std::int32_t flag_ = 0;
};
