// The wireframe text writer.
#include "apps/import/readers/ImpOut.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <vector>

#include "apps/import/readers/FigGeomList.h"
#include "apps/import/readers/ImpLayerMap.h"
#include "lib/prtfile/CamPartFile.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpError.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"

namespace imp {

namespace {

// Writes the lines and arcs of an imported drawing to a file, either as text records or as a
// packed binary part, with lengths converted from the drawing's units. SetResult has to come
// before Write, because it supplies the geometry list, the layer map and the conversion. Write
// resets the counters, builds the whole content in memory through WriteText or WriteBinary, and
// only then touches the target. Both builders walk the list through its own cursor, so each walk
// begins with a rewind. A missing layer map counts as every layer on.
void Append(std::string& s, double v) {
    char buf[64];
    // to_chars ignores the locale, so the decimal mark is a point everywhere; 0.5 is appended as a
    // space and 0.500000.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    s.push_back(' ');
    s.append(buf, r.ptr);
}

// One line or arc held back until its chain is complete, with lengths converted and the sweep made
// non-negative.
struct Element {
    bool arc;
    Point3d a;     // line start, arc centre
    Vector3d v;    // line displacement, arc normal
    Vector3d sv;   // arc start vector
    double radius, sweep;
};

// The records, appended to the text written so far.
void AppendLineRecord(std::string& s, int type, const Point3d& start, const Vector3d& d) {
    // The second triple is a displacement, not an end point: a line from (1, 0, 0) to (3, 0, 0) is
    // written with 1 0 0 and then 2 0 0, each with six decimals.
    s += std::to_string(type);
    for (double v : {start.x(), start.y(), start.z(), d.x(), d.y(), d.z()}) Append(s, v);
    s.push_back('\n');
}

void AppendArcRecord(std::string& s, int type, const Point3d& c, const Vector3d& n, const Vector3d& sv,
                     double radius, double sweep) {
    s += std::to_string(type);
    for (double v : {c.x(), c.y(), c.z(), n.x(), n.y(), n.z(), sv.x(), sv.y(), sv.z(), radius, sweep}) Append(s, v);
    s.push_back('\n');
}

}  // namespace

std::string FormatLineRecord(int type, const Point3d& start, const Vector3d& d) {
    std::string s;
    AppendLineRecord(s, type, start, d);
    return s;
}

std::string FormatArcRecord(int type, const Point3d& c, const Vector3d& n, const Vector3d& sv, double radius,
                            double sweep) {
    std::string s;
    AppendArcRecord(s, type, c, n, sv, radius, sweep);
    return s;
}

ImpOut::ImpOut(std::string path, int mode, int grouping) : path_(std::move(path)), mode_(mode), grouping_(grouping) {}

// The copied result still points to the caller's geometry list, so that list must live until Write
// has run.
void ImpOut::SetResult(const ImpResult& result) {
    result_ = result;
    // Every unit of the drawing reaches inches; a units word not set yet is
    // taken as inches already.
    const int from = (result.units >= 0 && result.units < kUnitCount) ? result.units : 0;
    conversion_.Set(from, 0);
}

// Collects elements chain by chain, because a record's type depends on whether another element
// follows it, and writes each chain when it ends.
std::string ImpOut::WriteText() {
    std::string out;
    GeomList* list = result_.geometry;
    // The empty text is still written by Write, so a drawing without geometry gives an empty file.
    if (!list || list->GetCount() == 0) return out;
    // A sweep within the angle tolerance of a full turn already counts as a circle.
    const double fullTurn = 2.0 * std::numbers::pi - AngleTolerance();
    std::vector<Element> chain;
    // Writes the collected chain and empties it. Roles come from the elements actually kept, so
    // three lines get types 3, 4, 5 and two get 3, 5. On an empty chain it does nothing, which
    // lets the callers flush freely.
    auto flush = [&] {
        const std::size_t n = chain.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Element& e = chain[i];
            // 0 alone, 1 first, 2 inside, 3 last.
            const int role = n == 1 ? 0 : (i == 0 ? 1 : (i + 1 == n ? 3 : 2));
            if (!e.arc) {
                static const int kLine[] = {1, 3, 4, 5};
                AppendLineRecord(out, kLine[role], e.a, e.v);
            } else if (e.sweep < fullTurn) {
                static const int kArc[] = {2, 6, 7, 8};
                AppendArcRecord(out, kArc[role], e.a, e.v, e.sv, e.radius, e.sweep);
            } else {
                // Two half turns; inside a chain both halves keep it whole.
                static const int kFirstHalf[] = {2, 6, 7, 7};
                // A circle on its own gives types 2 and 2, one that opens a chain 6 and 7, one
                // that closes it 7 and 8. The second half begins opposite the first, hence the
                // negated start vector.
                static const int kSecondHalf[] = {2, 7, 7, 8};
                AppendArcRecord(out, kFirstHalf[role], e.a, e.v, e.sv, e.radius, std::numbers::pi);
                AppendArcRecord(out, kSecondHalf[role], e.a, e.v, -e.sv, e.radius, std::numbers::pi);
                // The circle has produced two records; the common increment below counts the other
                // one.
                ++records_;
            }
            ++records_;
        }
        chain.clear();
    };
    list->Rewind();
    for (int k = list->NextElement(0); k != GDONE; k = list->NextElement(0)) {
        // The text form has no record for points, so those on visible layers are only counted.
        if (k == GSINGLE_POINT && (!result_.layers || result_.layers->IsOn(static_cast<std::uint32_t>(list->GetL()))))
            ++pointsLeftOut_;
        if (k != GLINE && k != GARC) continue;
        const int code = list->ChainPosition();
        // Ends a previous chain that had no closing element, so that it does not run into this
        // one. The chain position is obeyed even when the element itself is dropped below;
        // otherwise hiding the last element of a chain would join it to the next.
        if (code == CHAIN_FIRST) flush();
        const bool on = !result_.layers || result_.layers->IsOn(static_cast<std::uint32_t>(list->GetL()));
        if (k == GLINE) {
            std::unique_ptr<Line3d> line(list->MakeLine3d());
            Point3d s = line->StartPoint();
            Vector3d d = line->Vect();
            conversion_.ConvertPoint(s);
            conversion_.ConvertPoint(d);
            // A line without length would give a record without direction, so it is dropped and
            // its neighbours' roles close the gap.
            if (on && !(d.x() == 0.0 && d.y() == 0.0 && d.z() == 0.0)) chain.push_back({false, s, d, {}, 0, 0});
        } else {
            std::unique_ptr<Arc3d> arc(list->MakeArc3d());
            Point3d c = arc->Loc();
            Vector3d sv = arc->StartVect();
            conversion_.ConvertPoint(c);
            conversion_.ConvertPoint(sv);
            Vector3d n = arc->Normal();
            n.Normalize();
            double sweep = arc->Angle();
            if (sweep < 0.0) {
                // Turning by -90 degrees about +z is the same as turning by 90 degrees about -z,
                // so the arc is unchanged and the start vector stays valid.
                n = -n;
                sweep = -sweep;
            }
            if (on) chain.push_back({true, c, n, sv, conversion_.Apply(arc->Radius()), sweep});
        }
        if (code == CHAIN_LAST || code == CHAIN_SINGLE) flush();
    }
    // Catches a chain still open when the list ends.
    flush();
    return out;
}

// Reports whether the geometry leaves the plane z = constant set by the first line, arc or point.
// Heights are compared in the list's own units, before conversion.
bool ImpOut::Has3dPatterns(GeomList& list) {
    const double t = CoordTolerance();
    list.Rewind();
    bool first = true;
    double z0 = 0.0;
    for (int k = list.NextElement(0); k != GDONE; k = list.NextElement(0)) {
        if (k != GLINE && k != GARC && k != GSINGLE_POINT) continue;
        const Point3d p = list.GetPoint();
        if (first) {
            z0 = p.z();
            first = false;
        }
        if (std::fabs(p.z() - z0) >= t) return true;
        if (k == GLINE && std::fabs(list.GetSecondPoint().z() - p.z()) >= t) return true;
        if (k == GARC) {
            const Point3d c = list.GetSecondPoint();
            const Vector3d axis = list.ArcAxis();
            const double r = Distance3d(p, c), l = axis.Length();
            // A tilted arc can start at the right height and still leave the plane. The term is
            // the greatest height its circle reaches above the centre, the radius times the sine
            // of the tilt: radius 2 tilted by 30 degrees gives 1.
            if (l > 0 && std::hypot(axis.x() / l * r, axis.y() / l * r) >= t) return true;
        }
    }
    return false;
}

// Builds the part in memory. A flat drawing with grouping on is written as recognised figures,
// anything else element by element; both ways use the three lambdas below for lines, arcs and
// points.
std::vector<std::uint8_t> ImpOut::WriteBinary(int placeAtOrigin) {
    prt::CamPartWriter w(prt::Layout::Import);
    GeomList* list = result_.geometry;
    const double t = CoordTolerance();
    auto conv = [&](double v) { return conversion_.Apply(v); };
    auto on = [&](int key) { return !result_.layers || result_.layers->IsOn(static_cast<std::uint32_t>(key)); };
    if (list && list->GetCount() > 0) {
        // The corners read on the next line are those of the box computed here, so this call comes
        // first.
        list->ComputeExtents(0);
        const Point3d lo = list->GetLocation(), hi = list->GetEnd();
        w.SetExtents(static_cast<float>(conv(hi.x() - lo.x())), static_cast<float>(conv(hi.y() - lo.y())));
        // Subtracted from every position before conversion: with the lower corner at x = 5, a
        // point at x = 7 is stored as 2 units, converted. Displacements, radii and sizes do not
        // need it.
        const Point3d origin = placeAtOrigin ? lo : Point3d();
        auto line = [&](const Point3d& a, const Point3d& b, int s, int sense) {
            const double x = conv(a.x() - origin.x()), y = conv(a.y() - origin.y());
            const double dx = conv(b.x() - a.x()), dy = conv(b.y() - a.y());
            // Measured in the plane after conversion, so a line that runs only in z is dropped as
            // well.
            if (std::hypot(dx, dy) < t) return;
            const std::uint16_t attr = s == 1 ? (sense ? 256 : 0) : 65;
            const float v[] = {static_cast<float>(dx), static_cast<float>(dy), 0.0f, 0.0f};
            w.Add(prt::kLine, attr, static_cast<float>(x), static_cast<float>(y), v);
        };
        auto arc = [&](const Point3d& start, const Vector3d& axis, const Point3d& centre, int sense) {
            const double cx = conv(centre.x() - origin.x()), cy = conv(centre.y() - origin.y());
            const double sx = conv(start.x() - origin.x()), sy = conv(start.y() - origin.y());
            const double r = conv(Distance3d(start, centre));
            if (std::hypot(sx - cx, sy - cy) < t) return;
            // The axis carries two things: its direction is the arc's normal and its length the
            // sweep in radians. The axis (0, 0, -1.5) gives sweep 1.5 and nz = -1, and is stored
            // as a signed sweep of -1.5.
            const double sweep = axis.Length();
            const double nz = sweep > 0 ? axis.z() / sweep : 0.0;
            // A sense of 0 swaps the attribute between the two turning directions.
            const std::uint16_t attr = sense ? (nz <= 0 ? 256 : 0) : (nz > 0 ? 256 : 0);
            const double dx = sx - cx, dy = sy - cy;
            double a0 = (dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dy, dx);
            // atan2 is negative for a start below the centre; a start straight below gives -90
            // degrees, which becomes 270.
            if (dy < 0) a0 += 2 * std::numbers::pi;
            const float v[] = {static_cast<float>(r), static_cast<float>(a0), static_cast<float>(nz * sweep), 0.0f,
                               0.0f};
            w.Add(prt::kArc, attr, static_cast<float>(cx), static_cast<float>(cy), v);
        };
        auto point = [&](const Point3d& p) {
            w.Add(prt::kPoint, prt::kAttrPoint, static_cast<float>(conv(p.x() - origin.x())),
                  static_cast<float>(conv(p.y() - origin.y())));
        };
        const bool flat = !Has3dPatterns(*list);
        if (flat && grouping_) {
            FigGeomList figures;
            figures.BuildFigures(*list);
            figures.RewindFigures();
            for (int kind = figures.NextFigure(0); kind != kFigDone; kind = figures.NextFigure(0)) {
                const ImpFigure& f = figures.Current();
                const auto& run = figures.CurrentPieces();
                if (run.empty()) continue;
                // A recognised shape or polyline is shown or hidden as a whole by the layer of its
                // first piece; loose elements are checked piece by piece further down.
                const bool layerOn = on(run.front().layer);
                const Point3d c = f.centre;
                const float cx = static_cast<float>(conv(c.x() - origin.x())),
                            cy = static_cast<float>(conv(c.y() - origin.y()));
                double first = conv(f.firstSize), second = conv(f.secondSize);
                if (kind == kFigPoint) {
                    point(run.front().start);
                } else if (kind == kFigElements || kind == kFigPolyLine) {
                    if (kind == kFigPolyLine && !layerOn) continue;
                    int sense = 1;
                    if (f.firstSize <= 0) {
                        const int cw = figures.IsClockwise();
                        // The sense follows the winding when the first size is not positive, and a
                        // negative second size inverts it: with sizes 0 and -1 and IsClockwise()
                        // returning 0, the sense is 1.
                        sense = f.secondSize >= 0 ? cw : (cw == 0 ? 1 : 0);
                    }
                    // Taken once from the first piece, so all lines of the run get the same
                    // attribute.
                    const int s = run.front().s;
                    for (const FigGeomList::Piece& p : run) {
                        if (kind == kFigElements && !on(p.layer)) continue;
                        if (p.kind == GLINE) line(p.start, p.end, s, sense);
                        else if (kind == kFigElements && p.kind == GARC) arc(p.start, p.axis, p.centre, sense);
                        else if (kind == kFigElements && p.kind == GSINGLE_POINT) point(p.start);
                    }
                } else if (layerOn) {
                    const float angle = static_cast<float>(figures.Angle());
                    switch (kind) {
                        case kFigCircle: {
                            const float v[] = {static_cast<float>(first)};
                            w.Add(prt::kCircle, 0, cx, cy, v);
                            break;
                        }
                        case kFigRectangle: {
                            float a = angle;
                            // The longer side is stored first. A 2 by 5 rectangle at angle 0
                            // becomes 5 by 2 turned by a quarter, which covers the same area.
                            if (first < second) {
                                std::swap(first, second);
                                a += static_cast<float>(std::numbers::pi / 2);
                            }
                            const float v[] = {static_cast<float>(first), static_cast<float>(second), a};
                            w.Add(prt::kImportRectangle, 0, cx, cy, v);
                            break;
                        }
                        case kFigSingleD:
                        case kFigDoubleD:
                        case kFigObround: {
                            // Only the double D stores half of its second size: 6 is written as 3.
                            const float v[] = {static_cast<float>(first),
                                               static_cast<float>(kind == kFigDoubleD ? second / 2 : second), angle};
                            const int k = kind == kFigSingleD ? prt::kSingleD
                                                              : (kind == kFigDoubleD ? prt::kDoubleD : prt::kObround);
                            w.Add(k, kind == kFigObround ? 1024 : 0, cx, cy, v);
                            break;
                        }
                        case kFigRadiusSlot: {
                            const float v[] = {static_cast<float>(first), angle, static_cast<float>(figures.Sweep()),
                                               static_cast<float>(second)};
                            w.Add(prt::kArcSlot, 0, cx, cy, v);
                            break;
                        }
                        default: break;
                    }
                }
            }
        } else {
            // A flat drawing also comes here when grouping is off, and then needs no warning.
            if (!flat)
                std::fputs("WARNING: Imported file contains 3-D patterns. You may need to delete the 3-D patterns.\n",
                           stdout);
            // The flatness check has moved the list's cursor and may have stopped midway.
            list->Rewind();
            for (int k = list->NextElement(0); k != GDONE; k = list->NextElement(0)) {
                if (k == GSINGLE_ELEMENT || !on(list->GetL())) continue;
                if (k == GLINE) line(list->GetPoint(), list->GetSecondPoint(), list->GetS(), 1);
                if (k == GSINGLE_POINT) point(list->GetPoint());
                if (k == GARC) {
                    const Point3d s = list->GetPoint(), c = list->GetSecondPoint();
                    const Vector3d axis = list->ArcAxis();
                    arc(s, axis, c, 1);
                }
            }
        }
    }
    // Replaces the running tally of the text form with the number of elements the writer holds, so
    // elements dropped as too short are not counted.
    records_ = static_cast<long>(w.Count());
    indexA_ = w.IndexA();
    indexB_ = w.IndexB();
    std::vector<std::uint8_t> bytes;
    w.Pack(bytes);
    return bytes;
}

// Returns an empty string on success, and also when the mode is kNone, which leaves the counters
// of an earlier run untouched; otherwise the message for the user.
std::string ImpOut::Write(int placeAtOrigin) {
    if (mode_ == kNone) return {};
    error_ = 0;
    records_ = 0;
    pointsLeftOut_ = 0;
    std::error_code ec;
    const std::filesystem::path target(path_);
    // A failure names the file and why (a missing folder, a name too long,
    // a full or read-only disk), not the one text for every failure.
    std::string why;
    // A file the user protected stays protected.
    if (std::filesystem::exists(target, ec) && ::access(target.c_str(), W_OK) != 0) {
        error_ = 4;
        why = "cannot write " + target.string() + ": the file is write-protected";
    }
    if (mode_ == kBinary) {
        // The content is built even when the target is protected, so the counters describe the
        // drawing in either case; only the write itself is skipped.
        const std::vector<std::uint8_t> bytes = WriteBinary(placeAtOrigin);
        if (error_ == 0 && !plat::WriteFileAtomic(target, bytes, &why)) error_ = 4;
    } else {
        const std::string text = WriteText();
        if (error_ == 0 && !plat::WriteFileAtomic(target, std::string_view(text), &why)) error_ = 4;
    }
    if (error_ == 0) return {};
    // The specific reason wins; the general text for the error number serves only when no reason
    // was given.
    return error_ == 4 && !why.empty() ? plat::Printable(why) : ImpError("ImpOut", error_).Text();
}

}  // namespace imp
