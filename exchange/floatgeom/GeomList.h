// The importer's geometry list in the import library's build, with the
// element classes readers fill and hand to it.
//
// Gbase carries width, style, layer, a uniform scale and a transformation
// chain (not owned); GeomBase adds two placed points; GeomElem is a line
// (start in the location, end in the direction slot), GeomArc an arc about
// +z from its location to its direction slot round its centre.
//
// GeomList stores point (P) records and arc axis (V) records:
//   lone point             P(p, S 3, T 1)
//   chain of lines         P(p1, S 0, T 1) P(p2, S 1, T 1) ... P(pn, S 2, T 1)
//   arc inside a chain     P(start, S 0|1, T 0) V(axis * sweep) P(centre, ...)
// The centre record tells what follows the arc; the arc's end is computed
// by turning the start about the centre. P words pack T (bit 0), S (bits
// 1-2) and the attribute number (from bit 3); the attribute number keeps
// bits 3-31, since records live only in memory and a drawing with more than
// 8191 attribute changes must keep every width, style and layer.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "exchange/floatgeom/ImpGlist.h"
#include "exchange/floatgeom/Kernel.h"
#include "exchange/floatgeom/MathGuard.h"
#include "exchange/floatgeom/Segments.h"

namespace floatgeom {

// Element kinds of GeomList::NextElement.
inline constexpr int GARC = 0;
inline constexpr int GLINE = 1;
inline constexpr int GDONE = 2;
inline constexpr int GSINGLE_POINT = 3;
inline constexpr int GSINGLE_ELEMENT = 4;

// How AddLine and AddArc join an element to the chain.
enum ChainMode { CHAIN_FIRST = 0, CHAIN_INTERIOR = 1, CHAIN_LAST = 2, CHAIN_SINGLE = 3 };

template <class T>
struct GeomRecordT {
    T x = 0, y = 0, z = 0;
    std::uint32_t word = 0;

    operator RealTripleT<T>() const { return RealTripleT<T>(x, y, z); }
    int Tbit() const { return static_cast<int>(word & 1u); }
    int S() const { return static_cast<int>((word >> 1) & 3u); }
    std::uint32_t Attribute() const { return word >> 3; }
    void SetT(int t) { word = (word & ~1u) | (static_cast<std::uint32_t>(t) & 1u); }
    void SetS(int s) { word = (word & ~6u) | ((static_cast<std::uint32_t>(s) & 3u) << 1); }
    void SetAttribute(std::uint32_t n) { word = (word & 7u) | (n << 3); }
    void SetPoint(const RealTripleT<T>& p) { x = p.x, y = p.y, z = p.z; }
    void AssignP(const RealTripleT<T>& p, int s, int t, std::uint32_t attribute) {
        SetPoint(p);
        word = (static_cast<std::uint32_t>(t) & 1u) | ((static_cast<std::uint32_t>(s) & 3u) << 1) | (attribute << 3);
    }
    void AssignV(const RealTripleT<T>& v, int code) {
        SetPoint(v);
        word = static_cast<std::uint32_t>(code) & 0xFFu;
    }
};

template <class T>
struct GeomAttributesT {
    T width = 0;
    std::int32_t style = 1;
    std::int32_t layer = 1;
};

// -1 exactly when the form changes an odd number of times along the chain
// (the first link compared with form 0): the sense of arcs through it.
template <class T, class P>
inline int ChainSignT(const Transform3dT<T, P>* chain) {
    int sign = 1, previous = 0;
    for (const Transform3dT<T, P>* t = chain; t; t = t->Next(t)) {
        if (t->Form() != previous) sign = -sign;
        previous = t->Form();
    }
    return sign;
}

template <class T, class P>
class GbaseT {
public:
    using Pt = Point3dT<T, P>;
    using Vec = Vector3dT<T, P>;
    using Chain = Transform3dT<T, P>;

    void Set(T width, int style, int layer, T scale, const Chain* chain) {
        width_ = width, style_ = style, layer_ = layer;
        scale_ = Vec(scale, scale, scale);
        chain_ = chain;
    }
    void SetMatrix(const Chain* chain) { chain_ = chain; }
    const Chain* Matrix() const { return chain_; }
    T Width() const { return width_; }
    int Style() const { return style_; }
    int Layer() const { return layer_; }
    T ScaleX() const { return scale_.x; }
    T ScaledWidth() const { return width_ * scale_.x; }
    bool IsMirrored() const { return scale_.x * scale_.y * scale_.z <= 0; }
    // Scaled and through the chain; without a chain unchanged.
    Pt PointToWorld(const RealTripleT<T>& p) const {
        if (!chain_) return Pt(p);
        return chain_->TransformPoint(Pt(p.x * scale_.x, p.y * scale_.y, p.z * scale_.z));
    }
    Vec VectorToWorld(const RealTripleT<T>& v) const {
        if (!chain_) return Vec(v.x, v.y, v.z);
        return chain_->TransformVector(v);
    }

protected:
    T width_ = 0;
    int style_ = 1;
    int layer_ = 1;
    Vec scale_{1, 1, 1};
    const Chain* chain_ = nullptr;
};

template <class T, class P>
class GeomBaseT : public GbaseT<T, P> {
public:
    using typename GbaseT<T, P>::Pt;
    using typename GbaseT<T, P>::Vec;
    GeomBaseT() = default;
    GeomBaseT(T x1, T y1, T z1, T x2, T y2, T z2) : location_(x1, y1, z1), direction_(x2, y2, z2) {}
    void SetPlacement(const RealTripleT<T>& location, const RealTripleT<T>& direction) {
        location_ = Vec(location.x, location.y, location.z);
        direction_ = Vec(direction.x, direction.y, direction.z);
    }
    Pt Location() const { return Pt(location_); }
    Pt DirectionSlot() const { return Pt(direction_); }
    Pt GetWorldLocation() const { return this->PointToWorld(location_); }
    Pt GetWorldDirection() const { return this->PointToWorld(direction_); }

protected:
    Vec location_;
    Vec direction_;
};

template <class T, class P>
class GeomElemT : public GeomBaseT<T, P> {
public:
    GeomElemT(T x1, T y1, T z1, T x2, T y2, T z2) : GeomBaseT<T, P>(x1, y1, z1, x2, y2, z2) {}
    ~GeomElemT() { delete owned_; }
    GeomElemT(const GeomElemT&) = delete;
    GeomElemT& operator=(const GeomElemT&) = delete;

private:
    Seg3dT<T, P>* owned_ = nullptr;
};

template <class T, class P>
class GeomArcT : public GeomBaseT<T, P> {
public:
    using typename GeomBaseT<T, P>::Pt;
    using typename GeomBaseT<T, P>::Vec;
    GeomArcT(T cx, T cy, T sx, T sy, T ex, T ey, T z) : GeomBaseT<T, P>(sx, sy, z, ex, ey, z), centre_(cx, cy, z) {}
    ~GeomArcT() { delete owned_; }
    GeomArcT(const GeomArcT&) = delete;
    GeomArcT& operator=(const GeomArcT&) = delete;

    Pt Centre() const { return centre_; }
    Pt WorldCentre() const { return this->PointToWorld(centre_); }
    // A reader that knows the sweep (from its entity's angles) gives it, so
    // that a short arc whose ends nearly meet stays a short arc; a sweep
    // outside (0, 2 pi] is ignored.
    void SetSweep(T radians) {
        sweep_ = radians > 0 && radians <= static_cast<T>(2 * std::numbers::pi) ? radians : 0;
    }
    // Radians in (0, 2 pi]: the sweep given, else from the ends, where ends
    // at equal angles (within the import coordinate tolerance over the
    // radius) make a full circle.
    T Sweep() const {
        const T twoPi = static_cast<T>(2 * std::numbers::pi);
        if (sweep_ > 0) return sweep_;
        T a0 = GuardedAtan2<T>(this->location_.y - centre_.y, this->location_.x - centre_.x);
        T a1 = GuardedAtan2<T>(this->direction_.y - centre_.y, this->direction_.x - centre_.x);
        if (a0 < 0) a0 += twoPi;
        if (a1 < 0) a1 += twoPi;
        const T r = std::hypot(this->location_.x - centre_.x, this->location_.y - centre_.y);
        const T coord = static_cast<T>(P::ImportCoord());
        const T tol = r > 0 ? coord / r : coord;
        if (NearlyEqualT<T>(a1, a0, tol) || NearlyEqualT<T>(std::fabs(a0 - a1), twoPi, tol)) return twoPi;
        T d = a1 - a0;
        while (d < 0) d += twoPi;
        while (d >= twoPi) d -= twoPi;
        return d;
    }
    Vec Axis() const { return this->VectorToWorld(Vec(0, 0, Sweep() * static_cast<T>(ChainSignT(this->chain_)))); }
    // 0 when an end has exactly the centre's x and y.
    bool IsValid() const {
        if (this->location_.x == centre_.x && this->location_.y == centre_.y) return false;
        if (this->direction_.x == centre_.x && this->direction_.y == centre_.y) return false;
        return true;
    }

private:
    Pt centre_;
    T sweep_ = 0;  // 0: from the ends
    Seg3dT<T, P>* owned_ = nullptr;
};

template <class T, class P>
class GeomListT : public GeomBaseT<T, P> {
public:
    using typename GeomBaseT<T, P>::Pt;
    using typename GeomBaseT<T, P>::Vec;
    using Chain = Transform3dT<T, P>;
    using Record = GeomRecordT<T>;
    using Attributes = GeomAttributesT<T>;
    using Elem = GeomElemT<T, P>;
    using ArcElem = GeomArcT<T, P>;
    using Arc = Arc3dT<T, P>;

    GeomListT() { sec_.SetS(2); }
    GeomListT(const GeomListT&) = delete;
    GeomListT& operator=(const GeomListT&) = delete;

    int GetCount() const { return records_.Count(); }
    // The store's error: RandomList::kStoreFull once a record was refused.
    int StoreError() const { return records_.Error(); }
    int AttributeCount() const { return attributes_.Count(); }
    bool IsNonPlanar() const { return nonPlanar_; }

    // ---- attributes
    std::uint32_t SetAttributes(T width, int style, int layer) {
        const T tol = static_cast<T>(P::ImportCoord());
        if (currentNumber_ != 0 && NearlyEqualT<T>(width, currentAttr_.width, tol) && style == currentAttr_.style &&
            layer == currentAttr_.layer)
            return currentNumber_;
        if (NearlyEqualT<T>(width, this->width_, tol) && style == this->style_ && layer == this->layer_) {
            currentAttr_ = Attributes{this->width_, this->style_, this->layer_};
            currentNumber_ = 0;
            return 0;
        }
        currentAttr_ = Attributes{width, style, layer};
        if (!attributes_.Append(currentAttr_)) return 0;
        currentNumber_ = static_cast<std::uint32_t>(attributes_.Count());
        return currentNumber_;
    }
    // Makes attribute record n current (0: the list's own); 0 when absent.
    int SetAttributeIndex(std::uint32_t n) {
        if (n == 0) {
            currentAttr_ = Attributes{this->width_, this->style_, this->layer_};
            currentNumber_ = 0;
            return 1;
        }
        const Attributes* a = attributes_.At(static_cast<int>(n));
        if (!a) return 0;
        currentAttr_ = *a;
        currentNumber_ = n;
        return 1;
    }
    const Attributes& CurrentAttributes() const { return currentAttr_; }
    std::uint32_t CurrentAttributeNumber() const { return currentNumber_; }

    // ---- records at the cursor
    int AddPoint(const RealTripleT<T>& p, int s, int t, std::uint32_t attribute) {
        Record r;
        r.AssignP(p, s, t, attribute);
        return AddRecord(r);
    }
    int AddRecord(const Record& r) {
        cur_ = r;
        if (cur_.S() == 1 && cur_.Attribute() == 0) cur_.SetAttribute(currentNumber_);
        if (!NearlyEqualT<T>(cur_.z, 0, static_cast<T>(P::ImportCoord()))) nonPlanar_ = true;
        return records_.WriteAfter(cur_);
    }
    int AddVRecord(const Record& r) {
        vrec_ = r;
        const T tol = static_cast<T>(P::ImportCoord());
        if (!NearlyEqualT<T>(r.x, 0, tol) || !NearlyEqualT<T>(r.y, 0, tol)) nonPlanar_ = true;
        return records_.WriteAfter(vrec_);
    }
    // The prepared records, as the walk or a caller left them.
    int AddCurrent() { return AddRecord(cur_); }
    int AddCurrentV() { return AddVRecord(vrec_); }
    int AddSecond() { return AddRecord(sec_); }
    Record& CurrentRecord() { return cur_; }
    Record& VRecord() { return vrec_; }
    Record& SecondRecord() { return sec_; }
    int ReadP() { return records_.ReadNext(cur_); }
    int ReadV() { return records_.ReadNext(vrec_); }
    int ReadSecond() { return records_.ReadNext(sec_); }
    const Record* RecordAt(int n) const { return records_.At(n); }

    // ---- elements
    int AddLine(const Elem& e, int mode) {
        if (mode < 0 || mode > 3) return 1;
        const std::uint32_t number = SetAttributes(e.Width() * e.ScaleX(), e.Style(), e.Layer());
        return AddLinePoints(e.GetWorldLocation(), e.GetWorldDirection(), EffectiveMode(mode), number);
    }
    int AddArc(const ArcElem& a, int mode) {
        if (!a.IsValid()) {
            ReportGeomError("BAD_ARC", 12, false);
            return 1;
        }
        if (mode < 0 || mode > 3) return 1;
        const Vec axis = a.Axis();
        const std::uint32_t number = SetAttributes(a.Width() * a.ScaleX(), a.Style(), a.Layer());
        mode = EffectiveMode(mode);
        Record v;
        v.AssignV(axis, 0);
        int ok = 1;
        if (mode == CHAIN_FIRST || mode == CHAIN_SINGLE) {
            ok &= ClosePending();
            ok &= AddPoint(a.GetWorldLocation(), 0, 0, number);
        } else {
            ok &= AddPoint(sec_, 1, 0, number);
        }
        ok &= AddVRecord(v);
        const Pt centre = a.WorldCentre();
        if (mode == CHAIN_FIRST || mode == CHAIN_INTERIOR) {
            sec_.AssignP(centre, 3, 1, 0);
            pending_ = true;
        } else {
            sec_.SetS(2);
            pending_ = false;
            ok &= AddPoint(centre, 2, 1, 0);
        }
        return ok;
    }
    // Writes a pending chain end; readers call it when a drawing ends.
    int EndChain() { return ClosePending(); }

    // ---- reading
    int Rewind() {
        currentAttr_ = Attributes{this->width_, this->style_, this->layer_};
        currentNumber_ = 0;
        sec_.SetS(2);
        pending_ = false;
        records_.Rewind();
        attributes_.Rewind();
        return 1;
    }
    int Seek(int n) {
        if (n <= 0) return records_.Position() + 1;
        currentNumber_ = 0;
        pending_ = false;
        if (n > GetCount() + 1) n = GetCount() + 1;
        records_.SetPosition(n - 1);
        return n;
    }
    int Position() const { return records_.Position(); }

    int NextElement(int n = 0) {
        if (n > 0) {
            Seek(n);
            sec_.SetS(2);
        }
        pending_ = false;
        for (;;) {
            if (records_.Position() + 1 > GetCount()) {
                if (sec_.S() < 3) return GDONE;
                TakeSecondAsCurrent();
                sec_.SetS(2);
                return GSINGLE_POINT;
            }
            switch (sec_.S()) {
                case 2: {
                    if (!ReadSecond()) return GDONE;
                    const int s = sec_.S();
                    if (s == 0 || s == 3) return GSINGLE_ELEMENT;
                    continue;
                }
                case 3:
                    TakeSecondAsCurrent();
                    sec_.SetS(2);
                    return GSINGLE_POINT;
                default:
                    TakeSecondAsCurrent();
                    if (cur_.Tbit() == 0) {
                        if (!ReadV() || !ReadSecond()) return GDONE;
                        return GARC;
                    }
                    if (!ReadSecond()) return GDONE;
                    return GLINE;
            }
        }
    }
    Pt GetPoint() const { return this->PointToWorld(cur_); }
    Pt GetSecondPoint() const { return this->PointToWorld(sec_); }
    int OrientationSign() const {
        const int sign = (this->chain_ && this->IsMirrored()) ? -1 : 1;
        return sign * ChainSignT(this->chain_);
    }
    // The current arc (owned by the caller); the next point becomes its end.
    Arc* MakeArc3d() {
        const Pt a(cur_), c(sec_);
        const Vec v(vrec_.x, vrec_.y, vrec_.z);
        const T angle = v.Length();
        const Vec n = angle > 0 ? v / angle : Vec(0, 0, 1);
        const Pt wc = this->PointToWorld(c), wa = this->PointToWorld(a);
        sec_.SetPoint(ArcEnd(a, c, v));
        const Vec sv = wa - wc;
        const Vec normal = this->VectorToWorld(n * static_cast<T>(OrientationSign()));
        return new Arc(wc, normal, sv, sv.Length(), angle);
    }

    // Appends the records from `from` (0: all) to `target`: points through
    // this list's placement, times `scale`, through `t`; axes as vectors,
    // their sense continued through the forms of `t`.
    int AppendTransformed(GeomListT& target, int from, const Chain* t, T scale) {
        int previous = 0;
        for (const Chain* l = this->chain_; l; l = l->Next(l)) previous = l->Form();
        int sign = OrientationSign();
        for (const Chain* l = t; l; l = l->Next(l)) {
            if (l->Form() != previous) sign = -sign;
            previous = l->Form();
        }
        auto place = [&](const Record& r) {
            Pt p = this->PointToWorld(r);
            if (scale != 1) p = Pt(p.x * scale, p.y * scale, p.z * scale);
            return t ? t->TransformPoint(p) : p;
        };
        auto placeVector = [&](const Record& r) {
            const Vec w = this->VectorToWorld(Vec(r.x, r.y, r.z) * static_cast<T>(sign));
            return t ? t->TransformVector(w) : w;
        };
        target.EndChain();
        if (from > 0) Seek(from);
        else Rewind();
        Record p;
        while (records_.ReadNext(p)) {
            Record out = p;
            out.SetPoint(place(p));
            if (!(p.Attribute() == 0 && p.S() == 2)) {
                SetAttributeIndex(p.Attribute());
                out.SetAttribute(target.SetAttributes(currentAttr_.width * this->ScaleX() * scale, currentAttr_.style,
                                                      currentAttr_.layer));
            }
            if (!target.AddRecord(out)) return 0;
            if (p.Tbit() == 0 && p.S() < 2) {
                Record v;
                if (!records_.ReadNext(v)) return 0;
                Record vo = v;
                vo.SetPoint(placeVector(v));
                if (!target.AddVRecord(vo)) return 0;
            }
        }
        return 1;
    }

    // Frees every record and attribute record.
    void Clear() {
        records_.Clear();
        attributes_.Clear();
        nonPlanar_ = false;
        Rewind();
    }

    // ---- the list's own exercise (the diagnostic export runs it)
    int SelfTest() {
        SetAttributes(2.2f, 2, 3);
        int ok = AddPoint(Pt(1, 1, 1), 3, 1, currentNumber_);
        Elem line(2, 2, 2, 2, 2, 2);
        line.Set(0, 1, 2, 1, nullptr);
        ok &= AddLine(line, CHAIN_FIRST);
        Chain identity;
        ArcElem arc(0, 0, 3, 0, 0, 3, 0);
        arc.Set(0, 1, 2, 1, &identity);
        ok &= AddArc(arc, CHAIN_SINGLE);
        GeomListT a, b;
        SplitByStyle(a, b);
        Clear();
        ok &= Concatenate(a, b);
        return ok;
    }

    // Moves line chains of style 1 (their start and the record after it)
    // into `first`; those of style 2, arcs (start, axis, end) and lone
    // points into `second`; passes over the rest; then empties this list.
    void SplitByStyle(GeomListT& first, GeomListT& second) {
        Rewind();
        first.Rewind();
        second.Rewind();
        const int count = GetCount();
        for (int i = 1; i <= count; ++i) {
            const Record r = *records_.At(i);
            const Attributes a = AttributeOf(r.Attribute());
            if (r.Tbit() == 0 && r.S() < 2) {
                MoveRecords(second, i, 3, a);
                i += 2;
            } else if (r.S() == 3) {
                MoveRecords(second, i, 1, a);
            } else if (r.S() == 0 && a.style == 1) {
                MoveRecords(first, i, 2, a);
                ++i;
            } else if (r.S() == 0 && a.style == 2) {
                MoveRecords(second, i, 2, a);
                ++i;
            }
        }
        Clear();
    }

    // This list becomes `first` followed by `second`.
    int Concatenate(GeomListT& first, GeomListT& second) {
        Clear();
        int ok = 1;
        for (GeomListT* src : {&first, &second}) {
            const int count = src->GetCount();
            for (int i = 1; i <= count; ++i) {
                const Record r = *src->records_.At(i);
                const Attributes a = src->AttributeOf(r.Attribute());
                const bool arc = r.Tbit() == 0 && r.S() < 2 && i < count;
                ok &= MoveRecords(*this, 0, arc ? 2 : 1, a, src, i);
                if (arc) ++i;
            }
        }
        return ok;
    }

private:
    Attributes AttributeOf(std::uint32_t n) const {
        if (n == 0) return Attributes{this->width_, this->style_, this->layer_};
        const Attributes* a = attributes_.At(static_cast<int>(n));
        return a ? *a : Attributes{this->width_, this->style_, this->layer_};
    }
    // Copies `count` records from record `at` of `src` (this list when
    // null) to the end of `dst`, the first with its attributes registered
    // there; the others are axes and ends that keep their words.
    int MoveRecords(GeomListT& dst, int at, int count, const Attributes& a, GeomListT* src = nullptr, int from = 0) {
        GeomListT& s = src ? *src : *this;
        const int first = src ? from : at;
        int ok = 1;
        for (int k = 0; k < count; ++k) {
            const Record* r = s.records_.At(first + k);
            if (!r) return 0;
            Record out = *r;
            const bool axis = k > 0 && s.records_.At(first)->Tbit() == 0 && k == 1;
            if (axis) {
                ok &= dst.AddVRecord(out);
                continue;
            }
            if (k == 0 || out.Attribute() != 0) {
                const std::uint32_t n = dst.SetAttributes(a.width, a.style, a.layer);
                if (k == 0 || out.Attribute() != 0) out.SetAttribute(n);
            }
            ok &= dst.StoreAtEnd(out);
        }
        return ok;
    }
    int StoreAtEnd(const Record& r) {
        records_.SetPosition(records_.Count());
        cur_ = r;
        if (!NearlyEqualT<T>(r.z, 0, static_cast<T>(P::ImportCoord()))) nonPlanar_ = true;
        return records_.WriteAfter(r);
    }

    int ClosePending() {
        if (!pending_) return 1;
        pending_ = false;
        const int s = sec_.S();
        sec_.SetS(2);
        if (s == 2) return 1;
        return AddPoint(sec_, 2, 1, 0);
    }
    // Continuing a chain needs its pending point; without one the element
    // opens a chain of its own rather than joining a stale point.
    int EffectiveMode(int mode) const {
        if (!pending_ || sec_.S() == 2) {
            if (mode == CHAIN_INTERIOR) return CHAIN_FIRST;
            if (mode == CHAIN_LAST) return CHAIN_SINGLE;
        }
        return mode;
    }
    int AddLinePoints(const Pt& start, const Pt& end, int mode, std::uint32_t number) {
        int ok = 1;
        if (mode == CHAIN_FIRST || mode == CHAIN_SINGLE) {
            ok &= ClosePending();
            ok &= AddPoint(start, 0, 1, number);
        } else {
            ok &= AddPoint(sec_, 1, 1, number);
        }
        if (mode == CHAIN_FIRST || mode == CHAIN_INTERIOR) {
            sec_.AssignP(end, mode == CHAIN_FIRST ? 0 : 1, 1, 0);
            pending_ = true;
        } else {
            sec_.SetS(2);
            pending_ = false;
            ok &= AddPoint(end, 2, 1, 0);
        }
        return ok;
    }
    void TakeSecondAsCurrent() {
        cur_ = sec_;
        SetAttributeIndex(cur_.Attribute());
    }
    static Pt ArcEnd(const Pt& a, const Pt& c, const Vec& v) {
        const T angle = v.Length();
        const Vec x = a - c;
        const T r = x.Length();
        if (angle == 0 || r == 0) return a;
        const Vec n = v / angle;
        const Vec y = Cross3dT<T, P>(n, x);
        const T ca = std::cos(angle), sa = std::sin(angle);
        return Pt(c.x + ca * x.x + sa * y.x, c.y + ca * x.y + sa * y.y, c.z + ca * x.z + sa * y.z);
    }

    TypedGlist<Record> records_;
    TypedGlist<Attributes> attributes_;
    bool nonPlanar_ = false;
    Record cur_;
    Record vrec_;
    Attributes currentAttr_;
    std::uint32_t currentNumber_ = 0;
    Record sec_;
    bool pending_ = false;
};

using GeomRecord = GeomRecordT<float>;
using Gbase = GbaseT<float, ImportPolicy>;
using GeomBase = GeomBaseT<float, ImportPolicy>;
using GeomElem = GeomElemT<float, ImportPolicy>;
using GeomArc = GeomArcT<float, ImportPolicy>;
using GeomList = GeomListT<float, ImportPolicy>;

}  // namespace floatgeom
