// The strip resize of the work set and the records it builds on: the strip
// is cut on the model into halves held in loose records, the halves moved
// apart or together and joined again with the filling or margin strips;
// the result takes the strip's place in its record, which keeps its id,
// place in the flange tree, frame, values and twin link. Also the in-memory
// resize of a piece the bend reshaping works with, and the loose records
// the edits work in. The cut, the join and the strip crossings are walked
// on the model (FoldWorkSetSplit, FoldWorkSetJoin, FoldWorkSetStrip).
#include <algorithm>
#include <cmath>
#include <vector>

#include "apps/sheetsolver/fold/FoldWorkSet.h"
#include "apps/sheetsolver/fold/GeometryEditor.h"
#include "apps/sheetsolver/fold/detail/FlatPieces.h"
#include "apps/sheetsolver/fold/detail/FoldCheck.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelCursor.h"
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

constexpr int kFlange = 9, kSubFlange = 10, kBend = 11, kSubBend = 12, kBorOt = 14, kContur = 18;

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
        w.Unlink(EntityRef(EntityRef::Kind::Flange, id, 0), EntityRef(EntityRef::Kind::Flange, id, 0));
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

namespace {

// T's figures made a copy of F's, every figure kind nested as it was.
void CopyFlangeInto(ModelDb* db, std::int32_t F, std::int32_t T) {
    int type = kBend;
    {
        FlangeHandle h(db, F);
        if (h.RawId() <= 0) return;
        type = h.Buffer().Type();
    }
    const std::int32_t copy = NewFlange(db, type);
    if (!copy) return;
    for (std::int32_t f : fold_detail::TopFigures(db, F)) {
        ModelCursor c(1);
        db->ReadLast(4, copy, &c);
        if (c.FigureId() == 0) db->Read(4, copy, &c);
        ModelWalker walker(db, &c);
        walker.Copy(EntityRef(EntityRef::Kind::Figure, f, 0), EntityRef(EntityRef::Kind::Figure, f, 0), 0, 0);
        db->Read(4, copy, &c);
        db->Flush(4, &c);
    }
    fold_detail::GiveFigures(db, copy, T, true);
    fold_detail::DropFlange(db, copy);
}

// Everything a work record holds moved; the record itself has no frame to
// move.
void MoveRecord(ModelDb* db, std::int32_t flange, const Vector2d& by) {
    const std::vector<std::int32_t> tops = fold_detail::TopFigures(db, flange);
    if (tops.empty()) return;
    GeometryEditor editor(nullptr, db, nullptr);
    editor.MoveFlat(EntityRef(EntityRef::Kind::Figure, tops.front(), 0),
                    EntityRef(EntityRef::Kind::Figure, tops.back(), 0), by, 0);
}

// The sub-figures of a strip record are sub-bends.
void MakeSubBends(ModelDb* db, std::int32_t flange) {
    for (std::int32_t f : fold_detail::TopFigures(db, flange)) {
        FigureHandle h(db, f);
        if (h.Id() > 0 && h.Buffer().Type() == kSubFlange) {
            const int t = kSubBend;
            h.Buffer().SetFields(nullptr, &t, nullptr, nullptr);
        }
    }
}

bool IsPlainLine(ModelDb* db, std::int32_t id, Entity2d* g) {
    {
        ElementHandle h(db, id);
        if (h.Id() <= 0 || h.Buffer().PointMode() != 1) return false;
    }
    return db->ReadElementEntity2d(g, id, 0, nullptr) > 0 && g->Type() == Entity2d::LINE && g->StartPoint() &&
           g->EndPoint();
}

// The elements of a contour in the order it runs.
std::vector<std::int32_t> ContourElements(ModelDb* db, std::int32_t contour) {
    std::vector<std::int32_t> out;
    ModelCursor c(1);
    int dir = 2;
    std::int32_t x = db->ContourFirst(contour, &dir, &c);
    for (std::uint32_t guard = 0; x > 0 && guard <= db->Count(1); ++guard) {
        out.push_back(x);
        x = db->ContourNext(contour, x, &dir, &c);
    }
    return out;
}

void ContoursOf(ModelDb* db, std::int32_t figure, std::vector<std::int32_t>* out) {
    int type = 0;
    EntityRef item;
    {
        FigureHandle h(db, figure);
        if (h.Id() <= 0) return;
        type = h.Buffer().Type();
        item = h.Buffer().FirstItem();
    }
    if (type == kBorOt || type == kContur) {
        out->push_back(figure);
        if (type == kBorOt) return;
    }
    if (fold_detail::IsPolylineType(type)) return;
    for (std::int32_t f : fold_detail::FiguresInChain(db, item)) ContoursOf(db, f, out);
}

// The margin strips of a narrowing leave short plain edges across the
// joined line (from the line to the margin, m long) where an outline
// element crossed the cuts. Each one is taken into the line it continues,
// so an edge of a polyline stays whole in its polyline (cut at the margin,
// not replaced there) and a plain edge is one edge again.
void MergeMarginEdges(ModelDb* db, std::int32_t flange, const CutLine& line, double m) {
    const double tol = fold_detail::Tol();
    std::vector<std::int32_t> contours;
    for (std::int32_t f : fold_detail::TopFigures(db, flange)) ContoursOf(db, f, &contours);
    for (std::int32_t contour : contours) {
        for (bool merged = true; merged;) {
            merged = false;
            const std::vector<std::int32_t> el = ContourElements(db, contour);
            const std::size_t n = el.size();
            if (n < 3) break;
            for (std::size_t i = 0; i < n && !merged; ++i) {
                Entity2d g;
                if (!IsPlainLine(db, el[i], &g)) continue;
                const Point2d a = *g.StartPoint(), b = *g.EndPoint();
                const double sa = std::fabs(line.Side(a)), sb = std::fabs(line.Side(b));
                const double along = std::fabs(line.Abscissa(a) - line.Abscissa(b));
                // Across the line, one end on it and the other at the margin.
                const bool onA = sa < tol && std::fabs(sb - m) < tol, onB = sb < tol && std::fabs(sa - m) < tol;
                if (along > tol || !(onA || onB)) continue;
                const Point2d outer = onA ? b : a, inner = onA ? a : b;
                for (const std::size_t k : {(i + 1) % n, (i + n - 1) % n}) {
                    Entity2d q;
                    if (db->ReadElementEntity2d(&q, el[k], 0, nullptr) <= 0 || q.Type() != Entity2d::LINE ||
                        !q.StartPoint() || !q.EndPoint())
                        continue;
                    int pm = 0;
                    {
                        ElementHandle h(db, el[k]);
                        pm = h.Id() > 0 ? h.Buffer().PointMode() : 0;
                    }
                    if (pm == 2 || pm == 3) continue;
                    const Point2d qs = *q.StartPoint(), qe = *q.EndPoint();
                    const bool atStart = std::hypot(qs.x() - outer.x(), qs.y() - outer.y()) < tol,
                               atEnd = std::hypot(qe.x() - outer.x(), qe.y() - outer.y()) < tol;
                    if (!atStart && !atEnd) continue;
                    const Point2d far = atStart ? qe : qs;
                    // Collinear: the far end lies on the line through the edge.
                    const Vector2d u(outer.x() - inner.x(), outer.y() - inner.y());
                    const double lu = std::hypot(u.x(), u.y());
                    if (lu <= 0) continue;
                    const double off = ((far.x() - inner.x()) * u.y() - (far.y() - inner.y()) * u.x()) / lu;
                    if (std::fabs(off) > tol) continue;
                    if (atStart)
                        q.SetLine(inner, qe);
                    else
                        q.SetLine(qs, inner);
                    ModelCursor c(1);
                    db->UpdateElement2d(el[k], q, &c);
                    db->Detach(el[i], 1);
                    db->DeleteEntity(el[i], 1);
                    merged = true;
                    break;
                }
            }
        }
    }
}

// Whether the two cuts of a narrowing leave every sub-figure of the strip
// two plain pieces to join again: its outline crossed by each cut at most
// twice, no cut-out crossed by them or in the band taken out. The margin
// strips run along the whole cut, so where the cuts reach a hole or notch
// they would close it with a sliver two margins wide.
bool CutsSimply(const Piece& strip, const CutLine& line, double w, double m) {
    const double tol = fold_detail::Tol();
    const double reach = w > 0 ? 0.0 : std::fabs(w) / 2 + m;
    std::vector<CutLine> cuts{line};
    if (w <= 0) {
        cuts.push_back(CutLine{line.origin + line.normal() * reach, line.dir});
        cuts.push_back(CutLine{line.origin - line.normal() * reach, line.dir});
    }
    for (const Sub& sub : strip.subs) {
        for (const CutLine& c : cuts) {
            Piece outline;
            outline.subs.emplace_back();
            outline.subs[0].outline = sub.outline;
            if (fold_detail::Crossings(outline, c).size() > 2) return false;
        }
        for (const Loop& hole : sub.cutouts) {
            Piece h;
            h.subs.emplace_back();
            h.subs[0].outline = hole;
            for (const CutLine& c : cuts)
                if (!fold_detail::Crossings(h, c).empty()) return false;
            for (const Edge& e : hole)
                if (std::fabs(line.Side(e.S())) < reach + tol) return false;
        }
    }
    return true;
}

}  // namespace

int FoldWorkSet::ResizeBendStrip(std::int32_t F, const Entity2d* line, double w, std::int32_t T) {
    if (F == 0) return status_ = 1;
    CutLine cut;
    if (!line || line->Type() != Entity2d::LINE || !fold_detail::MakeCutLine(*line, &cut)) return status_ = 5;
    {
        FlangeHandle f(model_, F);
        if (f.RawId() <= 0) return status_ = 1;
    }
    ModelDb* db = model_;
    fold_detail::KeptCurrent current(db);
    auto done = [&](int code) {
        current.Restore();
        return status_ = code;
    };
    // The strip may be what the caller has open; the edits read and
    // write it through the model's records, and it is put back after.
    current.Clear();
    const double tol = fold_detail::Tol();
    if (std::fabs(w) < tol) {
        if (T != 0 && T != F) CopyFlangeInto(db, F, T);
        return done(0);
    }
    if (T == 0) T = F;
    // The strip's material after the resize: a widening adds w over the
    // length of the line inside the strip, a narrowing takes away what lay
    // within |w| / 2 of it.
    double material = 0;
    bool closed = true;
    {
        Piece strip;
        if (fold_detail::ReadPiece(db, F, &strip)) {
            material = fold_detail::PieceArea(strip);
            closed = fold_detail::LoopsClose({&strip});
            if (w > 0) {
                material += w * fold_detail::ChordLength(strip, cut);
            } else {
                CutLine below = cut, above = cut;
                below.origin = cut.origin + cut.normal() * (w / 2);
                above.origin = cut.origin + cut.normal() * (-w / 2);
                material -= fold_detail::AreaLeftOf(strip, below) - fold_detail::AreaLeftOf(strip, above);
            }
        }
    }
    // Where the cuts of a narrowing reach a hole or notch, the margins are
    // filled span by span (a rectangle between the cut and its margin line
    // over each stretch of material), so that the two halves of the hole
    // meet again when the halves are joined.
    bool spans = false;
    {
        Piece strip;
        spans = w <= 0 && fold_detail::ReadPiece(db, F, &strip) && !CutsSimply(strip, cut, w, 4 * tol);
    }
    // The strip's bend lines mated with the flanges around it: the lines
    // move with their half, and the moved line keeps its mode and its mate
    // whatever the cuts and joins made of the records in between.
    struct OuterMate {
        Point2d a, b;
        int pointMode;
        std::int32_t partner;
    };
    std::vector<OuterMate> mates;
    {
        Piece strip;
        if (fold_detail::ReadPiece(db, F, &strip))
            for (const Sub& sub : strip.subs) {
                std::vector<const Loop*> loops{&sub.outline};
                for (const Loop& c : sub.cutouts) loops.push_back(&c);
                for (const Loop* loop : loops)
                    for (const Edge& e : *loop)
                        if (e.IsBendLine() && e.IsLine() && e.partner > 0 &&
                            db->OwningFlange(1, e.partner, nullptr) != F)
                            mates.push_back({e.S(), e.E(), e.pointMode, e.partner});
            }
    }
    const std::int32_t X = NewFlange(db, kBend), Y = NewFlange(db, kBend), Z = NewFlange(db, kBend);
    const Vector2d n = cut.normal();
    const Vector2d h = n * (std::fabs(w) / 2);
    // The joins report their own codes; what the resize reports is the code
    // of the last cut it made.
    int code = status_;
    if (w > 0) {
        if (code == 0) {
            // The forward piece (on the line's right, -n) to Z, the other to Y.
            code = SplitFlange(line, F, Z, Y, 3, 1);
            if (code == 0) {
                MoveRecord(db, Y, h);
                MoveRecord(db, Z, h * -1.0);
                const std::int32_t P = BuildStripFlange(line, w, elements_.get(), points_.get(), 1, 3);
                JoinFlanges(Y, P, Y, 1, 1, 0);
                JoinFlanges(Y, Z, X, 1, 1, 0);
                fold_detail::DropFlange(db, P);
            }
        }
    } else {
        const double m = 4 * tol;
        const Vector2d out = n * (std::fabs(w) / 2 + m);
        auto shifted = [&](const Vector2d& by) {
            Entity2d e = *line;
            e.SetLine(*line->StartPoint() + by, *line->EndPoint() + by);
            return e;
        };
        // The margin line through the split's first and last crossing,
        // moved back towards the line by m.
        auto marginLine = [&](const Vector2d& by) {
            Entity2d e = *line;
            ::Point2d a(0, 0), b(0, 0);
            points_->Read(&a, 1);
            points_->Read(&b, points_->Count());
            e.SetLine(a + by, b + by);
            return e;
        };
        const Entity2d upper = shifted(out), lower = shifted(out * -1.0);
        std::int32_t P1 = 0, P2 = 0;
        // The margin rectangles of one cut: the crossings moved half a margin
        // towards the line, a rectangle a margin wide about each pair.
        auto marginSpans = [&](const Vector2d& by) {
            Point2dList moved;
            for (int i = 1; i <= points_->Count(); ++i) {
                ::Point2d q(0, 0);
                points_->Read(&q, i);
                q = q + by * 0.5;
                moved.Append(&q);
            }
            return BuildStripFlange(line, m, elements_.get(), &moved, 1, 3);
        };
        code = SplitFlange(&upper, F, 0, Y, 3, 1);
        if (code == 0) {
            const Entity2d margin = marginLine(n * -m);
            P1 = spans ? marginSpans(n * -m) : BuildStripFlange(&margin, 1.0, elements_.get(), points_.get(), 0, 3);
            JoinFlanges(Y, P1, Y, 1, 1, 0);
            code = SplitFlange(&lower, F, Z, 0, 3, 1);
        }
        if (code == 0) {
            const Entity2d margin = marginLine(n * m);
            P2 = spans ? marginSpans(n * m) : BuildStripFlange(&margin, -1.0, elements_.get(), points_.get(), 0, 3);
            JoinFlanges(Z, P2, Z, 1, 1, 0);
            MoveRecord(db, Y, h * -1.0);
            MoveRecord(db, Z, h);
            // The side of fewer pieces goes first: each piece of the other
            // side then joins the one that grows, across the gaps between
            // its own pieces.
            if (fold_detail::TopFigures(db, Z).size() < fold_detail::TopFigures(db, Y).size())
                JoinFlanges(Z, Y, X, 1, 1, 0);
            else
                JoinFlanges(Y, Z, X, 1, 1, 0);
            MergeMarginEdges(db, X, cut, m);
        }
        fold_detail::DropFlange(db, P2);
        fold_detail::DropFlange(db, P1);
    }
    if (code == 0) {
        fold_detail::GiveFigures(db, X, T, true);
        {
            FlangeHandle t(db, T);
            const int type = kBend;
            t.Buffer().SetFields(nullptr, &type);
        }
        MakeSubBends(db, T);
        {
            Piece resized;
            fold_detail::ReadPiece(db, T, &resized);
            if (!fold_detail::FoldResultHolds({&resized}, material, "the resize of a bend strip", closed)) code = 6;
        }
    }
    if (code == 0) {
        Piece result;
        if (!mates.empty() && fold_detail::ReadPiece(db, T, &result)) {
            const double half = std::fabs(w) / 2;
            for (const OuterMate& mate : mates) {
                const Point2d mid((mate.a.x() + mate.b.x()) / 2, (mate.a.y() + mate.b.y()) / 2);
                const double side = cut.Side(mid) > 0 ? 1.0 : -1.0;
                const Vector2d by = n * (side * (w > 0 ? half : -half));
                const Point2d a = mate.a + by, b = mate.b + by;
                auto near = [&](const Point2d& p, const Point2d& q) {
                    return std::hypot(p.x() - q.x(), p.y() - q.y()) < tol;
                };
                std::int32_t moved = 0;
                for (const Sub& sub : result.subs) {
                    std::vector<const Loop*> loops{&sub.outline};
                    for (const Loop& c : sub.cutouts) loops.push_back(&c);
                    for (const Loop* loop : loops)
                        for (const Edge& e : *loop)
                            if (!moved && e.IsLine() && e.source > 0 &&
                                ((near(e.S(), a) && near(e.E(), b)) || (near(e.S(), b) && near(e.E(), a))))
                                moved = e.source;
                }
                if (!moved) continue;
                {
                    ElementHandle line(db, moved);
                    if (line.Id() <= 0) continue;
                    line.Buffer().SetPartner(mate.pointMode, mate.partner);
                }
                ElementHandle other(db, mate.partner);
                if (other.Id() > 0) other.Buffer().SetPartnerFields(nullptr, &moved);
            }
        }
        ModelWalker walker(db, nullptr);
        walker.WalkWithOwnerTypes(EntityRef(EntityRef::Kind::Flange, T, 0), EntityRef(EntityRef::Kind::Flange, T, 0));
    }
    fold_detail::DropFlange(db, Z);
    fold_detail::DropFlange(db, Y);
    fold_detail::DropFlange(db, X);
    return done(code);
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
        if (e > 0) sub = model_->FindAncestorFigure(1, e, kSubBend, nullptr);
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
    // The crossings in their order along the line: the lists a cut leaves
    // behind hold the outline's crossings before those of its cut-outs.
    std::stable_sort(p.begin(), p.end(),
                     [&](const ::Point2d& a, const ::Point2d& b) { return cut.Abscissa(a) < cut.Abscissa(b); });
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
    // The figure runs along the line between the feet of its own first and
    // last points: for one group those are the line's ends; a strip of
    // several sub-bends gets one figure per sub-bend, each only as long as
    // its own crossings (not over the gap to the next one).
    auto foot = [&](const ::Point2d& q) {
        const double t = cut.Abscissa(q);
        return ::Point2d(cut.origin.x() + cut.dir.x() * t, cut.origin.y() + cut.dir.y() * t);
    };
    const ::Point2d S = foot(p.front()), E = foot(p.back());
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
