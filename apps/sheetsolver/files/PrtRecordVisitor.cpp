/*
 * Turns walked elements into float records, passing positions and lengths through the unit
 * converter first. Without grouping, VisitElement hands each entity straight to WriteElement. With
 * grouping, BeginFigure opens a collector for a border or contour, VisitElement fills it, and
 * EndFigure either gets one pattern record through RecognisePattern or writes the collected
 * elements singly. The shape tests add their record only after their last check, so a refusal
 * leaves nothing behind and the fallback cannot duplicate geometry. Recognition depends on the
 * order and direction of the elements round the contour.
 */
#include "apps/sheetsolver/files/PrtRecordVisitor.h"

#include <cmath>
#include <numbers>

#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/EntityAttributes.h"
#include "lib/geometry/ToleranceSet.h"

namespace sheetfiles {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

bool IsLine(const Entity2d& e) { return e.Type() == EntityTypes::LINE; }
// The range test relies on the arc types being numbered together, from ARC_LP to ARC_EP.
bool IsArc(const Entity2d& e) { return e.Type() >= EntityTypes::ARC_LP && e.Type() <= EntityTypes::ARC_EP; }

// Missing points fall back instead of failing: the start to the origin, the end and centre to the
// start. An entity without a centre therefore has radius 0.
Point2d Start(const Entity2d& e) { return e.StartPoint() ? *e.StartPoint() : Point2d(0, 0); }
Point2d End(const Entity2d& e) { return e.EndPoint() ? *e.EndPoint() : Start(e); }
Point2d Centre(const Entity2d& e) { return e.Center() ? *e.Center() : Start(e); }
double Dist(const Point2d& a, const Point2d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }
double Radius(const Entity2d& e) { return Dist(Start(e), Centre(e)); }

// A zero-length line gives (0, 0), which avoids dividing by zero and makes LineDistance return 0
// for every point.
Vector2d Direction(const Entity2d& line) {
    const Point2d s = Start(line), e = End(line);
    const double len = Dist(s, e);
    if (len == 0.0) return {0.0, 0.0};
    return {(e.x() - s.x()) / len, (e.y() - s.y()) / len};
}
double AngleOf(double x, double y) { return std::atan2(y, x); }
// Distance from a point to the infinite line through l.
double LineDistance(const Entity2d& l, const Point2d& p) {
    const Vector2d d = Direction(l);
    const Point2d s = Start(l);
    return std::fabs(-d.y() * (p.x() - s.x()) + d.x() * (p.y() - s.y()));
}
const ToleranceSet& Tol() { return CurrentToleranceSet(); }
bool Equal(double a, double b) { return Tol().EqualCoord(a, b) != 0; }
bool SamePoint(const Point2d& a, const Point2d& b) { return Tol().EqualPoints2d(&a, &b) != 0; }
bool Parallel(const Entity2d& a, const Entity2d& b) { return Tol().Parallel2d(Direction(a), Direction(b)) != 0; }
bool Perpendicular(const Entity2d& a, const Entity2d& b) {
    return Tol().Perpendicular2d(Direction(a), Direction(b)) != 0;
}

}  // namespace

// The pointers are kept, not copied, so all three objects must outlive the visitor. The converter
// is read at each record, so its units and origin must be set before the walk starts.
PrtRecordVisitor::PrtRecordVisitor(ModelDb* db, prt::CamPartWriter* out, const PrtUnitConverter* units, int group)
    : db_(db), out_(out), units_(units), group_(group) {
    Reset(kEntity | kElements | kBeginFigure | kEndFigure);
}

// Values narrow to float only here, after the geometry has been worked out in double.
void PrtRecordVisitor::Add(int kind, std::uint16_t attr, const Point2d& at, std::initializer_list<double> values) {
    std::vector<float> v;
    for (double d : values) v.push_back(static_cast<float>(d));
    out_->Add(kind, attr, static_cast<float>(at.x()), static_cast<float>(at.y()), v);
}

void PrtRecordVisitor::WriteElement(const Entity2d& e, int contourFlag) {
    const std::uint16_t solid = contourFlag ? 0 : prt::kAttrLoose;
    switch (e.Type()) {
    case EntityTypes::LINE: {
        const Point2d s = units_->ToFile(Start(e)), t = units_->ToFile(End(e));
        const bool styled = e.Style() != static_cast<std::int32_t>(LineStyle::SOLID);
        // A style other than SOLID overrides the contour flag. The end is stored as an offset from
        // the start: at factor 1 and origin (0, 0), a line from (1, 2) to (4, 6) is placed at (1,
        // 2) with 3 and 4.
        Add(prt::kLine, styled ? prt::kAttrStyled : solid, s, {t.x() - s.x(), t.y() - s.y(), 0.0, 0.0});
        break;
    }
    case EntityTypes::ARC_LP:
    case EntityTypes::ARC_GP:
    case EntityTypes::ARC_EP: {
        const Point2d c = units_->ToFile(Centre(e)), s = units_->ToFile(Start(e));
        const double dx = s.x() - c.x(), dy = s.y() - c.y();
        double start = (dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dy, dx);
        // Brings the start angle into one positive turn: a start straight below the centre gives
        // -pi/2 from atan2 and is written as 3pi/2. The sweep keeps its sign.
        if (dy < 0.0) start += kTwoPi;
        Add(prt::kArc, solid, c, {units_->Scale(Radius(e)), start, e.Angle(), 0.0, 0.0});
        break;
    }
    case EntityTypes::CIRCLE:
        Add(prt::kCircle, 0, units_->ToFile(Centre(e)), {units_->Scale(Radius(e))});
        break;
    case EntityTypes::POINT:
        Add(prt::kPoint, prt::kAttrPoint, units_->ToFile(Start(e)), {});
        break;
    default:
        break;
    }
}

int PrtRecordVisitor::BeginFigure(ModelDb*, std::int32_t, FigureRecord* record, int) {
    // With grouping off no collector is ever made, so VisitElement writes directly and EndFigure
    // does nothing.
    if (!group_) return 2;
    const int type = record ? record->Type() : 0;
    if (type == kFigureBorderOuter || type == kFigureContour) {
        collector_ = std::make_unique<std::vector<Entity2d>>();
        contourFlag_ = type == kFigureContour ? 1 : 0;
        return 2;
    }
    if (type == kFigureWidth) return 1;
    return 2;
}

int PrtRecordVisitor::VisitElement(ModelDb*, std::int32_t id, ElementRecord*, void* entity, int) {
    // Noted before the null check, so an id that came without an entity also counts as written and
    // a later pass skips it.
    written_.insert(id);
    if (!entity) return 2;
    const auto& e = *static_cast<const Entity2d*>(entity);
    if (group_ && collector_)
        collector_->push_back(e);
    else
        WriteElement(e, contourFlag_);
    return 2;
}

int PrtRecordVisitor::EndFigure(ModelDb*, std::int32_t, FigureRecord* record, int) {
    if (!group_ || !collector_) return 2;
    // A nonzero code means the pattern record is already in the output; zero means the elements
    // still have to be written.
    patternCode_ = RecognisePattern(*collector_, contourFlag_);
    if (patternCode_ == 0) {
        for (const Entity2d& e : *collector_) WriteElement(e, 1);
        if (!collector_->empty() && collector_->back().Type() == EntityTypes::CIRCLE) patternCode_ = kFigureCircle;
    }
    if (patternCode_ != 0 && record) {
        std::uint32_t id = record->Id();
        int reversed = record->Reversed(), flagC = record->FlagC();
        // Id, reversed and flagC are read back first, so that only the figure type changes.
        record->Set(id, patternCode_, reversed, flagC);
        SetResult(1);
    }
    patternCode_ = 0;
    collector_.reset();
    return 2;
}

// Only contours are matched; a border returns 0 and is written element by element. Figures
// starting with an arc are passed on rotated to start with a line, which keeps the order round the
// loop.
int PrtRecordVisitor::RecognisePattern(const std::vector<Entity2d>& e, int contourFlag) {
    patternCode_ = 0;
    if (!contourFlag) return 0;
    if (e.size() == 2) {
        if (IsLine(e[0]) && IsArc(e[1])) return SingleD(e[0], e[1]) ? kFigureSingleD : 0;
        if (IsArc(e[0]) && IsLine(e[1])) return SingleD(e[1], e[0]) ? kFigureSingleD : 0;
        return 0;
    }
    if (e.size() != 4) return 0;
    const int t1 = e[1].Type(), t3 = e[3].Type();
    if (IsLine(e[0])) {
        if (IsLine(e[1]) && IsLine(e[2]) && IsLine(e[3])) return FourLines(e) ? kFigureRectangle : 0;
        if (!IsLine(e[2])) return 0;
        if (t1 == EntityTypes::ARC_LP && t3 == EntityTypes::ARC_LP)
            return DoubleD(e[0], e[1], e[2], e[3], true) ? kFigureDoubleD : 0;
        if (t1 == EntityTypes::ARC_EP && t3 == EntityTypes::ARC_EP)
            return Obround(e[0], e[1], e[2], e[3], true) ? kFigureObround : 0;
        return 0;
    }
    if (!IsArc(e[0])) return 0;
    if (IsLine(e[1]) && IsLine(e[3]) && IsArc(e[2])) {
        if (e[0].Type() == EntityTypes::ARC_EP && e[2].Type() == EntityTypes::ARC_EP)
            return Obround(e[1], e[2], e[3], e[0], true) ? kFigureObround : 0;
        return DoubleD(e[1], e[2], e[3], e[0], true) ? kFigureDoubleD : 0;
    }
    if (IsArc(e[1]) && IsArc(e[2]) && IsArc(e[3])) return ArcSlot(e) ? kFigureArcSlot : 0;
    return 0;
}

bool PrtRecordVisitor::FourLines(const std::vector<Entity2d>& e) {
    // All four corners square: two right angles alone make a trapezoid or a kite.
    if (!Perpendicular(e[0], e[1]) || !Perpendicular(e[1], e[2]) || !Perpendicular(e[2], e[3])) return false;
    // Three right angles force the fourth. The longer of sides 0 and 3 gives the angle, side 3 on
    // a tie. Clockwise from (0, 2) through (4, 2), (4, 0) and (0, 0), side 0 is 4 long and side 3
    // is 2, so the record is corner (0, 0), 4 by 2, angle 0.
    const double len0 = Dist(Start(e[0]), End(e[0])), len3 = Dist(Start(e[3]), End(e[3]));
    Point2d corner;
    double longSide, shortSide, angle;
    if (len3 >= len0) {
        corner = End(e[3]);
        longSide = len3;
        shortSide = len0;
        const Vector2d d = Direction(e[3]);
        angle = AngleOf(-d.x(), -d.y());
    } else {
        corner = Start(e[3]);
        longSide = len0;
        shortSide = len3;
        const Vector2d d = Direction(e[0]);
        angle = AngleOf(d.x(), d.y());
    }
    Add(prt::kRectangle, 0, units_->ToFile(corner), {units_->Scale(longSide), units_->Scale(shortSide), angle});
    return true;
}

bool PrtRecordVisitor::SingleD(const Entity2d& line, const Entity2d& arc) {
    const Vector2d d = Direction(line);
    const Point2d k = Centre(arc), s = Start(line);
    // A positive cross product puts the arc's centre left of the line, and such a figure is
    // refused. For a line from (-3, 4) to (3, 4) and centre (0, 0) it is -4, so the record gets
    // radius 5 and flat distance 4.
    if (-d.y() * (k.x() - s.x()) + d.x() * (k.y() - s.y()) > 0.0) return false;
    Add(prt::kSingleD, 0, units_->ToFile(k),
        {units_->Scale(Radius(arc)), units_->Scale(LineDistance(line, k)), AngleOf(-d.x(), -d.y())});
    return true;
}

bool PrtRecordVisitor::DoubleD(const Entity2d& l1, const Entity2d& a1, const Entity2d& l2, const Entity2d& a2,
                               bool write) {
    if (!Parallel(l1, l2) || !SamePoint(Centre(a1), Centre(a2)) || !Equal(Radius(a1), Radius(a2))) return false;
    const Point2d k1 = Centre(a1), k2 = Centre(a2);
    // Both flats at one distance from the centre; unequal flats are no double-D.
    if (!Equal(LineDistance(l1, k1), LineDistance(l2, k1))) return false;
    if (!write) return true;
    const Point2d mid((k1.x() + k2.x()) / 2, (k1.y() + k2.y()) / 2);
    const Vector2d d = Direction(l1);
    // The second value is half the gap between the flats: flats at y = 3 and y = -3 give 6 / 2 =
    // 3.
    Add(prt::kDoubleD, 0, units_->ToFile(mid),
        {units_->Scale(Radius(a1)), units_->Scale(LineDistance(l1, Start(l2))) / 2, AngleOf(-d.x(), -d.y())});
    return true;
}

bool PrtRecordVisitor::Obround(const Entity2d& l1, const Entity2d& a1, const Entity2d& l2, const Entity2d& a2,
                               bool write) {
    if (!Parallel(l1, l2)) return false;
    const double across = LineDistance(l1, Start(l2));
    const double h = across / 2;
    // Each cap must be a half-width arc, so that it spans the gap between the lines.
    if (!Equal(h, Radius(a1)) || !Equal(h, Radius(a2))) return false;
    if (a1.Angle() * a2.Angle() == 0.0) return false;
    const Point2d k1 = Centre(a1), k2 = Centre(a2);
    if (SamePoint(k1, k2)) return false;
    if (a1.Angle() >= 0.0) return false;
    if (!write) return true;
    const Point2d mid((k1.x() + k2.x()) / 2, (k1.y() + k2.y()) / 2);
    const Vector2d d = Direction(l1);
    // The length runs over both caps: radius 2 with centres 10 apart gives 2 * 2 + 10 = 14, and
    // the width is 4.
    Add(prt::kObround, prt::kAttrOverallLength, units_->ToFile(mid),
        {units_->Scale(2 * Radius(a1) + Dist(k1, k2)), units_->Scale(across), AngleOf(-d.x(), -d.y())});
    return true;
}

bool PrtRecordVisitor::ArcSlot(const std::vector<Entity2d>& in) {
    if (!SamePoint(Centre(in[0]), Centre(in[2]))) return false;
    std::vector<Entity2d> e = in;
    if (SamePoint(Centre(in[1]), Centre(in[3]))) e = {in[1], in[2], in[3], in[0]};
    const double r0 = Radius(e[0]), r1 = Radius(e[1]), r2 = Radius(e[2]), r3 = Radius(e[3]);
    // The caps must fill the gap between the two concentric arcs: radii 8 and 12 need caps of
    // radius 2.
    const double h = std::fabs(r0 - r2) / 2;
    if (!Equal(h, r1) || !Equal(h, r3) || !Equal(r1, r3) || e[1].Angle() >= 0.0) return false;
    // The roles come from the original order. The cap following the inner arc ends the sweep and
    // the other one starts it, so the result does not depend on which arc the contour begins with.
    const bool innerFirst = Radius(in[2]) > Radius(in[0]);
    const Entity2d& inner = innerFirst ? in[0] : in[2];
    const Entity2d& cap1 = innerFirst ? in[1] : in[3];
    const Entity2d& cap2 = innerFirst ? in[3] : in[1];
    const Point2d k = Centre(inner), c1 = Centre(cap1), c2 = Centre(cap2);
    const double start = AngleOf(c2.x() - k.x(), c2.y() - k.y());
    double sweep = AngleOf(c1.x() - k.x(), c1.y() - k.y()) - start;
    // Crossing the negative x axis makes the difference negative: from 170 to -170 degrees it is
    // -340, and a full turn makes it 20.
    if (sweep < 0.0) sweep += kTwoPi;
    // Written as the centre line's radius, start, sweep and full width; arcs of 8 and 12 with caps
    // of 2 give radius 10 and width 4.
    Add(prt::kArcSlot, 0, units_->ToFile(k),
        {units_->Scale(Dist(k, c1)), start, sweep, units_->Scale(2 * Radius(cap1))});
    return true;
}

}  // namespace sheetfiles
