// FlatExport: the flat pattern of a part tree written as one CAD/CAM part
// file. Every flange is laid into the plane of the root flange (moved by
// its bend deduction), the outlines of a flange and its parent are split
// where they cross and the pieces lying inside the other outline become
// construction lines (the bend zones), the outer contours give the boundary
// entities without those pieces and without duplicates (collinear lines
// and co-circular arcs merged), and the holes are written as standard
// figures where they are ones.
//
// The export knows no window: what it draws and the progress it reports go
// to an ExportView, which the program implements on its window.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "apps/partbridge/FlatPrtWriter.h"
#include "lib/geometry/Rect2d.h"

class Part;

namespace partbridge {

enum class ExportPen { Outline, Erase, Boundary, Construction };

class ExportView {
public:
    virtual ~ExportView() = default;
    virtual void Prompt(const std::string&) {}
    virtual void Draw(const Seg2d&, ExportPen) {}
    // The flat part's extent grown 1.2 times about its centre.
    virtual void ShowExtent(const Rect2d&) {}
    // The target is open for writing: the export goes ahead.
    virtual void Opened(const std::string& /*target*/) {}
};

class FlatExport {
public:
    FlatExport(Part& part, ExportView& view) : part_(part), view_(view) {}

    // 1 when the whole file was written (the counts last), 0 on failure: no
    // root flange, a failed write. The stream must be open for writing and
    // reading in binary mode.
    int Export(std::FILE* f);

    // For tests: the state after a run.
    const FlatSegs& ConstructionRing() const { return construction_; }
    const FlatSegs& BoundaryRing() const { return boundary_; }
    const Rect2d& Extent() const { return extent_; }
    int ConstructionCounter() const { return constructionCounter_; }

    // The placement of flange i in the root's plane.
    struct Placement {
        double c = 1.0, s = 0.0, tx = 0.0, ty = 0.0;
        Point2d Apply(const Point2d& p) const { return {c * p.x() - s * p.y() + tx, s * p.x() + c * p.y() + ty}; }
    };

    // The duplicate removal over a ring, on its own (tests reach it).
    static int RemoveDuplicates(FlatSegs& ring, ExportView* view = nullptr);

private:
    struct FlatFlange {
        int parent = -1;
        double deduction = 0.0;
        std::vector<FlatLoop> loops;
    };
    bool Flatten();
    void MarkBendEdges(std::size_t i);
    void MarkHoleEdges(FlatFlange& f, FlatFlange& parent);
    int SplitAgainst(FlatLoop& a, const FlatLoop& b, int mode);
    int SplitLine(const Line2d& l, const FlatLoop& b, std::size_t from, FlatSegs& list, int mode);
    void AddConstructionLine(const Line2d& l, const FlatLoop& b, int mode);
    void CollectBoundary(std::size_t i);
    bool OnConstructionLine(const Line2d& l) const;

    Part& part_;
    ExportView& view_;
    std::vector<FlatFlange> flanges_;
    FlatSegs construction_;
    FlatSegs boundary_;
    Rect2d extent_;
    int constructionCounter_ = 0;
    int boundaryCounter_ = 0;
    int boundaryShown_ = -1;
};

// The whole save of a flat part: the export into a temporary beside the
// target, renamed over it when the export succeeded, then the hand-over
// file names the saved part. 0 when saved, else the message to show:
// kTxtSaveFailed (the part was not read whole, or the export failed; the
// target is left as it was) or kTxtOpenFailed (the target is a folder or no
// temporary can be made beside it).
int CommitFlatPart(Part& part, bool partRead, const std::string& target, ExportView& view,
                   std::string* why = nullptr);

// Adds a copy of s to the ring unless an equal segment is there.
void AddUnique(FlatSegs& ring, const Seg2d& s);

}  // namespace partbridge
