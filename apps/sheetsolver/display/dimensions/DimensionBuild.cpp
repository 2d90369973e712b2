// DimensionSet: the builders of linear, angular and radial dimensions and
// of notes, from picks on the part and a point for the text.
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "apps/sheetsolver/display/dimensions/DimensionSet.h"
#include "apps/sheetsolver/display/hidden/HiddenLineWindow.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/ToleranceSet.h"

namespace sheetdisplay {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kFlangeType = 9;
constexpr int kBendType = 11;

Vector3d V(const Point3d& p) { return Vector3d(p.x(), p.y(), p.z()); }

// Fetched at each call instead of being kept, so the comparisons below follow the tolerance set
// that is current at that moment.
const ToleranceSet& Tol() { return CurrentToleranceSet(); }
bool IsZero(const Vector3d& v) { return Tol().EqualVectors3d(&v, nullptr) != 0; }
bool Same(const Point3d& a, const Point3d& b) { return Tol().EqualPoints3d(&a, &b) != 0; }
bool SameDirection(const Vector3d& a, const Vector3d& b) { return Tol().EqualVectors3d(&a, &b) != 0; }

// A frame with its origin, unit normal and x direction, and the point and
// vector operations of its plane z = 0.
struct Frame {
    Space space;
    Frame() = default;
    Frame(const Point3d& o, const Vector3d& n, const Vector3d* x) { Define(o, n, x); }
    // x may be null; the direction the space then settles on is read back through X().
    void Define(const Point3d& o, const Vector3d& n, const Vector3d* x) { space.Define(&o, &n, x); }
    // Drops the point perpendicularly onto the plane: with origin (0, 0, 5) and normal (0, 0, 1),
    // the point (2, 3, 9) becomes (2, 3, 5).
    Point3d Project(const Point3d& p) const {
        const Point3d q = space.ToLocal(p);
        return space.ToGlobal(Point3d(q.x(), q.y(), 0.0));
    }
    // The result is shorter than v when v leans out of the plane and zero when v runs along the
    // normal, so callers test it before making it a unit vector.
    Vector3d ProjectVector(const Vector3d& v) const {
        const Vector3d q = space.VectorToLocal(v);
        return space.VectorToGlobal(Vector3d(q.x(), q.y(), 0.0));
    }
    Point3d Local(const Point3d& p) const { return space.ToLocal(p); }
    Point3d Global(const Point3d& p) const { return space.ToGlobal(p); }
    Vector3d Normal() const { return space.ZAxis(); }
    Vector3d X() const { return space.XAxis(); }
    Vector3d Y() const { return space.YAxis(); }
    Transform3d ToGlobalTransform() const { return Transform3d(space.Return(), 0); }
    // The quarter turn anticlockwise of a direction in the plane.
    Vector3d QuarterTurn(const Vector3d& d) const {
        // In local coordinates (x, y) becomes (-y, x), so the x direction turns into the y
        // direction. Seen from the other side the turn is reversed, which is why the builders
        // settle the side of the normal before they use it.
        const Vector3d q = space.VectorToLocal(d);
        return Unit3d(space.VectorToGlobal(Vector3d(-q.y(), q.x(), 0.0)));
    }
};

// The values of one flange or bend, copied out of its record. An id of 0 means that nothing was
// read; the other fields then hold their defaults.
struct FaceRecord {
    std::int32_t id = 0;
    int type = 0;
    int side = 0;
    std::uint32_t parent = 0, child = 0;
    double radius = 0.0, angle = 0.0;
    Point3d origin;
    Vector3d normal{0, 0, 1}, x{1, 0, 0};
};

// Copies what the builders need, so that no handle stays open after the call. A null database, an
// id of 0 or less and a failed open all give the default record rather than an error.
FaceRecord ReadFace(ModelDb* db, std::int32_t id) {
    FaceRecord f;
    if (!db || id <= 0) return f;
    FlangeHandle h(db, id);
    if (h.Id() <= 0) return f;
    f.id = h.Id();
    f.type = h.Buffer().Type();
    f.side = h.Buffer().FoldState();
    f.parent = h.Buffer().Parent();
    f.child = h.Buffer().Child();
    h.Buffer().GetBendValues(&f.radius, &f.angle, nullptr);
    Space s;
    h.GetFrame(&s, nullptr, &f.origin, &f.normal, &f.x);
    // Offsets such as normal * thickness rely on unit length.
    f.normal = Unit3d(f.normal);
    return f;
}

// The bend angle, kept on the bend's child flange.
double ChildAngle(ModelDb* db, const FaceRecord& bend) {
    // Without a child flange the bend's own angle is all there is.
    if (!bend.child) return bend.angle;
    return ReadFace(db, static_cast<std::int32_t>(bend.child)).angle;
}

// Tells whether the stored radius holds for the picked element. Where this is false the builders
// correct the radius by the sheet thickness.
bool OnOuterFace(ModelDb* db, std::int32_t element) {
    return db->FindAncestorFigure(1, element, 14, nullptr) > 0 || db->FindAncestorFigure(1, element, 16, nullptr) > 0;
}

// A bend in any other fold state is handled as a plain face.
bool IsFoldedBend(const FaceRecord& f) { return f.type == kBendType && f.side == 0; }

// Screen right: x > 0, or x = 0 and y > 0.
bool PointsLeft(const HiddenLineWindow* w, const Vector3d& d) {
    // Without a window no direction is ever turned round.
    if (!w) return false;
    const double x = Dot3d(d, w->ViewX()), y = Dot3d(d, w->ViewY());
    // Callers negate a direction for which this is true, so that text along it reads to the right,
    // or upwards where it is vertical on the screen. A direction straight along the line of sight
    // gives false and stays as it is.
    return x < 0 || (x == 0 && y < 0);
}

// True when the view looks along a model axis, in either sense.
bool StandardView(const Vector3d& z) {
    const Vector3d axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3d& a : axes)
        if (SameDirection(z, a)) return true;
    return false;
}

// Where two lines of a plane meet (in the frame's plane); false when parallel.
bool Meet(const Frame& S, const Point3d& p1, const Vector3d& d1, const Point3d& p2, const Vector3d& d2, Point3d* out) {
    // Solves a + u * s = b + v * r for s, ignoring local z. With a = (0, 0), u = (1, 0), b = (3,
    // -2) and v = (0, 1), det is 1 and s is 3, so the lines meet at (3, 0).
    const Point3d a = S.Local(p1), b = S.Local(p2);
    const Vector3d u = S.space.VectorToLocal(d1), v = S.space.VectorToLocal(d2);
    const double det = u.x() * v.y() - u.y() * v.x();
    // The limit grows with the lengths of the directions, so long vectors do not make nearly
    // parallel lines pass.
    if (std::fabs(det) < 1e-12 * std::max(1.0, u.Length() * v.Length())) return false;
    const double s = ((b.x() - a.x()) * v.y() - (b.y() - a.y()) * v.x()) / det;
    *out = S.Global(Point3d(a.x() + u.x() * s, a.y() + u.y() * s, 0.0));
    return true;
}

// Leaves a gap of 1.5 * b at the measured point and runs 2 * b past the dimension line: from 0 to
// 10 with b = 1 it is drawn from 1.5 to 12. Null when both points coincide, as there is no
// direction to draw in.
std::unique_ptr<Polyline3d> ExtensionLine(const Point3d& from, const Point3d& to, double b) {
    const Vector3d e = V(to - from);
    if (IsZero(e)) return nullptr;
    const Vector3d u = Unit3d(e);
    auto line = std::make_unique<Polyline3d>(1);
    const Transform3d identity;
    const Point3d anchor = from + u * (1.5 * b), end = to + u * (2 * b);
    line->AddPoint(anchor.x(), anchor.y(), anchor.z(), 1.0, identity);
    line->AddPoint(anchor.x(), anchor.y(), anchor.z(), 1.0, identity);
    line->AddPoint(end.x(), end.y(), end.z(), 1.0, identity);
    return line;
}

std::unique_ptr<PlacedPolyline3d> Arrow(const Frame& S, int kind, double a, double b, const Point3d& tip,
                                        const Point3d& to) {
    const Transform3d t = S.ToGlobalTransform();
    // Both points are handed over in the coordinates of S, together with the transform that takes
    // them back to the model.
    const Point3d tipLocal = S.Local(tip), toLocal = S.Local(to);
    auto arrow = std::make_unique<PlacedPolyline3d>(&tipLocal, kind, a, b, 1.0, &t, 0);
    arrow->AddPoint(toLocal.x(), toLocal.y(), toLocal.z(), 1.0, t);
    return arrow;
}

// The corner is the lower left one and becomes the origin of the text plane. With a scale of 1 the
// position and size stay as given, whether or not that plane is the identity.
std::unique_ptr<DimTextList> OneText(const Point3d& corner, const Vector3d& normal, const Vector3d& x, double w,
                                     double h, const std::string& value) {
    const Frame f(corner, normal, &x);
    const Transform3d t = f.ToGlobalTransform();
    DimText text(corner, w, h, 0.0, 0, 0, 1, 1.0, &t, 1);
    text.Append(value.c_str());
    auto list = std::make_unique<DimTextList>();
    list->push_back(std::move(text));
    return list;
}

}  // namespace

// Lays a note out in a plane facing the view, or in the model's xy plane without a window. A null
// or empty string returns 0 and leaves the text untouched.
int DimensionSet::MakeNoteText(DimText* text, const char* string, const Point3d& position, double width,
                               double height) {
    if (!text || !string || !*string) return 0;
    const Vector3d X = window_ ? window_->ViewX() : Vector3d(1, 0, 0);
    const Vector3d Z = window_ ? Unit3d(window_->ViewZ()) : Vector3d(0, 0, 1);
    // A width of 0 asks for an estimate of one height per character: "ABC" at height 2 gets a
    // width of 6.
    if (Tol().EqualCoord(width, 0.0)) width = static_cast<double>(std::strlen(string)) * height;
    const Frame f(position, Z, &X);
    const Transform3d t = f.ToGlobalTransform();
    text->ReleaseChars();
    *text = DimText(position, width, height, 0.0, 0, 0, 1, 1.0, &t, 1);
    // Has to follow the assignment, which replaces the whole text by one with no characters and a
    // note flag of 0.
    text->Append(string);
    return 1;
}

// Dimensions the radius of a folded bend. It works in the plane through the pick across the bend
// axis, puts the arrow tip on the circle along the line through centre and text, then shifts the
// text until text and leader have room. The item is assigned at the end only, so a return of 0
// leaves it as it was.
int DimensionSet::BuildRadius(RadiusDimGraphic* item, std::int32_t element, const Point3d& pick, Point3d textPick,
                              double w, double h, double a, double b) {
    ModelDb* db = model_ ? model_->ModelDb() : nullptr;
    if (!item || !db) return 0;
    const FaceRecord bend = ReadFace(db, db->OwningFlange(1, element, nullptr));
    if (!IsFoldedBend(bend)) return 0;
    double R = bend.radius;
    const double A = ChildAngle(db, bend);
    if (Tol().EqualAngle(A, 0.0)) return 0;
    const Point3d P0 = bend.origin;
    Vector3d U = bend.normal;
    const Vector3d Vx = bend.x;
    Frame S(pick, U, &Vx);
    // Away from the outer face the thickness comes off for a positive angle and is added
    // otherwise: radius 3 and thickness 1 give 2 or 4.
    if (!OnOuterFace(db, element)) R = A <= 0 ? R + model_->Thickness() : R - model_->Thickness();
    if (Tol().EqualCoord(R, 0.0)) return 0;
    const Vector3d Z = window_ ? Unit3d(window_->ViewZ()) : Vector3d(0, 0, 1);
    const double d = -Dot3d(U, Z);
    // Slides the text point along the line of sight into the plane, so that it stays where the
    // user sees it. With U = Z, the plane at height 0 and the point at height 5, d is -1 and the
    // shift is -5. When the plane is seen edge-on there is no such point, and the projection below
    // has to do.
    if (!Tol().EqualCoord(d, 0.0)) textPick = textPick + Z * (Dot3d(U, V(textPick - pick)) / d);
    const Point3d Q = S.Project(P0), T = S.Project(textPick);
    // A text on the centre gives the leader no direction.
    if (Same(Q, T)) return 0;
    Vector3d dh = Unit3d(V(T - Q));
    // From here dh is the reading direction of the text, which may point from the text back to the
    // centre.
    if (PointsLeft(window_, dh)) dh = -dh;
    // Puts the normal on the viewer's side so that the text is not mirrored. The frame must
    // follow, as the quarter turn and the arrow use it; the plane itself is the same, so Q and T
    // remain valid.
    if (Angle3d(-Z, U) < kPi / 2) {
        U = -U;
        S.Define(pick, U, &Vx);
    }
    const Point3d P1 = Q + dh * R, P2 = Q - dh * R;
    Point3d Pa = P1;
    Entity3d picked;
    const bool isArc = db->ReadElementEntity3d(&picked, element, 0, nullptr) && picked.Type() >= 3 && picked.Type() <= 5;
    const bool on1 = isArc && picked.IsPointOn(P1) > 0, on2 = isArc && picked.IsPointOn(P2) > 0;
    // If exactly one end of the diameter lies on the picked arc, the tip goes there. With both or
    // neither, distance decides.
    if (on1 != on2) {
        Pa = on1 ? P1 : P2;
    } else {
        // The side of the pick; for a bend beyond half a turn the side of the text.
        const Point3d& ref = std::fabs(A) <= kPi ? pick : T;
        Pa = Distance3d(P2, ref) < Distance3d(P1, ref) ? P2 : P1;
    }
    double value = R;
    int precision = 4;
    const double f = UnitsFactor();
    // Lengths show four decimals in model units and two once converted.
    if (std::fabs(f - 1.0) >= Tol().Coord()) value = R * f, precision = 2;
    const std::string textValue = FormatValue(value, precision, "R");
    if (Tol().EqualCoord(w, 0.0)) w = static_cast<double>(textValue.size()) * h;

    Point3d TP = T;
    const Vector3d e = Unit3d(V(Pa - T));
    // Room for a gap, the text and a leader of 2 * a. With h = 4, w = 10 and a = 3 it is 17.
    const double L = h / 4 + w + 2 * a;
    Point3d LE(0, 0, 0);
    // The text stays inside the circle if its start does and the radius takes it with both gaps:
    // for the numbers above, from a radius of 18.
    if (Distance3d(TP, Q) < R && h / 4 + L <= R) {
        const double m = 2 * a + h / 4;
        const Point3d E = TP + dh * (h / 2 + w);
        const double tp = Distance3d(TP, Pa);
        if (tp < R && tp > m && Distance3d(E, Q) < R && Distance3d(E, Pa) < R)
            LE = SameDirection(e, dh) ? TP + dh * (h / 4 + w) : TP - dh * (h / 4);
        else
            LE = TP + dh * (h / 4 + w);
    } else if (SameDirection(e, dh)) {
        // The tip lies too close for text and leader, so the text moves back from it by L. With
        // the tip at 10 the text starts at -7 and ends at 3, and the leader runs from 4 to 10,
        // just 2 * a.
        if (!SameDirection(Unit3d(V(Pa - (TP + dh * L))), e)) TP = Pa - dh * L;
        LE = TP + dh * (h / 4 + w);
    } else {
        // Here the text lies on the far side of the tip and is pushed outwards until a leader of 2
        // * a and the gap fit between them.
        if (Distance3d(TP, Pa) < 2 * a + h / 4) TP = Pa + dh * (2 * a + h / 4);
        LE = TP - dh * (h / 4);
    }
    if (Distance3d(TP, LE) < h / 4 && SameDirection(dh, e)) LE = LE + e * (h / 4 + w);
    // TP was on the leader's line; half a height down makes it the lower left corner of a text
    // centred on that line.
    TP = TP - S.QuarterTurn(dh) * (h / 2);

    *item = RadiusDimGraphic(Q, OneText(TP, U, dh, w, h, textValue), Arrow(S, 1, a, b, Pa, LE), nullptr, 1.0,
                             nullptr, 1);
    return 1;
}

// Dimensions the distance between two picks along a direction. It settles the plane first, then
// the measured point of each element, then the dimension line through the text point. The plane
// may change on the way, so the order of these steps matters. The item is written only on success.
int DimensionSet::BuildLinear(DimGraphic* item, std::int32_t element1, std::int32_t element2, const Point3d& pick1,
                              const Point3d& pick2, const Vector3d& direction, Point3d textPick, double w, double h,
                              double a, double b) {
    ModelDb* db = model_ ? model_->ModelDb() : nullptr;
    if (!item || !db) return 0;
    const FaceRecord F1 = ReadFace(db, db->OwningFlange(1, element1, nullptr));
    if (!F1.id) return 0;
    // Not checked: without a second face the record has type 0, and the second pick itself is
    // measured.
    const FaceRecord F2 = ReadFace(db, db->OwningFlange(1, element2, nullptr));
    const double t = model_->Thickness();
    Vector3d n = F1.normal;
    Vector3d xh = F1.x;
    Frame S(pick1, n, &xh);
    const Vector3d Z = window_ ? Unit3d(window_->ViewZ()) : Vector3d(0, 0, 1);
    const bool standard = StandardView(Z);
    auto faceViewer = [&](Vector3d& normal) {
        if (Angle3d(-Z, normal) < kPi / 2) normal = -normal;
    };
    // Looking along a model axis, the dimension lies in the view plane whatever the slope of the
    // picked face.
    if (standard) {
        n = Z;
        S.Define(pick1, n, nullptr);
        xh = S.X();
    } else if (Angle3d(-Z, n) < kPi / 2) {
        n = -n;
        S.Define(pick1, n, &xh);
    }
    // No direction given: measure across the x direction of the plane.
    Vector3d d = IsZero(direction) ? Cross3d(n, xh) : direction;
    d = Unit3d(d);
    if (PointsLeft(window_, d)) d = -d;

    // What is measured on one side. R stays 0 for a plain face, which later steps use as the mark
    // for one. If sharp is set, the point is where the tangents at T1 and T2 meet.
    struct Ref {
        Point3d point;
        double R = 0.0;
        bool sharp = false;
        Point3d T1, T2;
    };
    // For a bend this also projects the shared direction d into the current plane, so a call can
    // change what the next one sees.
    auto refOf = [&](const FaceRecord& F, std::int32_t element, const Point3d& pick, Ref* out) {
        out->R = 0.0;
        if (!IsFoldedBend(F)) {
            out->point = S.Project(pick);
            return true;
        }
        d = S.ProjectVector(d);
        if (IsZero(d)) return false;
        d = Unit3d(d);
        double R = F.radius;
        const double A = ChildAngle(db, F);
        const Point3d Q0 = S.Project(F.origin), Pp = S.Project(pick);
        if (!OnOuterFace(db, element)) R = A > 0 ? R - t : R + t;
        out->R = R;
        if (Same(Q0, Pp)) {
            out->point = pick;
        } else if (std::fabs(A) > kPi / 2 - Tol().Coord()) {
            // From about a quarter turn on, the bend is measured at its outermost point along d,
            // on the side of the pick. Beyond half a turn the choice is reversed: with 200 degrees
            // and the minus point nearer, the plus point is taken.
            const Point3d plus = Q0 + d * R, minus = Q0 - d * R;
            const bool minusNearer = Distance3d(minus, Pp) < Distance3d(plus, Pp);
            const bool farther = std::fabs(A) > kPi;
            out->point = (minusNearer != farther) ? minus : plus;
        } else {
            // A flatter bend is measured at the virtual corner of its two flanges. The tangent
            // points lie R from the axis against each normal; for normals 60 degrees apart and R =
            // 10 the corner is 10 / cos 30, about 11.55, from the axis. A negative angle bends the
            // other way, so the normals are turned first.
            Vector3d Np = ReadFace(db, static_cast<std::int32_t>(F.parent)).normal;
            Vector3d Nc = ReadFace(db, static_cast<std::int32_t>(F.child)).normal;
            if (A < 0) Np = -Np, Nc = -Nc;
            out->T1 = S.Project(F.origin - Nc * R);
            out->T2 = S.Project(F.origin - Np * R);
            Point3d sharp;
            if (Meet(S, out->T2, Cross3d(n, Np), out->T1, Cross3d(n, Nc), &sharp)) {
                out->point = sharp;
                out->sharp = true;
            } else {
                out->point = out->T1;
            }
        }
        return true;
    };
    Ref r1, r2;
    if (!refOf(F1, element1, pick1, &r1)) return 0;
    // A plain first face gives way to a bend on the second: the plane becomes the one across that
    // bend's axis. This must happen before the second point is worked out.
    if (r1.R == 0.0 && IsFoldedBend(F2)) {
        Vector3d n2 = F2.normal;
        faceViewer(n2);
        n = n2;
        S.Define(pick1, n, &F2.x);
        d = S.ProjectVector(d);
        if (IsZero(d)) return 0;
    }
    if (!refOf(F2, element2, pick2, &r2)) return 0;
    if (r1.R == 0.0 && r2.R == 0.0) {
        if (!standard) {
            Entity3d e1, e2;
            const bool line1 = db->ReadElementEntity3d(&e1, element1, 0, nullptr) && e1.Type() == 2;
            const bool line2 = db->ReadElementEntity3d(&e2, element2, 0, nullptr) && e2.Type() == 2;
            if (line1) {
                // With one edge known, the plane is taken across it.
                n = *e1.Direction();
                if (line2 && AreParallel3d(*e1.Direction(), *e2.Direction())) {
                    Vector3d v = V(*e2.StartPoint() - *e1.StartPoint());
                    // Edges that share a start point give no offset there, so the other end is
                    // tried.
                    if (Same(*e2.StartPoint(), *e1.StartPoint())) v = V(*e2.EndPoint() - *e1.StartPoint());
                    if (!IsZero(v) && !AreParallel3d(v, n)) {
                        // Parallel edges span the plane themselves, and d becomes the direction
                        // across them. For edges along x at y = 0 and y = 5, n points along z and
                        // d along y. The second line needs the new n, so the order counts.
                        n = Cross3d(n, v);
                        d = Cross3d(n, *e2.Direction());
                    }
                }
            } else if (line2) {
                n = *e2.Direction();
            } else {
                // In an oblique view nothing but a straight edge can fix the plane.
                return 0;
            }
        }
        S.Define(pick1, n, nullptr);
        // Kept whole, because the fallback below needs the direction as it was before the
        // projection.
        const Vector3d measured = d;
        d = S.ProjectVector(measured);
        if (IsZero(d)) {
            // The direction runs along the plane's normal: the plane is
            // taken through the two picks instead.
            const Vector3d v = V(pick2 - pick1);
            if (IsZero(v)) return 0;
            // The cross product vanishes when the picks lie along the measured direction, so the
            // face normal stands in.
            n = AreParallel3d(v, measured) ? F1.normal : Cross3d(v, measured);
            faceViewer(n);
            S.Define(pick1, n, nullptr);
            d = S.ProjectVector(measured);
            if (IsZero(d)) return 0;
        }
        d = Unit3d(d);
        if (PointsLeft(window_, d)) d = -d;
        n = Unit3d(n);
        faceViewer(n);
        S.Define(pick1, n, &d);
        xh = S.X();
        // The plane has changed since these points were found, so they are projected again.
        r1.point = S.Project(pick1);
        r2.point = S.Project(pick2);
    }
    n = S.Normal();
    const double e = -Dot3d(n, Z);
    // Slides the text point along the line of sight into the plane, as in BuildRadius.
    if (!Tol().EqualCoord(e, 0.0)) textPick = textPick + Z * (Dot3d(n, V(textPick - pick1)) / e);
    textPick = S.Project(textPick);
    if (!IsZero(d) && Same(r1.point, r2.point)) return 0;
    d = Unit3d(S.ProjectVector(d));
    // Signed distances from the text to the two feet on the dimension line, the text being at 0.
    // Only the part along d counts, so an offset across it does not enter the value.
    const double u1 = Dot3d(V(r1.point - textPick), d), u2 = Dot3d(V(r2.point - textPick), d);
    const Point3d E1 = textPick + d * u1, E2 = textPick + d * u2;
    const double L = Distance3d(E1, E2);
    if (Tol().EqualCoord(L, 0.0)) return 0;
    double value = L;
    int precision = 4;
    const double f = UnitsFactor();
    if (std::fabs(f - 1.0) >= Tol().Coord()) value = L * f, precision = 2;
    const std::string textValue = FormatValue(value, precision, "");
    if (Tol().EqualCoord(w, 0.0)) w = static_cast<double>(textValue.size()) * h;
    const double uMin = std::min(u1, u2), uMax = std::max(u1, u2);
    // El and Er are ordered along d for the arrows and the text. The extension lines keep to E1
    // and E2, since they belong to their own measured points.
    const Point3d El = u1 <= u2 ? E1 : E2, Er = u1 <= u2 ? E2 : E1;
    Point3d Pt = textPick, Ll, Lr;
    if (uMax < 0) {
        // The text lies beyond the right end, so the right arrow's line reaches out to it.
        Lr = textPick;
        Ll = El - d * (2 * a);
        Pt = textPick + d * (h / 4);
    } else if (uMin < 0) {
        // The text point lies between the ends. If the right end is nearer than h / 2 + w, that is
        // 12 for h = 4 and w = 10, the text goes outside on the right; otherwise it stays and the
        // lines stop h / 4 short of it.
        if (uMax < h / 2 + w) {
            Lr = Er + d * (2 * a);
            Ll = El - d * (2 * a);
            Pt = Lr + d * (h / 4);
        } else {
            Lr = Pt + d * (h / 4 + w);
            Ll = Pt - d * (h / 4);
        }
    } else if (uMin < 2 * a + w + h / 4) {
        // Left of both ends but too close: the text is pushed out. With uMin = 5, a = 3, w = 10
        // and h = 4 the line ends at -1 and the text runs from -12 to -2.
        Lr = Er + d * (2 * a);
        Ll = El - d * (2 * a);
        Pt = Ll - d * (h / 4 + w);
    } else {
        Lr = Er + d * (2 * a);
        Ll = Pt + d * (h / 4 + w);
    }
    // Centres the text's height on the dimension line, as its position is the lower left corner.
    Pt = Pt - S.QuarterTurn(d) * (h / 2);

    auto extension = [&](const Ref& r, const Point3d& foot) {
        std::unique_ptr<Polyline3d> line = ExtensionLine(r.point, foot, b);
        // A virtual corner lies off the sheet, so two more strokes lead to it, each starting 1.5 *
        // b before its tangent point.
        if (line && r.sharp) {
            const Transform3d identity;
            for (const Point3d& from : {r.T2, r.T1}) {
                const Vector3d u = V(r.point - from);
                if (IsZero(u)) continue;
                const Point3d s = from - Unit3d(u) * (1.5 * b);
                line->AddPoint(s.x(), s.y(), s.z(), 1.0, identity);
                line->AddPoint(r.point.x(), r.point.y(), r.point.z(), 1.0, identity);
            }
        }
        return line;
    };
    *item = DimGraphic(OneText(Pt, n, d, w, h, textValue), extension(r1, E1), extension(r2, E2),
                       Arrow(S, 1, a, b, El, Ll), Arrow(S, 1, a, b, Er, Lr), 1);
    return 1;
}

// Dimensions an angle, either of one folded bend between its parent and child flange (element2 is
// 0) or between two faces. Both cases come down to two legs and two picks; from there the legs'
// traces in the plane across both faces give the vertex, and the text point gives the arc's
// radius. The item is written only on success.
int DimensionSet::BuildAngle(AngleDimGraphic* item, std::int32_t element1, std::int32_t element2, Point3d pick1,
                             Point3d pick2, Point3d textPick, double w, double h, double a, double b) {
    ModelDb* db = model_ ? model_->ModelDb() : nullptr;
    if (!item || !db) return 0;
    const FaceRecord F1 = ReadFace(db, db->OwningFlange(1, element1, nullptr));
    if (!F1.id) return 0;
    double R = 0.0, s = 1.0;
    Point3d P0;
    FaceRecord leg1, leg2;
    if (IsFoldedBend(F1) && element2 == 0) {
        R = F1.radius;
        const double A = ChildAngle(db, F1);
        s = A < 0 ? -1.0 : 1.0;
        P0 = F1.origin;
        leg1 = ReadFace(db, static_cast<std::int32_t>(F1.parent));
        leg2 = ReadFace(db, static_cast<std::int32_t>(F1.child));
        if (!leg1.id || !leg2.id) return 0;
        // Away from the outer face the measured surfaces lie one thickness further along the
        // normals, so the leg origins move together with the radius.
        if (!OnOuterFace(db, element1)) {
            const double t = model_->Thickness();
            R = A > 0 ? R - t : R + t;
            leg1.origin = leg1.origin + leg1.normal * t;
            leg2.origin = leg2.origin + leg2.normal * t;
        }
        const Frame child(leg2.origin, leg2.normal, &leg2.x), parent(leg1.origin, leg1.normal, &leg1.x);
        pick2 = child.Project(P0);
        const Vector3d across = Cross3d(leg1.normal, leg2.normal);
        if (IsZero(across)) return 0;
        // Uses the pick as the user gave it, so it must come before pick1 is overwritten with the
        // point on the parent flange.
        const Frame cut(pick1, across, nullptr);
        pick1 = cut.Project(parent.Project(P0));
    } else {
        if (!(F1.type == kFlangeType || (F1.side != 0 && element2 != 0))) return 0;
        leg1 = F1;
        leg2 = ReadFace(db, db->OwningFlange(1, element2, nullptr));
        if (!leg2.id || IsFoldedBend(leg2)) return 0;
    }
    const Vector3d N1 = Unit3d(leg1.normal), N2 = Unit3d(leg2.normal);
    // Parallel faces have no line of intersection and so no vertex.
    if (AreParallel3d(N1, N2)) return 0;
    Vector3d W = Unit3d(Cross3d(N1, N2));
    Frame S(pick1, W, &N1);
    const Vector3d Z = window_ ? Unit3d(window_->ViewZ()) : Vector3d(0, 0, 1);
    const double dz = -Dot3d(W, Z);
    if (!Tol().EqualCoord(dz, 0.0)) textPick = textPick + Z * (Dot3d(W, V(textPick - pick1)) / dz);
    // The directions in which the two faces cut the dimension plane.
    const Vector3d D1 = Cross3d(W, N1), D2 = Cross3d(W, N2);
    pick2 = S.Project(pick2);
    Point3d Vx;
    if (!Meet(S, pick1, D1, pick2, D2, &Vx)) return 0;
    const Point3d T = S.Project(textPick);
    // The dimension arc runs through the text point, so its distance from the vertex is the
    // radius.
    const double rho = Distance3d(T, Vx);
    if (Same(pick1, Vx)) {
        if (R == 0.0) return 0;
        // A point on the vertex gives no leg direction. For a bend the tangent point of the flange
        // replaces it, on the side set by the sign of the angle; for two plain faces R is 0 and
        // the build has failed above.
        pick1 = S.Project(P0) - N1 * (R * s);
    }
    if (Same(pick2, Vx)) {
        if (R == 0.0) return 0;
        pick2 = S.Project(P0) - N2 * (R * s);
    }
    if (Tol().EqualCoord(rho, 0.0)) return 0;
    Vector3d U1 = Unit3d(V(pick1 - Vx)), U2 = Unit3d(V(pick2 - Vx));
    Point3d A1 = Vx + U1 * rho, A2 = Vx + U2 * rho;
    double theta = Angle3d(U1, U2);
    // The middle of the arc about the vertex, turning from U1 towards U2.
    auto turn = [&](const Vector3d& from, const Vector3d& towards, double angle) {
        Vector3d axis = Cross3d(from, towards);
        // Equal or opposite directions leave the axis open, so the plane's normal is used.
        if (IsZero(axis)) axis = W;
        axis = Unit3d(axis);
        // Rotation of a vector that is perpendicular to the axis, so no term along the axis is
        // needed: (1, 0, 0) turned towards (0, 1, 0) by 90 degrees gives (0, 1, 0).
        return from * std::cos(angle) + Cross3d(axis, from) * std::sin(angle);
    };
    Point3d M = Vx + turn(U1, U2, theta / 2) * rho;
    // The text runs along the tangent at the middle of the arc, turned to read to the right.
    Vector3d th = Cross3d(W, V(M - Vx));
    if (PointsLeft(window_, th)) th = -th;
    th = Unit3d(th);
    if (Angle3d(-Z, W) < kPi / 2) {
        W = -W;
        S.Define(pick1, W, &N1);
    }
    Frame text(T, W, &th);
    const Vector3d yh = text.Y();
    // Angles are degrees whatever the length units.
    std::string value = FormatValue(theta * 180.0 / kPi, 3, "");
    // Remembered because w is overwritten here, yet must be estimated again if the value changes
    // below.
    const bool widthAsked = Tol().EqualCoord(w, 0.0);
    if (widthAsked) w = static_cast<double>(value.size()) * h;
    if (text.Local(A2).x() < text.Local(A1).x()) {
        std::swap(A1, A2);
        std::swap(pick1, pick2);
        std::swap(U1, U2);
    }
    Entity3d arc;
    arc.SetArcByEnds(A1, Vx, A2, 3);
    if (arc.IsPointOn(T) <= 0) {
        // The text lies outside the smaller arc, so the larger one is dimensioned: 60 degrees
        // become 300, and the middle moves to the opposite side of the vertex.
        theta = 2 * kPi - theta;
        M = Vx - V(M - Vx);
        arc.SetArcByEnds(A1, Vx, A2, 4);
        value = FormatValue(theta * 180.0 / kPi, 3, "");
        if (widthAsked) w = static_cast<double>(value.size()) * h;
    }
    const Vector3d mh = Unit3d(V(M - Vx));
    // Lifts the text line a third of its height off the arc; mh is taken before, from the true
    // middle.
    M = M + mh * (h / 3);
    Point3d X1, X2;
    if (!Meet(S, M, th, pick1, D1, &X1) || !Meet(S, M, th, pick2, D2, &X2)) X1 = X2 = M;
    if (text.Local(X2).x() < text.Local(X1).x()) std::swap(X1, X2);
    const double Dx = Distance3d(X1, X2);
    double g = 0.0;
    // Half the angle taken up by the text, plus that of an arrow. With rho = 10, w = 10 and b = 5
    // both are 30 degrees, so the arc must exceed 120. The guard keeps asin within its range.
    if (w / 2 < rho && b < rho) g = std::asin(w / (2 * rho)) + std::asin(b / rho);
    const bool fits = (Dx > w || theta > kPi) && w / 2 < rho && theta / 2 > g;
    Point3d corner;
    int kind = 1;
    Point3d end1, end2;
    // A point of the dimension circle at an angle from a direction, turning
    // towards (or away from) another.
    auto onCircle = [&](const Vector3d& from, const Vector3d& towards, double angle) {
        return Vx + turn(from, towards, angle) * rho;
    };
    if (fits) {
        corner = X1 + th * ((Dx - w) / 2) - yh * (h / 2);
        // The arrow lines start at the ends of the arc and stop g short of its middle, leaving the
        // text free.
        end1 = onCircle(mh, U1, g);
        end2 = onCircle(mh, U2, g);
    } else {
        corner = M - th * (w / 2);
        // With no room inside, the arrow lines run outwards from the ends, away from the middle.
        // Their angle is asin(a / rho), 30 degrees for a = 5 and rho = 10, or 45 degrees when the
        // arc is too small for that.
        double tail = kPi / 4;
        if (rho > a) tail = std::asin(a / rho), kind = 4;
        end1 = onCircle(U1, -mh, tail);
        end2 = onCircle(U2, -mh, tail);
    }
    double signedRho = rho;
    // A negative radius records that the way from the middle to A1 runs anticlockwise about W.
    if (SameDirection(W, Unit3d(Cross3d(V(M - Vx), V(A1 - Vx))))) signedRho = -rho;
    // The centre goes in as local coordinates with this placement, so that the constructor also
    // derives the normal W from it. The other pieces are already placed.
    const Transform3d place = S.ToGlobalTransform();
    *item = AngleDimGraphic(S.Local(Vx), OneText(corner, W, th, w, h, value), ExtensionLine(pick1, A1, b),
                            ExtensionLine(pick2, A2, b), signedRho, Arrow(S, kind, a, b, A1, end1),
                            Arrow(S, kind, a, b, A2, end2), 1.0, &place, 1);
    return 1;
}

}  // namespace sheetdisplay
