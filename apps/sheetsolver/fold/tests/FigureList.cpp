/*
 * Turns the figures of one flange into plain entries and comparable text, and draws extra figures
 * into a pattern under test. ListFigures sends a visitor through the model's walk; the visitor
 * keeps a stack of open figures, so an element or nested figure is credited to the innermost one.
 * Signature flattens the entries to sorted lines, so the order in which figures were walked does
 * not matter. The two Add functions share one template that finds the insertion place and computes
 * the geometry; they differ in the callbacks, which write 2D or 3D elements into whichever figure
 * is open at that moment.
 */
#include "apps/sheetsolver/fold/tests/FigureList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"

namespace foldtest {

namespace {

class Lister : public ModelVisitor {
public:
    explicit Lister(std::vector<FigureEntry>* out) : out_(out) {
        Reset(kEntity | kElements | kBeginFigure | kEndFigure);
    }
    int BeginFigure(ModelDb*, std::int32_t, FigureRecord* r, int) override {
        // Must run before the push below, while open_ still ends at the enclosing figure.
        if (!open_.empty()) ++(*out_)[open_.back()].items;
        FigureEntry e;
        e.type = r->Type();
        e.path = (open_.empty() ? std::string() : (*out_)[open_.back()].path + "/") + std::to_string(e.type);
        out_->push_back(e);
        open_.push_back(out_->size() - 1);
        return 2;
    }
    int EndFigure(ModelDb*, std::int32_t, FigureRecord*, int) override {
        if (!open_.empty()) open_.pop_back();
        return 2;
    }
    int VisitElement(ModelDb*, std::int32_t, ElementRecord*, void* entity, int) override {
        if (open_.empty() || !entity) return 2;
        FigureEntry& f = (*out_)[open_.back()];
        ++f.items;
        const Entity2d& g = *static_cast<const Entity2d*>(entity);
        if (g.Type() == Entity2d::POINT) {
            if (g.StartPoint()) f.points.push_back(*g.StartPoint());
            return 2;
        }
        if (!g.StartPoint()) return 2;
        // An element without an end point becomes a segment of zero length at its start.
        f.segments.push_back({*g.StartPoint(), g.EndPoint() ? *g.EndPoint() : *g.StartPoint()});
        if (Entity2d::IsArc(g.Type())) {
            ++f.arcs;
            // Absolute values, so that arcs running opposite ways do not cancel out.
            f.sweep += std::fabs(g.Angle());
        }
        return 2;
    }

private:
    std::vector<FigureEntry>* out_;
    // Indexes into *out_ rather than pointers, because push_back may move the entries.
    std::vector<std::size_t> open_;
};

std::string Num(double v) {
    char b[40];
    // A value such as -1e-9 would print as "-0.000000" and differ as text from "0.000000", so
    // whatever rounds to zero is printed as plain zero.
    std::snprintf(b, sizeof b, "%.6f", std::fabs(v) < 5e-7 ? 0.0 : v);
    return b;
}

}  // namespace

// Gives the type next to last in the path, or 0 for an outermost figure. For "10/16/18/21" cut is
// 8 and before is 5, so the text taken is "18/21"; stoi stops at the slash and returns 18.
int FigureEntry::Parent() const {
    const std::size_t cut = path.rfind('/');
    if (cut == std::string::npos) return 0;
    const std::size_t before = path.rfind('/', cut - 1);
    return std::stoi(path.substr(before == std::string::npos ? 0 : before + 1, cut));
}

std::vector<FigureEntry> ListFigures(ModelDb& flat, std::int32_t flange) {
    std::vector<FigureEntry> out;
    Lister lister(&out);
    std::int32_t el = 0, fig = 0, fl = 0;
    // The caller's current element, figure and flange are saved here and put back after the walk.
    flat.GetCurrent(&el, &fig, &fl, 1);
    flat.WalkFlange(&lister, flange, flange, 2);
    flat.SetCurrent(&el, &fig, &fl);
    return out;
}

// Segments keep their direction and their order within a figure, so the same loop started at
// another corner gives another text. Arc count and sweep are not part of it: compare those fields
// separately where curvature matters.
std::vector<std::string> Signature(const std::vector<FigureEntry>& figures) {
    std::vector<std::string> out;
    for (const FigureEntry& f : figures) {
        if (f.type == 16 && f.items == 0) continue;
        std::string s = f.path + ":";
        for (const Point2d& p : f.points) s += " p(" + Num(p.x()) + "," + Num(p.y()) + ")";
        for (const auto& [a, b] : f.segments)
            s += " (" + Num(a.x()) + "," + Num(a.y()) + ")-(" + Num(b.x()) + "," + Num(b.y()) + ")";
        out.push_back(s);
    }
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

// The slot and the texts through the given element writers.
template <class LineFn, class DotFn>
void SlotAndTexts(ModelDb& db, std::int32_t flange, const Point2d& c, double len, double r, int n, LineFn line,
                  DotFn dot) {
    constexpr double kPi = 3.14159265358979323846;
    // The flange's first sub-figure and its CUT_OT, found along the chains
    // (records freed by earlier edits are no figures of it).
    std::int32_t sub = 0, cut = 0;
    {
        FlangeHandle f(&db, flange);
        EntityRef item = f.Buffer().FirstFigure();
        // The guard ends the search if the chain runs in a circle.
        for (int guard = 0; item.Table() == 2 && item.Index() != 0 && !sub && guard < 10000; ++guard) {
            FigureHandle h(&db, item.Id());
            if (h.Id() <= 0) break;
            if (h.Buffer().Type() == 10 || h.Buffer().Type() == 12) sub = item.Id();
            item = h.Buffer().Next();
        }
    }
    if (sub) {
        FigureHandle s(&db, sub);
        EntityRef item = s.Buffer().FirstItem();
        // Figures and elements are mixed in this chain, so each link is followed through the
        // handle type of its own table.
        for (int guard = 0; item.Index() != 0 && !cut && guard < 10000; ++guard) {
            if (item.Table() == 2) {
                FigureHandle h(&db, item.Id());
                if (h.Id() <= 0) break;
                if (h.Buffer().Type() == 16) cut = item.Id();
                item = h.Buffer().Next();
            } else if (item.Table() == 1) {
                ElementHandle h(&db, item.Id());
                if (h.Id() <= 0) break;
                item = h.Buffer().Next();
            } else {
                break;
            }
        }
    }
    // Without both figures nothing is added, and the caller gets no sign of it.
    if (!sub || !cut) return;
    // Leaves the new figure open: what is written next lands in it until the matching Flush(2).
    auto figure = [&](int t) {
        db.Append(2);
        const int flagC = 1;
        db.Cursor()->GetFigureBuffer()->SetFields(nullptr, &t, nullptr, &flagC);
    };
    const Point2d right(c.x() + len, c.y());
    // Goes clockwise through half a turn from the angle `from`. With n = 6 each piece covers 30
    // degrees. n must be at least 1, or the figure stays empty and the slot has gaps at its ends.
    auto half = [&](const Point2d& m, double from) {
        figure(21);
        for (int i = 0; i < n; ++i) {
            const double a0 = from - kPi * i / n, a1 = from - kPi * (i + 1) / n;
            line(Point2d(m.x() + r * std::cos(a0), m.y() + r * std::sin(a0)),
                 Point2d(m.x() + r * std::cos(a1), m.y() + r * std::sin(a1)));
        }
        db.Flush(2);
    };
    db.ReadLast(2, cut);
    figure(18);
    // The four parts follow each other end to start. For c (5,5), len 6, r 2: top line (5,7) to
    // (11,7), right half down to (11,3), bottom line back to (5,3), left half up to (5,7). The
    // texts then go to (8,9) and (8,1).
    line(Point2d(c.x(), c.y() + r), Point2d(right.x(), right.y() + r));
    half(right, kPi / 2);
    line(Point2d(right.x(), right.y() - r), Point2d(c.x(), c.y() - r));
    half(c, -kPi / 2);
    db.Flush(2);
    db.ReadLast(2, sub);
    figure(19);
    dot(Point2d(c.x() + len / 2, c.y() + 2 * r));
    db.Flush(2);
    db.ReadLast(4, flange);
    figure(19);
    dot(Point2d(c.x() + len / 2, c.y() - 2 * r));
    db.Flush(2);
    db.Read(4, flange);
    db.Flush(4);
}

}  // namespace

void AddSlotAndTexts(ModelDb& flat, std::int32_t flange, const Point2d& c, double len, double r, int n) {
    SlotAndTexts(
        flat, flange, c, len, r, n,
        [&](const Point2d& a, const Point2d& b) {
            Entity2d e;
            e.SetLine(a, b);
            e.SetLayer(4);
            // The slot's edges get point mode 1, the text points below 0.
            flat.AddElement2d(e, 1, 1);
        },
        [&](const Point2d& p) {
            Entity2d e;
            e.SetPoint(p);
            flat.AddElement2d(e, 0, 1);
        });
}

void AddSlotAndTexts3d(ModelDb& model, std::int32_t flange, const Point2d& c, double len, double r, int n) {
    SlotAndTexts(
        model, flange, c, len, r, n,
        [&](const Point2d& a, const Point2d& b) {
            Entity3d e;
            e.SetLine(Point3d(a.x(), a.y(), 0), Point3d(b.x(), b.y(), 0));
            model.AddElement3d(e, 1, 1);
        },
        [&](const Point2d& p) {
            Entity3d e;
            e.SetPoint(Point3d(p.x(), p.y(), 0));
            model.AddElement3d(e, 0, 1);
        });
}

}  // namespace foldtest
