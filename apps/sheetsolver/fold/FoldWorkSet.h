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
namespace fold_detail {
class JoinIndex;
struct Piece;
}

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

    // The topology edits; each returns a result code, also left in Status:
    // 0 done, 1 nothing to do (no flange, equal ids; too few crossings of
    // the reference line), 2 one flange of a join had no figure (the other
    // was copied), 3 the line does not cross the flange (twice), 4 a bend
    // line lies in the strip, 5 not a LINE, 6 the result failed its check
    // (a loop left open, material lost or doubled: nothing is written),
    // 8 nothing shared to join.
    //
    // Cuts F along the line: the piece on the line's right (forward) takes
    // A's place, the piece on its left B's (0 drops a piece, F may be
    // either). Side code 2 makes the forward piece the flange piece and the
    // reverse piece the bend strip, 3 the other way; the cut becomes a pair
    // of partnered bend lines (point mode 3 forward, 2 reverse). collect 0
    // cuts only between the crossings the lists hold (PrepareStripCrossings).
    // A crossing at a vertex of the outline (one off the line by less than
    // the tolerance) is cut at the vertex's foot on the line, which keeps
    // the new bend lines on the line and moves the vertex's edges to the
    // foot; with atBendLineEnds, for a cut the two pieces are joined along
    // again, one at an end of a straight bend line is cut through that end
    // itself, which keeps the line as long as its partner.
    int SplitFlange(const Entity2d* line, std::int32_t F, std::int32_t A, std::int32_t B, int sideCode, int collect,
                    bool atBendLineEnds = false);
    // One side of that cut written into N from the sorted crossings (their
    // elements, which it uses up, successors and points): the first pass
    // builds the forward side and lists its bend-line segments in
    // bendLines, the second (lists and line reversed) the reverse side,
    // pairing its segments with those listed, last first.
    void BuildSide(IntLst* crossings, IntLst* successors, Point2dList* points, IntLst* bendLines,
                   const Entity2d* line, std::int32_t F, std::int32_t N, int sideCode, int firstPass);
    // Keeps in the lists only the crossings of line 1 that border the strip
    // between line 1 and the reference line 2; mark 1 gives the elements line 2
    // crosses with point mode 0 the point mode 1.
    int PrepareStripCrossings(const Entity2d* line1, const Entity2d* line2, std::int32_t F, int mark);
    // Every crossing of the line with F in the lists, for a cut between
    // them: where the contour runs along the line within the tolerance and
    // goes on to its other side, one crossing at the end of that stretch
    // the material along the line reaches. 3 when fewer than two are left.
    int PrepareLineCrossings(const Entity2d* line, std::int32_t F);
    // Joins B into A along shared bend lines; the result goes to A (target 0
    // or A), B or the target (appended). A bend line of B that A's bend
    // lines cover only in part (a strip running on past the piece's edge)
    // is cut where they end, the rest a plain edge of B. retry: lines that
    // overlap only in part are aligned first. fit: each polyline (POLY_L) of
    // the result becomes the one arc or line it fits.
    int JoinPair(std::int32_t A, std::int32_t B, std::int32_t target, int retry, int fit);
    // The same for flanges of any number of pieces, piece by piece (multi 1)
    // in four passes (b's marked pieces into a's, a's marked ones into b's,
    // all of b's into a's, a's into each other); pieces that touch nothing
    // stay separate sub-figures of the result.
    int JoinFlanges(std::int32_t A, std::int32_t B, std::int32_t target, int multi, int retry, int fit);
    // Joins flange B into the collecting record R in place, as JoinFlanges
    // would with R as A and as the target, where R only ever grows: B's loops
    // are spliced into R's loops along the lines they share (those of B that
    // share none become outlines and cut-outs of R of their own), and the
    // index kept beside R finds the shared lines, so a join costs B's size
    // and not R's. B is read with its outline running counterclockwise
    // whichever way it is stored. The record is unchanged apart from that;
    // B is left as it was. 1 bad ids, 2 B has no figure, 8 B shares no line
    // with R (it is added all the same), 0 joined.
    int SpliceFlange(std::int32_t R, std::int32_t B, fold_detail::JoinIndex* index);
    // What the splices collected, as the join of all the pieces at once
    // lists it (the loops from where the first piece's edges come first),
    // with the pieces' thickness points and kept figures; false when nothing
    // was collected or the joined loops fail their check.
    static bool SplicedPiece(const fold_detail::JoinIndex& index, fold_detail::Piece* out);
    // Widens (w > 0) or narrows a bend strip by |w| across the line, which
    // runs through it parallel to its bend lines; the result goes to T (0: F).
    int ResizeBendStrip(std::int32_t F, const Entity2d* line, double w, std::int32_t T);
    // A new BEND record with one filling strip per pair of crossings.
    std::int32_t BuildStripFlange(const Entity2d* line, double w, IntLst* elements, Point2dList* points,
                                  int rectangles, int sideCode);
    // SUBBND figures with their outlines appended to the cursor's flange.
    void BuildStripFigure(const Entity2d* line, double w, Point2dList* points, int rectangles, int sideCode);

private:
    ModelDb* model_;
    int status_ = 0;
    std::unique_ptr<Point2dList> points_;
    std::unique_ptr<IntLst> elements_;
    std::unique_ptr<IntLst> successors_;
    ::Point2d point_{0, 0};
    std::int32_t flag_ = 0;
};
