// The strip resize of the work set and the records it builds on: the
// strip is read into memory (detail/FlatPieces), widened or narrowed there
// and written back into its record, which keeps its id, place in the
// flange tree, frame, values and twin link; the filling strips; the loose
// records the edits work in. The cut, the join and the strip crossings are
// walked on the model (FoldWorkSetSplit, FoldWorkSetJoin, FoldWorkSetStrip).
#include <algorithm>
#include <cmath>
#include <vector>

#include "apps/sheetsolver/fold/FoldWorkSet.h"
#include "apps/sheetsolver/fold/detail/FlatPieces.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/model/JournalledStore.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity2d.h"

using fold_detail::CutLine;
using fold_detail::Edge;
using fold_detail::Loop;
using fold_detail::Piece;
using fold_detail::Sub;

namespace {

constexpr int kFlange = 9, kSubFlange = 10, kBend = 11, kSubBend = 12;

void SetTypes(Piece* p, int type) {
    p->type = type;
    for (Sub& s : p->subs) s.type = type == kBend ? kSubBend : kSubFlange;
}

std::int32_t NewFlange(ModelDb* db, int type) {
    std::int32_t el = 0, fig = 0, fl = 0;
    db->GetCurrent(&el, &fig, &fl, 1);
    // A loose record: after the closed root, outside every subtree.
    std::int32_t none = 0, root = -1;
    if (db->Count(4) > 0 && db->Read(4, 1) == 1) {
        db->Flush(4);
        db->SetCurrent(&none, &none, &root);
    }
    const std::int32_t id = db->Append(4);
    if (id) {
        db->Cursor()->GetFlangeBuffer()->SetFields(nullptr, &type);
        db->Flush(4);
    }
    db->SetCurrent(&el, &fig, &fl);
    return id;
}

}  // namespace

std::int32_t fold_detail::AppendLooseFlange(ModelDb* db, int type) { return NewFlange(db, type); }

void fold_detail::DropFlange(ModelDb* db, std::int32_t id) {
    if (!db || id <= 0) return;
    Piece empty;
    WritePiece(db, id, &empty, 0);
    std::uint32_t parent = 0, brother = 0;
    {
        FlangeHandle h(db, id);
        if (h.RawId() <= 0) return;
        parent = h.Buffer().Parent();
        brother = h.Buffer().Brother();
        h.Release(0);
    }
    if (parent != 0) {
        ModelWalker w(db, nullptr);
        w.Unlink(EntityRef(4, id, 0), EntityRef(4, id, 0));
    } else {
        // A loose record: in the chain of the root's brothers.
        std::int32_t r = 1;
        for (std::uint32_t guard = 0; r > 0 && r != id && guard <= db->Count(4); ++guard) {
            FlangeHandle x(db, r);
            if (x.Id() <= 0) break;
            const auto next = static_cast<std::int32_t>(x.Buffer().Brother());
            if (next == id) {
                x.Buffer().SetLinks(FlangeRecord::kKeep, brother, FlangeRecord::kKeep);
                break;
            }
            x.Release(0);
            r = next;
        }
    }
    if (JournalledStore* s = db->Table(4)) s->Delete(id);
    // The cursor must not keep the deleted record as its own.
    const std::int32_t cur = db->Cursor()->FlangeId();
    if (cur == id || cur == -id) {
        std::int32_t none = 0;
        db->SetCurrent(&none, &none, &none);
    }
}

bool fold_detail::ResizePiece(const Piece& src, const CutLine& cut, double w, Piece* out) {
    if (src.Empty()) return false;
    const Vector2d n = cut.normal();
    const double half = std::fabs(w) / 2;
    const Vector2d h = n * half;
    int tags = 0;
    Piece result;
    if (w > 0) {
        Piece fw, rv;
        if (fold_detail::SplitPiece(src, cut, nullptr, 3, 3, &tags, &fw, &rv) == 0) return false;
        // The chords of the cut, to be filled with rectangles of width w.
        std::vector<std::pair<Point2d, Point2d>> chords;
        for (const Sub& s : fw.subs)
            for (const Edge& e : s.outline)
                if (e.tag > 0) chords.push_back({e.E(), e.S()});  // forward copies run back along the line
        fold_detail::Translate(&fw, h * -1.0);
        fold_detail::Translate(&rv, h);
        Piece fill;
        fill.type = kBend;
        Entity2d proto = src.subs.front().outline.front().geom;
        for (const auto& [a, b] : chords) {
            Sub s;
            s.type = kSubBend;
            auto edge = [&](const Point2d& p, const Point2d& q, int pm) {
                Edge e;
                e.geom = proto;
                e.geom.SetLine(p, q);
                e.pointMode = pm;
                s.outline.push_back(e);
            };
            const Point2d a0 = a - h, b0 = b - h, b1 = b + h, a1 = a + h;
            edge(a0, b0, 3);
            edge(b0, b1, 1);
            edge(b1, a1, 3);
            edge(a1, a0, 1);
            fill.subs.push_back(s);
        }
        if (fold_detail::JoinMany({&fw, &fill, &rv}, false, &result) == 0) return false;
    } else {
        // The two cuts would each see every figure the piece holds: they
        // are taken out first and follow the side they lie on (those in the
        // band that goes stay where they are).
        Piece bare = src;
        std::vector<fold_detail::Figure> kept = fold_detail::TakeKept(&bare);
        CutLine upper{cut.origin + h, cut.dir}, lower{cut.origin - h, cut.dir};
        Piece f1, r1, f2, r2;
        if (fold_detail::SplitPiece(bare, upper, nullptr, 3, 3, &tags, &f1, &r1) == 0) return false;
        if (fold_detail::SplitPiece(bare, lower, nullptr, 3, 3, &tags, &f2, &r2) == 0) return false;
        fold_detail::Translate(&r1, h * -1.0);
        fold_detail::Translate(&f2, h);
        if (fold_detail::JoinMany({&r1, &f2}, true, &result) == 0) return false;
        const double tol = fold_detail::Tol();
        for (fold_detail::Figure& f : kept) {
            Point2d at;
            if (!f.Anchor(&at)) continue;
            const double side = cut.Side(at);
            if (side > half + tol)
                f.Translate(h * -1.0);
            else if (side < -half - tol)
                f.Translate(h);
        }
        fold_detail::PlaceKept(std::move(kept), &result);
    }
    *out = result;
    return true;
}

int FoldWorkSet::ResizeBendStrip(std::int32_t F, const Entity2d* line, double w, std::int32_t T) {
    if (F == 0) return status_ = 1;
    CutLine cut;
    if (!line || !fold_detail::MakeCutLine(*line, &cut)) return status_ = 5;
    const double tol = fold_detail::Tol();
    if (T == 0) T = F;
    Piece src;
    if (!fold_detail::ReadPiece(model_, F, &src)) return status_ = 1;
    if (std::fabs(w) < tol) {
        if (T != F) fold_detail::WritePiece(model_, T, &src, 0);
        return status_ = 0;
    }
    Piece result;
    if (!fold_detail::ResizePiece(src, cut, w, &result)) return status_ = 3;
    // The cut's own lines are gone; what is left of them are plain edges.
    for (Sub& s : result.subs)
        for (Edge& e : s.outline)
            if (e.tag) {
                e.tag = 0;
                e.pointMode = 1;
            }
    SetTypes(&result, kBend);
    fold_detail::WritePiece(model_, T, &result, kBend);
    return status_ = 0;
}

std::int32_t FoldWorkSet::BuildStripFlange(const Entity2d* line, double w, IntLst* elements, Point2dList* points,
                                           int rectangles, int sideCode) {
    const std::int32_t n = NewFlange(model_, kBend);
    if (!n || !points) return n;
    std::int32_t el = 0, fig = 0, fl = 0;
    model_->GetCurrent(&el, &fig, &fl, 1);
    model_->Read(4, n);
    // Crossings of one sub-bend form one group.
    std::vector<std::pair<std::int32_t, ::Point2d>> items;
    for (int i = 1; i <= points->Count(); ++i) {
        ::Point2d p;
        std::int32_t e = 0;
        points->Read(&p, i);
        if (elements && i <= elements->Count()) elements->Read(&e, i);
        std::int32_t sub = 0;
        if (e > 0) model_->FindAncestorFigure(1, e, kSubBend, &sub);
        items.push_back({sub, p});
    }
    std::vector<char> used(items.size(), 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (used[i]) continue;
        Point2dList group;
        for (std::size_t j = i; j < items.size(); ++j)
            if (!used[j] && items[j].first == items[i].first) {
                used[j] = 1;
                group.Append(&items[j].second);
            }
        if (group.Count() >= 2) BuildStripFigure(line, w, &group, rectangles, sideCode);
    }
    model_->Read(4, n);
    model_->Flush(4);
    model_->SetCurrent(&el, &fig, &fl);
    return n;
}

void FoldWorkSet::BuildStripFigure(const Entity2d* line, double w, Point2dList* points, int rectangles,
                                   int sideCode) {
    CutLine cut;
    if (!line || !points || !fold_detail::MakeCutLine(*line, &cut)) return;
    std::vector<::Point2d> p;
    for (int i = 1; i <= points->Count(); ++i) {
        ::Point2d q;
        points->Read(&q, i);
        p.push_back(q);
    }
    auto figure = [&](int type) {
        model_->Append(2);
        model_->Cursor()->GetFigureBuffer()->SetFields(nullptr, &type, nullptr, nullptr);
    };
    auto add = [&](const ::Point2d& a, const ::Point2d& b, int pm) {
        Entity2d e;
        e.SetLine(a, b);
        model_->AddElement2d(e, pm, 1);
    };
    auto close = [&]() {
        model_->Flush(2);  // the outline
        model_->Flush(2);  // up to the sub-bend
    };
    if (rectangles) {
        const Vector2d h = cut.normal() * (std::fabs(w) / 2);
        for (std::size_t i = 0; i + 1 < p.size(); i += 2) {
            figure(kSubBend);
            figure(14);
            add(p[i + 1] + h, p[i] + h, sideCode);
            add(p[i] + h, p[i] - h, 1);
            add(p[i] - h, p[i + 1] - h, sideCode);
            add(p[i + 1] - h, p[i + 1] + h, 1);
            close();
        }
        return;
    }
    if (p.empty()) return;
    const ::Point2d S = *line->StartPoint(), E = *line->EndPoint();
    ::Point2d A = S, B = E;
    if (w > 0) {
        std::reverse(p.begin(), p.end());
        A = E;
        B = S;
    }
    figure(kSubBend);
    figure(14);
    add(p.back(), B, 1);
    add(B, A, sideCode);
    ::Point2d at = A;
    for (std::size_t i = 0; i + 1 < p.size(); i += 2) {
        add(at, p[i], 1);
        add(p[i], p[i + 1], sideCode);
        at = p[i + 1];
    }
    close();
}
