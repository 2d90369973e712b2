/*
 * Turns IGES entities into elements of a geometry list. ConvertEntity looks an entry up and picks
 * a converter by kind, and converters call back into it for the entities they refer to. They share
 * one parameter reader, so each must read what it needs before converting another entity. Output
 * goes wherever stores_ points: BeginGroup swaps in a private list and annotation drawing,
 * EndGroup merges them into the enclosing stores, once per copy, and DiscardGroup puts the old
 * stores back.
 */
#include "exchange/cadreader/readers/ImpItem.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "exchange/cadreader/annotation/ImpIDim.h"
#include "exchange/cadreader/curves/ConicArc.h"
#include "exchange/cadreader/curves/CylinderWireframe.h"
#include "exchange/cadreader/curves/ParamSpline.h"
#include "exchange/cadreader/curves/RationalBSpline.h"
#include "exchange/cadreader/curves/RevolutionWireframe.h"
#include "exchange/cadreader/readers/ImpBlocks.h"
#include "exchange/floatgeom/Tolerances.h"

namespace cadreader {

using floatgeom::GeomList;
using floatgeom::Point3d;
using floatgeom::Transform3d;

namespace {
// B-spline degrees above this are refused: every point costs the degree
// squared, and no drawing needs more.
constexpr int kMaxDegree = 32;

// The mode of a piece of a chain: the list's first piece opens the chain
// and keeps its end pending, inner pieces go on from the pending end, the
// last one closes it.
int ChainMode(bool first, bool last) {
    // Three pieces get FIRST, INTERIOR and LAST; a lone piece is both first and last and gets
    // SINGLE.
    if (first) return last ? floatgeom::CHAIN_SINGLE : floatgeom::CHAIN_FIRST;
    return last ? floatgeom::CHAIN_LAST : floatgeom::CHAIN_INTERIOR;
}
}  // namespace

ImpItem::ImpItem(IgesParams& reader, const IgesGlobal& global, const IgesEntry& entry, IgesIndex& index,
                 ImpStores* stores)
    : reader_(reader), global_(global), entry_(entry), index_(index), stores_(stores) {
    LoadTransform();
}

// Converters return early with a group open and rely on this to release it, including the
// annotation drawing, which no smart pointer holds.
ImpItem::~ImpItem() { DiscardGroup(); }

void ImpItem::LoadTransform() {
    transform_ = Transform3d();
    if (entry_.matrixPointer != 0) index_.LoadTransform(entry_.matrixPointer, transform_);
}

bool ImpItem::OpenParameters() {
    if (!reader_.Open(entry_.parameterPointer, entry_.parameterLines, entry_.sequence)) return false;
    reader_.Integer();  // the type number
    return true;
}

void ImpItem::SetAttributes(floatgeom::Gbase& element, float width) const {
    element.Set(width, entry_.lineFont, entry_.level, global_.scale, HasTransform() ? &transform_ : nullptr);
}

// Redirects output to a private group; a second call while one is open does nothing. With carry
// the entity's own matrix is set on the group's list, so a caller that applies the matrix itself
// passes false or clears it afterwards.
void ImpItem::BeginGroup(bool carry) {
    if (group_) return;
    index_.Spend(IgesIndex::kGroupCost);
    groupList_ = std::make_unique<GeomList>();
    if (carry && HasTransform()) groupList_->SetMatrix(&transform_);
    groupDrawing_ = stores_->drawing ? NewIgesDrawing() : nullptr;
    group_ = std::make_unique<ImpStores>();
    group_->units = global_.units;
    group_->list = groupList_.get();
    group_->drawing = groupDrawing_;
    group_->levels = stores_->levels;
    // The block table is shared with the enclosing stores, so a record tells by its list pointer
    // which group it belongs to.
    group_->blocks = stores_->blocks;
    saved_ = stores_;
    stores_ = group_.get();
}

void ImpItem::DiscardGroup() {
    if (!group_) return;
    // Restored first, because stores_ points into the group about to be freed. Calling this again
    // without a group is harmless.
    if (saved_) stores_ = saved_;
    saved_ = nullptr;
    group_.reset();
    groupList_.reset();
    FreeIgesDrawing(groupDrawing_);
    groupDrawing_ = nullptr;
}

// Merges one copy of the group into the enclosing stores, with the given placement and scale. The
// group survives unless last is true, so arrays can call this repeatedly. Returns 0 when the merge
// is refused or fails, and 1 when there is no group to merge.
int ImpItem::EndGroup(const Transform3d* t, float scale, bool last) {
    if (!saved_ || saved_ == stores_ || !group_) return 1;
    if (groupDrawing_ && saved_->drawing) MoveIgesAnnotations(*groupDrawing_, *saved_->drawing, t, scale);
    GeomList& target = *saved_->list;
    // Both lists close their pending chain, so the group's first element does not join on to
    // whatever the target drew last.
    groupList_->EndChain();
    target.EndChain();
    const int p = target.GetCount() + 1;
    int result = 1;
    // Charged for each copy: a group of 200 elements placed 50 times asks for 10000 in all.
    if (index_.Spend(groupList_->GetCount())) result = groupList_->AppendTransformed(target, 0, t, scale);
    else result = 0;
    if (ImpBlocks* blocks = saved_->blocks; blocks && blocks->Count() > 0) {
        int n = blocks->Count();
        ImpBlockRecord* r = blocks->At(n);
        if (r && r->list == &target) --n;  // the group's own record, written by its converter
        // Only the group's own records move: a record of an earlier
        // sibling of the enclosing group (or any older one) ends the walk,
        // so each record moves once per level and nothing else is touched.
        for (; n >= 1; --n) {
            r = blocks->At(n);
            if (!r || r->list != groupList_.get()) break;
            // Positions count from 1: with 10 elements in the target before the merge p is 11, and
            // a record starting at 3 now starts at 13. Later copies find no record of this list,
            // so the records stay with the first copy.
            r->list = &target;
            r->first += p - 1;
        }
    }
    if (last) DiscardGroup();
    return result;
}

// Converts the entity at a directory pointer into the current stores. The result is 1 only when
// geometry was made; an unknown pointer, or an entity the index does not let in, gives 0.
int ImpItem::ConvertEntity(std::int32_t pointer) {
    IgesEntry e;
    if (!index_.Find(pointer, e)) return 0;
    if (!index_.Enter(e.sequence)) return 0;
    int result = 0;
    switch (e.kind) {
        case kIgesGeometry: result = ImpIGeom(reader_, global_, e, index_, stores_, floatgeom::CHAIN_SINGLE).Convert(); break;
        case kIgesAssociativity: result = ImpIAsI(reader_, global_, e, index_, stores_).Convert(); break;
        case kIgesAnnotation:
            ImpIDim(reader_, global_, e, index_, stores_).Convert();
            // Annotations go to the drawing, not the list, so a container holding nothing else
            // reports no geometry.
            result = 0;
            break;
        case kIgesDefinition: result = ImpISf(reader_, global_, e, index_, stores_).Convert(); break;
        case kIgesInstance: result = ImpISfi(reader_, global_, e, index_, stores_).Convert(); break;
        default: break;
    }
    // Each Enter that succeeded needs this Leave, so a new case must break out of the switch, not
    // return.
    index_.Leave(e.sequence);
    return result;
}

// ---------------------------------------------------------------- geometry

int ImpIGeom::Convert() {
    // These three types have their own converters and do not receive mode_: each settles the
    // chaining of its pieces itself.
    if (entry_.type == 102) return ImpICcrv(reader_, global_, entry_, index_, stores_).Convert();
    if (entry_.type == 106) return ImpICups(reader_, global_, entry_, index_, stores_).Convert();
    if (entry_.type == 122) return ImpICyl(reader_, global_, entry_, index_, stores_).Convert();
    if (!OpenParameters()) return 0;
    const float width = global_.LineWidth(entry_.lineWeight);
    GeomList& list = List();
    // The result is whether the list grew past this count, so a case that breaks out on bad values
    // reports 0.
    const int n0 = list.GetCount();
    const float tolerance = floatgeom::ImportCurveTolerance;
    auto real = [&] { return static_cast<float>(reader_.Real()); };
    switch (entry_.type) {
        case 100: {
            const float zt = real(), x1 = real(), y1 = real(), x2 = real(), y2 = real(), x3 = real(), y3 = real();
            floatgeom::GeomArc arc(x1, y1, x2, y2, x3, y3, zt);
            // A full circle when the start and the terminate point are the
            // same point; any gap, however short, leaves an arc (an arc of
            // r 100 over 0.0005 degrees ends 0.0009 from its start).
            const double r = std::hypot(double(x2) - x1, double(y2) - y1);
            double sweep = 2 * std::numbers::pi;
            // At r 100 the limit is 0.0001, so a gap of 0.0009 still counts as an arc.
            if (std::hypot(double(x3) - x2, double(y3) - y2) > 1e-6 * std::max(1.0, r)) {
                // The sweep runs counter-clockwise and is brought above 0 and up to a full turn. A
                // start at 90 degrees and an end at 270, which atan2 gives as -90, yield -180 and
                // then 180.
                sweep = std::atan2(double(y3) - y1, double(x3) - x1) - std::atan2(double(y2) - y1, double(x2) - x1);
                while (sweep <= 0.0) sweep += 2 * std::numbers::pi;
                while (sweep > 2 * std::numbers::pi) sweep -= 2 * std::numbers::pi;
            }
            arc.SetSweep(static_cast<float>(sweep));
            SetAttributes(arc, width);
            list.AddArc(arc, mode_);
            break;
        }
        case 104: {
            float c[6];
            for (float& v : c) v = real();
            const float zt = real(), x1 = real(), y1 = real(), x2 = real(), y2 = real();
            curves::ConicArc conic(c[0], c[1], c[2], c[3], c[4], c[5], entry_.form);
            conic.SetEnds(Point3d(x1, y1, zt), Point3d(x2, y2, zt));
            SetAttributes(conic, width);
            // A conic whose ends the math guards refuse (an end at the
            // centre) would be drawn from a made-up angle: tried on a list
            // of its own first, it never reaches the drawing's list when a
            // guard trips (and the trip refuses the drawing).
            const int trips = floatgeom::MathErrorCount();
            {
                GeomList trial;
                conic.Convert(trial, mode_, tolerance);
            }
            // The trip count runs on across entities, so it is compared with its value just before
            // the trial, not with zero.
            if (floatgeom::MathErrorCount() == trips) conic.Convert(list, mode_, tolerance);
            break;
        }
        case 110: {
            const float x1 = real(), y1 = real(), z1 = real(), x2 = real(), y2 = real(), z2 = real();
            floatgeom::GeomElem line(x1, y1, z1, x2, y2, z2);
            SetAttributes(line, width);
            list.AddLine(line, mode_);
            break;
        }
        case 112: {
            const int ctype = reader_.Integer(), h = reader_.Integer(), ndim = reader_.Integer(), n = reader_.Integer();
            if (n < 1) break;  // no piece: nothing to draw
            std::vector<float> t(static_cast<std::size_t>(n) + 1);
            for (float& v : t) v = real();
            curves::ParamSpline spline(n + 1, t.back(), ctype, h, ndim);
            // Runs one past the pieces: 3 pieces have 4 break points and 4 coefficient blocks, the
            // last belonging to the end of the curve.
            for (int i = 0; i <= n; ++i) {
                curves::ParamSpline::Coefficients c;
                for (float& v : c) v = real();
                spline.AddSegment(t[static_cast<std::size_t>(i)], c);
                // Reaching the end at i == n is normal, since the last block may close the data.
                if (reader_.AtEnd() && i < n) break;  // the data end early: the spline is refused
            }
            SetAttributes(spline, width);
            spline.Convert(list, mode_, tolerance);
            break;
        }
        case 116: {
            const float x = real(), y = real(), z = real();
            // The point is transformed here because AddPoint is given no matrix, whereas curves
            // carry theirs through SetAttributes.
            const Point3d p = HasTransform() ? transform_.TransformPoint(Point3d(x, y, z)) : Point3d(x, y, z);
            list.EndChain();
            const std::uint32_t a = list.SetAttributes(width, entry_.lineFont, entry_.level);
            list.AddPoint(p, 3, 1, a);
            break;
        }
        case 120: Revolution(width); break;
        case 126: {
            const int k = reader_.Integer(), m = reader_.Integer();
            curves::RationalBSpline::Properties pr;
            pr.planar = reader_.Integer(), pr.closed = reader_.Integer(), pr.polynomial = reader_.Integer(),
            pr.periodic = reader_.Integer();
            // k is the highest point index and m the degree, so k 3 and m 3 mean 4 points, 4
            // weights and 8 knots. A degree above k has too few points. The checks must precede
            // the allocations, whose sizes come from these values.
            if (k < 1 || m < 1 || m > kMaxDegree || m > k) break;
            std::vector<float> knots(static_cast<std::size_t>(k + m + 2)), weights(static_cast<std::size_t>(k + 1));
            std::vector<Point3d> points(static_cast<std::size_t>(k + 1));
            for (float& v : knots) v = real();
            for (float& v : weights) v = real();
            for (Point3d& p : points) {
                const float x = real(), y = real(), z = real();
                p = Point3d(x, y, z);
            }
            if (reader_.AtEnd()) break;  // fewer values than the counts say
            const float v0 = real(), v1 = real();
            floatgeom::Vector3d normal;
            if (pr.planar != 0) {
                const float nx = real(), ny = real(), nz = real();
                normal = floatgeom::Vector3d(nx, ny, nz);
            }
            curves::RationalBSpline spline(entry_.form, k, m, pr, v0, v1, normal);
            spline.SetKnots(knots);
            spline.SetWeightsAndPoints(weights, points);
            SetAttributes(spline, width);
            spline.Convert(list, mode_, tolerance);
            break;
        }
        default: break;
    }
    return list.GetCount() > n0 ? 1 : 0;
}

// Converts the axis and the generatrix into two local lists, then writes the wireframe of the
// surface into the real one. The axis must come out as a line; otherwise nothing is drawn.
void ImpIGeom::Revolution(float width) {
    const std::int32_t axis = reader_.Integer(), generatrix = reader_.Integer();
    const float sa = static_cast<float>(reader_.Real()), ta = static_cast<float>(reader_.Real());
    GeomList* own = stores_->list;
    GeomList axisList;
    // ConvertEntity writes through stores_, which belongs to the caller, so every way out has to
    // put the original list back.
    stores_->list = &axisList;
    ConvertEntity(axis);
    axisList.EndChain();
    axisList.Rewind();
    int kind = axisList.NextElement();
    // A single-element marker can precede the line and is stepped over.
    if (kind == floatgeom::GSINGLE_ELEMENT) kind = axisList.NextElement();
    if (kind != floatgeom::GLINE) {
        stores_->list = own;
        return;
    }
    const Point3d a = axisList.GetPoint(), b = axisList.GetSecondPoint();
    GeomList profile;
    stores_->list = &profile;
    ConvertEntity(generatrix);
    profile.EndChain();
    stores_->list = own;
    if (profile.GetCount() == 0) return;
    // The surface is given a pointer to the local profile, so it has to be converted before this
    // function returns.
    curves::RevolutionWireframe surface(sa, ta, a, b, &profile);
    SetAttributes(surface, width);
    surface.Convert(*own, floatgeom::ImportCurveTolerance, 1, 7);
}

int ImpICups::Convert() {
    if (!OpenParameters()) return 0;
    const int ip = reader_.Integer(), n = reader_.Integer();
    // ip sets the shape of each tuple: 1 is x, y with one z read beforehand for all, 2 is x, y, z,
    // and 3 adds i, j, k to the point.
    if (!(entry_.form <= 21 || entry_.form == 63) || ip < 1 || ip > 3) return 0;
    float zt = 0;
    if (ip == 1) zt = static_cast<float>(reader_.Real());
    if (n < 2) return 0;
    const bool polyline = entry_.form == 11 || entry_.form == 12 || entry_.form == 13 || entry_.form == 63;
    GeomList& list = List();
    auto point = [&] {
        const float x = static_cast<float>(reader_.Real()), y = static_cast<float>(reader_.Real());
        float z = zt;
        if (ip >= 2) z = static_cast<float>(reader_.Real());
        if (ip == 3) {
            const float i = static_cast<float>(reader_.Real()), j = static_cast<float>(reader_.Real()),
                        k = static_cast<float>(reader_.Real());
            return Point3d(x + i, y + j, z + k);
        }
        return Point3d(x, y, z);
    };
    auto segment = [&](const Point3d& a, const Point3d& b, int mode) {
        floatgeom::GeomElem e(a.x, a.y, a.z, b.x, b.y, b.z);
        e.Set(0, 1, entry_.level, global_.scale, HasTransform() ? &transform_ : nullptr);
        list.AddLine(e, mode);
    };
    if (polyline) {
        // One chain: every segment after the first starts at the previous end.
        Point3d previous = point();
        for (int i = 1; i < n && !reader_.AtEnd(); ++i) {
            const Point3d p = point();
            // Data that end early also make this the last segment, so the chain is still closed.
            // With n at 4 the modes are FIRST, INTERIOR, LAST.
            const bool first = i == 1, last = i == n - 1 || reader_.AtEnd();
            segment(previous, p, ChainMode(first, last));
            previous = p;
        }
    } else {
        // The other forms draw separate segments from pairs of points: n at 5 gives 0-1 and 2-3,
        // and the fifth point is not used.
        for (int i = 0; i + 1 < n && !reader_.AtEnd(); i += 2) {
            const Point3d a = point(), b = point();
            segment(a, b, floatgeom::CHAIN_SINGLE);
        }
    }
    list.EndChain();
    return 1;
}

int ImpICcrv::Convert() {
    BeginGroup();
    if (!OpenParameters()) return 0;
    const int n = reader_.Integer();
    std::vector<std::int32_t> members;
    for (int i = 0; i < n && !reader_.AtEnd(); ++i) members.push_back(reader_.Integer());
    auto counts = [&](std::int32_t m, IgesEntry& e) {
        return index_.Find(m, e) && e.kind == kIgesGeometry && e.type != 116;
    };
    int first = -1, last = -1;
    IgesEntry e;
    // The ends of the chain must be known before anything is converted, as points and non-geometry
    // are skipped. For point, line, arc, point, line, first is 1 and last is 4, so the three
    // curves get FIRST, INTERIOR and LAST.
    for (int i = 0; i < static_cast<int>(members.size()); ++i)
        if (counts(members[static_cast<std::size_t>(i)], e)) {
            if (first < 0) first = i;
            last = i;
        }
    int any = 0;
    for (int i = 0; i <= last; ++i) {
        if (!counts(members[static_cast<std::size_t>(i)], e)) continue;
        if (!index_.Enter(e.sequence)) continue;
        any |= ImpIGeom(reader_, global_, e, index_, stores_, ChainMode(i == first, i == last)).Convert();
        index_.Leave(e.sequence);
    }
    EndGroup(nullptr, 1, true);
    return any;
}

int ImpICyl::Convert() {
    // The cylinder's own transform places the wireframe once; the
    // directrix is kept in the cylinder's definition space.
    BeginGroup(false);
    if (!OpenParameters()) return 0;
    const std::int32_t directrix = reader_.Integer();
    const float lx = static_cast<float>(reader_.Real()), ly = static_cast<float>(reader_.Real()),
                lz = static_cast<float>(reader_.Real());
    const float width = global_.LineWidth(entry_.lineWeight);
    IgesEntry e;
    // Enter is tested last, so it has succeeded only when the whole condition is false, and this
    // exit needs no Leave.
    if (!index_.Find(directrix, e) || e.kind != kIgesGeometry || e.type == 116 || !index_.Enter(e.sequence)) {
        DiscardGroup();
        return 0;
    }
    ImpIGeom(reader_, global_, e, index_, stores_, floatgeom::CHAIN_SINGLE).Convert();
    index_.Leave(e.sequence);
    GeomList& group = List();
    group.EndChain();
    if (group.GetCount() > 0) {
        curves::CylinderWireframe cylinder(Point3d(lx, ly, lz), &group);
        cylinder.Set(width, entry_.lineFont, entry_.level, global_.scale, &transform_);
        // The wireframe goes straight to the enclosing list. The group held only the directrix, so
        // it is discarded, not merged, and the raw curve is not drawn a second time.
        cylinder.Convert(*saved_->list, floatgeom::ImportCurveTolerance / 10, 3, 2);
    }
    DiscardGroup();
    return 0;
}

}  // namespace cadreader
