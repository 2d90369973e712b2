// ElementPicker: finds the element of a geometry list nearest to the cursor,
// measured in the view plane (the plane through the origin perpendicular to
// the view direction), so a 3-D drawing is picked as it is displayed. The
// first search measures everything and builds a BoxTree of the chains; later
// searches visit only the tree nodes near the cursor, in circles that double
// until the nearest element found lies inside. The same object deletes
// elements, chains and record ranges in place (rewriting chain positions, so
// the tree's record ranges stay valid), undoes deletions, and removes
// duplicate geometry.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"
#include "lib/importgeom/BoxTree.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpElement.h"
#include "lib/importgeom/Space.h"

namespace imp {

class ElementPicker {
public:
    explicit ElementPicker(GeomList* list);
    ~ElementPicker();
    ElementPicker(const ElementPicker&) = delete;
    ElementPicker& operator=(const ElementPicker&) = delete;

    void SetList(GeomList* list);
    GeomList* List() const { return list_; }
    void SetViewDirection(const Vector3d& v);
    Vector3d GetViewDirection() const { return viewDirection_; }
    Point3d ToViewPlane(const Point3d& p) const;
    Point3d FromViewPlane(const Point3d& p) const;

    // The nearest element to p within the circle of radius R about q; sets
    // the nearest chain (its first record), element (1-based in the chain)
    // and distance, and returns the distance. Nothing found: chain 0.
    double FindNearest(const Point3d& p, double tolerance, const Point3d& q, double searchLimit, int maxLevel);
    int NearestInNode(TreeNode& node);
    int NearestChain() const { return nearestChain_; }
    int NearestElement() const { return nearestElement_; }
    double NearestDistance() const { return nearestDistance_; }
    const BoxTree* Tree() const { return tree_.get(); }

    static double PlanarDistance(const ImpElement& e, const Point3d& x);
    static Point3d PlanarNearestPoint(const ImpElement& e, const Point3d& x);
    static double DistanceAlongView(const ImpElement& e, const Point3d& x, const Vector3d& view, double tolerance);

    // Deletion and undo. m > 0: the m-th element of the chain at n; m = 0:
    // the whole chain; m < 0: -m records from n (never saved).
    int DeleteElements(int n, int m, int save);
    int Undo(int steps);
    int UndoCount() const { return undoCount_; }
    static int CopyChain(GeomList& source, GeomList& dest, int n);
    static void MoveRecords(GeomList& list, int from, int to);
    int BuildIndex(int maxLevel);
    // Removes every element that repeats one earlier in list order; 1 on
    // success, 0 on failure; the number removed goes to *removed.
    int RemoveDuplicates(int maxLevel, int* removed = nullptr);

private:
    double Measure(int kind);
    void MakeTree(int maxLevel);
    void IndexAll(bool measure);

    std::unique_ptr<BoxTree> tree_;
    GeomList* list_;
    std::unique_ptr<GeomList> undoList_;
    std::vector<std::pair<int, int>> undoRecords_;
    int undoCount_ = 0;
    int nearestChain_ = 0;
    int nearestElement_ = 0;
    double nearestDistance_ = 0.0;
    double tolerance_ = 0.0;
    double searchLimit_ = 0.0;
    Point3d pickPoint_;
    Point3d pickWorld_;
    Point3d secondPoint_;
    std::unique_ptr<Space> viewSpace_;
    Vector3d viewDirection_{0.0, 0.0, 1.0};
};

// The picker the node callback works for (set by searches and deletions).
ElementPicker* CurrentPicker();

}  // namespace imp
