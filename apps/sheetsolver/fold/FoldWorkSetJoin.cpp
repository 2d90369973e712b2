// The join of two flat pieces along their mated bend lines, walked on the
// model: A is copied into a working record with its outline merged with
// B's wherever a bend line of A has its partner in B (split-line visitor,
// first pass), then B's cut-outs inside the joined outline, its thickness
// points and its other figures are brought in (second pass) and the
// thickness points on the joined line dropped. The working record then
// gives its figures to A or B, which keep their ids, frames and values.
#include "apps/sheetsolver/fold/FoldWorkSet.h"
#include "apps/sheetsolver/fold/SplitLineVisitor.h"
#include "apps/sheetsolver/fold/detail/FlatPieces.h"
#include "apps/sheetsolver/fold/detail/FoldCheck.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "apps/sheetsolver/fold/detail/JoinIndex.h"

#include "lib/geometry/Entity2d.h"

namespace {

// B's bend lines that one or more of A's bend lines lie on the other way
// over part of their length only (a strip running on past the edge of the
// piece it meets): each is cut where A's lines end, the spans facing a line
// of A stay bend lines (to be mated), the others become plain edges.
// False, nothing written, when no line of B had to be cut.
bool CutPartlyFacedLines(ModelDb* db, std::int32_t A, std::int32_t B) {
    fold_detail::Piece a, b;
    if (!fold_detail::ReadPiece(db, A, &a) || !fold_detail::ReadPiece(db, B, &b)) return false;
    const double tol = fold_detail::Tol();
    struct Span {
        double lo, hi;
    };
    bool changed = false;
    for (const fold_detail::Sub& sb : b.subs)
        for (const fold_detail::Edge& e : sb.outline) {
            if (!e.IsLine() || !e.IsBendLine() || e.source <= 0) continue;
            if (e.partner > 0 && db->OwningFlange(1, e.partner, nullptr) > 0) continue;
            const Point2d s = e.S(), t = e.E();
            const double len = std::hypot(t.x() - s.x(), t.y() - s.y());
            if (len < tol) continue;
            const Vector2d d((t.x() - s.x()) / len, (t.y() - s.y()) / len);
            auto along = [&](const Point2d& q) { return (q.x() - s.x()) * d.x() + (q.y() - s.y()) * d.y(); };
            auto off = [&](const Point2d& q) { return std::fabs((q.x() - s.x()) * d.y() - (q.y() - s.y()) * d.x()); };
            std::vector<Span> faced;
            bool exact = false;
            for (const fold_detail::Sub& sa : a.subs)
                for (const fold_detail::Edge& f : sa.outline) {
                    if (!f.IsLine() || !f.IsBendLine() || off(f.S()) > tol || off(f.E()) > tol) continue;
                    const double u0 = along(f.E()), u1 = along(f.S());
                    if (u1 - u0 < tol) continue;  // not the other way
                    if (std::fabs(u0) < tol && std::fabs(u1 - len) < tol) exact = true;
                    const double lo = std::max(u0, 0.0), hi = std::min(u1, len);
                    if (hi - lo > tol) faced.push_back({lo, hi});
                }
            if (exact || faced.empty()) continue;
            std::vector<double> cuts{0.0, len};
            for (const Span& f : faced)
                for (double u : {f.lo, f.hi})
                    if (u > tol && u < len - tol) cuts.push_back(u);
            std::sort(cuts.begin(), cuts.end());
            std::vector<double> at{cuts.front()};
            for (double u : cuts)
                if (u - at.back() > tol) at.push_back(u);
            at.back() = len;
            if (at.size() < 3) continue;
            auto point = [&](double u) { return u >= len ? t : Point2d(s.x() + d.x() * u, s.y() + d.y() * u); };
            auto modeOf = [&](double u0, double u1) {
                const double m = (u0 + u1) / 2;
                for (const Span& f : faced)
                    if (m > f.lo && m < f.hi) return e.pointMode;
                return 1;
            };
            // The new pieces first, last one first, each right after the
            // line (appending rewrites its links); then the line itself.
            ModelCursor c(1);
            for (std::size_t k = at.size() - 1; k >= 2; --k) {
                if (db->Read(1, e.source, &c) != e.source) return changed;
                Entity2d piece = e.geom;
                piece.SetLine(point(at[k - 1]), point(at[k]));
                db->AddElement2d(piece, modeOf(at[k - 1], at[k]), 1, &c);
                db->Flush(1, &c);
            }
            Entity2d first = e.geom;
            first.SetLine(s, point(at[1]));
            db->UpdateElement2d(e.source, first, &c);
            ElementHandle h(db, e.source);
            h.Buffer().SetPointMode(modeOf(at[0], at[1]));
            changed = true;
        }
    return changed;
}

}  // namespace

int FoldWorkSet::JoinPair(std::int32_t A, std::int32_t B, std::int32_t target, int retry, int fit) {
    if (A == 0 || B == 0 || A == B) return status_ = 1;
    ModelDb* db = model_;
    int typeA = 9;
    {
        FlangeHandle a(db, A), b(db, B);
        if (a.RawId() <= 0 || b.RawId() <= 0) return status_ = 1;
        typeA = a.Buffer().Type();
    }
    fold_detail::KeptCurrent current(db);
    auto done = [&](int code) {
        current.Restore();
        return status_ = code;
    };
    // The walks read through the model's own records; what the caller
    // had open there is put back at the end.
    current.Clear();
    const bool working = target == 0 || target == A || target == B;
    const std::int32_t T = working ? fold_detail::AppendLooseFlange(db, typeA) : target;
    if (!T) return done(8);
    status_ = 0;
    const Point2d zero(0, 0), fitted(2.0, 2.0);
    const Point2d& pointB = fit ? fitted : zero;
    Entity2d joinedLine;
    auto walkA = [&]() {
        ModelCursor c(1);
        db->ReadLast(4, T, &c);
        if (c.FigureId() == 0) db->Read(4, T, &c);
        SplitLineVisitor join(db, this, &zero, &pointB, B, T, &joinedLine, &c, SplitLineVisitor::Mode::Join);
        db->WalkFlange(&join, A, A, 2);
        db->Read(4, T, &c);
        db->Flush(4, &c);
        const Point2d* r = join.ResultPoint();
        return r->x() == 1.0 && r->y() == 1.0;
    };
    // What a given target already held stays; only what the walks add to
    // it is taken back.
    EntityRef heldLast;
    {
        FlangeHandle h(db, T);
        heldLast = h.Buffer().LastFigure();
    }
    auto clearT = [&]() {
        FlangeHandle h(db, T);
        EntityRef first = h.Buffer().FirstFigure();
        const EntityRef last = h.Buffer().LastFigure();
        h.Release(0);
        if (heldLast.Index() != 0) {
            if (last.Index() == heldLast.Index()) return;
            FigureHandle held(db, heldLast.Id());
            first = held.Buffer().Next();
        }
        if (first.Index() != 0 && first.Table() == 2 && last.Index() != 0) {
            ModelWalker w(db, nullptr);
            w.Unlink(first, last);
            w.Delete(first, last, 1);
        }
    };
    bool joined = walkA();
    if (joined && CutPartlyFacedLines(db, A, B)) {
        // A line of B ran on past the one of A it was joined along at only
        // one of their pairs (the cut that made the two pieces ran through
        // a hole of theirs): walked again with that line cut where A's
        // ends, so that every pair closes and the hole the cut opened is
        // whole again, where a slit was left along the unjoined pair.
        clearT();
        joined = walkA();
    }
    if (!joined && CutPartlyFacedLines(db, A, B)) {
        clearT();
        joined = walkA();
    }
    if (!joined && retry) {
        // B's bend lines aligned with A's outline, and once more.
        SplitLineVisitor align(db, this, nullptr, nullptr, A, 0, nullptr, nullptr,
                               SplitLineVisitor::Mode::AlignBendLines);
        db->WalkFlange(&align, B, B, 2);
        clearT();
        joined = walkA();
    }
    if (!joined) {
        if (!retry && flag_) {
            SplitLineVisitor ask(db, this, nullptr, nullptr, flag_, 1, nullptr, nullptr,
                                 SplitLineVisitor::Mode::AlignBendLines);
            db->WalkFlange(&ask, B, B, 2);
        }
        flag_ = 0;
        if (working)
            fold_detail::DropFlange(db, T);
        else
            clearT();
        return done(8);
    }
    {
        ModelCursor c(1);
        SplitLineVisitor second(db, this, &zero, &pointB, B, 0, nullptr, &c, SplitLineVisitor::Mode::JoinSecondPass);
        db->WalkFlange(&second, T, T, 2);
    }
    {
        SplitLineVisitor onLine(db, this, nullptr, nullptr, 0, 0, &joinedLine, nullptr,
                                SplitLineVisitor::Mode::DeleteThicknessPoints);
        db->WalkFlange(&onLine, T, T, 2);
    }
    if (working) {
        fold_detail::GiveFigures(db, T, target == B ? B : A, true);
        fold_detail::DropFlange(db, T);
    }
    return done(0);
}

namespace {

constexpr int kSubFlange = 10, kSubBend = 12;

int FigureTypeOf(ModelDb* db, std::int32_t figure) {
    FigureHandle h(db, figure);
    return h.Id() > 0 ? h.Buffer().Type() : 0;
}

// The elements of a figure and of everything under it, in walk order.
class ElementLister : public ModelVisitor {
public:
    ElementLister() { Reset(kElements); }
    int VisitElement(ModelDb*, std::int32_t id, ElementRecord*, void*, int) override {
        ids.push_back(id);
        return 2;
    }
    std::vector<std::int32_t> ids;
};

std::vector<std::int32_t> ElementsOf(ModelDb* db, std::int32_t figure) {
    ElementLister list;
    db->WalkFigure(&list, EntityRef(EntityRef::Kind::Figure, figure, 0),
                   EntityRef(EntityRef::Kind::FigureEnd, figure, 0), 2, 0);
    return list.ids;
}

// A copy of a figure with everything under it at the end of a flange.
// mates: each copied bend line takes over its source's mate (which then
// names the copy), so the pieces joined from the copies stay mated with
// the flanges around them.
void CopyFigureTo(ModelDb* db, std::int32_t figure, std::int32_t flange, bool mates = false) {
    std::int32_t lastBefore = 0;
    {
        FlangeHandle h(db, flange);
        if (h.RawId() > 0 && h.Buffer().LastFigure().Table() == 2) lastBefore = h.Buffer().LastFigure().Id();
    }
    ModelCursor c(1);
    db->ReadLast(4, flange, &c);
    if (c.FigureId() == 0) db->Read(4, flange, &c);
    ModelWalker copy(db, &c);
    copy.Copy(EntityRef(EntityRef::Kind::Figure, figure, 0), EntityRef(EntityRef::Kind::Figure, figure, 0), 0, 0);
    db->Read(4, flange, &c);
    db->Flush(4, &c);
    if (!mates) return;
    std::int32_t made = 0;
    {
        FlangeHandle h(db, flange);
        if (h.RawId() <= 0 || h.Buffer().LastFigure().Table() != 2) return;
        made = h.Buffer().LastFigure().Id();
    }
    if (made == lastBefore) return;
    const std::vector<std::int32_t> from = ElementsOf(db, figure), to = ElementsOf(db, made);
    if (from.size() != to.size()) return;
    for (std::size_t i = 0; i < from.size(); ++i) {
        int mode = 0;
        std::int32_t mate = 0;
        {
            ElementHandle src(db, from[i]);
            if (src.Id() <= 0) continue;
            mate = src.Buffer().Partner(&mode);
        }
        if (mate <= 0) continue;
        {
            ElementHandle other(db, mate);
            int back = 0;
            if (other.Id() <= 0 || other.Buffer().Partner(&back) != from[i]) continue;
            other.Buffer().SetPartnerFields(nullptr, &to[i]);
        }
        ElementHandle dst(db, to[i]);
        if (dst.Id() > 0) dst.Buffer().SetPartner(mode, mate);
    }
}

}  // namespace

int FoldWorkSet::JoinFlanges(std::int32_t A, std::int32_t B, std::int32_t target, int multi, int retry, int fit) {
    if (A == 0 || B == 0 || A == B) return status_ = 1;
    if (!multi) return JoinPair(A, B, target, retry, fit);
    ModelDb* db = model_;
    int typeA = 9, typeB = 11;
    {
        FlangeHandle a(db, A), b(db, B);
        if (a.RawId() <= 0 || b.RawId() <= 0) return status_ = 1;
        typeA = a.Buffer().Type();
        typeB = b.Buffer().Type();
    }
    fold_detail::KeptCurrent current(db);
    auto done = [&](int code) {
        current.Restore();
        return status_ = code;
    };
    const std::vector<std::int32_t> figuresA = fold_detail::TopFigures(db, A), figuresB = fold_detail::TopFigures(db, B);
    if (figuresA.empty() || figuresB.empty()) {
        // One side is empty: the other one is the result.
        const std::int32_t from = figuresA.empty() ? B : A;
        const std::int32_t to = target ? target : (figuresA.empty() ? A : B);
        if (to != from) {
            const std::int32_t copy = fold_detail::AppendLooseFlange(db, from == A ? typeA : typeB);
            for (std::int32_t f : from == A ? figuresA : figuresB) CopyFigureTo(db, f, copy);
            fold_detail::GiveFigures(db, copy, to, true);
            fold_detail::DropFlange(db, copy);
        }
        return done(2);
    }
    if (figuresA.size() == 1 && figuresB.size() == 1) {
        current.Restore();
        return JoinPair(A, B, target, retry, fit);
    }
    // Each sub-figure a piece of its own (copies: A and B stay as they are
    // until the result takes its place); the figures at flange level are
    // carried over to the result.
    std::vector<std::int32_t> rest;
    auto explode = [&](const std::vector<std::int32_t>& figures, int type) {
        std::vector<std::int32_t> pieces;
        for (std::int32_t f : figures) {
            const int t = FigureTypeOf(db, f);
            if (t != kSubFlange && t != kSubBend) {
                rest.push_back(f);
                continue;
            }
            const std::int32_t piece = fold_detail::AppendLooseFlange(db, type);
            CopyFigureTo(db, f, piece, true);
            pieces.push_back(piece);
        }
        return pieces;
    };
    std::vector<std::int32_t> LA = explode(figuresA, typeA), LB = explode(figuresB, typeB);
    auto marked = [&](std::int32_t piece) {
        const std::vector<std::int32_t> tops = fold_detail::TopFigures(db, piece);
        if (tops.empty()) return false;
        FigureHandle h(db, tops.front());
        return h.Id() > 0 && h.Buffer().Mark() != 0;
    };
    auto pass = [&](std::vector<std::int32_t>& xs, std::vector<std::int32_t>& ys, bool markedOnly, bool following) {
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (!xs[i]) continue;
            for (std::size_t j = following ? i + 1 : 0; j < ys.size(); ++j) {
                if (!ys[j] || (markedOnly && !marked(ys[j]))) continue;
                if (&xs == &ys && i == j) continue;
                if (JoinPair(xs[i], ys[j], 0, retry, fit) == 0) {
                    fold_detail::DropFlange(db, ys[j]);
                    ys[j] = 0;
                }
            }
        }
    };
    pass(LA, LB, true, false);
    pass(LB, LA, true, false);
    pass(LA, LB, false, false);
    pass(LA, LA, false, true);
    const bool intoA = target == 0 || target == A;
    const std::int32_t R = intoA ? fold_detail::AppendLooseFlange(db, typeA) : target;
    if (!intoA) {
        // The target's own figures make way for the result.
        const std::int32_t empty = fold_detail::AppendLooseFlange(db, typeA);
        fold_detail::GiveFigures(db, empty, R, true);
        fold_detail::DropFlange(db, empty);
    }
    for (const std::vector<std::int32_t>* list : {&LB, &LA})
        for (std::int32_t piece : *list) {
            if (!piece) continue;
            fold_detail::GiveFigures(db, piece, R, false);
            fold_detail::DropFlange(db, piece);
        }
    for (std::int32_t f : rest) CopyFigureTo(db, f, R);
    if (intoA) {
        fold_detail::GiveFigures(db, R, A, true);
        fold_detail::DropFlange(db, R);
    }
    status_ = 0;
    return done(0);
}

// --- the splice into a collecting record --------------------------------------
//
// The collecting record's loops are kept beside it as rings of edges, each
// edge knowing the element that holds it. A line that B shares with the
// record (lying on a line of the record the other way, one of the two a bend
// line) removes both: the rings are relinked across the gap, which merges
// B's ring into the record's (or two of the record's rings into one, or
// cuts one ring in two where B closes a hole), and in the record B's
// elements are written in place of the record's line. Lines that overlap
// only in part are cut where the other one ends first.

namespace {

using fold_detail::JoinIndex;

constexpr int kSpliceSub = 10, kSpliceBorder = 14, kSpliceCuts = 16, kSpliceContour = 18;

bool SpliceNear(const Point2d& a, const Point2d& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y()) < fold_detail::Tol();
}

// A line by its ends, rounded as the join of all pieces at once rounds them.
std::int64_t SpliceKey(const Point2d& p, const Point2d& q) {
    const double c = std::max(fold_detail::Tol() * 3.7137, 1e-9);
    const auto r = [&](double v) { return static_cast<std::uint64_t>(std::llround(v / c)); };
    return static_cast<std::int64_t>(((r(p.x()) * 1000003ULL + r(p.y())) * 1000033ULL + r(q.x())) * 999983ULL +
                                     r(q.y()));
}

bool SpliceShared(const fold_detail::Edge& x, const fold_detail::Edge& y) {
    return x.IsLine() && y.IsLine() && (x.IsBendLine() || y.IsBendLine()) && SpliceNear(x.S(), y.E()) &&
           SpliceNear(x.E(), y.S());
}

// The nodes of a ring from one node along it to another (both included).
std::vector<int> SpliceRun(const JoinIndex& ix, int from, int to) {
    std::vector<int> run;
    int n = from;
    for (std::size_t guard = 0; n >= 0 && guard <= ix.nodes.size(); ++guard) {
        run.push_back(n);
        if (n == to) break;
        n = ix.nodes[static_cast<std::size_t>(n)].next;
    }
    return run;
}

double SpliceArea(const JoinIndex& ix, const std::vector<int>& run) {
    fold_detail::Loop l;
    for (int n : run) l.push_back(ix.nodes[static_cast<std::size_t>(n)].edge);
    return fold_detail::LoopArea(l);
}

void SpliceDropElement(ModelDb* db, std::int32_t element) {
    if (element <= 0) return;
    db->Detach(element, 1);
    db->DeleteEntity(element, 1);
}

void SpliceDropFigure(ModelDb* db, std::int32_t figure) {
    if (figure <= 0) return;
    ModelWalker w(db, nullptr);
    const EntityRef r(EntityRef::Kind::Figure, figure, 0);
    w.Unlink(r, r);
    w.Delete(r, r, 1);
}

// The nodes' elements written after the element `after` of their figure.
void SpliceWriteAfter(ModelDb* db, JoinIndex* ix, std::int32_t after, const std::vector<int>& run) {
    if (run.empty() || after <= 0) return;
    ModelCursor c(1);
    if (db->Read(1, after, &c) != after) return;
    for (int n : run) {
        JoinIndex::Node& node = ix->nodes[static_cast<std::size_t>(n)];
        node.element = db->AddElement2d(node.edge.geom, node.edge.pointMode, 1, &c);
    }
}

// A ring written as an outline of its own (a sub-figure with its BOR_OT
// and an empty CUT_OT) or as a cut-out of the record's first outline.
void SpliceWriteRing(ModelDb* db, JoinIndex* ix, int loop, const std::vector<int>& run, bool outline) {
    JoinIndex::LoopState& state = ix->loops[static_cast<std::size_t>(loop)];
    ModelCursor c(1);
    auto figure = [&](int type, int flagC) {
        const std::int32_t f = db->Append(2, &c);
        if (f) c.GetFigureBuffer()->SetFields(nullptr, &type, nullptr, &flagC);
        return f;
    };
    auto elements = [&]() {
        for (int n : run) {
            JoinIndex::Node& node = ix->nodes[static_cast<std::size_t>(n)];
            node.element = db->AddElement2d(node.edge.geom, node.edge.pointMode, 1, &c);
        }
    };
    state.outline = outline || !ix->firstCuts;
    if (state.outline) {
        db->ReadLast(4, ix->record, &c);
        if (!figure(kSpliceSub, 0)) return;
        const std::int32_t border = figure(kSpliceBorder, 1);
        if (outline) elements();
        db->Flush(2, &c);
        const std::int32_t cuts = figure(kSpliceCuts, 0);
        db->Flush(2, &c);
        db->Flush(2, &c);
        db->Read(4, ix->record, &c);
        db->Flush(4, &c);
        if (!ix->firstCuts) {
            ix->firstBorder = border;
            ix->firstCuts = cuts;
        }
        if (outline) {
            state.figure = border;
            return;
        }
        state.outline = false;
    }
    db->ReadLast(2, ix->firstCuts, &c);
    state.figure = figure(kSpliceContour, 1);
    elements();
    db->Flush(2, &c);
}

}  // namespace

int FoldWorkSet::SpliceFlange(std::int32_t R, std::int32_t B, fold_detail::JoinIndex* ix) {
    if (!ix || R <= 0 || B <= 0 || R == B) return status_ = 1;
    ModelDb* db = model_;
    {
        FlangeHandle r(db, R), b(db, B);
        if (r.RawId() <= 0 || b.RawId() <= 0) return status_ = 1;
    }
    fold_detail::KeptCurrent current(db);
    auto done = [&](int code) {
        current.Restore();
        return status_ = code;
    };
    fold_detail::Piece piece;
    if (!fold_detail::ReadPiece(db, B, &piece)) return done(1);
    // A piece without material adds nothing, as in the join of all at once.
    if (piece.Empty()) return done(2);
    ix->record = R;
    const bool first = ix->pieces.empty();
    const int owner = static_cast<int>(ix->pieces.size());
    auto node = [&](int n) -> JoinIndex::Node& { return ix->nodes[static_cast<std::size_t>(n)]; };
    auto ring = [&](int l) -> JoinIndex::LoopState& { return ix->loops[static_cast<std::size_t>(l)]; };
    const int firstLoop = static_cast<int>(ix->loops.size());
    const int firstNode = static_cast<int>(ix->nodes.size());
    auto addRing = [&](const fold_detail::Loop& l) {
        if (l.empty()) return;
        const int id = static_cast<int>(ix->loops.size());
        const int base = static_cast<int>(ix->nodes.size());
        const int size = static_cast<int>(l.size());
        JoinIndex::LoopState state;
        state.head = base;
        state.size = size;
        ix->loops.push_back(state);
        for (int k = 0; k < size; ++k) {
            JoinIndex::Node n;
            n.edge = l[static_cast<std::size_t>(k)];
            n.order = (ix->nextOrder++) << 16;
            n.loop = id;
            n.owner = owner;
            n.prev = base + (k == 0 ? size - 1 : k - 1);
            n.next = base + (k + 1 == size ? 0 : k + 1);
            ix->nodes.push_back(std::move(n));
        }
    };
    for (const fold_detail::Sub& s : piece.subs) {
        addRing(s.outline);
        for (const fold_detail::Loop& h : s.cutouts) addRing(h);
    }
    auto index = [&](int n) {
        const fold_detail::Edge& e = node(n).edge;
        if (!e.IsLine()) return;
        ix->lines.emplace(SpliceKey(e.S(), e.E()), n);
        if (e.IsBendLine()) ix->open.push_back(n);
    };
    auto unindex = [&](int n) {
        const fold_detail::Edge& e = node(n).edge;
        if (!e.IsLine()) return;
        auto range = ix->lines.equal_range(SpliceKey(e.S(), e.E()));
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == n) {
                ix->lines.erase(it);
                break;
            }
    };
    int found = 0;
    // x of the record, y of B (or both of the record once B's ring is in).
    auto cancel = [&](int x, int y) {
        const int lx = node(x).loop, ly = node(y).loop;
        const int px = node(x).prev, nx = node(x).next, py = node(y).prev, ny = node(y).next;
        ix->removed.push_back(node(x).edge);
        ++ix->shared;
        ++found;
        node(x).alive = node(y).alive = false;
        unindex(x);
        unindex(y);
        const std::int32_t ex = node(x).element, ey = node(y).element;
        if (lx != ly) {
            // One ring from two: px -> ny ... py -> nx.
            // The ring that keeps its figure: the written one, the first
            // outline, else the larger (the smaller one is written anew).
            int keep = lx, gone = ly;
            const bool wx = ring(lx).figure != 0, wy = ring(ly).figure != 0;
            if (wx && wy) {
                if (ring(ly).figure == ix->firstBorder ||
                    (ring(lx).figure != ix->firstBorder && ring(ly).size > ring(lx).size))
                    std::swap(keep, gone);
            } else if (wy) {
                std::swap(keep, gone);
            }
            const int g = gone == ly ? y : x;
            const std::vector<int> run = node(g).next == g ? std::vector<int>()
                                                           : SpliceRun(*ix, node(g).next, node(g).prev);
            node(px).next = ny;
            node(ny).prev = px;
            node(py).next = nx;
            node(nx).prev = py;
            for (int n : run) node(n).loop = keep;
            ring(keep).size += ring(gone).size - 2;
            ring(keep).head = keep == lx ? px : py;
            ring(gone).alive = false;
            std::vector<std::int32_t> old;
            for (int n : run) old.push_back(node(n).element);
            SpliceDropElement(db, ex);
            SpliceDropElement(db, ey);
            if (ring(keep).figure) {
                SpliceWriteAfter(db, ix, node(keep == lx ? px : py).element, run);
                for (std::int32_t e : old) SpliceDropElement(db, e);
                if (ring(gone).figure) {
                    std::int32_t drop = ring(gone).figure;
                    if (ring(gone).outline) {
                        // The outline's own sub-figure goes with it.
                        FigureHandle h(db, drop);
                        const EntityRef up = h.Id() > 0 ? h.Buffer().Parent() : EntityRef();
                        if (up.Table() == 2 && up.Index() != 0) drop = static_cast<std::int32_t>(up.Index());
                    }
                    SpliceDropFigure(db, drop);
                }
            }
            return;
        }
        // One ring cut in two: nx ... py and ny ... px.
        std::vector<int> a, c;
        if (nx != y) a = SpliceRun(*ix, nx, py);
        if (ny != x) c = SpliceRun(*ix, ny, px);
        if (!a.empty()) {
            node(py).next = nx;
            node(nx).prev = py;
        }
        if (!c.empty()) {
            node(px).next = ny;
            node(ny).prev = px;
        }
        SpliceDropElement(db, ex);
        SpliceDropElement(db, ey);
        if (a.empty() || c.empty()) {
            const std::vector<int>& left = a.empty() ? c : a;
            ring(lx).size = static_cast<int>(left.size());
            ring(lx).head = left.empty() ? -1 : left.front();
            if (left.empty()) {
                ring(lx).alive = false;
                SpliceDropFigure(db, ring(lx).figure);
            }
            return;
        }
        // The part that stays in the figure: the larger outline, or the
        // hole of a cut-out; the other one gets a figure of its own.
        const double areaA = SpliceArea(*ix, a), areaC = SpliceArea(*ix, c);
        const bool stayA = ring(lx).outline ? areaA >= areaC : areaA <= areaC;
        const std::vector<int>& stay = stayA ? a : c;
        const std::vector<int>& moved = stayA ? c : a;
        ring(lx).size = static_cast<int>(stay.size());
        ring(lx).head = stay.front();
        const int id = static_cast<int>(ix->loops.size());
        JoinIndex::LoopState state;
        state.head = moved.front();
        state.size = static_cast<int>(moved.size());
        ix->loops.push_back(state);
        for (int n : moved) node(n).loop = id;
        if (ring(lx).figure) {
            std::vector<std::int32_t> old;
            for (int n : moved) old.push_back(node(n).element);
            for (std::int32_t e : old) SpliceDropElement(db, e);
            SpliceWriteRing(db, ix, id, moved, (stayA ? areaC : areaA) > 0);
        }
    };
    // B's lines lying on the record's the other way: the record's line
    // met first in the order of the join of all at once.
    auto pairUp = [&]() {
        const int before = found;
        for (int y = firstNode; y < static_cast<int>(ix->nodes.size()); ++y) {
            if (!node(y).alive || node(y).owner != owner || !node(y).edge.IsLine()) continue;
            int best = -1;
            auto range = ix->lines.equal_range(SpliceKey(node(y).edge.E(), node(y).edge.S()));
            for (auto it = range.first; it != range.second; ++it) {
                const int x = it->second;
                if (!node(x).alive || node(x).owner == owner || !SpliceShared(node(x).edge, node(y).edge)) continue;
                if (best < 0 || node(x).order < node(best).order) best = x;
            }
            if (best >= 0) cancel(best, y);
        }
        return found - before;
    };
    // An edge replaced by its parts, in its ring and in the record.
    auto split = [&](int n, const std::vector<Point2d>& at) {
        fold_detail::Loop parts;
        fold_detail::SplitEdgeAt(node(n).edge, at, &parts);
        if (parts.size() < 2) return false;
        const int p = node(n).prev, q = node(n).next, l = node(n).loop;
        const bool mine = node(n).owner == owner;
        if (!mine) unindex(n);
        node(n).alive = false;
        std::vector<int> made;
        int last = p;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            JoinIndex::Node m;
            m.edge = parts[k];
            m.order = node(n).order + static_cast<std::int64_t>(k);
            m.loop = l;
            m.owner = node(n).owner;
            m.prev = last;
            const int id = static_cast<int>(ix->nodes.size());
            ix->nodes.push_back(std::move(m));
            node(last).next = id;
            last = id;
            made.push_back(id);
        }
        node(last).next = q;
        node(q).prev = last;
        ring(l).size += static_cast<int>(parts.size()) - 1;
        if (ring(l).head == n) ring(l).head = made.front();
        if (node(n).element) {
            SpliceWriteAfter(db, ix, node(n).element, made);
            SpliceDropElement(db, node(n).element);
            node(n).element = 0;
        }
        if (!mine)
            for (int m : made) index(m);
        return true;
    };
    // Lines of the record (xs) and of B lying on each other the other way
    // but only in part are cut where the other one ends.
    auto align = [&](const std::vector<int>& xs) {
        std::vector<int> ys;
        for (int y = firstNode; y < static_cast<int>(ix->nodes.size()); ++y)
            if (node(y).alive && node(y).owner == owner && node(y).edge.IsLine()) ys.push_back(y);
        std::vector<std::pair<int, std::vector<Point2d>>> cuts;
        std::unordered_map<int, std::size_t> at;
        auto add = [&](int n, const Point2d& a, const Point2d& b) {
            auto it = at.find(n);
            if (it == at.end()) {
                it = at.emplace(n, cuts.size()).first;
                cuts.push_back({n, {}});
            }
            cuts[it->second].second.push_back(a);
            cuts[it->second].second.push_back(b);
        };
        const double tol = fold_detail::Tol();
        auto onCarrier = [&](const fold_detail::Edge& l, const fold_detail::Edge& o) {
            fold_detail::CutLine cl;
            if (!fold_detail::MakeCutLine(l.geom, &cl)) return false;
            return std::fabs(cl.Side(o.S())) < tol && std::fabs(cl.Side(o.E())) < tol;
        };
        for (int x : xs) {
            if (!node(x).alive || node(x).owner == owner || !node(x).edge.IsLine()) continue;
            for (int y : ys) {
                if (!node(y).alive) continue;
                const fold_detail::Edge& ex = node(x).edge;
                const fold_detail::Edge& ey = node(y).edge;
                if (!(ex.IsBendLine() || ey.IsBendLine())) continue;
                const Vector2d dx(ex.E().x() - ex.S().x(), ex.E().y() - ex.S().y());
                const Vector2d dy(ey.E().x() - ey.S().x(), ey.E().y() - ey.S().y());
                const double lx = std::hypot(dx.x(), dx.y()), ly = std::hypot(dy.x(), dy.y());
                if (lx == 0 || ly == 0 || (dx.x() * dy.x() + dx.y() * dy.y()) / (lx * ly) > -1 + 1e-9) continue;
                if (onCarrier(ex, ey)) add(x, ey.S(), ey.E());
                if (onCarrier(ey, ex)) add(y, ex.S(), ex.E());
            }
        }
        bool changed = false;
        for (const auto& c : cuts)
            if (node(c.first).alive && split(c.first, c.second)) changed = true;
        return changed;
    };
    if (!first) {
        pairUp();
        // The record's open bend lines: few, the lines the pieces still to
        // come share.
        std::vector<int> open;
        for (int n : ix->open)
            if (node(n).alive) open.push_back(n);
        ix->open = open;
        if (align(open)) pairUp();
        if (!found) {
            // Nothing shared along the open bend lines: B's bend lines may
            // lie on a plain edge of the record.
            std::vector<int> all;
            for (int n = 0; n < firstNode; ++n)
                if (node(n).alive && node(n).edge.IsLine() && node(n).owner != owner) all.push_back(n);
            if (align(all)) pairUp();
        }
    }
    // What of B is left is written as outlines and cut-outs of their own.
    for (int l = firstLoop; l < static_cast<int>(ix->loops.size()); ++l) {
        if (!ring(l).alive || ring(l).figure || ring(l).head < 0) continue;
        const int h = ring(l).head;
        const std::vector<int> run = SpliceRun(*ix, h, node(h).prev);
        SpliceWriteRing(db, ix, l, run, SpliceArea(*ix, run) > 0);
    }
    for (int n = firstNode; n < static_cast<int>(ix->nodes.size()); ++n)
        if (node(n).alive && node(n).owner == owner) index(n);
    ix->pieces.push_back(std::move(piece));
    return done(first ? 2 : (found ? 0 : 8));
}

bool FoldWorkSet::SplicedPiece(const fold_detail::JoinIndex& ix, fold_detail::Piece* out) {
    *out = fold_detail::Piece();
    if (ix.pieces.empty()) return false;
    struct Ring {
        std::int64_t order;
        fold_detail::Loop loop;
    };
    std::vector<Ring> rings;
    for (const JoinIndex::LoopState& l : ix.loops) {
        if (!l.alive || l.head < 0) continue;
        // From the edge the join of all at once would start it with.
        int start = l.head;
        int n = l.head;
        for (std::size_t guard = 0; guard <= ix.nodes.size(); ++guard) {
            if (ix.nodes[static_cast<std::size_t>(n)].order < ix.nodes[static_cast<std::size_t>(start)].order) start = n;
            n = ix.nodes[static_cast<std::size_t>(n)].next;
            if (n == l.head) break;
        }
        Ring r;
        r.order = ix.nodes[static_cast<std::size_t>(start)].order;
        n = start;
        for (std::size_t guard = 0; guard <= ix.nodes.size(); ++guard) {
            r.loop.push_back(ix.nodes[static_cast<std::size_t>(n)].edge);
            n = ix.nodes[static_cast<std::size_t>(n)].next;
            if (n == start) break;
        }
        rings.push_back(std::move(r));
    }
    std::sort(rings.begin(), rings.end(), [](const Ring& a, const Ring& b) { return a.order < b.order; });
    std::vector<fold_detail::Loop> loops;
    for (Ring& r : rings) loops.push_back(std::move(r.loop));
    std::vector<const fold_detail::Piece*> pieces;
    for (const fold_detail::Piece& p : ix.pieces) pieces.push_back(&p);
    fold_detail::FinishJoin(pieces, std::move(loops), ix.removed, out);
    if (out->Empty()) return false;
    // The joined outline holds the material of every piece spliced in.
    double material = 0;
    for (const fold_detail::Piece* p : pieces) material += fold_detail::PieceArea(*p);
    if (!fold_detail::FoldResultHolds({out}, material, "the splice of the flat pattern's pieces",
                                      fold_detail::LoopsClose(pieces))) {
        *out = fold_detail::Piece();
        return false;
    }
    return true;
}
