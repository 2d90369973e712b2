// The flat-pattern pieces of the topology edits held in memory: a FLANGE
// record of the flat model read into its sub-figures (outline, cut-outs,
// thickness points), the cut of a piece along a line and the join of two
// pieces along their shared bend lines, computed on closed loops of lines
// and arcs, and the piece written back into a record. Outlines run
// counterclockwise and cut-outs clockwise once read, so the interior is
// always on the left of an edge.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/sheetsolver/model/EntityRef.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Vector2d.h"

class ModelDb;

namespace fold_detail {

// A polyline figure of any kind (POLY_E, POLY_L, POLY_A): in a loop its
// elements are part of the loop's contour.
inline bool IsPolylineType(int type) { return type >= 20 && type <= 22; }

struct Edge {
    Entity2d geom;
    int pointMode = 1;
    std::int32_t source = 0;   // the element it was read from, 0 for a new one
    std::int32_t partner = 0;  // the source element's partner
    int partnerMode = 0;
    int tag = 0;               // pairs the two copies of a new bend line
    std::int32_t written = 0;  // the element id after WritePiece
    // The polyline figure (POLY_L) of the loop the edge was read in: its id
    // (0 for none) and what its record carried. Neighbouring edges of one
    // polyline are written back into one such figure.
    std::int32_t group = 0;
    int groupType = 0;
    int groupFlagC = 0;
    int groupMark = 0;
    Point2d S() const;
    Point2d E() const;
    bool IsLine() const { return geom.Type() == Entity2d::LINE; }
    bool IsBendLine() const { return pointMode == 2 || pointMode == 3; }
};

using Loop = std::vector<Edge>;

// Where a figure the edits do not reshape lay: directly in its sub-figure,
// in the outline's BOR_OT, in the CUT_OT, in a cut-out's CONTUR, or
// directly in the flange.
enum Slot : int { kInSub = 0, kInBorder = 1, kInCuts = 2, kInContour = 3, kInFlange = 4 };

// A figure other than the outline kinds (a text, a polyline outside the
// loops, any other kind) with everything it holds, in its order: the edits
// carry it along with the material it lies on and write it back as it was.
struct Figure {
    int type = 7;
    int flagC = 0;
    int mark = 0;
    int reversed = 0;
    int slot = kInSub;
    std::vector<Edge> elements;
    std::vector<Figure> figures;
    std::vector<char> order;  // 0 the next element, 1 the next figure
    // The first point it holds, for the side it goes to.
    bool Anchor(Point2d* at) const;
    void Translate(const Vector2d& v);
};

struct Sub {
    int type = 10;  // SUBFLN or SUBBND
    int mark = 0;
    int borderFlagC = 1;
    int cutFlagC = 1;
    Loop outline;
    std::vector<Loop> cutouts;
    bool hasWidth = false;
    std::vector<Edge> width;
    std::vector<Figure> kept;
};

struct Piece {
    int type = 9;  // FLANGE or BEND
    std::vector<Sub> subs;
    std::vector<Figure> kept;  // figures directly in the flange
    bool Empty() const { return subs.empty(); }
};

double Tol();
double LoopArea(const Loop& loop);
double PieceArea(const Piece& p);
bool PointInLoop(const Loop& loop, const Point2d& p);
Loop Reversed(const Loop& loop);
void Translate(Piece* p, const Vector2d& v);

// 0 when the flange cannot be read; an empty piece for one without figures.
bool ReadPiece(ModelDb* db, std::int32_t flange, Piece* out);
// Replaces the flange's figures by the piece (and its type when type > 0);
// fills Edge::written and keeps the partner links of unchanged elements.
bool WritePiece(ModelDb* db, std::int32_t flange, Piece* p, int type);
// Links the written elements that carry the same tag as partners.
void LinkTags(ModelDb* db, const std::vector<Piece*>& pieces);
// The figures directly in the flange record, in their order (none for a
// flange that cannot be read).
std::vector<std::int32_t> TopFigures(ModelDb* db, std::int32_t flange);
// The figures of a chain of items from first on, in their order; the
// elements between them are passed over.
std::vector<std::int32_t> FiguresInChain(ModelDb* db, EntityRef first);

struct CutLine {
    Point2d origin;
    Vector2d dir;  // unit
    Vector2d normal() const { return dir.Perpendicular(); }
    double Abscissa(const Point2d& p) const;
    double Side(const Point2d& p) const;  // positive on the left
};
bool MakeCutLine(const Entity2d& line, CutLine* out);

// The crossings of the line with the loops of a piece, ordered along it
// (each: point and the source element of the edge it lies on).
struct Crossing {
    Point2d point;
    std::int32_t element = 0;
    double t = 0.0;
};
std::vector<Crossing> Crossings(const Piece& p, const CutLine& line);

// Cuts the piece along the line. The forward piece (right of the line)
// gets the cut as bend-line segments running back towards the line's start
// with point mode forwardMode, the reverse piece the same segments the
// other way with reverseMode; each pair carries one tag from *tags.
// selected: only the spans between these points (paired along the line)
// are cut; null cuts wherever the line runs inside the piece. Returns the
// number of cut segments (0: the line does not cut the piece).
int SplitPiece(const Piece& src, const CutLine& line, const std::vector<Point2d>* selected, int forwardMode,
               int reverseMode, int* tags, Piece* forward, Piece* reverse);

// Merges b into a along bend lines that lie on each other in opposite
// directions (align: first split lines that overlap only in part). The
// result keeps a's types. Returns the number of shared lines removed.
int JoinPieces(const Piece& a, const Piece& b, bool align, Piece* out);
// The same over any number of pieces at once (shared lines of two of them).
int JoinMany(const std::vector<const Piece*>& pieces, bool align, Piece* out);
// The end of such a join: the traced loops of what is left (in the order
// the pieces list their edges) grouped into outlines with their cut-outs,
// typed after the first piece, with the pieces' thickness points (those off
// the removed lines) and kept figures placed in them.
void FinishJoin(const std::vector<const Piece*>& pieces, std::vector<Loop> loops, const std::vector<Edge>& removed,
                Piece* out);
// The edge cut at those of the points that lie inside it, in its order.
void SplitEdgeAt(const Edge& e, const std::vector<Point2d>& pts, Loop* out);

// The kept figures of the piece, taken out of it (their slots kept).
std::vector<Figure> TakeKept(Piece* p);
// The kept figures, each to the sub-figure it lies in (else the first
// one); figures of the flange level stay there.
void PlaceKept(std::vector<Figure> figures, Piece* into);

// Every run of neighbouring edges of one polyline in the piece's loops
// made the one line or arc it fits (ModelWalker::FitEntity over a scratch
// record of db); runs that fit nothing stay. The number of runs fitted.
int FitPolylines(ModelDb* db, Piece* p);

// Each outline of the piece that runs across itself (two notches cut into
// opposite edges that meet: the material between them is gone) parted at
// its crossings into the loops of the material that is left, each its own
// sub-figure with the cut-outs, widths and figures lying on it; the loops
// the crossings close round nothing (where the notches overlap) dropped.
// The number of sub-figures added (0 where no outline crosses itself), -1,
// the piece unchanged, where an outline meets itself other than by plain
// crossings of its elements' insides.
int PartSelfCrossingOutlines(Piece* p);

// The cut-outs of each sub-figure that cross one another made one, their
// common part counted once (two holes meeting). The number of cut-outs
// merged into others, -1 where two meet other than by plain crossings of
// their elements' insides or their union does not close into one loop
// (the piece then partly changed: callers work on a copy).
int UniteMeetingCutOuts(Piece* p);

// Each cut-out crossing its sub-figure's outline (a hole meeting a notch)
// taken into the outline, the material inside it gone. The number of
// cut-outs taken, -1 where one meets the outline other than by plain
// crossings or the material left is not one loop (the piece then partly
// changed: callers work on a copy).
int OpenCutOutsCrossingOutline(Piece* p);

// As OpenCutOutsCrossingOutline, but material left in several loops (a
// cut-out crossing the outline more than twice) is kept: each loop a
// sub-figure of its own after the one it was cut from. -1 where a loop is
// drawn the other way or a cut-out lies on none.
int OpenCutOutsCrossingOutlineInParts(Piece* p);

// As OpenCutOutsCrossingOutline, but only cut-outs with a point outside
// the outline by more than the coordinate tolerance are taken: one whose
// joint merely touches the outline (lying off it by less) stays a cut-out.
int OpenCutOutsReachingPastOutline(Piece* p);

// Whether some point of the cut-out lies outside the outline by more than
// the coordinate tolerance (a cut-out meeting the outline without it only
// touches it).
bool CutOutReachesPastOutline(const Loop& outline, const Loop& cutout);

// As OpenCutOutsReachingPastOutline, with material left in several loops
// kept as OpenCutOutsCrossingOutlineInParts keeps it.
int OpenCutOutsReachingPastOutlineInParts(Piece* p);

// The points where an element of loop a and one of loop b cross or touch,
// each once; an element lying along another (a shared line) adds none.
std::vector<Point2d> LoopCrossings(const Loop& a, const Loop& b);

// Every joint of the piece's cut-outs lying off the line by less than the
// coordinate tolerance put on it, so that a cut along the line meets the
// cut-out where its elements end: a joint of two arcs of one circle moved
// along the circle to where it crosses the line (the cut-out keeps its
// shape), a corner of two lines moved square onto the line. Joints of a
// line and an arc, and joints whose circle crosses the line only far off,
// stay. The number of joints moved.
int PutCutOutJointsOnLine(Piece* p, const CutLine& line);

// Every corner of the piece's outlines between two plain straight edges
// lying off the line by less than the coordinate tolerance moved square
// onto it, so that a cut along the line meets the outline at the corner
// (a flange whose straight stub ends within the tolerance of its far line)
// rather than leaving a sliver shorter than the tolerance on one side.
// Corners of bend lines stay: their partners hold the same points. A cut
// running only along lo..hi of the line (abscissae along it) moves the
// corners there and those it reaches along the outline's edges lying on
// the line beside it (a relief slot's bottom); a corner elsewhere beside
// the line's carrier is no place the cut meets. The number of corners
// moved.
int PutOutlineCornersOnLine(Piece* p, const CutLine& line, double lo = -1e300, double hi = 1e300);

// Every joint of the piece's outlines between a plain straight edge that
// crosses the line and an arc lying off the line by less than the
// coordinate tolerance moved onto it: the straight edge runs along its own
// carrier to the line, the arc round its centre to the same point. A cut
// along the line then meets the outline at the joint; left off it, the
// straight stub shorter than the tolerance between the line and the joint
// is dropped by the cut and the pieces' outlines stay open by its length.
// The number of joints moved.
int PutArcJointsOnLine(Piece* p, const CutLine& line);

// Every joint of the piece's outlines between two arcs of one circle lying
// off the line by less than the coordinate tolerance turned along the
// circle to where it crosses the line, as for cut-outs: a hole opened onto
// the outline whose two parts met on a bend line, joined across that line
// again, meets it there. Left off it, the cut along the line is traced
// from the joint's foot while the arc before it still ends at the joint,
// and the piece's loop stays open by the offset. The number of joints
// moved.
int PutOutlineCircleJointsOnLine(Piece* p, const CutLine& line);

// Runs of collinear plain lines and of concentric arcs made one element.
void MergeNeighbours(Loop* loop);

// Runs of arcs of one circle, turning the same way, made one arc (a circle
// cut at its start and again where a line crossed it leaves its part
// between two crossings as two arcs); plain lines are left as they are.
// The number of arcs merged away.
int MergeSplitArcs(Loop* loop);

// The piece with the part of the band lo < abscissa < hi on the left of the
// line cut away (a bend strip narrower than the edge it hangs on cuts its
// notch out of the parent's run-on): the loop that runs into the band is
// led round it instead, along the band's sides and the line. The edge on
// the line gets point mode `mode` and is partnered with `partner`. False
// (and out untouched) when nothing lies in the band, or when the band is
// not one run of straight edges of the outline.
bool NotchPiece(const Piece& src, const CutLine& line, double lo, double hi, int mode, std::int32_t partner,
                Piece* out);
// The part of the band lo < abscissa < hi on the left of the line, short
// of depth beyond it, cut away as NotchPiece does, however many times the
// outline runs into the band (a hole opened onto the piece's edge there
// leads it out and in again) and whatever it runs along inside: the edges
// on the line get point mode 3 in the piece and 2 in the band, which is
// returned as one sub-figure per run, in the piece's own terms. False, out
// and band untouched, when nothing lies in the band, a cut-out reaches
// into it or a run does not enter and leave it on its border.
bool CutBandOff(const Piece& src, const CutLine& line, double lo, double hi, double depth, Piece* out, Piece* band);
// A cut-out crossing the line (material of it on both sides) where the
// line runs inside lo < abscissa < hi only: the edge of an outline lying on
// the line over both crossings is cut there, and the part of the cut-out on
// the side of that edge's material is led between its two pieces, which
// keep the edge's point mode as new elements (a hole's near part becomes a
// notch of the parent's edge, its far part one of the strip's). False, the
// piece untouched, when the cut-out does not cross the line so, or no such
// edge lies over its crossings.
bool OpenCutOutOnto(Piece* p, const Loop& cutout, const CutLine& line, double lo, double hi);
// The piece notched as NotchPiece does (the edge on the line mode `mode`)
// where cut-outs of it cross the line inside the band: each such cut-out's
// part on this side of the line becomes a notch of the new edge, its part
// in the band one of the edge of `strip` lying on the line (the piece that
// takes the band's place), which has to hold it: inside lo..hi and short of
// depth beyond the line. False, out and strip untouched, for any other
// shape, or when no cut-out crosses the line there.
bool NotchAroundCutOuts(const Piece& src, const CutLine& line, double lo, double hi, double depth, int mode,
                        Piece* out, Piece* strip);
// Whether the piece holds material at the point (inside an outline, in no
// cut-out).
bool PieceHolds(const Piece& p, const Point2d& at);

// The piece widened (w > 0) or narrowed by |w| across the line; false
// when the line does not cut it.
bool ResizePiece(const Piece& src, const CutLine& line, double w, Piece* out);
// A FLANGE record of the given type outside the flange tree (after the
// root), and its removal.
std::int32_t AppendLooseFlange(ModelDb* db, int type);
void DropFlange(ModelDb* db, std::int32_t id);
// The top figures of one record moved, each with everything under it, to
// the end of another (replace: whose own figures are deleted first and
// which takes the first one's type); the first record keeps none.
void GiveFigures(ModelDb* db, std::int32_t from, std::int32_t to, bool replace);

// The model's current records as the caller had them when an edit began:
// the edits read and write through the model's own records, and put the
// caller's back on every way out (Restore), with no current records while
// they work where the walks need that (Clear).
class KeptCurrent {
public:
    explicit KeptCurrent(ModelDb* db);
    void Clear();
    void Restore();

private:
    ModelDb* db_;
    std::int32_t element_ = 0, figure_ = 0, flange_ = 0;
};

}  // namespace fold_detail
