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
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include <vector>

#include "lib/geometry/Entity2d.h"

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
        SplitLineVisitor join(db, this, &zero, &pointB, B, T, &joinedLine, &c, 0);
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
    if (!joined && retry) {
        // B's bend lines aligned with A's outline, and once more.
        SplitLineVisitor align(db, this, nullptr, nullptr, A, 0, nullptr, nullptr, 3);
        db->WalkFlange(&align, B, B, 2);
        clearT();
        joined = walkA();
    }
    if (!joined) {
        if (!retry && flag_) {
            SplitLineVisitor ask(db, this, nullptr, nullptr, flag_, 1, nullptr, nullptr, 3);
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
        SplitLineVisitor second(db, this, &zero, &pointB, B, 0, nullptr, &c, 1);
        db->WalkFlange(&second, T, T, 2);
    }
    {
        SplitLineVisitor onLine(db, this, nullptr, nullptr, 0, 0, &joinedLine, nullptr, 6);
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
    db->WalkFigure(&list, EntityRef(2, figure, 0), EntityRef(3, figure, 0), 2, 0);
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
    copy.Copy(EntityRef(2, figure, 0), EntityRef(2, figure, 0), 0, 0);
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
