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
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/model/RecordHandle.h"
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
    std::int32_t el = 0, fig = 0, fl = 0;
    db->GetCurrent(&el, &fig, &fl, 1);
    auto done = [&](int code) {
        db->SetCurrent(&el, &fig, &fl);
        return status_ = code;
    };
    {
        // The walks read through the model's own records; what the caller
        // had open there is put back at the end.
        std::int32_t none = 0;
        db->SetCurrent(&none, &none, &none);
    }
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
