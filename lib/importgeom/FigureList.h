// FigureList: the table in which the writer of imported geometry links the
// drawing's open chains by their end points before it recognises figures.
// AddFigure records one chain and links each of its ends to at most one end
// of an earlier chain of the same attribute, found among the seven chains
// added just before it (drawings mostly list an outline in order) and in a
// region tree of the box tree's cell rule. Afterwards the writer follows the
// links and overwrites the records, from the first on, with FigureInfo.
// Partners are looked up in a hash grid of the free chain ends and then
// tried in the order a scan of the tree's nodes would reach them, so the
// links are those of the scan while the cost stays linear in the chains.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"
#include "lib/importgeom/BoxTree.h"
#include "lib/importgeom/detail/RecordStore.h"

namespace imp {

struct FigureLink {
    std::int32_t adr = 0;  // chain's first record; negative on the drawing's boundary
    std::int32_t s = 0;    // link at the start: +k start of k, -k end of k
    std::int32_t f = 0;    // link at the end, same signs
    Point3d S;
    Point3d F;
    double W = 0.0;
    std::int32_t L = 0;  // attribute; only equal ones link
    std::int32_t N = 0;  // next record in its node's chain
    std::int32_t V = 0;  // holding node; negative once complete
    // Closed chains, full circles and points (attribute -1) are complete
    // from the start: never linked, never offered as partners.
    bool Complete() const { return L == -1 || (s != 0 && f != 0); }
};

// Figure types of the output record.
inline constexpr int FIG_DONE = 0, FIG_SINGLE_POINT = 1, FIG_SINGLE_ELEMENT = 2, FIG_POLY_LINE = 3, FIG_CIRCLE = 4,
                     FIG_SINGLE_D = 5, FIG_DOUBLE_D = 6, FIG_RECTANGLE = 7, FIG_OBROUND_SLOT = 8,
                     FIG_RADIUS_SLOT = 9;

struct FigureInfo {
    std::int32_t adress = 0;
    std::int32_t type = 0;
    Point3d CenterPoint;
    Vector3d NormalVector;
    double param1 = 0.0;
    double param2 = 0.0;
    std::int32_t word1 = 0;
    std::int32_t word2 = 0;
};

// One item of the list: a link record until the writer replaces it.
struct FigureRecord {
    bool isInfo = false;
    FigureLink link;
    FigureInfo info;
    std::int32_t First() const { return isInfo ? info.adress : link.adr; }
};

class FigureList {
public:
    FigureList(const Point3d& outerMin, const Point3d& outerMax, int maxLevel, int is3d);

    int AddFigure(int adr, const Point3d& bmin, const Point3d& bmax, const Point3d& start, const Point3d& end,
                  double width, int attribute);
    void LinkWithRecent(int n, FigureLink& r);
    int LinkInNode(TreeNode& node, int n, FigureLink& r);
    int Classify(Point3d& cellMin, Point3d& cellMax, const Point3d& bmin, const Point3d& bmax) const;
    int SetNode(int n, int son, int level, int end, int parent, int s, int tail, int sonIndex, int sonValue);
    int WriteNode(int n, const TreeNode& node);
    TreeNode ReadNode(int n);
    int SetAdress(int n, int value);
    int WriteFigure(int n, int adress, int type, const Point3d* centre, const Vector3d* normal, double p1, double p2,
                    int w1, int w2);
    int WriteFigureRecord(int n, const FigureInfo& info);
    FigureRecord& ReadRecord(int n = 0);
    int GetLink(int which, int n);
    int Rewind();
    int Compact();
    int Count() const { return records_.Count(); }
    int NodeCount() const { return nodes_.Count(); }
    const FigureLink* Link(int n) const;
    int DumpLinks();
    int DumpNodes();
    int DumpFigures();

private:
    int LinkPair(FigureLink& r, int n, FigureLink& o, int k);
    // The partners the scan of the visited nodes would meet, linked in its order.
    void LinkInTree(int n, FigureLink& r, const std::vector<int>& path, int holder);
    void GridInsert(int n, const FigureLink& r);
    void GridRebuild(double tolerance);

    // The grid: an open-addressed table of cells, each the head of a list of
    // ends threaded through one array (no allocation per cell).
    struct EndRef {
        std::int32_t record;
        std::int32_t atEnd;  // 0 the start, 1 the end
        std::int32_t next;   // next end of the cell, -1 none
    };
    std::int32_t* GridCell(std::uint64_t key, bool create);
    std::vector<std::uint64_t> cellKeys_;
    std::vector<std::int32_t> cellHeads_;  // -2 unused slot, -1 empty cell, else an index in ends_
    std::vector<EndRef> ends_;
    std::size_t cellsUsed_ = 0;
    double gridTolerance_ = 0.0;  // the tolerance the grid was built for; 0 none

    detail::RecordStore<FigureRecord> records_;
    detail::RecordStore<TreeNode> nodes_;
    FigureRecord buffer_;
    int cursor_ = 0;
    int maxLevel_;
    int is3d_;
    Point3d outerMin_, outerMax_;
};

}  // namespace imp
