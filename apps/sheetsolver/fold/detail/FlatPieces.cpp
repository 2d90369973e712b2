#include "apps/sheetsolver/fold/detail/FlatPieces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/ToleranceSet.h"

namespace fold_detail {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSubFlange = 10, kSubBend = 12, kWidth = 13, kBorOt = 14, kBorIn = 15, kCutOt = 16, kCutIn = 17,
              kContur = 18, kPolyE = 20, kPolyL = 21, kPolyA = 22;

double Cross(const Vector2d& a, const Vector2d& b) { return a.x() * b.y() - a.y() * b.x(); }
double Dot(const Vector2d& a, const Vector2d& b) { return a.x() * b.x() + a.y() * b.y(); }
Vector2d Sub2(const Point2d& a, const Point2d& b) { return Vector2d(a.x() - b.x(), a.y() - b.y()); }
double Dist(const Point2d& a, const Point2d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }
bool Near(const Point2d& a, const Point2d& b) { return Dist(a, b) < Tol(); }
Vector2d Unit(const Vector2d& v) {
    const double l = std::hypot(v.x(), v.y());
    return l > 0 ? Vector2d(v.x() / l, v.y() / l) : Vector2d(0, 0);
}

double Sweep(const Entity2d& g) {
    double a = g.Angle();
    if (g.Type() == Entity2d::CIRCLE && std::fabs(a) < 1e-12) a = 2 * kPi;
    return a;
}

Point2d Centre(const Entity2d& g) { return g.Center() ? *g.Center() : Point2d(0, 0); }

// The signed sweep from the start of an arc to p, in the arc's direction.
double ArcParam(const Entity2d& g, const Point2d& p) {
    const Point2d c = Centre(g);
    const Point2d s = g.StartPoint() ? *g.StartPoint() : c;
    const double a0 = std::atan2(s.y() - c.y(), s.x() - c.x());
    const double a1 = std::atan2(p.y() - c.y(), p.x() - c.x());
    double d = a1 - a0;
    const double sw = Sweep(g);
    if (sw >= 0) {
        while (d < 0) d += 2 * kPi;
        while (d >= 2 * kPi) d -= 2 * kPi;
    } else {
        while (d > 0) d -= 2 * kPi;
        while (d <= -2 * kPi) d += 2 * kPi;
    }
    return d;
}

Vector2d TangentStart(const Edge& e) {
    if (e.IsLine()) return Unit(Sub2(e.E(), e.S()));
    const Vector2d r = Sub2(e.S(), Centre(e.geom));
    const Vector2d t = Unit(r.Perpendicular());
    return Sweep(e.geom) >= 0 ? t : t * -1.0;
}

Vector2d TangentEnd(const Edge& e) {
    if (e.IsLine()) return Unit(Sub2(e.E(), e.S()));
    const Vector2d r = Sub2(e.E(), Centre(e.geom));
    const Vector2d t = Unit(r.Perpendicular());
    return Sweep(e.geom) >= 0 ? t : t * -1.0;
}

Edge SubEdge(const Edge& e, const Point2d& a, const Point2d& b) {
    Edge out = e;
    if (e.IsLine()) {
        out.geom.SetLine(a, b);
    } else {
        const double ta = ArcParam(e.geom, a);
        double tb = ArcParam(e.geom, b);
        if (Near(b, e.E()) && std::fabs(tb) < 1e-9) tb = Sweep(e.geom);
        out.geom.SetArcByAngle(a, Centre(e.geom), tb - ta);
    }
    return out;
}

// The point halfway along an edge.
Point2d Mid(const Edge& e) {
    if (e.IsLine() || !Entity2d::IsArc(e.geom.Type()))
        return Point2d((e.S().x() + e.E().x()) / 2, (e.S().y() + e.E().y()) / 2);
    const Point2d c = Centre(e.geom);
    const Vector2d r = Sub2(e.S(), c);
    const double h = Sweep(e.geom) / 2, co = std::cos(h), si = std::sin(h);
    return Point2d(c.x() + r.x() * co - r.y() * si, c.y() + r.x() * si + r.y() * co);
}

Edge ReverseEdge(const Edge& e) {
    Edge out = e;
    if (e.IsLine())
        out.geom.SetLine(e.E(), e.S());
    else if (Entity2d::IsArc(e.geom.Type()))
        out.geom.SetArcByAngle(e.E(), Centre(e.geom), -Sweep(e.geom));
    return out;
}

// Points of an edge for the containment tests.
void Sample(const Edge& e, std::vector<Point2d>* pts) {
    pts->push_back(e.S());
    if (Entity2d::IsArc(e.geom.Type())) {
        const double sw = Sweep(e.geom);
        const int n = std::max(4, static_cast<int>(std::fabs(sw) / (kPi / 32)));
        const Point2d c = Centre(e.geom);
        const Point2d s = e.S();
        const double a0 = std::atan2(s.y() - c.y(), s.x() - c.x());
        const double r = Dist(s, c);
        for (int i = 1; i < n; ++i) {
            const double a = a0 + sw * i / n;
            pts->push_back(Point2d(c.x() + r * std::cos(a), c.y() + r * std::sin(a)));
        }
    }
}

// Parameters in (0, 1) where the edge meets the infinite line, as points.
void LineHits(const Edge& e, const CutLine& L, std::vector<Point2d>* out) {
    const double tol = Tol();
    if (e.IsLine()) {
        const double sa = L.Side(e.S()), sb = L.Side(e.E());
        if ((sa > tol && sb < -tol) || (sa < -tol && sb > tol)) {
            const double k = sa / (sa - sb);
            const Point2d s = e.S(), t = e.E();
            out->push_back(Point2d(s.x() + (t.x() - s.x()) * k, s.y() + (t.y() - s.y()) * k));
        }
        return;
    }
    if (!Entity2d::IsArc(e.geom.Type())) return;
    const Point2d c = Centre(e.geom);
    const double r = Dist(e.S(), c);
    const double h = L.Side(c);
    if (std::fabs(h) > r + tol) return;
    const double w = std::sqrt(std::max(0.0, r * r - h * h));
    const Vector2d n = L.normal();
    const Point2d foot(c.x() - n.x() * h, c.y() - n.y() * h);
    const double sw = std::fabs(Sweep(e.geom));
    for (int k = -1; k <= 1; k += 2) {
        if (k == 1 && w < tol * 0.01) break;
        const Point2d p(foot.x() + L.dir.x() * w * k, foot.y() + L.dir.y() * w * k);
        const double t = std::fabs(ArcParam(e.geom, p));
        if (t * r > tol && (sw - t) * r > tol && !Near(p, e.S()) && !Near(p, e.E())) out->push_back(p);
    }
}

bool OnEdge(const Edge& e, const Point2d& p) {
    if (e.IsLine()) return e.geom.Distance(p) < Tol();
    if (!Entity2d::IsArc(e.geom.Type())) return false;
    const Point2d c = Centre(e.geom);
    const double r = Dist(e.S(), c);
    if (std::fabs(Dist(p, c) - r) > Tol()) return false;
    return std::fabs(ArcParam(e.geom, p)) <= std::fabs(Sweep(e.geom)) + 1e-12;
}

// Splits the edge at the given points lying inside it.
void SubdivideAt(const Edge& e, std::vector<Point2d> pts, Loop* out) {
    std::vector<std::pair<double, Point2d>> cut;
    for (const Point2d& p : pts) {
        if (Near(p, e.S()) || Near(p, e.E()) || !OnEdge(e, p)) continue;
        const double t = e.IsLine() ? Dot(Sub2(p, e.S()), Sub2(e.E(), e.S())) : std::fabs(ArcParam(e.geom, p));
        cut.push_back({t, p});
    }
    std::sort(cut.begin(), cut.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Point2d at = e.S();
    for (const auto& c : cut) {
        if (Near(c.second, at)) continue;
        out->push_back(SubEdge(e, at, c.second));
        at = c.second;
    }
    if (cut.empty())
        out->push_back(e);
    else if (!Near(at, e.E()))
        out->push_back(SubEdge(e, at, e.E()));
    else if (!out->empty())
        out->back() = SubEdge(e, out->back().S(), e.E());
}

bool InsideSub(const Sub& s, const Point2d& p) {
    if (!PointInLoop(s.outline, p)) return false;
    for (const Loop& h : s.cutouts)
        if (PointInLoop(h, p)) return false;
    return true;
}

// Grid of edge start points for the vertex look-ups of the loop tracing.
struct StartIndex {
    double cell;
    std::unordered_map<std::int64_t, std::vector<int>> map;
    explicit StartIndex(double c) : cell(c) {}
    static std::int64_t Key(std::int64_t i, std::int64_t j) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(i) * 73856093ULL ^
                                         static_cast<std::uint64_t>(j) * 19349663ULL);
    }
    // The cell of a coordinate; coordinates past what a cell number holds
    // (and NaN) share the outermost cells, which the look-ups still search.
    std::int64_t CellOf(double v) const {
        constexpr double kMost = 4e18;
        const double c = std::floor(v / cell);
        if (!(c > -kMost)) return static_cast<std::int64_t>(-kMost);
        if (c > kMost) return static_cast<std::int64_t>(kMost);
        return static_cast<std::int64_t>(c);
    }
    void Add(const Point2d& p, int id) { map[Key(CellOf(p.x()), CellOf(p.y()))].push_back(id); }
    template <class F>
    void Near(const Point2d& p, F f) const {
        const std::int64_t i = CellOf(p.x());
        const std::int64_t j = CellOf(p.y());
        for (std::int64_t a = i - 1; a <= i + 1; ++a)
            for (std::int64_t b = j - 1; b <= j + 1; ++b) {
                auto it = map.find(Key(a, b));
                if (it == map.end()) continue;
                for (int id : it->second) f(id);
            }
    }
};

// Closed loops through the edges, keeping the interior on the left: at a
// vertex the edge turning furthest left is taken.
std::vector<Loop> TraceLoops(const std::vector<Edge>& edges) {
    const int n = static_cast<int>(edges.size());
    StartIndex idx(std::max(Tol() * 2, 1e-9));
    for (int i = 0; i < n; ++i) idx.Add(edges[static_cast<std::size_t>(i)].S(), i);
    std::vector<char> used(static_cast<std::size_t>(n), 0);
    std::vector<Loop> loops;
    for (int i = 0; i < n; ++i) {
        if (used[static_cast<std::size_t>(i)]) continue;
        std::vector<int> loop{i};
        used[static_cast<std::size_t>(i)] = 1;
        int cur = i;
        bool closed = false;
        for (int guard = 0; guard <= n; ++guard) {
            const Edge& c = edges[static_cast<std::size_t>(cur)];
            const Point2d v = c.E();
            const Vector2d din = TangentEnd(c);
            int best = -1, back = -1;
            double bestTurn = -10;
            idx.Near(v, [&](int j) {
                if (used[static_cast<std::size_t>(j)] && j != loop[0]) return;
                const Edge& e = edges[static_cast<std::size_t>(j)];
                if (!fold_detail::Near(e.S(), v)) return;
                const Vector2d dout = TangentStart(e);
                const double turn = std::atan2(Cross(din, dout), Dot(din, dout));
                if (turn > kPi - 1e-7) {
                    // Straight back: the other side of a cut, unless nothing
                    // else goes on (the end of a slit, a strip's side
                    // running on along its parent's notch without relief).
                    back = j;
                    return;
                }
                if (turn > bestTurn || (turn == bestTurn && j == loop[0])) {
                    bestTurn = turn;
                    best = j;
                }
            });
            if (best < 0) best = back;
            if (best < 0) break;
            if (best == loop[0]) {
                closed = true;
                break;
            }
            used[static_cast<std::size_t>(best)] = 1;
            loop.push_back(best);
            cur = best;
        }
        if (!closed) continue;
        Loop l;
        for (int k : loop) l.push_back(edges[static_cast<std::size_t>(k)]);
        loops.push_back(std::move(l));
    }
    return loops;
}

Point2d Inner(const Loop& loop) {
    // A point just left of the longest edge's middle: inside a loop whose
    // interior lies on the left.
    const Edge* best = nullptr;
    double len = -1;
    for (const Edge& e : loop) {
        const double l = Dist(e.S(), e.E()) + (e.IsLine() ? 0 : 1e-3);
        if (l > len) {
            len = l;
            best = &e;
        }
    }
    if (!best) return Point2d(0, 0);
    Point2d m;
    if (best->IsLine())
        m = Point2d((best->S().x() + best->E().x()) / 2, (best->S().y() + best->E().y()) / 2);
    else
        m = best->geom.PointAt(0.5);
    Vector2d t = best->IsLine() ? Unit(Sub2(best->E(), best->S())) : TangentStart(*best);
    const double d = std::max(Tol() * 20, 1e-6);
    return Point2d(m.x() - t.y() * d, m.y() + t.x() * d);
}

// Outlines with their cut-outs from traced loops; widths and types left to
// the caller.
std::vector<Sub> GroupLoops(std::vector<Loop> loops) {
    std::vector<Sub> subs;
    std::vector<Loop> holes;
    for (Loop& l : loops) {
        if (LoopArea(l) > 0) {
            Sub s;
            s.outline = std::move(l);
            subs.push_back(std::move(s));
        } else {
            holes.push_back(std::move(l));
        }
    }
    // A hole is placed by a point of its own off every outline: one
    // touching an outline at a point (a round hole whose start lies on the
    // strip's edge it was brought onto) would else be taken for lying
    // outside the outline it is in, and be lost.
    const double tol = Tol();
    auto offOutlines = [&](const Point2d& q) {
        for (const Sub& s : subs)
            for (const Edge& e : s.outline)
                if (e.geom.Distance(q) <= tol) return false;
        return true;
    };
    auto probe = [&](const Loop& h) {
        for (const Edge& e : h)
            for (double at : {0.0, 0.5}) {
                const Point2d q = at == 0.0 ? e.S() : e.geom.PointAt(at);
                if (offOutlines(q)) return q;
            }
        return h.front().S();
    };
    for (Loop& h : holes) {
        if (h.empty()) continue;
        const Point2d p = probe(h);
        Sub* host = nullptr;
        double hostArea = 0;
        for (Sub& s : subs)
            if (PointInLoop(s.outline, p)) {
                const double a = LoopArea(s.outline);
                if (!host || a < hostArea) {
                    host = &s;
                    hostArea = a;
                }
            }
        if (host) host->cutouts.push_back(std::move(h));
    }
    return subs;
}

void PlaceWidth(std::vector<Sub>* subs, const Edge& w) {
    if (subs->empty()) return;
    const Point2d p = w.S();
    for (Sub& s : *subs) {
        bool on = PointInLoop(s.outline, p);
        if (!on)
            for (const Edge& e : s.outline)
                if (OnEdge(e, p)) {
                    on = true;
                    break;
                }
        if (on) {
            s.hasWidth = true;
            s.width.push_back(w);
            return;
        }
    }
}

class PieceReader : public ModelVisitor {
public:
    explicit PieceReader(fold_detail::Piece* p) : piece_(p) { Reset(kEntity | kElements | kBeginFigure | kEndFigure); }
    int BeginFigure(ModelDb*, std::int32_t id, FigureRecord* r, int) override {
        const int type = r->Type();
        if (!keptStack_.empty()) {
            // Inside a kept figure everything is kept as it is.
            Figure* parent = keptStack_.back();
            parent->figures.push_back(Describe(r, parent->slot));
            parent->order.push_back(1);
            keptStack_.push_back(&parent->figures.back());
            stack_.push_back(kKeptFrame);
            return 2;
        }
        if ((type == kPolyE || type == kPolyL || type == kPolyA) && loop_ && !width_) {
            // A polyline in a loop: its edges are part of the loop.
            if (groupDepth_++ == 0) {
                group_ = id;
                groupType_ = type;
                groupFlagC_ = r->FlagC();
                groupMark_ = r->Mark();
            }
            stack_.push_back(kGroupFrame);
            return 2;
        }
        const bool isSub = type == kSubFlange || type == kSubBend;
        const bool structural = groupDepth_ == 0 && !width_ &&
                                (isSub || type == kBorOt || type == kCutOt || type == kContur || type == kWidth) &&
                                !(isSub && InLoopFigure());
        if (!structural) {
            KeepFrom(r);
            return 2;
        }
        if (type == kSubFlange || type == kSubBend) {
            Sub s;
            s.type = type;
            s.mark = r->Mark();
            piece_->subs.push_back(s);
            loop_ = nullptr;
            width_ = false;
            ++subDepth_;
        } else if (type == kBorOt) {
            loop_ = &CurrentSub()->outline;
            CurrentSub()->borderFlagC = r->FlagC();
        } else if (type == kContur) {
            CurrentSub()->cutouts.emplace_back();
            CurrentSub()->cutFlagC = r->FlagC();
            loop_ = &CurrentSub()->cutouts.back();
        } else if (type == kWidth) {
            CurrentSub()->hasWidth = true;
            width_ = true;
        }
        stack_.push_back(type);
        return 2;
    }
    int EndFigure(ModelDb*, std::int32_t, FigureRecord*, int) override {
        if (stack_.empty()) return 2;
        const int type = stack_.back();
        stack_.pop_back();
        if (type == kKeptFrame) {
            keptStack_.pop_back();
            return 2;
        }
        if (type == kGroupFrame) {
            if (--groupDepth_ == 0) group_ = 0;
            return 2;
        }
        if (type == kBorOt || type == kContur) loop_ = nullptr;
        if (type == kWidth) width_ = false;
        if (type == kSubFlange || type == kSubBend) --subDepth_;
        return 2;
    }
    int VisitElement(ModelDb*, std::int32_t id, ElementRecord* r, void* entity, int) override {
        if (!entity) return 2;
        Edge e;
        e.geom = *static_cast<const Entity2d*>(entity);
        e.pointMode = r->PointMode();
        e.source = id;
        e.partner = r->Partner(&e.partnerMode);
        if (!keptStack_.empty()) {
            keptStack_.back()->elements.push_back(e);
            keptStack_.back()->order.push_back(0);
            return 2;
        }
        if (group_) {
            e.group = group_;
            e.groupType = groupType_;
            e.groupFlagC = groupFlagC_;
            e.groupMark = groupMark_;
        }
        if (width_)
            CurrentSub()->width.push_back(e);
        else if (loop_ && e.geom.StartPoint() && e.geom.Type() != Entity2d::POINT && e.geom.Type() != Entity2d::DONE)
            loop_->push_back(e);
        return 2;
    }

private:
    static constexpr int kKeptFrame = -1, kGroupFrame = -2;
    static Figure Describe(const FigureRecord* r, int slot) {
        Figure f;
        f.type = r->Type();
        f.flagC = r->FlagC();
        f.mark = r->Mark();
        f.reversed = r->Reversed();
        f.slot = slot;
        return f;
    }
    // A figure the edits carry along as it is, held where it lay.
    void KeepFrom(const FigureRecord* r) {
        int slot = kInFlange;
        std::vector<Figure>* into = &piece_->kept;
        if (subDepth_ > 0 || InLoopFigure()) {
            into = &CurrentSub()->kept;
            slot = kInSub;
            for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
                if (*it == kBorOt) slot = kInBorder;
                else if (*it == kCutOt) slot = kInCuts;
                else if (*it == kContur) slot = kInContour;
                else continue;
                break;
            }
        }
        into->push_back(Describe(r, slot));
        keptStack_.push_back(&into->back());
        stack_.push_back(kKeptFrame);
    }
    bool InLoopFigure() const {
        for (int t : stack_)
            if (t == kBorOt || t == kCutOt || t == kContur || t == kWidth) return true;
        return false;
    }
    Sub* CurrentSub() {
        if (piece_->subs.empty()) {
            Sub s;
            s.type = piece_->type == 11 ? kSubBend : kSubFlange;
            piece_->subs.push_back(s);
        }
        return &piece_->subs.back();
    }
    fold_detail::Piece* piece_;
    std::vector<int> stack_;
    std::vector<Figure*> keptStack_;
    Loop* loop_ = nullptr;
    bool width_ = false;
    int subDepth_ = 0;  // sub-figures read into one another count as a sequence
    int groupDepth_ = 0;
    std::int32_t group_ = 0;
    int groupType_ = 0, groupFlagC_ = 0, groupMark_ = 0;
};

void Normalise(fold_detail::Piece* p) {
    for (Sub& s : p->subs) {
        if (LoopArea(s.outline) < 0) s.outline = Reversed(s.outline);
        for (Loop& h : s.cutouts)
            if (LoopArea(h) > 0) h = Reversed(h);
    }
    // A sub-figure without an outline is no material, but what it holds
    // stays with the flange.
    std::vector<Figure> orphans;
    for (Sub& s : p->subs)
        if (s.outline.empty())
            for (Figure& f : s.kept) orphans.push_back(std::move(f));
    p->subs.erase(std::remove_if(p->subs.begin(), p->subs.end(), [](const Sub& s) { return s.outline.empty(); }),
                  p->subs.end());
    for (Figure& f : orphans) {
        if (p->subs.empty()) f.slot = kInFlange;
        (p->subs.empty() ? p->kept : p->subs.front().kept).push_back(std::move(f));
    }
}

// The sub-figure of the list the point lies in (in its material first, then
// anywhere inside its outline), or null.
Sub* SubAt(const std::vector<Sub*>& subs, const Point2d& p) {
    Sub* best = nullptr;
    for (int pass = 0; pass < 2 && !best; ++pass)
        for (Sub* s : subs) {
            bool in = PointInLoop(s->outline, p);
            if (!in)
                for (const Edge& e : s->outline)
                    if (OnEdge(e, p)) {
                        in = true;
                        break;
                    }
            if (!in) continue;
            if (pass == 0)
                for (const Loop& h : s->cutouts)
                    if (PointInLoop(h, p)) in = false;
            if (in && (!best || LoopArea(s->outline) < LoopArea(best->outline))) best = s;
        }
    return best;
}

// Each figure to the sub-figure of subs it lies in, else to fallback (or
// the piece's own list when there is none).
void Distribute(std::vector<Figure>* figures, const std::vector<Sub*>& subs, Sub* fallback,
                fold_detail::Piece* piece) {
    for (Figure& f : *figures) {
        Point2d at;
        Sub* to = f.Anchor(&at) ? SubAt(subs, at) : nullptr;
        if (!to) to = fallback;
        if (!to && !subs.empty()) to = subs.front();
        if (to) {
            if (f.slot == kInFlange) f.slot = kInSub;
            to->kept.push_back(std::move(f));
        } else {
            f.slot = kInFlange;
            piece->kept.push_back(std::move(f));
        }
    }
    figures->clear();
}

// The loop rotated so that it does not begin inside a polyline.
void StartOutsideGroup(Loop* loop) {
    const std::size_t n = loop->size();
    if (n < 2 || !loop->front().group || loop->front().group != loop->back().group) return;
    for (std::size_t k = 1; k < n; ++k)
        if ((*loop)[k].group != (*loop)[k - 1].group) {
            std::rotate(loop->begin(), loop->begin() + static_cast<std::ptrdiff_t>(k), loop->end());
            return;
        }
}

}  // namespace

Point2d Edge::S() const { return geom.StartPoint() ? *geom.StartPoint() : Point2d(0, 0); }
Point2d Edge::E() const {
    if (geom.EndPoint()) return *geom.EndPoint();
    return S();
}

double Tol() { return GlobalToleranceSet ? GlobalToleranceSet->Coord() : 0.001; }

double LoopArea(const Loop& loop) {
    double a = 0;
    for (const Edge& e : loop) {
        const Point2d s = e.S(), t = e.E();
        a += (s.x() * t.y() - t.x() * s.y()) / 2;
        if (Entity2d::IsArc(e.geom.Type())) {
            const double th = Sweep(e.geom);
            const double r = Dist(s, Centre(e.geom));
            a += r * r / 2 * (th - std::sin(th));
        }
    }
    return a;
}

double PieceArea(const fold_detail::Piece& p) {
    double a = 0;
    for (const Sub& s : p.subs) {
        a += LoopArea(s.outline);
        for (const Loop& h : s.cutouts) a += LoopArea(h);
    }
    return a;
}

namespace {

// Whether the point lies between the arc and one of the chords Sample
// takes of it (pts from `first` on, the last chord running to the arc's
// end): inside the circle and beyond that chord from the centre. The
// chords cut a sliver up to r (1 - cos(pi / 64)) deep off the arc, which a
// hole's arc crossing an outline a few thousandths from its corner leaves
// on the wrong side of the test.
bool InArcSliver(const Edge& e, const std::vector<Point2d>& pts, std::size_t first, const Point2d& p) {
    const Point2d c = Centre(e.geom);
    const double r = Dist(e.S(), c), d = Dist(p, c);
    if (!(d < r) || pts.size() <= first) return false;
    for (std::size_t i = first; i < pts.size(); ++i) {
        const Point2d a = pts[i], b = i + 1 < pts.size() ? pts[i + 1] : e.E();
        // The centre and the point on opposite sides of the chord.
        const double sc = (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
        const double sp = (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
        if ((sc > 0 && sp < 0) || (sc < 0 && sp > 0)) return true;
    }
    return false;
}

}  // namespace

// Parity of the crossings with the loop's chords, corrected by the slivers
// between each arc and its chords: a point there lies on the other side of
// the loop than the chords alone say.
bool PointInLoop(const Loop& loop, const Point2d& p) {
    std::vector<Point2d> pts;
    bool sliver = false;
    for (const Edge& e : loop) {
        const std::size_t first = pts.size();
        Sample(e, &pts);
        if (Entity2d::IsArc(e.geom.Type()) && InArcSliver(e, pts, first, p)) sliver = !sliver;
    }
    bool in = sliver;
    const std::size_t n = pts.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point2d& a = pts[i];
        const Point2d& b = pts[j];
        if ((a.y() > p.y()) != (b.y() > p.y())) {
            const double x = a.x() + (p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
            if (p.x() < x) in = !in;
        }
    }
    return in;
}

Loop Reversed(const Loop& loop) {
    Loop out;
    for (auto it = loop.rbegin(); it != loop.rend(); ++it) out.push_back(ReverseEdge(*it));
    return out;
}

bool Figure::Anchor(Point2d* at) const {
    std::size_t e = 0, f = 0;
    for (char k : order) {
        if (k == 0) {
            if (e < elements.size() && elements[e].geom.StartPoint()) {
                *at = *elements[e].geom.StartPoint();
                return true;
            }
            ++e;
        } else if (f < figures.size() && figures[f++].Anchor(at)) {
            return true;
        }
    }
    return false;
}

void Figure::Translate(const Vector2d& v) {
    for (Edge& e : elements) e.geom = e.geom.Translated(v);
    for (Figure& f : figures) f.Translate(v);
}

void Translate(fold_detail::Piece* p, const Vector2d& v) {
    auto move = [&](Edge& e) { e.geom = e.geom.Translated(v); };
    for (Sub& s : p->subs) {
        for (Edge& e : s.outline) move(e);
        for (Loop& h : s.cutouts)
            for (Edge& e : h) move(e);
        for (Edge& e : s.width) move(e);
        for (Figure& f : s.kept) f.Translate(v);
    }
    for (Figure& f : p->kept) f.Translate(v);
}

std::vector<Figure> TakeKept(fold_detail::Piece* p) {
    std::vector<Figure> all;
    for (Sub& s : p->subs) {
        for (Figure& f : s.kept) all.push_back(std::move(f));
        s.kept.clear();
    }
    for (Figure& f : p->kept) all.push_back(std::move(f));
    p->kept.clear();
    return all;
}


void PlaceKept(std::vector<Figure> figures, fold_detail::Piece* into) {
    std::vector<Sub*> subs;
    for (Sub& s : into->subs) subs.push_back(&s);
    std::vector<Figure> flangeLevel, rest;
    for (Figure& f : figures) (f.slot == kInFlange ? flangeLevel : rest).push_back(std::move(f));
    for (Figure& f : flangeLevel) into->kept.push_back(std::move(f));
    Distribute(&rest, subs, nullptr, into);
}

std::vector<std::int32_t> TopFigures(ModelDb* db, std::int32_t flange) {
    EntityRef first;
    {
        FlangeHandle h(db, flange);
        if (h.RawId() <= 0) return {};
        first = h.Buffer().FirstFigure();
    }
    return FiguresInChain(db, first);
}

std::vector<std::int32_t> FiguresInChain(ModelDb* db, EntityRef item) {
    std::vector<std::int32_t> out;
    for (std::uint32_t guard = 0; guard <= db->Count(1) + db->Count(2) && item.Index() != 0; ++guard) {
        if (item.Table() == 2) {
            out.push_back(item.Id());
            FigureHandle x(db, item.Id());
            if (x.Id() <= 0) break;
            item = x.Buffer().Next();
        } else if (item.Table() == 1) {
            ElementHandle x(db, item.Id());
            if (x.Id() <= 0) break;
            item = x.Buffer().Next();
        } else {
            break;
        }
    }
    return out;
}

bool ReadPiece(ModelDb* db, std::int32_t flange, fold_detail::Piece* out) {
    *out = fold_detail::Piece();
    if (!db || flange <= 0) return false;
    {
        FlangeHandle h(db, flange);
        if (h.Id() <= 0) return false;
        out->type = h.Buffer().Type();
    }
    PieceReader reader(out);
    std::int32_t el = 0, fig = 0, fl = 0;
    db->GetCurrent(&el, &fig, &fl, 1);
    const int ok = db->WalkFlange(&reader, flange, flange, 2);
    db->SetCurrent(&el, &fig, &fl);
    if (!ok) return false;
    Normalise(out);
    return true;
}

bool WritePiece(ModelDb* db, std::int32_t flange, fold_detail::Piece* p, int type) {
    if (!db || flange <= 0) return false;
    std::int32_t el = 0, fig = 0, fl = 0;
    db->GetCurrent(&el, &fig, &fl, 1);
    if (db->Read(4, flange) != flange) return false;
    {
        FlangeRecord r;
        r.Load(db->Cursor()->GetFlangeBuffer()->Data());
        const EntityRef first = r.FirstFigure(), last = r.LastFigure();
        if (first.Index() != 0 && last.Index() != 0) {
            ModelWalker w(db, nullptr);
            w.Unlink(first, last);
            w.Delete(first, last, 1);
        }
    }
    if (db->Read(4, flange) != flange) return false;
    if (type > 0) {
        db->Cursor()->GetFlangeBuffer()->SetFields(nullptr, &type);
        p->type = type;
    }
    bool ok = true;
    auto figure = [&](int t, int mark, int flagC) {
        if (!db->Append(2)) {
            ok = false;
            return;
        }
        db->Cursor()->GetFigureBuffer()->SetFields(nullptr, &t, nullptr, &flagC);
        if (mark) db->Cursor()->GetFigureBuffer()->SetMark(mark);
    };
    auto element = [&](Edge& e) {
        e.written = db->AddElement2d(e.geom, e.pointMode, 1);
        if (!e.written) ok = false;
    };
    // Each figure is closed when written: what follows comes after it.
    std::function<void(Figure&)> keptFigure = [&](Figure& f) {
        figure(f.type, f.mark, f.flagC);
        if (!ok) return;
        if (f.reversed) db->Cursor()->GetFigureBuffer()->SetReversed(f.reversed);
        std::size_t e = 0, k = 0;
        for (char item : f.order) {
            if (item == 0 && e < f.elements.size())
                element(f.elements[e++]);
            else if (item == 1 && k < f.figures.size())
                keptFigure(f.figures[k++]);
        }
        db->Flush(2);
    };
    // A loop's edges, those of one polyline inside a figure of their own.
    auto loop = [&](Loop& l) {
        StartOutsideGroup(&l);
        std::int32_t open = 0;
        for (Edge& e : l) {
            if (e.group != open) {
                if (open) db->Flush(2);
                open = e.group;
                if (open) figure(e.groupType, e.groupMark, e.groupFlagC);
            }
            element(e);
        }
        if (open) db->Flush(2);
    };
    auto keptIn = [&](Sub& s, int slot, const Loop* contour) {
        for (Figure& f : s.kept) {
            if (f.slot != slot) continue;
            if (slot == kInContour) {
                // In the cut-out it lies in, else in the CUT_OT.
                Point2d at;
                const Loop* home = nullptr;
                if (f.Anchor(&at))
                    for (const Loop& h : s.cutouts)
                        if (PointInLoop(h, at) ||
                            std::any_of(h.begin(), h.end(), [&](const Edge& x) { return OnEdge(x, at); })) {
                            home = &h;
                            break;
                        }
                if (home != contour) continue;
            }
            keptFigure(f);
        }
    };
    // An edge drawn for one zone and moved into the other (a hole of a
    // flange cut out of the bend zone at its flat place, where it notches
    // or parts the zone) is put on the layer of its new place: the fold
    // wraps the bend zone's layers onto the bend and lays a flange's flat,
    // so a hole's edge in the zone kept on its flange's layer stayed flat
    // in the folded part, off the bend it lies on.
    auto onZoneLayer = [](Loop& l, bool bend, int own) {
        for (Edge& e : l) {
            const int layer = e.geom.Layer();
            const bool flangeLayer = layer == 1 || layer == 4, bendLayer = layer == 6 || layer == 9;
            if ((bend && flangeLayer) || (!bend && bendLayer)) e.geom.SetLayer(own + (bend ? 5 : 0));
        }
    };
    for (Sub& s : p->subs) {
        const bool bend = s.type == kSubBend;
        onZoneLayer(s.outline, bend, 1);
        for (Loop& h : s.cutouts) onZoneLayer(h, bend, 4);
    }
    for (Sub& s : p->subs) {
        figure(s.type, s.mark, 0);
        figure(kBorOt, 0, s.borderFlagC);
        loop(s.outline);
        keptIn(s, kInBorder, nullptr);
        db->Flush(2);
        if (s.hasWidth) {
            figure(kWidth, 0, 0);
            for (Edge& e : s.width) element(e);
            db->Flush(2);
        }
        figure(kCutOt, 0, 0);
        for (Loop& h : s.cutouts) {
            figure(kContur, 0, s.cutFlagC);
            loop(h);
            keptIn(s, kInContour, &h);
            db->Flush(2);
        }
        keptIn(s, kInCuts, nullptr);
        keptIn(s, kInContour, nullptr);  // those whose cut-out is gone
        db->Flush(2);  // up to the closed CUT_OT / closes it
        keptIn(s, kInSub, nullptr);
        keptIn(s, kInFlange, nullptr);
        db->Flush(2);  // up to the sub-figure
    }
    for (Figure& f : p->kept) keptFigure(f);
    db->Read(4, flange);
    db->Flush(4);
    // Unchanged elements keep their partners across other records.
    auto relink = [&](Edge& e) {
        if (!e.written || !e.partner || e.tag) return;
        ElementHandle other(db, e.partner);
        if (other.Id() <= 0) return;
        int m = 0;
        // The delete of the old elements may have cleared the link.
        const std::int32_t back = other.Buffer().Partner(&m);
        if (back != e.source && back != 0) return;
        if (back == 0) m = e.partnerMode == 2 ? 3 : 2;
        other.Buffer().SetPartner(m, e.written);
        other.Release(1);
        ElementHandle self(db, e.written);
        if (self.Id() > 0) self.Buffer().SetPartner(e.partnerMode, e.partner);
    };
    for (Sub& s : p->subs) {
        for (Edge& e : s.outline) relink(e);
        for (Loop& h : s.cutouts)
            for (Edge& e : h) relink(e);
    }
    db->SetCurrent(&el, &fig, &fl);
    return ok;
}

void LinkTags(ModelDb* db, const std::vector<fold_detail::Piece*>& pieces) {
    std::unordered_map<int, std::int32_t> plus, minus;
    for (fold_detail::Piece* p : pieces)
        for (Sub& s : p->subs) {
            auto take = [&](Edge& e) {
                if (!e.tag || !e.written) return;
                (e.tag > 0 ? plus : minus)[std::abs(e.tag)] = e.written;
            };
            for (Edge& e : s.outline) take(e);
            for (Loop& h : s.cutouts)
                for (Edge& e : h) take(e);
        }
    for (const auto& [tag, a] : plus) {
        auto it = minus.find(tag);
        if (it == minus.end()) continue;
        {
            ElementHandle h(db, a);
            if (h.Id() > 0) h.Buffer().SetPartner(3, it->second);
        }
        ElementHandle h(db, it->second);
        if (h.Id() > 0) h.Buffer().SetPartner(2, a);
    }
}

bool PieceHolds(const fold_detail::Piece& p, const Point2d& at) {
    for (const Sub& s : p.subs)
        if (InsideSub(s, at)) return true;
    return false;
}

// The band a bend takes beyond a cut line, between the abscissas lo and hi
// along it: what NotchPiece and CutBandOff both ask of it.
struct BandZone {
    BandZone(const CutLine& l, double from, double to) : line(l), lo(from), hi(to), tol(Tol()), n(l.normal()) {}
    Point2d At(double a, double b) const {
        return Point2d(line.origin.x() + line.dir.x() * a + n.x() * b, line.origin.y() + line.dir.y() * a + n.y() * b);
    }
    bool Holds(const Point2d& p) const {
        const double a = line.Abscissa(p);
        return a > lo + tol && a < hi - tol && line.Side(p) > tol;
    }
    // An edge inside the band, or on one of its sides beyond the line with
    // the band's material on its left (the side of a strip or child already
    // joined in, or of a slit beside it).
    bool Inside(const Edge& q) const {
        const Point2d m = Mid(q);
        if (Holds(m)) return true;
        if (!q.IsLine() || line.Side(m) <= tol) return false;
        const double a = line.Abscissa(m);
        if (std::fabs(a - lo) > tol && std::fabs(a - hi) > tol) return false;
        const Vector2d t = Unit(Sub2(q.E(), q.S()));
        const double step = 10 * tol;
        return Holds(Point2d(m.x() - t.y() * step, m.y() + t.x() * step));
    }
    const CutLine& line;
    double lo, hi, tol;
    Vector2d n;
};

namespace {
// The thickness points of corners cut away go with them: a sub keeps the
// width points that lie in or on its outline.
void KeepWidthsOnOutline(Sub* sub) {
    std::vector<Edge> widths;
    for (Edge& w : sub->width) {
        bool on = PointInLoop(sub->outline, w.S());
        for (const Edge& e : sub->outline) on = on || OnEdge(e, w.S());
        if (on) widths.push_back(std::move(w));
    }
    sub->width = std::move(widths);
}
}  // namespace

bool NotchPiece(const fold_detail::Piece& src, const CutLine& line, double lo, double hi, int mode,
                std::int32_t partner, fold_detail::Piece* out) {
    const BandZone zone(line, lo, hi);
    const double tol = zone.tol;
    const Vector2d n = zone.n;
    auto at = [&](double a, double b) { return zone.At(a, b); };
    const CutLine sides[3] = {{at(lo, 0), n}, {at(hi, 0), n}, line};
    auto inside = [&](const Edge& q) { return zone.Inside(q); };
    // A loop cut where it enters and leaves the band, each part marked
    // inside or not; edges that stay outside are kept whole, with their
    // elements.
    auto split = [&](const Loop& l, Loop* parts, std::vector<char>* marks) {
        bool touches = false;
        for (const Edge& e : l) {
            std::vector<Point2d> hits;
            for (const CutLine& c : sides) LineHits(e, c, &hits);
            Loop pieces;
            SubdivideAt(e, hits, &pieces);
            bool any = false;
            for (const Edge& q : pieces) any = any || inside(q);
            if (!any) pieces.assign(1, e);
            for (Edge& q : pieces) {
                const bool in = inside(q);
                if (any) {
                    // A shortened element is a new one.
                    q.source = q.partner = 0;
                    q.partnerMode = 0;
                }
                marks->push_back(in ? 1 : 0);
                parts->push_back(std::move(q));
            }
            touches = touches || any;
        }
        return touches;
    };
    // Where a point of the band's border lies on it, run counterclockwise
    // round the band: the lo side from far off down to the line (negative),
    // the line from lo to hi, the hi side up from the line.
    auto borderAt = [&](const Point2d& p) {
        const double a = line.Abscissa(p), b = line.Side(p);
        if (std::fabs(a - lo) < tol && b > tol) return -b;
        if (std::fabs(a - hi) < tol && b > tol) return hi - lo + b;
        return a - lo;
    };
    fold_detail::Piece result = src;
    bool changed = false;
    std::vector<Sub> cutOff;  // the further loops of outlines the band cut in two
    for (Sub& sub : result.subs) {
        // A cut-out inside the band goes with the material cut away; one
        // across its border is more than this cut can shape. A side of it
        // lying on the line between the band's ends (a hole brought onto
        // the line from the band's side) borders the band: the line is the
        // piece's new edge there, straight past it.
        auto onLine = [&](const Edge& q) {
            if (!q.IsLine()) return false;
            for (const Point2d& p : {q.S(), q.E()}) {
                const double a = line.Abscissa(p);
                if (std::fabs(line.Side(p)) > tol || a < lo - tol || a > hi + tol) return false;
            }
            return true;
        };
        std::vector<Loop> holes;
        for (Loop& h : sub.cutouts) {
            Loop hp;
            std::vector<char> hin;
            if (!split(h, &hp, &hin)) {
                holes.push_back(std::move(h));
                continue;
            }
            for (std::size_t i = 0; i < hin.size(); ++i)
                if (!hin[i] && !onLine(hp[i])) return false;
            changed = true;
        }
        sub.cutouts = std::move(holes);
        Loop parts;
        std::vector<char> marks;
        if (!split(sub.outline, &parts, &marks)) continue;
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (marks[i] && !parts[i].IsLine()) return false;
        // One run inside the band, entered and left on its border.
        std::size_t first = parts.size();
        int runs = 0;
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (marks[i] && !marks[(i + parts.size() - 1) % parts.size()]) {
                ++runs;
                if (first == parts.size()) first = i;
            }
        if (first == parts.size()) return false;
        if (runs > 1) {
            // The outline runs into the band more than once (a corner of
            // the piece narrower than a right angle beside the band's end):
            // what is left of it is traced round the band, each stretch
            // outside it led from where it enters the band clockwise along
            // the border to the next place the outline leaves it. A corner
            // cut off that way is a loop of its own.
            struct Stretch {
                Loop edges;
                Point2d from, to;
                bool used = false;
            };
            std::vector<Stretch> stretches;
            const std::size_t n = parts.size();
            for (std::size_t i = 0; i < n; ++i) {
                if (!(marks[i] && !marks[(i + 1) % n])) continue;
                Stretch st;
                st.from = parts[i].E();
                for (std::size_t k = 1; k <= n && !marks[(i + k) % n]; ++k) st.edges.push_back(parts[(i + k) % n]);
                if (st.edges.empty()) return false;
                st.to = st.edges.back().E();
                const double aFrom = line.Abscissa(st.from), aTo = line.Abscissa(st.to);
                if (!(std::fabs(aFrom - lo) < tol || std::fabs(aFrom - hi) < tol ||
                      std::fabs(line.Side(st.from)) < tol) ||
                    !(std::fabs(aTo - lo) < tol || std::fabs(aTo - hi) < tol || std::fabs(line.Side(st.to)) < tol))
                    return false;
                stretches.push_back(std::move(st));
            }
            const Edge model = parts[first];
            std::vector<Loop> loops;
            for (std::size_t s0 = 0; s0 < stretches.size(); ++s0) {
                if (stretches[s0].used) continue;
                Loop loop;
                std::size_t cur = s0;
                for (std::size_t guard = 0; guard <= stretches.size(); ++guard) {
                    Stretch& st = stretches[cur];
                    st.used = true;
                    loop.insert(loop.end(), st.edges.begin(), st.edges.end());
                    const double u = borderAt(st.to);
                    std::size_t next = stretches.size();
                    for (std::size_t k = 0; k < stretches.size(); ++k) {
                        const double v = borderAt(stretches[k].from);
                        if (v < u - tol && (next == stretches.size() || v > borderAt(stretches[next].from))) next = k;
                    }
                    if (next == stretches.size()) return false;
                    // Along the border from where the stretch enters the
                    // band to where the next one leaves it.
                    const double v = borderAt(stretches[next].from);
                    std::vector<Point2d> path{st.to};
                    if (u > hi - lo + tol && v < hi - lo - tol) path.push_back(at(hi, 0));
                    if (u > tol && v < -tol) path.push_back(at(lo, 0));
                    path.push_back(stretches[next].from);
                    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
                        if (Near(path[k], path[k + 1])) continue;
                        Edge e;
                        e.geom = model.geom;
                        e.geom.SetLine(path[k], path[k + 1]);
                        e.source = e.partner = e.partnerMode = 0;
                        if (std::fabs(line.Side(path[k])) < tol && std::fabs(line.Side(path[k + 1])) < tol) {
                            e.pointMode = e.partnerMode = mode;
                            e.partner = partner;
                        } else {
                            e.pointMode = 1;
                        }
                        loop.push_back(std::move(e));
                    }
                    cur = next;
                    if (stretches[cur].used) break;
                }
                if (cur != s0) return false;
                loops.push_back(std::move(loop));
            }
            if (loops.empty()) return false;
            // The largest loop keeps the sub-figure, its cut-outs and its
            // thickness points; the others are sub-figures of their own.
            std::size_t main = 0;
            for (std::size_t k = 1; k < loops.size(); ++k)
                if (LoopArea(loops[k]) > LoopArea(loops[main])) main = k;
            for (std::size_t k = 0; k < loops.size(); ++k) {
                if (k == main) continue;
                Sub extra;
                extra.type = sub.type;
                extra.mark = sub.mark;
                extra.borderFlagC = sub.borderFlagC;
                extra.cutFlagC = sub.cutFlagC;
                extra.outline = std::move(loops[k]);
                cutOff.push_back(std::move(extra));
            }
            sub.outline = std::move(loops[main]);
            KeepWidthsOnOutline(&sub);
            changed = true;
            continue;
        }
        std::size_t last = first;
        while (marks[(last + 1) % parts.size()]) last = (last + 1) % parts.size();
        const Point2d in = parts[first].S(), outAt = parts[last].E();
        const double aIn = line.Abscissa(in), aOut = line.Abscissa(outAt);
        auto onBorder = [&](const Point2d& p, double a) {
            return std::fabs(a - lo) < tol || std::fabs(a - hi) < tol || std::fabs(line.Side(p)) < tol;
        };
        if (!onBorder(in, aIn) || !onBorder(outAt, aOut)) return false;
        // Down the side it came in by, along the line, up the other side.
        const Point2d path[4] = {in, at(aIn, 0), at(aOut, 0), outAt};
        Loop around;
        Edge model = parts[first];
        for (int k = 0; k < 3; ++k) {
            if (Near(path[k], path[k + 1])) continue;
            Edge e;
            e.geom = model.geom;
            e.geom.SetLine(path[k], path[k + 1]);
            if (k == 1) {
                e.pointMode = e.partnerMode = mode;
                e.partner = partner;
            }
            around.push_back(std::move(e));
        }
        Loop kept;
        for (std::size_t k = 1; k < parts.size(); ++k) {
            const std::size_t i = (last + k) % parts.size();
            if (i == first) break;
            kept.push_back(parts[i]);
        }
        kept.insert(kept.end(), around.begin(), around.end());
        sub.outline = std::move(kept);
        // The thickness points of corners cut away with the band go with
        // them.
        KeepWidthsOnOutline(&sub);
        changed = true;
    }
    if (!changed) return false;
    for (Sub& extra : cutOff) result.subs.push_back(std::move(extra));
    *out = std::move(result);
    return true;
}

bool CutBandOff(const fold_detail::Piece& src, const CutLine& line, double lo, double hi, double depth,
                fold_detail::Piece* out, fold_detail::Piece* band) {
    const BandZone zone(line, lo, hi);
    const double tol = zone.tol;
    const Vector2d n = zone.n;
    auto at = [&](double a, double b) { return zone.At(a, b); };
    auto inBand = [&](const Point2d& p) { return zone.Holds(p); };
    const CutLine sides[3] = {{at(lo, 0), n}, {at(hi, 0), n}, line};
    auto inside = [&](const Edge& q) { return zone.Inside(q); };
    auto onBorder = [&](const Point2d& p) {
        const double a = line.Abscissa(p);
        return std::fabs(a - lo) < tol || std::fabs(a - hi) < tol || std::fabs(line.Side(p)) < tol;
    };
    auto straight = [](const Edge& model, const Point2d& a, const Point2d& b, int mode) {
        Edge e;
        e.geom = model.geom;
        e.geom.SetLine(a, b);
        e.pointMode = mode;
        return e;
    };
    fold_detail::Piece result = src, cut;
    cut.type = src.type;
    bool changed = false;
    for (Sub& sub : result.subs) {
        for (const Loop& h : sub.cutouts)
            for (const Edge& e : h) {
                std::vector<Point2d> pts;
                Sample(e, &pts);
                for (const Point2d& q : pts)
                    if (inBand(q)) return false;
            }
        // The outline cut where it enters and leaves the band.
        Loop parts;
        std::vector<char> marks;
        for (const Edge& e : sub.outline) {
            std::vector<Point2d> hits;
            for (const CutLine& c : sides) LineHits(e, c, &hits);
            Loop pieces;
            SubdivideAt(e, hits, &pieces);
            bool any = false;
            for (const Edge& q : pieces) any = any || inside(q);
            if (!any) pieces.assign(1, e);
            for (Edge& q : pieces) {
                if (any) {
                    q.source = q.partner = 0;
                    q.partnerMode = 0;
                }
                marks.push_back(inside(q) ? 1 : 0);
                parts.push_back(std::move(q));
            }
        }
        const std::size_t m = parts.size();
        std::size_t start = m;
        for (std::size_t i = 0; i < m && start == m; ++i)
            if (!marks[i]) start = i;
        if (start == m) return false;
        bool any = false;
        for (char c : marks) any = any || c;
        if (!any) continue;
        // Each run inside the band is led round it along the line; the run
        // with that path back closes a piece of the band.
        Loop kept;
        for (std::size_t k = 0; k < m;) {
            const std::size_t i = (start + k) % m;
            if (!marks[i]) {
                kept.push_back(parts[i]);
                ++k;
                continue;
            }
            Loop run;
            while (k < m && marks[(start + k) % m]) run.push_back(parts[(start + k++) % m]);
            const Point2d in = run.front().S(), outAt = run.back().E();
            if (!onBorder(in) || !onBorder(outAt)) return false;
            for (const Edge& e : run)
                for (const Point2d& q : {e.S(), e.E(), Mid(e)})
                    if (line.Side(q) > depth + tol) return false;
            const double aIn = line.Abscissa(in), aOut = line.Abscissa(outAt);
            const Point2d path[4] = {in, at(aIn, 0), at(aOut, 0), outAt};
            Loop back;
            for (int j = 0; j < 3; ++j)
                if (!Near(path[j], path[j + 1])) {
                    kept.push_back(straight(run.front(), path[j], path[j + 1], j == 1 ? 3 : 1));
                    back.insert(back.begin(), straight(run.front(), path[j + 1], path[j], j == 1 ? 2 : 1));
                }
            Sub piece;
            piece.type = 12;
            piece.outline = run;
            for (Edge& e : piece.outline) {
                e.source = e.partner = 0;
                e.partnerMode = 0;
                e.tag = 0;
            }
            piece.outline.insert(piece.outline.end(), back.begin(), back.end());
            // The band's sides continue the sides of the run, which met
            // them as slits.
            for (bool merged = true; merged;) {
                merged = false;
                for (std::size_t j = 0; j < piece.outline.size() && piece.outline.size() > 2; ++j) {
                    const std::size_t l = (j + 1) % piece.outline.size();
                    const Edge &a = piece.outline[j], &b = piece.outline[l];
                    if (!a.IsLine() || !b.IsLine() || !Near(a.E(), b.S())) continue;
                    const Vector2d ta = Sub2(a.E(), a.S()), tb = Sub2(b.E(), b.S());
                    const double la = Dist(a.S(), a.E()), lb = Dist(b.S(), b.E());
                    if (Dot(ta, tb) >= 0 || std::fabs(Cross(ta, tb)) > tol * (la + lb)) continue;
                    if (std::fabs(la - lb) < tol) {
                        piece.outline.erase(piece.outline.begin() + static_cast<std::ptrdiff_t>(std::max(j, l)));
                        piece.outline.erase(piece.outline.begin() + static_cast<std::ptrdiff_t>(std::min(j, l)));
                    } else {
                        Edge longer = la > lb ? a : b;
                        longer.geom.SetLine(a.S(), b.E());
                        piece.outline[j] = longer;
                        piece.outline.erase(piece.outline.begin() + static_cast<std::ptrdiff_t>(l));
                    }
                    merged = true;
                    break;
                }
            }
            if (piece.outline.size() < 3 || LoopArea(piece.outline) < tol * tol) return false;
            cut.subs.push_back(std::move(piece));
        }
        sub.outline = std::move(kept);
        KeepWidthsOnOutline(&sub);
        changed = true;
    }
    if (!changed || cut.subs.empty()) return false;
    *out = std::move(result);
    *band = std::move(cut);
    return true;
}

namespace {

// A cut-out drawn as a circle (one arc, or arcs of one circle) has joints
// on its curve that are no corners. Cut where it meets a line, the parts on
// either side of such a joint off the line are one arc: made one again, so
// that a joint just off the line leaves no sliver of arc from it to the
// crossing, hugging the line.
void MergeArcsOffLine(Loop* parts, const CutLine& line) {
    const double tol = Tol();
    for (std::size_t i = 0; parts->size() > 2 && i < parts->size();) {
        const std::size_t j = (i + 1) % parts->size();
        const Edge &a = (*parts)[i], &b = (*parts)[j];
        const bool arcs = Entity2d::IsArc(a.geom.Type()) && Entity2d::IsArc(b.geom.Type());
        if (!arcs || !Near(a.E(), b.S()) || std::fabs(line.Side(b.S())) < tol || !Near(Centre(a.geom), Centre(b.geom)) ||
            (Sweep(a.geom) > 0) != (Sweep(b.geom) > 0) ||
            std::fabs(Dist(a.S(), Centre(a.geom)) - Dist(b.S(), Centre(b.geom))) > tol) {
            ++i;
            continue;
        }
        Edge merged = a;
        merged.geom.SetArcByAngle(a.S(), Centre(a.geom), Sweep(a.geom) + Sweep(b.geom));
        (*parts)[i] = merged;
        parts->erase(parts->begin() + static_cast<std::ptrdiff_t>(j));
        if (j < i) --i;
    }
}

// The side of the line a part lies on: where it departs furthest from the
// line, so that a part running from a crossing to a corner just off the
// line lies on the corner's side. Zero for a part along the line.
int SideOf(const Edge& part, const CutLine& line) {
    double s = 0;
    for (const Point2d& q : {part.S(), Mid(part), part.E()})
        if (std::fabs(line.Side(q)) > std::fabs(s)) s = line.Side(q);
    return std::fabs(s) < Tol() ? 0 : s > 0 ? 1 : -1;
}

}  // namespace

bool OpenCutOutOnto(fold_detail::Piece* p, const Loop& cutout, const CutLine& line, double lo, double hi) {
    const double tol = Tol();
    // The cut-out cut where it meets the line, its corners on the line
    // counted as meetings.
    Loop parts;
    std::vector<Point2d> meets;
    for (const Edge& e : cutout) {
        std::vector<Point2d> hits;
        LineHits(e, line, &hits);
        if (std::fabs(line.Side(e.S())) < tol) meets.push_back(e.S());
        meets.insert(meets.end(), hits.begin(), hits.end());
        SubdivideAt(e, hits, &parts);
    }
    std::vector<Point2d> distinct;
    for (const Point2d& q : meets) {
        bool known = false;
        for (const Point2d& d : distinct) known = known || Near(q, d);
        if (!known) distinct.push_back(q);
    }
    MergeArcsOffLine(&parts, line);
    if (distinct.size() != 2 || parts.size() < 2) return false;
    for (const Point2d& q : distinct)
        if (line.Abscissa(q) < lo + tol || line.Abscissa(q) > hi - tol) return false;
    std::vector<int> side;
    for (const Edge& q : parts) {
        const int s = SideOf(q, line);
        if (s == 0) return false;
        side.push_back(s);
    }
    for (Sub& sub : p->subs) {
        Loop& outline = sub.outline;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const Edge edge = outline[i];
            if (!edge.IsLine() || std::fabs(line.Side(edge.S())) > tol || std::fabs(line.Side(edge.E())) > tol) continue;
            const Vector2d t = Unit(Sub2(edge.E(), edge.S()));
            auto along = [&](const Point2d& q) { return Dot(Sub2(q, edge.S()), t); };
            const double length = Dist(edge.S(), edge.E());
            bool over = true;
            for (const Point2d& q : distinct) over = over && along(q) > tol && along(q) < length - tol;
            if (!over) continue;
            // The material of the edge lies on its left.
            const int want = Dot(t.Perpendicular(), line.normal()) > 0 ? 1 : -1;
            const std::size_t m = parts.size();
            std::size_t first = m;
            for (std::size_t k = 0; k < m; ++k)
                if (side[k] == want && side[(k + m - 1) % m] != want) {
                    if (first != m) return false;
                    first = k;
                }
            if (first == m) return false;
            Loop chain;
            for (std::size_t k = 0; k < m && side[(first + k) % m] == want; ++k) {
                Edge q = parts[(first + k) % m];
                q.source = q.partner = 0;
                q.partnerMode = 0;
                q.group = q.groupType = q.groupFlagC = q.groupMark = 0;
                q.tag = 0;
                chain.push_back(std::move(q));
            }
            const Point2d in = chain.front().S(), out = chain.back().E();
            if (std::fabs(line.Side(in)) > tol || std::fabs(line.Side(out)) > tol || along(in) > along(out) - tol)
                return false;
            Edge before = SubEdge(edge, edge.S(), in), after = SubEdge(edge, out, edge.E());
            for (Edge* q : {&before, &after}) {
                q->source = q->partner = 0;
                q->partnerMode = 0;
                q->tag = 0;
            }
            chain.insert(chain.begin(), std::move(before));
            chain.push_back(std::move(after));
            outline.erase(outline.begin() + static_cast<std::ptrdiff_t>(i));
            outline.insert(outline.begin() + static_cast<std::ptrdiff_t>(i), chain.begin(), chain.end());
            return true;
        }
    }
    return false;
}

bool NotchAroundCutOuts(const fold_detail::Piece& src, const CutLine& line, double lo, double hi, double depth,
                        int mode, fold_detail::Piece* out, fold_detail::Piece* strip) {
    const double tol = Tol();
    fold_detail::Piece rest = src;
    std::vector<Loop> crossing;
    for (Sub& sub : rest.subs) {
        std::vector<Loop> kept;
        for (Loop& c : sub.cutouts) {
            std::vector<Point2d> pts;
            for (const Edge& e : c) Sample(e, &pts);
            bool before = false, beyond = false, held = true, lower = true, upper = true;
            for (const Point2d& q : pts) {
                const double u = line.Side(q), a = line.Abscissa(q);
                before = before || u < -tol;
                beyond = beyond || u > tol;
                if (u > -tol) held = held && a > lo + tol && a < hi - tol && u < depth - tol;
                lower = lower && a < lo - tol;
                upper = upper && a > hi + tol;
            }
            // A cut-out crossing the line wholly beside the span (under
            // another strip on the same edge) is no part of this notch.
            if (!(before && beyond) || lower || upper) {
                kept.push_back(std::move(c));
                continue;
            }
            if (!held) return false;
            crossing.push_back(c);
        }
        sub.cutouts = std::move(kept);
    }
    if (crossing.empty()) return false;
    fold_detail::Piece notched, opened = *strip;
    if (!NotchPiece(rest, line, lo, hi, mode, 0, &notched)) return false;
    for (const Loop& c : crossing)
        if (!OpenCutOutOnto(&notched, c, line, lo, hi) || !OpenCutOutOnto(&opened, c, line, lo, hi)) return false;
    *out = std::move(notched);
    *strip = std::move(opened);
    return true;
}

double CutLine::Abscissa(const Point2d& p) const { return Dot(Sub2(p, origin), dir); }
double CutLine::Side(const Point2d& p) const { return Dot(Sub2(p, origin), normal()); }

bool MakeCutLine(const Entity2d& line, CutLine* out) {
    if (line.Type() != Entity2d::LINE || !line.StartPoint() || !line.EndPoint()) return false;
    const Vector2d d = Sub2(*line.EndPoint(), *line.StartPoint());
    if (std::hypot(d.x(), d.y()) < 1e-12) return false;
    out->origin = *line.StartPoint();
    out->dir = Unit(d);
    return true;
}

std::vector<Crossing> Crossings(const fold_detail::Piece& p, const CutLine& line) {
    std::vector<Crossing> out;
    auto edge = [&](const Edge& e) {
        std::vector<Point2d> pts;
        LineHits(e, line, &pts);
        if (std::fabs(line.Side(e.S())) < Tol()) pts.push_back(e.S());
        for (const Point2d& q : pts) out.push_back({q, e.source, line.Abscissa(q)});
    };
    for (const Sub& s : p.subs) {
        for (const Edge& e : s.outline) edge(e);
        for (const Loop& h : s.cutouts)
            for (const Edge& e : h) edge(e);
    }
    std::stable_sort(out.begin(), out.end(), [](const Crossing& a, const Crossing& b) { return a.t < b.t; });
    return out;
}

int SplitPiece(const fold_detail::Piece& src, const CutLine& line, const std::vector<Point2d>* selected,
               int forwardMode, int reverseMode, int* tags, fold_detail::Piece* forward,
               fold_detail::Piece* reverse) {
    const double tol = Tol();
    const double delta = std::max(tol * 20, 1e-6);
    forward->type = reverse->type = src.type;
    forward->subs.clear();
    reverse->subs.clear();
    forward->kept.clear();
    reverse->kept.clear();
    int cuts = 0;
    // Tags up to here belong to earlier cuts: a loop's side is told by the
    // edges of this cut only, wherever the loop happens to start.
    const int earlierTags = *tags;
    const Vector2d n = line.normal();
    for (const Sub& sub : src.subs) {
        // Subdivide every loop where the cut may run.
        std::vector<Loop> loops;
        loops.push_back(sub.outline);
        for (const Loop& h : sub.cutouts) loops.push_back(h);
        std::vector<Edge> edges;
        std::vector<std::pair<double, Point2d>> onLine;
        for (const Loop& l : loops)
            for (const Edge& e : l) {
                std::vector<Point2d> pts;
                if (selected)
                    pts = *selected;
                else
                    LineHits(e, line, &pts);
                Loop parts;
                SubdivideAt(e, pts, &parts);
                for (Edge& q : parts) {
                    if (std::fabs(line.Side(q.S())) < tol) onLine.push_back({line.Abscissa(q.S()), q.S()});
                    edges.push_back(std::move(q));
                }
            }
        std::vector<std::pair<double, Point2d>> stops;
        if (selected) {
            for (const Point2d& p : *selected) stops.push_back({line.Abscissa(p), p});
        } else {
            stops = onLine;
        }
        std::sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<double, Point2d>> uniq;
        for (const auto& s : stops)
            if (uniq.empty() || s.first - uniq.back().first > tol) uniq.push_back(s);
        int subCuts = 0;
        const std::size_t step = selected ? 2 : 1;
        for (std::size_t i = 0; i + 1 < uniq.size(); i += step) {
            const Point2d a = uniq[i].second, b = uniq[i + 1].second;
            const Point2d m((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
            // Material on both sides of the stretch, looked for a little
            // off the line; a sliver thinner than that (the run-on of a
            // bend of a few degrees beside its strip) closer in.
            auto bothSides = [&](double off) {
                return InsideSub(sub, Point2d(m.x() + n.x() * off, m.y() + n.y() * off)) &&
                       InsideSub(sub, Point2d(m.x() - n.x() * off, m.y() - n.y() * off));
            };
            if (!bothSides(delta) && !bothSides(3 * tol)) continue;
            const int tag = ++*tags;
            Edge f;
            f.geom = edges.empty() ? Entity2d() : edges.front().geom;
            f.geom.SetLine(b, a);
            f.pointMode = forwardMode;
            f.tag = tag;
            f.source = f.partner = 0;
            f.partnerMode = 0;
            Edge r = f;
            r.geom.SetLine(a, b);
            r.pointMode = reverseMode;
            r.tag = -tag;
            edges.push_back(f);
            edges.push_back(r);
            ++subCuts;
        }
        auto sideOf = [&](const Loop& l) {
            for (const Edge& e : l)
                if (std::abs(e.tag) > earlierTags) return e.tag > 0 ? -1 : 1;
            return line.Side(Inner(l)) < 0 ? -1 : 1;
        };
        std::vector<Sub> faces;
        if (subCuts == 0) {
            Sub whole = sub;
            for (Edge& w : whole.width) w.tag = 0;
            (sideOf(whole.outline) < 0 ? forward : reverse)->subs.push_back(whole);
            continue;
        }
        cuts += subCuts;
        faces = GroupLoops(TraceLoops(edges));
        for (Sub& f : faces) {
            f.kept.clear();
            f.type = sub.type;
            f.borderFlagC = sub.borderFlagC;
            f.cutFlagC = sub.cutFlagC;
            f.hasWidth = false;
        }
        std::vector<Sub> fw, rv;
        for (Sub& f : faces) (sideOf(f.outline) < 0 ? fw : rv).push_back(std::move(f));
        {
            // What the sub-figure held goes with the material it lies on.
            std::vector<Sub*> all;
            for (Sub& f : fw) all.push_back(&f);
            for (Sub& f : rv) all.push_back(&f);
            for (const Figure& k : sub.kept) {
                Point2d at;
                const bool anchored = k.Anchor(&at);
                Sub* to = anchored ? SubAt(all, at) : nullptr;
                if (!to) {
                    const bool fwd = !anchored || line.Side(at) <= 0;
                    std::vector<Sub>& side = (fwd && !fw.empty()) || rv.empty() ? fw : rv;
                    if (!side.empty()) to = &side.front();
                }
                if (to) to->kept.push_back(k);
            }
        }
        for (const Edge& w : sub.width) {
            const double v = line.Side(w.S());
            if (v <= tol) {
                Edge c = w;
                c.pointMode = std::fabs(v) < tol ? 2 : 1;
                PlaceWidth(&fw, c);
            }
            if (v >= -tol) {
                Edge c = w;
                c.pointMode = std::fabs(v) < tol ? 2 : 1;
                PlaceWidth(&rv, c);
            }
        }
        if (sub.hasWidth)
            for (Sub& f : fw) f.hasWidth = true;
        if (sub.hasWidth)
            for (Sub& f : rv) f.hasWidth = true;
        for (Sub& f : fw) forward->subs.push_back(std::move(f));
        for (Sub& f : rv) reverse->subs.push_back(std::move(f));
    }
    for (const Figure& k : src.kept) {
        Point2d at;
        const bool fwd = !k.Anchor(&at) || line.Side(at) <= 0;
        (fwd ? forward : reverse)->kept.push_back(k);
    }
    return cuts;
}

int JoinPieces(const fold_detail::Piece& a, const fold_detail::Piece& b, bool align, fold_detail::Piece* out) {
    return JoinMany({&a, &b}, align, out);
}

int JoinMany(const std::vector<const fold_detail::Piece*>& pieces, bool align, fold_detail::Piece* out) {
    const double tol = Tol();
    struct Tagged {
        Edge e;
        int owner;
        int subType;
    };
    std::vector<Tagged> all;
    auto gather = [&](const fold_detail::Piece& p, int owner) {
        for (const Sub& s : p.subs) {
            for (const Edge& e : s.outline) all.push_back({e, owner, s.type});
            for (const Loop& h : s.cutouts)
                for (const Edge& e : h) all.push_back({e, owner, s.type});
        }
    };
    out->subs.clear();
    if (pieces.empty()) return 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) gather(*pieces[k], static_cast<int>(k));
    const fold_detail::Piece& a = *pieces.front();
    auto opposite = [&](const Edge& x, const Edge& y) {
        return x.IsLine() && y.IsLine() && Near(x.S(), y.E()) && Near(x.E(), y.S());
    };
    auto key = [&](const Point2d& p, const Point2d& q) {
        const double c = std::max(tol * 3.7137, 1e-9);
        const auto r = [&](double v) { return static_cast<std::uint64_t>(std::llround(v / c)); };
        return static_cast<std::int64_t>(((r(p.x()) * 1000003ULL + r(p.y())) * 1000033ULL + r(q.x())) * 999983ULL +
                                         r(q.y()));
    };
    std::vector<char> gone(all.size(), 0);
    std::vector<Edge> removed;
    auto cancelExact = [&]() {
        std::unordered_multimap<std::int64_t, std::size_t> byEnds;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (!gone[i] && all[i].e.IsLine()) byEnds.emplace(key(all[i].e.S(), all[i].e.E()), i);
        int count = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (gone[i] || !all[i].e.IsLine()) continue;
            const Edge& x = all[i].e;
            // The key is rounded, so neighbours of the cell are tried through
            // a direct test of the few candidates found.
            auto range = byEnds.equal_range(key(x.E(), x.S()));
            for (auto it = range.first; it != range.second; ++it) {
                const std::size_t j = it->second;
                if (gone[j] || j == i || all[j].owner == all[i].owner) continue;
                const Edge& y = all[j].e;
                if (!opposite(x, y) || !(x.IsBendLine() || y.IsBendLine())) continue;
                gone[i] = gone[j] = 1;
                removed.push_back(x);
                ++count;
                break;
            }
        }
        // Rounding may put two equal points in different cells: small
        // pieces that found nothing try every pair.
        const bool tryAll = count == 0 && all.size() < 400;
        for (std::size_t i = 0; tryAll && i < all.size(); ++i) {
            if (gone[i] || !all[i].e.IsLine()) continue;
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                if (gone[j] || all[j].owner == all[i].owner) continue;
                const Edge& x = all[i].e;
                const Edge& y = all[j].e;
                if (!(x.IsBendLine() || y.IsBendLine()) || !opposite(x, y)) continue;
                gone[i] = gone[j] = 1;
                removed.push_back(x);
                ++count;
                break;
            }
        }
        return count;
    };
    int count = cancelExact();
    if (align) {
        // (no bend line left over: nothing to align)
        // Lines of one piece lying on lines of the other the opposite way
        // but only in part are cut where the other one ends.
        bool changed = false;
        std::vector<Tagged> next;
        std::vector<char> flags;
        std::vector<std::size_t> bendLeft;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (!gone[i] && all[i].e.IsLine() && all[i].e.IsBendLine()) bendLeft.push_back(i);
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (gone[i]) {
                next.push_back(all[i]);
                flags.push_back(1);
                continue;
            }
            const Edge& x = all[i].e;
            std::vector<Point2d> pts;
            if (x.IsLine()) {
                const Vector2d dx = Unit(Sub2(x.E(), x.S()));
                const CutLine cl{x.S(), dx};
                auto test = [&](std::size_t j) {
                    if (gone[j] || all[j].owner == all[i].owner || !all[j].e.IsLine()) return;
                    const Edge& y = all[j].e;
                    const Vector2d dy = Unit(Sub2(y.E(), y.S()));
                    if (Dot(dx, dy) > -1 + 1e-9) return;
                    if (std::fabs(cl.Side(y.S())) >= tol || std::fabs(cl.Side(y.E())) >= tol) return;
                    pts.push_back(y.S());
                    pts.push_back(y.E());
                };
                if (x.IsBendLine())
                    for (std::size_t j = 0; j < all.size(); ++j) test(j);
                else
                    for (std::size_t j : bendLeft) test(j);
            }
            Loop parts;
            SubdivideAt(x, pts, &parts);
            if (parts.size() > 1) changed = true;
            for (Edge& p : parts) {
                next.push_back({p, all[i].owner, all[i].subType});
                flags.push_back(0);
            }
        }
        if (changed) {
            all = std::move(next);
            gone = std::move(flags);
            count += cancelExact();
        }
    }
    out->type = a.type;
    out->subs.clear();
    out->kept.clear();
    if (count == 0) return 0;
    std::vector<Edge> rest;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!gone[i]) rest.push_back(all[i].e);
    FinishJoin(pieces, TraceLoops(rest), removed, out);
    return count;
}

void SplitEdgeAt(const Edge& e, const std::vector<Point2d>& pts, Loop* out) { SubdivideAt(e, pts, out); }

namespace {

// The joint of edge a with the next edge b of a loop of n edges, two arcs of
// one circle meeting off the line by less than the tolerance, turned along
// the circle to the circle's crossing with the line nearest it. Where the
// circle meets the line at a shallow angle the crossing lies well along it
// from a joint that is within the tolerance of the line; the joint is
// turned there when the circle between stays within the tolerance of the
// line. Left off it, the cut projects the joint onto the line, and the arc
// started there has a radius short by the joint's offset. Whether it was
// turned.
bool TurnCircleJointOntoLine(Edge& a, Edge& b, std::size_t n, const CutLine& line) {
    const double tol = Tol();
    const Vector2d nrm = line.normal();
    if (!Entity2d::IsArc(a.geom.Type()) || !Entity2d::IsArc(b.geom.Type()) || !Near(Centre(a.geom), Centre(b.geom)) ||
        (Sweep(a.geom) > 0) != (Sweep(b.geom) > 0) ||
        std::fabs(Dist(a.S(), Centre(a.geom)) - Dist(b.S(), Centre(b.geom))) >= tol)
        return false;
    const Point2d J = a.E();
    const Point2d o = Centre(a.geom);
    const double r = Dist(a.S(), o), h = line.Side(o);
    if (std::fabs(h) >= r) return false;
    const double w = std::sqrt(r * r - h * h);
    const Point2d foot(o.x() - nrm.x() * h, o.y() - nrm.y() * h);
    Point2d X = foot;
    double best = -1;
    for (int k = -1; k <= 1; k += 2) {
        const Point2d q(foot.x() + line.dir.x() * w * k, foot.y() + line.dir.y() * w * k);
        if (best < 0 || Dist(q, J) < best) {
            best = Dist(q, J);
            X = q;
        }
    }
    // The turn from the joint to the crossing, in the arcs' sense.
    const double turn = Sweep(a.geom) < 0 ? -1.0 : 1.0;
    const double from = std::atan2(J.y() - o.y(), J.x() - o.x());
    const double d = std::remainder(std::atan2(X.y() - o.y(), X.x() - o.x()) - from, 2 * kPi);
    bool along = true;
    for (int k = 1; k < 16 && along; ++k) {
        const double t = from + d * k / 16;
        along = std::fabs(line.Side(Point2d(o.x() + r * std::cos(t), o.y() + r * std::sin(t)))) < tol;
    }
    if (!along) return false;
    if (n == 1) {
        // One whole circle: its start turned onto the line.
        a.geom.SetArcByAngle(X, o, Sweep(a.geom));
        return true;
    }
    const double sa = Sweep(a.geom) + d, sb = Sweep(b.geom) - d;
    if (sa * turn * r < tol || sb * turn * r < tol) return false;
    a.geom.SetArcByAngle(a.S(), o, sa);
    b.geom.SetArcByAngle(X, o, sb);
    return true;
}

}  // namespace

int PutCutOutJointsOnLine(fold_detail::Piece* p, const CutLine& line) {
    const double tol = Tol();
    const Vector2d n = line.normal();
    int moved = 0;
    for (Sub& sub : p->subs)
        for (Loop& c : sub.cutouts)
            for (std::size_t i = 0; i < c.size(); ++i) {
                Edge &a = c[i], &b = c[(i + 1) % c.size()];
                const Point2d J = a.E();
                const double s = line.Side(J);
                if (std::fabs(s) >= tol || std::fabs(s) < 1e-12 || !Near(J, b.S())) continue;
                if (a.IsLine() && b.IsLine() && c.size() > 2) {
                    const Point2d on(J.x() - n.x() * s, J.y() - n.y() * s);
                    if (Near(a.S(), on) || Near(b.E(), on)) continue;
                    a.geom.SetLine(a.S(), on);
                    b.geom.SetLine(on, b.E());
                    ++moved;
                    continue;
                }
                if (TurnCircleJointOntoLine(a, b, c.size(), line)) ++moved;
            }
    return moved;
}

int PutOutlineCircleJointsOnLine(fold_detail::Piece* p, const CutLine& line) {
    const double tol = Tol();
    int moved = 0;
    for (Sub& sub : p->subs) {
        Loop& o = sub.outline;
        if (o.size() < 2) continue;
        for (std::size_t i = 0; i < o.size(); ++i) {
            Edge &a = o[i], &b = o[(i + 1) % o.size()];
            const double s = line.Side(a.E());
            if (std::fabs(s) >= tol || std::fabs(s) < 1e-12 || !Near(a.E(), b.S())) continue;
            if (TurnCircleJointOntoLine(a, b, o.size(), line)) ++moved;
        }
    }
    return moved;
}

int PutOutlineCornersOnLine(fold_detail::Piece* p, const CutLine& line, double lo, double hi) {
    const double tol = Tol();
    const Vector2d n = line.normal();
    // The cut runs on past lo..hi where the outline runs along the line
    // from there: the reach grows by each such edge touching it until none
    // is left that does.
    for (bool grown = true; grown;) {
        grown = false;
        for (const Sub& sub : p->subs)
            for (const Edge& e : sub.outline) {
                if (!e.IsLine() || std::fabs(line.Side(e.S())) >= tol || std::fabs(line.Side(e.E())) >= tol) continue;
                const double s0 = std::min(line.Abscissa(e.S()), line.Abscissa(e.E()));
                const double s1 = std::max(line.Abscissa(e.S()), line.Abscissa(e.E()));
                if (s1 < lo - tol || s0 > hi + tol || (s0 >= lo && s1 <= hi)) continue;
                lo = std::min(lo, s0);
                hi = std::max(hi, s1);
                grown = true;
            }
    }
    int moved = 0;
    for (Sub& sub : p->subs) {
        Loop& o = sub.outline;
        if (o.size() < 3) continue;
        for (std::size_t i = 0; i < o.size(); ++i) {
            Edge &a = o[i], &b = o[(i + 1) % o.size()];
            if (!a.IsLine() || !b.IsLine() || a.IsBendLine() || b.IsBendLine()) continue;
            const Point2d J = a.E();
            const double s = line.Side(J);
            if (std::fabs(s) >= tol || std::fabs(s) < 1e-12 || !Near(J, b.S())) continue;
            const double along = line.Abscissa(J);
            if (along < lo - tol || along > hi + tol) continue;
            const Point2d on(J.x() - n.x() * s, J.y() - n.y() * s);
            if (Near(a.S(), on) || Near(b.E(), on)) continue;
            a.geom.SetLine(a.S(), on);
            b.geom.SetLine(on, b.E());
            ++moved;
        }
    }
    return moved;
}

int PutArcJointsOnLine(fold_detail::Piece* p, const CutLine& line) {
    const double tol = Tol();
    int moved = 0;
    auto isArc = [](const Edge& e) {
        return Entity2d::IsArc(e.geom.Type()) && e.geom.Center() && std::fabs(Sweep(e.geom)) < 2 * kPi - 1e-9;
    };
    auto plainLine = [](const Edge& e) { return e.IsLine() && !e.IsBendLine(); };
    for (Sub& sub : p->subs) {
        Loop& o = sub.outline;
        if (o.size() < 3) continue;
        for (std::size_t i = 0; i < o.size(); ++i) {
            Edge &a = o[i], &b = o[(i + 1) % o.size()];
            const bool lineFirst = plainLine(a) && isArc(b), arcFirst = isArc(a) && plainLine(b);
            if (!lineFirst && !arcFirst) continue;
            const Point2d J = a.E();
            const double s = line.Side(J);
            if (std::fabs(s) >= tol || std::fabs(s) < 1e-12 || !Near(J, b.S())) continue;
            // The straight edge's carrier meets the line within the
            // tolerance of J: its other end lies clear of the line.
            const Edge& l = lineFirst ? a : b;
            const Point2d far = lineFirst ? l.S() : l.E();
            const double sf = line.Side(far);
            if (std::fabs(sf) < 2 * tol) continue;
            const double t = s / (s - sf);
            const Point2d X(J.x() + (far.x() - J.x()) * t, J.y() + (far.y() - J.y()) * t);
            if (Dist(X, J) >= 2 * tol) continue;
            Edge& arc = lineFirst ? b : a;
            const double r = Dist(Centre(arc.geom), arc.S());
            if (std::fabs(Dist(Centre(arc.geom), X) - r) > 1e-6) continue;
            Entity2d g = arc.geom;
            const double before = Sweep(g);
            if (!(lineFirst ? g.SetEnds(&X, nullptr) : g.SetEnds(nullptr, &X)) || std::fabs(Sweep(g) - before) * r >= 2 * tol)
                continue;
            arc.geom = g;
            if (lineFirst)
                a.geom.SetEnds(nullptr, &X);
            else
                b.geom.SetEnds(&X, nullptr);
            ++moved;
        }
    }
    return moved;
}

void FinishJoin(const std::vector<const fold_detail::Piece*>& pieces, std::vector<Loop> loops,
                const std::vector<Edge>& removed, fold_detail::Piece* out) {
    const double tol = Tol();
    out->subs.clear();
    out->kept.clear();
    if (pieces.empty()) return;
    const fold_detail::Piece& a = *pieces.front();
    out->type = a.type;
    std::vector<Sub> faces = GroupLoops(std::move(loops));
    const int subType = a.subs.empty() ? (a.type == 11 ? kSubBend : kSubFlange) : a.subs.front().type;
    const int borderFlagC = a.subs.empty() ? 1 : a.subs.front().borderFlagC;
    const int cutFlagC = a.subs.empty() ? 1 : a.subs.front().cutFlagC;
    bool width = false;
    for (Sub& f : faces) {
        f.type = subType;
        f.borderFlagC = borderFlagC;
        f.cutFlagC = cutFlagC;
    }
    auto onRemoved = [&](const Point2d& p) {
        for (const Edge& r : removed)
            if (r.geom.Distance(p) < tol) return true;
        return false;
    };
    for (const fold_detail::Piece* p : pieces)
        for (const Sub& s : p->subs) {
            width = width || s.hasWidth;
            for (const Edge& w : s.width)
                if (!onRemoved(w.S())) PlaceWidth(&faces, w);
        }
    if (width)
        for (Sub& f : faces) f.hasWidth = true;
    out->subs = std::move(faces);
    std::vector<Figure> kept;
    for (const fold_detail::Piece* p : pieces) {
        for (const Sub& s : p->subs)
            for (const Figure& f : s.kept) kept.push_back(f);
        for (const Figure& f : p->kept) out->kept.push_back(f);
    }
    std::vector<Sub*> targets;
    for (Sub& f : out->subs) targets.push_back(&f);
    Distribute(&kept, targets, nullptr, out);
}

namespace {
// The loop's edges [i, j) fitted as one arc or line, added to out; false,
// nothing added, when no such element runs through them end to end.
bool FitRun(ModelDb* db, std::int32_t* scratch, const Loop& loop, std::size_t i, std::size_t j, Loop* out) {
    // The run as a polyline of its own, fitted there.
    if (!*scratch) *scratch = AppendLooseFlange(db, 9);
    if (!*scratch || db->Read(4, *scratch) != *scratch) return false;
    const std::int32_t fig = db->Append(2);
    if (!fig) return false;
    const int type = 21;
    db->Cursor()->GetFigureBuffer()->SetFields(nullptr, &type, nullptr, nullptr);
    for (std::size_t k = i; k < j; ++k) db->AddElement2d(loop[k].geom, 1, 1);
    db->Flush(2);
    db->Read(4, *scratch);
    db->Flush(4);
    ModelWalker w(db, nullptr);
    const EntityRef ref(EntityRef::Kind::Figure, fig, 0);
    Entity2d g;
    if (!w.FitEntity(&ref, &g) || !g.StartPoint()) return false;
    Edge e = loop[i];
    e.geom = g;
    const Point2d s = loop[i].S(), t = loop[j - 1].E();
    if (!Near(e.S(), s) && Near(e.S(), t)) e = ReverseEdge(e);
    if (!Near(e.S(), s) || !Near(e.E(), t)) return false;
    // The fit may end the arc a little off the run's ends, which its
    // neighbours meet: it runs from the one to the other through its own
    // middle.
    if (Entity2d::IsArc(e.geom.Type())) {
        Entity2d through = e.geom;
        if (through.SetArc3Points(s, Mid(e), t) && Entity2d::IsArc(through.Type())) e.geom = through;
    }
    e.group = e.groupType = e.groupFlagC = e.groupMark = 0;
    e.pointMode = 1;
    e.source = e.partner = 0;
    e.geom.SetLayer(loop[i].geom.Layer());
    out->push_back(e);
    return true;
}
}  // namespace

int FitPolylines(ModelDb* db, fold_detail::Piece* p) {
    if (!db) return 0;
    std::int32_t scratch = 0;
    int fitted = 0;
    auto fitLoop = [&](Loop* loop) {
        StartOutsideGroup(loop);
        Loop out;
        for (std::size_t i = 0; i < loop->size();) {
            std::size_t j = i;
            // Only POLY_L figures are fitted.
            while (j < loop->size() && (*loop)[i].group && (*loop)[i].groupType == kPolyL &&
                   (*loop)[j].group == (*loop)[i].group)
                ++j;
            if (j == i) {
                out.push_back((*loop)[i++]);
                continue;
            }
            if (FitRun(db, &scratch, *loop, i, j, &out)) {
                ++fitted;
            } else if (j - i >= 4 && Near((*loop)[i].S(), (*loop)[j - 1].E())) {
                // A run closing on itself (a whole circle bent and laid
                // flat again) that fits no one element: fitted as two
                // halves, or left as it is.
                const std::size_t half = i + (j - i) / 2;
                Loop halves;
                if (FitRun(db, &scratch, *loop, i, half, &halves) && FitRun(db, &scratch, *loop, half, j, &halves)) {
                    out.insert(out.end(), halves.begin(), halves.end());
                    fitted += 2;
                } else {
                    for (std::size_t k = i; k < j; ++k) out.push_back((*loop)[k]);
                }
            } else {
                for (std::size_t k = i; k < j; ++k) out.push_back((*loop)[k]);
            }
            i = j;
        }
        *loop = std::move(out);
    };
    std::int32_t el = 0, fig = 0, fl = 0;
    db->GetCurrent(&el, &fig, &fl, 1);
    for (Sub& s : p->subs) {
        fitLoop(&s.outline);
        for (Loop& h : s.cutouts) fitLoop(&h);
    }
    db->SetCurrent(&el, &fig, &fl);
    if (scratch) DropFlange(db, scratch);
    return fitted;
}

void MergeNeighbours(Loop* loop) {
    const double angTol = GlobalToleranceSet ? GlobalToleranceSet->Angle() : 1e-6;
    auto merge = [&](const Edge& a, const Edge& b, Edge* out) {
        if (!Near(a.E(), b.S()) || a.group != b.group) return false;
        if (a.IsLine() && b.IsLine()) {
            if (a.IsBendLine() || b.IsBendLine()) return false;
            const Vector2d da = Unit(Sub2(a.E(), a.S())), db = Unit(Sub2(b.E(), b.S()));
            if (Dot(da, db) <= 0 || std::fabs(Cross(da, db)) >= angTol) return false;
            *out = a;
            out->geom.SetLine(a.S(), b.E());
            out->source = out->partner = 0;
            return true;
        }
        if (Entity2d::IsArc(a.geom.Type()) && Entity2d::IsArc(b.geom.Type()) && Near(Centre(a.geom), Centre(b.geom)) &&
            (Sweep(a.geom) > 0) == (Sweep(b.geom) > 0)) {
            *out = a;
            out->geom.SetArcByAngle(a.S(), Centre(a.geom), Sweep(a.geom) + Sweep(b.geom));
            out->source = out->partner = 0;
            return true;
        }
        return false;
    };
    bool changed = true;
    while (changed && loop->size() > 1) {
        changed = false;
        for (std::size_t i = 0; i < loop->size() && loop->size() > 1; ++i) {
            const std::size_t j = (i + 1) % loop->size();
            Edge m;
            if (!merge((*loop)[i], (*loop)[j], &m)) continue;
            (*loop)[i] = m;
            loop->erase(loop->begin() + static_cast<std::ptrdiff_t>(j));
            changed = true;
            if (j < i) break;
        }
    }
}

int MergeSplitArcs(Loop* loop) {
    const double full = 2 * 3.14159265358979323846;
    int merged = 0;
    for (bool changed = true; changed && loop->size() > 1;) {
        changed = false;
        for (std::size_t i = 0; i < loop->size() && loop->size() > 1; ++i) {
            const std::size_t j = (i + 1) % loop->size();
            const Edge &a = (*loop)[i], &b = (*loop)[j];
            if (!Entity2d::IsArc(a.geom.Type()) || !Entity2d::IsArc(b.geom.Type()) || !Near(a.E(), b.S()) ||
                !Near(Centre(a.geom), Centre(b.geom)) || a.group != b.group || (Sweep(a.geom) > 0) != (Sweep(b.geom) > 0) ||
                std::fabs(Sweep(a.geom) + Sweep(b.geom)) > full - 1e-9)
                continue;
            Edge m = a;
            m.geom.SetArcByAngle(a.S(), Centre(a.geom), Sweep(a.geom) + Sweep(b.geom));
            m.source = m.partner = 0;
            m.partnerMode = 0;
            m.tag = 0;
            (*loop)[i] = m;
            loop->erase(loop->begin() + static_cast<std::ptrdiff_t>(j));
            ++merged;
            changed = true;
            if (j < i) break;
        }
    }
    return merged;
}

KeptCurrent::KeptCurrent(ModelDb* db) : db_(db) { db_->GetCurrent(&element_, &figure_, &flange_, 1); }

void KeptCurrent::Clear() {
    std::int32_t none = 0;
    db_->SetCurrent(&none, &none, &none);
}

void KeptCurrent::Restore() { db_->SetCurrent(&element_, &figure_, &flange_); }

namespace {

// Where two edges' carriers meet (a line or a circle each), on both edges.
void CarrierHits(const Edge& a, const Edge& b, std::vector<Point2d>* out) {
    std::vector<Point2d> hits;
    const bool arcA = Entity2d::IsArc(a.geom.Type()), arcB = Entity2d::IsArc(b.geom.Type());
    if ((!a.IsLine() && !arcA) || (!b.IsLine() && !arcB)) return;
    auto lineCircle = [&](const Point2d& s, const Point2d& e, const Point2d& c, double r) {
        const Vector2d d = Sub2(e, s);
        const double len = std::hypot(d.x(), d.y());
        if (len < 1e-12) return;
        const Vector2d u(d.x() / len, d.y() / len);
        const double along = Dot(Sub2(c, s), u), h = Cross(u, Sub2(c, s));
        if (std::fabs(h) > r) return;
        const double w = std::sqrt(std::max(0.0, r * r - h * h));
        for (int k = -1; k <= 1; k += 2) {
            hits.push_back(Point2d(s.x() + u.x() * (along + k * w), s.y() + u.y() * (along + k * w)));
            if (w < 1e-12) break;
        }
    };
    if (a.IsLine() && b.IsLine()) {
        const Vector2d da = Sub2(a.E(), a.S()), db = Sub2(b.E(), b.S());
        const double den = Cross(da, db);
        if (std::fabs(den) < 1e-12 * (1 + Dot(da, da) + Dot(db, db))) return;
        const double k = Cross(Sub2(b.S(), a.S()), db) / den;
        hits.push_back(Point2d(a.S().x() + da.x() * k, a.S().y() + da.y() * k));
    } else if (a.IsLine() || b.IsLine()) {
        const Edge& l = a.IsLine() ? a : b;
        const Edge& c = a.IsLine() ? b : a;
        const Point2d o = Centre(c.geom);
        lineCircle(l.S(), l.E(), o, Dist(c.S(), o));
    } else {
        const Point2d oa = Centre(a.geom), ob = Centre(b.geom);
        const double ra = Dist(a.S(), oa), rb = Dist(b.S(), ob), d = Dist(oa, ob);
        if (d < 1e-12 || d > ra + rb || d < std::fabs(ra - rb)) return;
        const double x = (d * d + ra * ra - rb * rb) / (2 * d), y = std::sqrt(std::max(0.0, ra * ra - x * x));
        const Vector2d u(Sub2(ob, oa).x() / d, Sub2(ob, oa).y() / d);
        for (int k = -1; k <= 1; k += 2) {
            hits.push_back(Point2d(oa.x() + u.x() * x - u.y() * y * k, oa.y() + u.y() * x + u.x() * y * k));
            if (y < 1e-12) break;
        }
    }
    for (const Point2d& q : hits)
        if (OnEdge(a, q) && OnEdge(b, q)) out->push_back(q);
}

}  // namespace

int PartSelfCrossingOutlines(fold_detail::Piece* p) {
    std::vector<Sub> result;
    int added = 0;
    for (const Sub& sub : p->subs) {
        const Loop& loop = sub.outline;
        const std::size_t n = loop.size();
        std::vector<std::vector<Point2d>> at(n);
        std::vector<Point2d> crossings;
        bool touches = false, proper = false;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j) {
                std::vector<Point2d> hits;
                CarrierHits(loop[i], loop[j], &hits);
                const bool neighbours = j == i + 1 || (i == 0 && j + 1 == n);
                for (const Point2d& q : hits) {
                    const bool endI = Near(q, loop[i].S()) || Near(q, loop[i].E());
                    const bool endJ = Near(q, loop[j].S()) || Near(q, loop[j].E());
                    // Neighbours meet at their joint; two joints meeting is
                    // a touch this cannot part.
                    if (endI && endJ) {
                        touches = touches || !neighbours;
                        continue;
                    }
                    // One edge through the other's end: a crossing at that
                    // joint (found again from the joint's other edge).
                    bool known = false;
                    for (const Point2d& x : crossings) known = known || Near(x, q);
                    if (known) continue;
                    if (!endI) at[i].push_back(q);
                    if (!endJ) at[j].push_back(q);
                    proper = proper || (!endI && !endJ);
                    crossings.push_back(q);
                }
            }
        // An edge through a joint alone is left to the shapes that meet
        // there on purpose; only an outline crossing itself inside two of
        // its elements is parted.
        if (!proper) {
            result.push_back(sub);
            continue;
        }
        if (touches) return -1;
        // The outline cut at its crossings; at each crossing the two edges
        // arriving there go on along each other's way out.
        Loop parts;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t before = parts.size();
            SubdivideAt(loop[i], at[i], &parts);
            if (parts.size() - before > 1)
                for (std::size_t k = before; k < parts.size(); ++k) {
                    // A shortened element is a new one.
                    parts[k].source = parts[k].partner = 0;
                    parts[k].partnerMode = 0;
                }
        }
        const std::size_t m = parts.size();
        std::vector<std::size_t> next(m);
        for (std::size_t k = 0; k < m; ++k) next[k] = (k + 1) % m;
        for (const Point2d& x : crossings) {
            std::vector<std::size_t> in, out;
            for (std::size_t k = 0; k < m; ++k) {
                if (Near(parts[k].E(), x)) in.push_back(k);
                if (Near(parts[k].S(), x)) out.push_back(k);
            }
            if (in.size() != 2 || out.size() != 2) return -1;
            std::swap(next[in[0]], next[in[1]]);
        }
        std::vector<char> used(m, 0);
        std::vector<Sub> kept;
        double left = 0;
        for (std::size_t k = 0; k < m; ++k) {
            if (used[k]) continue;
            Loop l;
            std::size_t c = k;
            while (!used[c]) {
                used[c] = 1;
                l.push_back(parts[c]);
                c = next[c];
            }
            if (c != k) return -1;
            const double area = LoopArea(l);
            if (area <= Tol() * Tol()) continue;
            left += area;
            Sub s;
            s.type = sub.type;
            s.mark = sub.mark;
            s.borderFlagC = sub.borderFlagC;
            s.cutFlagC = sub.cutFlagC;
            s.outline = std::move(l);
            kept.push_back(std::move(s));
        }
        if (kept.empty() || left < LoopArea(loop) - Tol()) return -1;
        for (const Loop& c : sub.cutouts) {
            if (c.empty()) continue;
            Sub* host = nullptr;
            for (Sub& s : kept)
                if (PointInLoop(s.outline, c.front().S())) host = &s;
            if (!host) return -1;
            host->cutouts.push_back(c);
        }
        for (const Edge& w : sub.width) PlaceWidth(&kept, w);
        std::vector<Sub*> all;
        for (Sub& s : kept) all.push_back(&s);
        for (const Figure& f : sub.kept) {
            Point2d q;
            Sub* to = f.Anchor(&q) ? SubAt(all, q) : nullptr;
            (to ? to : all.front())->kept.push_back(f);
        }
        added += static_cast<int>(kept.size()) - 1;
        for (Sub& s : kept) result.push_back(std::move(s));
    }
    if (added > 0) p->subs = std::move(result);
    return added;
}


namespace {

// The boundary of two loops that cross each other: each split where it
// crosses the other, the parts of a kept where they lie inside b or
// outside it as aInside says (the same for b's parts), chained into
// loops. False where the loops do not cross, or the parts kept do not
// close into loops one way only.
bool MergeCrossingLoops(const Loop& a, const Loop& b, bool aInside, bool bInside, std::vector<Loop>* out) {
    std::vector<std::vector<Point2d>> atA(a.size()), atB(b.size());
    bool any = false;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j) {
            std::vector<Point2d> hits;
            CarrierHits(a[i], b[j], &hits);
            for (Point2d q : hits) {
                // A crossing closer than the tolerance to an end of either
                // element is taken at that end for both: the element with
                // the end is not split there, so the other split at the
                // crossing itself would leave its part a step short of the
                // end the two are chained at.
                double best = Tol();
                Point2d at = q;
                for (const Point2d& end : {a[i].S(), a[i].E(), b[j].S(), b[j].E()})
                    if (Dist(end, q) < best) {
                        best = Dist(end, q);
                        at = end;
                    }
                q = at;
                atA[i].push_back(q);
                atB[j].push_back(q);
                any = true;
            }
        }
    if (!any) return false;
    auto split = [](const Loop& loop, const std::vector<std::vector<Point2d>>& at) {
        Loop parts;
        for (std::size_t i = 0; i < loop.size(); ++i) SubdivideAt(loop[i], at[i], &parts);
        return parts;
    };
    const Loop partsA = split(a, atA), partsB = split(b, atB);
    // Each part is placed against the other loop as split: a line split at
    // a joint of the other loop just off it runs there, and a part of the
    // other loop between it and the line it was lies on its side.
    std::vector<Edge> kept;
    auto keep = [&](const Loop& parts, const Loop& other, bool inside) {
        for (const Edge& e : parts)
            if (PointInLoop(other, e.geom.PointAt(0.5)) == inside) kept.push_back(e);
    };
    keep(partsA, partsB, aInside);
    keep(partsB, partsA, bInside);
    std::vector<bool> used(kept.size(), false);
    std::size_t left = kept.size();
    // Where the loops touch at a point (a circle's cap on a line), two ways
    // go on from it: the one turning furthest towards a's inside is taken,
    // as TraceLoops keeps the interior on the left, so that the figures
    // meeting there at a point are loops of their own.
    const double inward = LoopArea(a) > 0 ? 1 : -1;
    while (left > 0) {
        std::size_t start = 0;
        while (used[start]) ++start;
        Loop loop{kept[start]};
        used[start] = true;
        --left;
        while (!Near(loop.back().E(), loop.front().S())) {
            std::size_t next = kept.size(), back = kept.size();
            double bestTurn = -10;
            const Vector2d din = TangentEnd(loop.back());
            for (std::size_t k = 0; k < kept.size(); ++k)
                if (!used[k] && Near(kept[k].S(), loop.back().E())) {
                    const Vector2d dout = TangentStart(kept[k]);
                    const double turn = inward * std::atan2(Cross(din, dout), Dot(din, dout));
                    // Straight back only where nothing else goes on.
                    if (std::fabs(turn) > kPi - 1e-7)
                        back = k;
                    else if (turn > bestTurn)
                        bestTurn = turn, next = k;
                }
            if (next == kept.size()) next = back;
            if (next == kept.size()) return false;
            used[next] = true;
            --left;
            loop.push_back(kept[next]);
        }
        out->push_back(std::move(loop));
    }
    return true;
}

// Whether the two loops cross (any of their elements' carriers meet on both).
bool LoopsCross(const Loop& a, const Loop& b) {
    for (const Edge& x : a)
        for (const Edge& y : b) {
            std::vector<Point2d> hits;
            CarrierHits(x, y, &hits);
            if (!hits.empty()) return true;
        }
    return false;
}

}  // namespace

int UniteMeetingCutOuts(Piece* p) {
    int merged = 0;
    for (Sub& sub : p->subs) {
        bool again = true;
        while (again) {
            again = false;
            for (std::size_t i = 0; i < sub.cutouts.size() && !again; ++i)
                for (std::size_t j = i + 1; j < sub.cutouts.size() && !again; ++j) {
                    if (!LoopsCross(sub.cutouts[i], sub.cutouts[j])) continue;
                    Loop b = sub.cutouts[j];
                    if ((LoopArea(b) > 0) != (LoopArea(sub.cutouts[i]) > 0)) b = Reversed(b);
                    std::vector<Loop> loops;
                    if (!MergeCrossingLoops(sub.cutouts[i], b, false, false, &loops) || loops.size() != 1) return -1;
                    sub.cutouts[i] = std::move(loops[0]);
                    sub.cutouts.erase(sub.cutouts.begin() + static_cast<std::ptrdiff_t>(j));
                    ++merged;
                    again = true;
                }
        }
    }
    return merged;
}

namespace {

// Whether some point of the cut-out lies outside the outline by more than
// the coordinate tolerance. Each element is split where it meets the
// outline, and the ends and middles of the parts are tried: the deepest
// point past a line is a corner or the middle of an arc's part there.
bool CutOutReachesPast(const Loop& outline, const Loop& cutout) {
    auto past = [&](const Point2d& q) {
        if (PointInLoop(outline, q)) return false;
        for (const Edge& e : outline)
            if (e.geom.Distance(q) <= Tol()) return false;
        return true;
    };
    for (const Edge& c : cutout) {
        std::vector<Point2d> hits;
        for (const Edge& e : outline) CarrierHits(c, e, &hits);
        Loop parts;
        SubdivideAt(c, hits, &parts);
        for (const Edge& part : parts)
            if (past(part.S()) || past(part.geom.PointAt(0.5))) return true;
    }
    return false;
}

// The cut-outs crossing their sub-figure's outline taken into it; with
// pastOnly only those reaching outside it by more than the tolerance. With
// inParts material left in several loops is kept, each loop a sub-figure
// of its own holding the cut-outs, widths and figures that lie on it.
int OpenCutOuts(Piece* p, bool pastOnly, bool inParts = false) {
    int opened = 0;
    for (std::size_t s = 0; s < p->subs.size(); ++s)
        for (std::size_t i = 0; i < p->subs[s].cutouts.size();) {
            Sub& sub = p->subs[s];
            if (!LoopsCross(sub.outline, sub.cutouts[i]) ||
                (pastOnly && !CutOutReachesPast(sub.outline, sub.cutouts[i]))) {
                ++i;
                continue;
            }
            Loop hole = sub.cutouts[i];
            if ((LoopArea(hole) > 0) == (LoopArea(sub.outline) > 0)) hole = Reversed(hole);
            std::vector<Loop> loops;
            if (!MergeCrossingLoops(sub.outline, hole, false, true, &loops) || loops.empty() ||
                (!inParts && loops.size() != 1))
                return -1;
            sub.cutouts.erase(sub.cutouts.begin() + static_cast<std::ptrdiff_t>(i));
            ++opened;
            if (loops.size() == 1) {
                sub.outline = std::move(loops[0]);
                continue;
            }
            // Each loop is material of its own, drawn the outline's way:
            // one drawn the other way would be a hole in none of them.
            std::vector<Sub> parts;
            for (Loop& l : loops) {
                if ((LoopArea(l) > 0) != (LoopArea(sub.outline) > 0)) return -1;
                Sub part;
                part.type = sub.type;
                part.mark = sub.mark;
                part.borderFlagC = sub.borderFlagC;
                part.cutFlagC = sub.cutFlagC;
                part.outline = std::move(l);
                parts.push_back(std::move(part));
            }
            for (const Loop& c : sub.cutouts) {
                Sub* host = nullptr;
                for (Sub& part : parts)
                    if (!c.empty() && PointInLoop(part.outline, c.front().S())) host = &part;
                if (!host) return -1;
                host->cutouts.push_back(c);
            }
            for (const Edge& w : sub.width) PlaceWidth(&parts, w);
            std::vector<Sub*> all;
            for (Sub& part : parts) all.push_back(&part);
            for (const Figure& f : sub.kept) {
                Point2d q;
                Sub* to = f.Anchor(&q) ? SubAt(all, q) : nullptr;
                (to ? to : all.front())->kept.push_back(f);
            }
            p->subs[s] = std::move(parts[0]);
            p->subs.insert(p->subs.begin() + static_cast<std::ptrdiff_t>(s) + 1,
                           std::make_move_iterator(parts.begin() + 1), std::make_move_iterator(parts.end()));
            i = 0;
        }
    return opened;
}

}  // namespace

int OpenCutOutsCrossingOutline(Piece* p) { return OpenCutOuts(p, false); }

int OpenCutOutsReachingPastOutline(Piece* p) { return OpenCutOuts(p, true); }

bool CutOutReachesPastOutline(const Loop& outline, const Loop& cutout) { return CutOutReachesPast(outline, cutout); }

int OpenCutOutsReachingPastOutlineInParts(Piece* p) { return OpenCutOuts(p, true, true); }

int OpenCutOutsCrossingOutlineInParts(Piece* p) { return OpenCutOuts(p, false, true); }

std::vector<Point2d> LoopCrossings(const Loop& a, const Loop& b) {
    std::vector<Point2d> out;
    for (const Edge& x : a)
        for (const Edge& y : b) {
            std::vector<Point2d> hits;
            CarrierHits(x, y, &hits);
            for (const Point2d& q : hits) {
                bool known = false;
                for (const Point2d& k : out) known = known || Near(k, q);
                if (!known) out.push_back(q);
            }
        }
    return out;
}

}  // namespace fold_detail
