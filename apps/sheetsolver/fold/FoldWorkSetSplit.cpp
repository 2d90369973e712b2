// The cut of a flat piece along a line, traced on the model: the crossings
// of the line with the piece's contours, sorted along it with each one's
// successor on its contour, are walked loop by loop. Each side is built
// into a new record (forward pass, then the reverse pass from the line
// reversed): outline pieces between crossings copied by the split-line
// visitor, the cut written as bend-line segments that pair the two sides,
// thickness points and untouched cut-outs taken along, a crossed cut-out
// marked while its halves are traced. The new records then give their
// figures to the targets, which keep their ids, frames and values.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "apps/sheetsolver/fold/FoldWorkSet.h"
#include "apps/sheetsolver/fold/SplitLineVisitor.h"
#include "apps/sheetsolver/fold/detail/FlatPieces.h"
#include "apps/sheetsolver/fold/detail/FoldCheck.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/IntLst.h"
#include "lib/geometry/Point2dList.h"

namespace {

constexpr int kFlange = 9, kSubFlange = 10, kBend = 11, kSubBend = 12;
constexpr int kWidth = 13, kBorOt = 14, kCutOt = 16, kContur = 18, kPolyL = 21;

std::vector<std::int32_t> Ints(IntLst* l) {
    std::vector<std::int32_t> v;
    for (int i = 1; l && i <= l->Count(); ++i) {
        std::int32_t x = 0;
        l->Read(&x, i);
        v.push_back(x);
    }
    return v;
}

std::vector<Point2d> Points(Point2dList* l) {
    std::vector<Point2d> v;
    for (int i = 1; l && i <= l->Count(); ++i) {
        Point2d p(0, 0);
        l->Read(&p, i);
        v.push_back(p);
    }
    return v;
}

// Positions count from 0 here; -1 for none.
int FindLast(const std::vector<std::int32_t>& v, std::int32_t x) {
    for (int i = static_cast<int>(v.size()) - 1; i >= 0; --i)
        if (v[static_cast<std::size_t>(i)] == x) return i;
    return -1;
}

int FigureType(ModelDb* db, std::int32_t id) {
    FigureHandle h(db, id);
    return h.Id() > 0 ? h.Buffer().Type() : 0;
}

EntityRef ParentOf(ModelDb* db, EntityRef ref) {
    EntityRef up;
    db->GetParent(&up, ref);
    return up;
}

// The figure of a type an element lies in (above polylines and contours).
std::int32_t EnclosingOfType(ModelDb* db, std::int32_t element, int type) {
    EntityRef up = ParentOf(db, EntityRef(EntityRef::Kind::Element, element, 0));
    for (std::uint32_t guard = 0; guard <= db->Count(2) && up.Table() == 2 && up.Index() != 0; ++guard) {
        const auto f = static_cast<std::int32_t>(up.Index());
        if (FigureType(db, f) == type) return f;
        up = ParentOf(db, EntityRef(EntityRef::Kind::Figure, f, 0));
    }
    return 0;
}

// The sub-figure (SUBFLN or SUBBND) an element lies in.
std::int32_t SubFigureOf(ModelDb* db, std::int32_t element) {
    const std::int32_t a = EnclosingOfType(db, element, kSubFlange);
    return a ? a : EnclosingOfType(db, element, kSubBend);
}

void NewFigure(ModelDb* db, ModelCursor* c, int type, int mark) {
    if (!db->Append(2, c)) return;
    const int flagC = 1;
    c->GetFigureBuffer()->SetFields(nullptr, &type, nullptr, &flagC);
    if (mark) c->GetFigureBuffer()->SetMark(mark);
}

// The first point a figure holds (a POINT, or the start of its first
// element), depth first.
bool Anchor(ModelDb* db, std::int32_t figure, Point2d* at) {
    FigureHandle h(db, figure);
    if (h.Id() <= 0) return false;
    EntityRef item = h.Buffer().FirstItem();
    h.Release(0);
    for (std::uint32_t guard = 0; guard <= db->Count(1) + db->Count(2) && item.Index() != 0; ++guard) {
        if (item.Table() == 1) {
            Entity2d e;
            if (db->ReadElementEntity2d(&e, item.Id(), 0, nullptr) > 0 && e.StartPoint()) {
                *at = *e.StartPoint();
                return true;
            }
            ElementHandle x(db, item.Id());
            if (x.Id() <= 0) return false;
            item = x.Buffer().Next();
        } else if (item.Table() == 2) {
            if (Anchor(db, item.Id(), at)) return true;
            FigureHandle x(db, item.Id());
            if (x.Id() <= 0) return false;
            item = x.Buffer().Next();
        } else {
            return false;
        }
    }
    return false;
}

// Each crossing at an end of a bend line taken at that end itself. A
// vertex lying off the line by less than the tolerance is a crossing of
// the line, found at its foot on the line; the sides traced from the foot
// draw the bend line starting at the vertex out to the foot in one side,
// while the other side's edge before it ends at the vertex and its cut
// begins at the foot. Joined again, the bend line runs past the end of its
// partner in the strip beyond, and the loop is open between the vertex and
// the foot. Cut through the vertex, both sides keep the line as its
// partner has it and meet along a cut that no longer lies on the line
// everywhere. The foot and the vertex lie at one place along the line, so
// the crossings keep their order.
void CrossingsAtBendLineEnds(ModelDb* db, IntLst* elements, Point2dList* points) {
    const std::vector<std::int32_t> e = Ints(elements);
    std::vector<Point2d> p = Points(points);
    if (e.size() != p.size()) return;
    const double tol = fold_detail::Tol();
    bool moved = false;
    for (std::size_t i = 0; i < e.size(); ++i) {
        if (e[i] == 0) continue;
        const std::int32_t id = std::abs(e[i]);
        {
            ElementHandle h(db, id);
            if (h.Id() <= 0) continue;
            const int mode = h.Buffer().PointMode();
            if (mode != 2 && mode != 3) continue;
        }
        Entity2d x;
        if (db->ReadElementEntity2d(&x, id, 0, nullptr) <= 0 || x.Type() != Entity2d::LINE) continue;
        const Point2d* nearest = nullptr;
        double best = tol;
        for (const Point2d* v : {x.StartPoint(), x.EndPoint()}) {
            if (!v) continue;
            const double d = std::hypot(v->x() - p[i].x(), v->y() - p[i].y());
            if (d < best) {
                best = d;
                nearest = v;
            }
        }
        if (!nearest || best == 0) continue;
        p[i] = *nearest;
        moved = true;
    }
    if (!moved) return;
    points->Clear();
    for (const Point2d& q : p) points->Append(&q);
}

// Of the two crossings of one arc, the one met first along its contour
// has the arc itself for successor (the next crossing round is the other
// one on it), the one met second the next element round that carries a
// crossing. Which one comes first follows the arc's own direction as its
// contour runs it, not the order along the line: an arc biting into the
// material runs the line's way back.
void PairArcCrossings(ModelDb* db, IntLst* elements, IntLst* successors, Point2dList* points) {
    std::vector<std::int32_t> e = Ints(elements), s = Ints(successors);
    const std::vector<Point2d> p = Points(points);
    const std::size_t n = e.size();
    if (s.size() != n || p.size() != n) return;
    bool changed = false;
    for (std::size_t a = 0; a < n; ++a) {
        std::size_t b = n, count = 0;
        for (std::size_t k = 0; k < n; ++k)
            if (e[k] == e[a]) {
                ++count;
                if (k != a) b = k;
            }
        if (count != 2 || b < a || e[a] <= 0) continue;
        Entity2d arc;
        if (db->ReadElementEntity2d(&arc, e[a], 0, nullptr) <= 0 || !Entity2d::IsArc(arc.Type()) ||
            arc.Type() == Entity2d::CIRCLE)
            continue;
        const std::int32_t next = s[a] == e[a] ? s[b] : s[a];
        if (next == e[a] || (s[a] != e[a] && s[b] != e[a])) continue;
        ModelCursor c(1);
        if (db->Read(1, e[a], &c) != e[a]) continue;
        const bool reversed = db->GetDirection(2, &c) != 0;
        const bool aFirst = (std::fabs(arc.Parameter(&p[a])) < std::fabs(arc.Parameter(&p[b]))) != reversed;
        const std::int32_t sa = aFirst ? e[a] : next, sb = aFirst ? next : e[a];
        changed = changed || sa != s[a] || sb != s[b];
        s[a] = sa;
        s[b] = sb;
    }
    if (!changed) return;
    successors->Clear();
    for (std::int32_t x : s) successors->Append(&x);
}

// The top figures of a flange, or the child figures of a figure, in order.
std::vector<std::int32_t> Children(ModelDb* db, int kind, std::int32_t owner) {
    EntityRef first;
    if (kind == 4) {
        FlangeHandle h(db, owner);
        if (h.RawId() <= 0) return {};
        first = h.Buffer().FirstFigure();
    } else {
        FigureHandle h(db, owner);
        if (h.Id() <= 0) return {};
        first = h.Buffer().FirstItem();
    }
    return fold_detail::FiguresInChain(db, first);
}

// The faces of the flange (whole, as read before the cut) that the cut does
// not reach: none of their loops' elements among the crossings, every
// point of their outline on one side of the line. The sides are traced
// from the crossings only, so such a face (a corner's sliver an earlier
// cut left a face of its own) was lost with the cut; each is added to the
// side it lies on. False when a side cannot be read or written.
bool CarryUncutFaces(ModelDb* db, const fold_detail::Piece& whole, const std::vector<std::int32_t>& crossed,
                     const Entity2d& line, std::int32_t NA, std::int32_t NB) {
    fold_detail::CutLine cut;
    if (!fold_detail::MakeCutLine(line, &cut)) return true;
    const double tol = fold_detail::Tol();
    auto reached = [&](const fold_detail::Sub& s) {
        auto crossedLoop = [&](const fold_detail::Loop& l) {
            for (const fold_detail::Edge& e : l)
                for (std::int32_t x : crossed)
                    if (e.source != 0 && (x == e.source || x == -e.source)) return true;
            return false;
        };
        if (crossedLoop(s.outline)) return true;
        for (const fold_detail::Loop& h : s.cutouts)
            if (crossedLoop(h)) return true;
        return false;
    };
    // The side of the line a loop lies on: +1 left, -1 right, 0 both or on it.
    auto sideOf = [&](const fold_detail::Loop& l) {
        int side = 0;
        for (const fold_detail::Edge& e : l)
            for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.5)}) {
                const double v = cut.Side(q);
                const int here = v > tol ? 1 : v < -tol ? -1 : 0;
                if (here == 0) continue;
                if (side != 0 && here != side) return 0;
                side = here;
            }
        return side;
    };
    std::vector<const fold_detail::Sub*> left, right;
    for (const fold_detail::Sub& s : whole.subs) {
        if (s.outline.empty() || reached(s)) continue;
        const int side = sideOf(s.outline);
        if (side > 0) left.push_back(&s);
        if (side < 0) right.push_back(&s);
    }
    if (left.empty() && right.empty()) return true;
    fold_detail::Piece a, b;
    if (!fold_detail::ReadPiece(db, NA, &a) || !fold_detail::ReadPiece(db, NB, &b)) return false;
    // Which new record holds which side, by the loops already traced in it.
    int sideA = 0;
    for (const fold_detail::Sub& s : a.subs)
        if (!s.outline.empty() && (sideA = sideOf(s.outline)) != 0) break;
    if (sideA == 0)
        for (const fold_detail::Sub& s : b.subs)
            if (!s.outline.empty() && (sideA = -sideOf(s.outline)) != 0) break;
    if (sideA == 0) return true;
    const std::vector<const fold_detail::Sub*>& toA = sideA > 0 ? left : right;
    const std::vector<const fold_detail::Sub*>& toB = sideA > 0 ? right : left;
    if (!toA.empty()) {
        for (const fold_detail::Sub* s : toA) a.subs.push_back(*s);
        if (!fold_detail::WritePiece(db, NA, &a, 0)) return false;
    }
    if (!toB.empty()) {
        for (const fold_detail::Sub* s : toB) b.subs.push_back(*s);
        if (!fold_detail::WritePiece(db, NB, &b, 0)) return false;
    }
    return true;
}

// The line of the first side's cuts that the second side's cut from start
// to end lies on the other way: its place in the list (from 1), marked
// mated. A side's cuts are made loop by loop, and where the line crosses
// the piece in more than one span (a piece in parts, holes across the
// line) the second side's loops are not walked in the reverse order of the
// first's: paired by place in the list, a cut would be mated with a span
// of another part, and a later join along it would take that part's
// material into this one. Where no cut lies so, the last one not yet
// mated; 0 where all are.
int FacingCut(ModelDb* db, IntLst* cuts, std::vector<char>* mated, const Point2d& start, const Point2d& end) {
    const double tol = fold_detail::Tol();
    auto near = [&](const Point2d& a, const Point2d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()) < tol; };
    const int n = std::min(cuts->Count(), static_cast<int>(mated->size()) - 1);
    auto take = [&](int i) {
        (*mated)[static_cast<std::size_t>(i)] = 1;
        return i;
    };
    for (int i = n; i >= 1; --i) {
        if ((*mated)[static_cast<std::size_t>(i)]) continue;
        std::int32_t id = 0;
        cuts->Read(&id, i);
        Entity2d e;
        if (id > 0 && db->ReadElementEntity2d(&e, id, 0, nullptr) > 0 && e.StartPoint() && e.EndPoint() &&
            near(*e.StartPoint(), end) && near(*e.EndPoint(), start))
            return take(i);
    }
    for (int i = n; i >= 1; --i)
        if (!(*mated)[static_cast<std::size_t>(i)]) return take(i);
    return 0;
}

// Whether a cut-out the strict test finds not inside the side's loop lies
// in it all the same, touching it at points: a round hole whose extreme
// point lies on the cut line has that point on the loop, which the strict
// test takes for outside, and the hole was left out of both sides, its
// area filled in. Points of its elements off the loop lie inside then. A
// point on the loop (a hole between two cut lines touches both, one where
// its arcs join and one at the middle of an arc) tells nothing: the ray
// of the parity test runs along the loop's edge there, so each element
// is judged by the points along it farther than the tolerance from every
// edge of the loop, and one with no such point decides nothing: a hole cut
// off by a chord lying along the cut line (a circle's cap ending on a bend
// line) has its chord wholly on the loop and lies on the side its arc is
// in. A cut-out with no point off the loop at all is not taken.
bool CutOutTouchingLoopInside(ModelDb* db, ModelWalker& test, std::int32_t contour, std::int32_t cutOut) {
    // The elements of a figure, in order; false when one cannot be read.
    auto elementsOf = [&](std::int32_t figure, std::vector<Entity2d>* out) {
        EntityRef item, last;
        {
            FigureHandle h(db, figure);
            if (h.Id() <= 0) return false;
            item = h.Buffer().FirstItem();
            last = h.Buffer().LastItem();
        }
        for (std::uint32_t guard = 0; guard <= db->Count(1) && item.Index() != 0 && item.Table() == 1; ++guard) {
            Entity2d e;
            if (db->ReadElementEntity2d(&e, item.Id(), 0, nullptr) <= 0 || !e.StartPoint()) return false;
            out->push_back(e);
            if (item.Table() == last.Table() && item.Id() == last.Id()) return true;
            ElementHandle x(db, item.Id());
            if (x.Id() <= 0) return false;
            item = x.Buffer().Next();
        }
        return false;
    };
    std::vector<Entity2d> loop, hole;
    if (!elementsOf(contour, &loop) || !elementsOf(cutOut, &hole) || hole.empty()) return false;
    const double tol = fold_detail::Tol();
    auto offLoop = [&](const Point2d& q) {
        return std::all_of(loop.begin(), loop.end(), [&](const Entity2d& e) { return e.Distance(q) > tol; });
    };
    int judged = 0;
    for (const Entity2d& e : hole) {
        // The element's points at eighths of its run: a touch falls on a
        // few of them at most.
        double sweep = e.Parameter(nullptr);
        if (e.Type() == Entity2d::CIRCLE && std::fabs(sweep) < 1e-12) sweep = 2 * 3.14159265358979323846;
        for (int k = 1; k < 8; ++k) {
            const double f = k / 8.0;
            Point2d q = *e.StartPoint();
            if (e.Type() == Entity2d::LINE && e.EndPoint()) {
                q = Point2d(e.StartPoint()->x() + (e.EndPoint()->x() - e.StartPoint()->x()) * f,
                            e.StartPoint()->y() + (e.EndPoint()->y() - e.StartPoint()->y()) * f);
            } else if (Entity2d::IsArc(e.Type()) && e.Center()) {
                const double turn = sweep * f, c = std::cos(turn), s = std::sin(turn);
                const double dx = e.StartPoint()->x() - e.Center()->x(), dy = e.StartPoint()->y() - e.Center()->y();
                q = Point2d(e.Center()->x() + dx * c - dy * s, e.Center()->y() + dx * s + dy * c);
            } else {
                return false;
            }
            if (!offLoop(q)) continue;
            if (!test.PointInContour2d(q, EntityRef(EntityRef::Kind::Figure, contour, 0))) return false;
            ++judged;
        }
    }
    return judged > 0;
}

}  // namespace

void fold_detail::GiveFigures(ModelDb* db, std::int32_t from, std::int32_t to, bool replace) {
    int type = kFlange;
    {
        FlangeHandle h(db, from);
        if (h.RawId() <= 0) return;
        type = h.Buffer().Type();
    }
    {
        FlangeHandle h(db, to);
        if (h.RawId() <= 0) return;
        const EntityRef first = h.Buffer().FirstFigure(), last = h.Buffer().LastFigure();
        if (replace) h.Buffer().SetFields(nullptr, &type);
        h.Release(1);
        if (replace && first.Index() != 0 && last.Index() != 0) {
            ModelWalker w(db, nullptr);
            w.Unlink(first, last);
            w.Delete(first, last, 1);
        }
    }
    // Each top figure moves with everything under it: a new figure at the
    // end of the target takes its place.
    for (std::int32_t f : Children(db, 4, from)) {
        ModelCursor c(1);
        db->ReadLast(4, to, &c);
        if (c.FigureId() == 0) db->Read(4, to, &c);
        if (!db->Append(2, &c)) continue;
        const std::int32_t g = c.FigureId();
        db->Flush(2, &c);
        db->Flush(4, &c);
        ModelWalker move(db, nullptr);
        move.Replace(2, g, f);
    }
}

void FoldWorkSet::BuildSide(IntLst* crossings, IntLst* successors, Point2dList* points, IntLst* bendLines,
                            const Entity2d* line, std::int32_t F, std::int32_t N, int sideCode, int firstPass) {
    if (!model_ || !line || !F || !N) return;
    ModelDb* db = model_;
    // Step 1: the types of this side and of its new bend lines.
    const bool flangeSide = (sideCode == 2) == (firstPass != 0);
    const int flangeType = flangeSide ? kFlange : kBend;
    const int subType = flangeSide ? kSubFlange : kSubBend;
    const int bendMode = firstPass ? 3 : 2;
    std::vector<std::int32_t> L1 = Ints(crossings);
    const std::vector<std::int32_t> L2 = Ints(successors);
    const std::vector<Point2d> P = Points(points);
    const int n = static_cast<int>(L1.size());
    if (n == 0 || static_cast<int>(L2.size()) != n || static_cast<int>(P.size()) != n) return;
    std::vector<char> mated(static_cast<std::size_t>(firstPass ? 0 : bendLines->Count()) + 1, 0);
    ModelCursor c(1);
    db->Read(4, N, &c);
    c.GetFlangeBuffer()->SetFields(nullptr, &flangeType);
    db->Flush(4, &c);
    ModelWalker walker(db, &c);
    const std::uint32_t bound = db->Count(1) + 4;

    int recordedStart = -1, recordedEnd = -1;
    bool asContours = false;  // after a first crossing in a cut-out
    std::int32_t cutOfFirst = 0, cutoutOfFirst = 0;
    bool first = true;
    for (;;) {
        // Step 3: the next crossing not used yet.
        int pos = -1;
        for (int i = 0; i < n; ++i)
            if (L1[static_cast<std::size_t>(i)] != 0) {
                pos = i;
                break;
            }
        if (pos < 0) break;
        const std::int32_t s = L1[static_cast<std::size_t>(pos)];
        Point2d start = P[static_cast<std::size_t>(pos)];
        std::int32_t p = L2[static_cast<std::size_t>(pos)];
        int j = FindLast(L1, p);
        if (j < 0) break;
        if (j > 1 && L1[static_cast<std::size_t>(j - 1)] == p) --j;
        // Step 4: a loop inside the span of an earlier one is an inner loop.
        bool inner = false;
        if (recordedStart < 0 || j >= recordedEnd) {
            recordedStart = pos;
            recordedEnd = j;
        } else {
            inner = true;
        }
        Point2d end = P[static_cast<std::size_t>(j)];
        // Step 5: the loop's figures.
        db->ReadLast(4, N, &c);
        NewFigure(db, &c, subType, inner ? 1 : 0);
        const std::int32_t sub = c.FigureId();
        std::int32_t contour = 0;
        if (first && flangeSide && EnclosingOfType(db, s, kContur)) {
            // The side starts inside a cut-out: the whole outline holding
            // it, and the loops of this side as cut-outs of it.
            NewFigure(db, &c, kBorOt, 0);
            const std::int32_t source = SubFigureOf(db, s);
            std::int32_t border = 0, dummy = 0;
            if (source) db->FindChildFigures(source, kBorOt, &border, kWidth, &dummy);
            if (border) {
                FigureHandle b(db, border);
                const EntityRef a = b.Buffer().FirstItem(), z = b.Buffer().LastItem();
                b.Release(0);
                if (a.Index()) walker.Copy(a, z, 0, 0);
            }
            db->Flush(2, &c);
            NewFigure(db, &c, kCutOt, 0);
            cutOfFirst = c.FigureId();
            NewFigure(db, &c, kContur, 0);
            contour = c.FigureId();
            cutoutOfFirst = EnclosingOfType(db, s, kContur);
            asContours = true;
        } else if (asContours) {
            NewFigure(db, &c, kContur, 0);
            contour = c.FigureId();
        } else {
            NewFigure(db, &c, kBorOt, 0);
            contour = c.FigureId();
        }
        first = false;
        // Step 6: around the loop.
        std::int32_t cur = s, k = 0;
        for (std::uint32_t guard = 0; guard < bound; ++guard) {
            {
                SplitLineVisitor copy(db, this, &start, &end, cur, p, const_cast<Entity2d*>(line), &c,
                                      SplitLineVisitor::Mode::CopyOutlineRange);
                const std::int32_t keep = c.FigureId();
                db->WalkRange(&copy, EntityRef(EntityRef::Kind::Element, cur, 0),
                              EntityRef(EntityRef::Kind::Element, p, cur == p ? 1 : 0), 2);
                // Back to the loop's figure, after what it holds.
                db->ReadLast(2, keep < 0 ? -keep : keep, &c);
            }
            L1[static_cast<std::size_t>(j)] = 0;
            int back = -1;
            for (int i = j - 1; i >= 0; --i)
                if (L1[static_cast<std::size_t>(i)] != 0) {
                    back = i;
                    break;
                }
            if (back < 0) break;
            k = L1[static_cast<std::size_t>(back)];
            int j2 = FindLast(L1, k);
            if (j2 < 0) break;
            L1[static_cast<std::size_t>(j2)] = 0;
            start = P[static_cast<std::size_t>(j)];
            end = P[static_cast<std::size_t>(j2)];
            Entity2d cut = *line;
            cut.SetLine(start, end);
            const int facing = firstPass ? 0 : FacingCut(db, bendLines, &mated, start, end);
            db->ReadLast(2, contour, &c);
            const std::int32_t made = db->AddElement2d(cut, bendMode, 1, &c);
            if (made) {
                if (firstPass) {
                    std::int32_t m = made;
                    bendLines->Append(&m);
                } else if (facing > 0) {
                    std::int32_t other = 0;
                    bendLines->Read(&other, facing);
                    if (other > 0) {
                        // The new element is still the cursor's: its buffer
                        // is what gets written when the loop goes on.
                        {
                            ElementHandle a(db, made);
                            a.Buffer().SetPartner(bendMode, other);
                        }
                        if (c.ElementId() == made || c.ElementId() == -made)
                            c.GetElementBuffer()->SetPartner(bendMode, other);
                        ElementHandle b(db, other);
                        b.Buffer().SetPartner(bendMode == 3 ? 2 : 3, made);
                    }
                }
            }
            p = L2[static_cast<std::size_t>(j2)];
            start = end;
            j = FindLast(L1, p);
            if (j < 0) break;
            if (j > 0 && L1[static_cast<std::size_t>(j - 1)] == p) --j;
            end = P[static_cast<std::size_t>(j)];
            cur = k;
            if (cur == s) break;
        }
        // Step 7: the loop closed.
        db->Read(2, contour, &c);
        db->Flush(2, &c);
        // Step 8: thickness points and the cut-outs on this side.
        const std::int32_t source = SubFigureOf(db, k ? k : s);
        std::int32_t width = 0, cutOt = 0;
        if (source) db->FindChildFigures(source, kWidth, &width, kCutOt, &cutOt);
        if (width) {
            db->ReadLast(2, sub, &c);
            NewFigure(db, &c, kWidth, 0);
            SplitLineVisitor points(db, this, nullptr, nullptr, 0, 0, const_cast<Entity2d*>(line), &c,
                                    SplitLineVisitor::Mode::CopyThicknessPoints);
            db->WalkFigure(&points, EntityRef(EntityRef::Kind::Figure, width, 0),
                           EntityRef(EntityRef::Kind::FigureEnd, width, 0), 2, 0);
            db->Flush(2, &c);
        }
        std::int32_t into = 0;
        if (asContours && cutOfFirst) {
            into = cutOfFirst;
        } else {
            db->ReadLast(2, sub, &c);
            NewFigure(db, &c, kCutOt, 0);
            into = c.FigureId();
            db->Flush(2, &c);
        }
        if (cutOt) {
            for (std::int32_t h : Children(db, 2, cutOt)) {
                if (FigureType(db, h) != kContur) continue;
                int mark = 0;
                EntityRef a, z;
                {
                    FigureHandle fh(db, h);
                    mark = fh.Buffer().Mark();
                    a = fh.Buffer().FirstItem();
                    z = fh.Buffer().LastItem();
                    if (mark) fh.Buffer().SetMark(0);
                }
                if (mark || !a.Index()) continue;  // crossed: its halves are in the loops
                ModelWalker test(db, nullptr);
                const bool inside =
                    asContours ? (h != cutoutOfFirst &&
                                  !test.ContourInContour2d(EntityRef(EntityRef::Kind::Figure, cutoutOfFirst, 0),
                                                           EntityRef(EntityRef::Kind::Figure, h, 0)))
                               : test.ContourInContour2d(EntityRef(EntityRef::Kind::Figure, contour, 0),
                                                         EntityRef(EntityRef::Kind::Figure, h, 0)) != 0 ||
                                     CutOutTouchingLoopInside(db, test, contour, h);
                if (!inside) continue;
                db->ReadLast(2, into, &c);
                NewFigure(db, &c, kContur, 0);
                walker.Copy(a, z, 0, 0);
                db->Flush(2, &c);
            }
        }
        // Step 9: on to the next loop.
        db->Read(2, sub, &c);
        db->Flush(2, &c);
    }
    db->Read(4, N, &c);
    db->Flush(4, &c);
}

int FoldWorkSet::SplitFlange(const Entity2d* line, std::int32_t F, std::int32_t A, std::int32_t B, int sideCode,
                             int collect, bool atBendLineEnds) {
    if (F == 0 || A == B) return status_ = 1;
    if (!line || line->Type() != Entity2d::LINE || !line->StartPoint() || !line->EndPoint()) return status_ = 5;
    ModelDb* db = model_;
    {
        FlangeHandle f(db, F);
        if (f.RawId() <= 0) return status_ = 1;
    }
    fold_detail::KeptCurrent current(db);
    auto done = [&](int code) {
        current.Restore();
        return status_ = code;
    };
    successors_->Clear();
    if (collect) {
        elements_->Clear();
        points_->Clear();
        SplitLineVisitor all(db, this, nullptr, nullptr, 0, 0, nullptr, nullptr,
                             SplitLineVisitor::Mode::CollectCrossings);
        ModelWalker walker(db, nullptr);
        walker.IntersectFlangeLine2d(&all, F, line, 0);
    }
    if (elements_->Count() == 0) return done(3);
    if (atBendLineEnds) CrossingsAtBendLineEnds(db, elements_.get(), points_.get());
    SortCrossings(*line);
    PairArcCrossings(db, elements_.get(), successors_.get(), points_.get());
    if (elements_->Count() < 2) return done(3);
    // The material the two sides must share between them.
    double material = 0;
    bool closed = true;
    fold_detail::Piece whole;
    if (fold_detail::ReadPiece(db, F, &whole)) {
        material = fold_detail::PieceArea(whole);
        closed = fold_detail::LoopsClose({&whole});
    }
    const std::int32_t NA = fold_detail::AppendLooseFlange(db, kFlange);
    const std::int32_t NB = fold_detail::AppendLooseFlange(db, kFlange);
    if (!NA || !NB) {
        fold_detail::DropFlange(db, NA);
        fold_detail::DropFlange(db, NB);
        return done(1);
    }
    // The figures of F that are no outline part (texts, marks), with the
    // point each is placed by: they go to the side they lie on.
    struct Kept {
        std::int32_t figure;
        std::int32_t sub;  // 0 for one directly in the flange
        Point2d at;
    };
    std::vector<Kept> kept;
    for (std::int32_t top : Children(db, 4, F)) {
        const int t = FigureType(db, top);
        if (t == kSubFlange || t == kSubBend) {
            for (std::int32_t f : Children(db, 2, top)) {
                const int u = FigureType(db, f);
                if (u == kBorOt || u == kWidth || u == kCutOt || u == kContur || u == 15 || u == 17) continue;
                Point2d at(0, 0);
                if (Anchor(db, f, &at)) kept.push_back({f, top, at});
            }
        } else {
            Point2d at(0, 0);
            if (Anchor(db, top, &at)) kept.push_back({top, 0, at});
        }
    }
    {
        IntLst forward, reversedElements, reversedSuccessors, bendLines;
        Point2dList reversedPoints;
        const std::vector<std::int32_t> e = Ints(elements_.get()), s = Ints(successors_.get());
        const std::vector<Point2d> p = Points(points_.get());
        for (std::int32_t x : e) forward.Append(&x);
        for (std::size_t i = e.size(); i-- > 0;) {
            std::int32_t a = e[i], b = s[i];
            Point2d q = p[i];
            reversedElements.Append(&a);
            reversedSuccessors.Append(&b);
            reversedPoints.Append(&q);
        }
        BuildSide(&forward, successors_.get(), points_.get(), &bendLines, line, F, NA, sideCode, 1);
        Entity2d back = *line;
        back.SetLine(*line->EndPoint(), *line->StartPoint());
        BuildSide(&reversedElements, &reversedSuccessors, &reversedPoints, &bendLines, &back, F, NB, sideCode, 0);
    }
    if (!CarryUncutFaces(db, whole, Ints(elements_.get()), *line, NA, NB)) {
        fold_detail::DropFlange(db, NA);
        fold_detail::DropFlange(db, NB);
        return done(6);
    }
    {
        fold_detail::Piece forwardSide, reverseSide;
        fold_detail::ReadPiece(db, NA, &forwardSide);
        fold_detail::ReadPiece(db, NB, &reverseSide);
        if (!fold_detail::FoldResultHolds({&forwardSide, &reverseSide}, material, "the cut of a flange along a line",
                                          closed)) {
            fold_detail::DropFlange(db, NA);
            fold_detail::DropFlange(db, NB);
            return done(6);
        }
    }
    // The kept figures, each copied to the sub-figure whose new outline
    // holds its point (or to the new record's flange level).
    {
        ModelWalker test(db, nullptr);
        auto holder = [&](std::int32_t N, const Point2d& at) -> std::int32_t {
            for (std::int32_t sub : Children(db, 4, N)) {
                std::int32_t border = 0, cut = 0;
                db->FindChildFigures(sub, kBorOt, &border, kCutOt, &cut);
                if (border && test.PointInContour2d(at, EntityRef(EntityRef::Kind::Figure, border, 0))) return sub;
            }
            return 0;
        };
        for (const Kept& k : kept) {
            std::int32_t side = 0, sub = holder(NA, k.at);
            if (sub) {
                side = NA;
            } else if ((sub = holder(NB, k.at)) != 0) {
                side = NB;
            } else {
                // On the cut or off both outlines: the forward piece keeps it.
                side = NA;
                const std::vector<std::int32_t> subs = Children(db, 4, NA);
                sub = k.sub && !subs.empty() ? subs.front() : 0;
            }
            if (!k.sub) sub = 0;
            ModelCursor c(1);
            if (sub)
                db->ReadLast(2, sub, &c);
            else
                db->ReadLast(4, side, &c);
            if (!sub && c.FlangeId() != side && c.FlangeId() != -side) db->Read(4, side, &c);
            ModelWalker copy(db, &c);
            copy.Copy(EntityRef(EntityRef::Kind::Figure, k.figure, 0), EntityRef(EntityRef::Kind::Figure, k.figure, 0),
                      0, 0);
        }
    }
    // Each new piece gives its figures to its target; a piece without a
    // target is dropped.
    auto place = [&](std::int32_t N, std::int32_t target) {
        if (target) fold_detail::GiveFigures(db, N, target, true);
        fold_detail::DropFlange(db, N);
    };
    // F's own figures are dropped with it when F is no target: both sides
    // are built, so F's content is only replaced when F is a target.
    place(NB, B);
    place(NA, A);
    return done(0);
}
