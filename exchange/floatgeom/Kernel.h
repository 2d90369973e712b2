// The geometry kernel's value classes as templates on the real type and a
// tolerance policy. The import library instantiates them on float with the
// live import tolerances (the aliases at the end); the same code on double
// with the fixed policy reproduces the double kernel, which tests use.
#pragma once

#include <cmath>

#include "exchange/floatgeom/MathGuard.h"
#include "exchange/floatgeom/Tolerances.h"

namespace floatgeom {

// Does the arithmetic of points, vectors and matrices, and sends points through a linked list of
// transformations. Plain pairs and triples hold the coordinates; points and vectors derive from
// them and add comparisons whose tolerance is asked from P during the call. A transformation keeps
// a matrix and a cached type code, and that code decides how a link is applied and whether the
// walk goes on. Code that changes a matrix or cuts the chain must therefore classify again before
// points are transformed.
template <class T>
struct RealPairT {
    T x = 0, y = 0;
    RealPairT() = default;
    RealPairT(T x_, T y_) : x(x_), y(y_) {}
    RealPairT& Set(T x_, T y_) {
        x = x_;
        y = y_;
        return *this;
    }
};

template <class T, class P>
struct Point2dT : RealPairT<T> {
    using RealPairT<T>::RealPairT;
    Point2dT() = default;
    Point2dT(const RealPairT<T>& p) : RealPairT<T>(p.x, p.y) {}
    // Each axis is compared on its own. Closeness does not carry over: a may equal b and b equal c
    // while a differs from c, so this cannot serve as the equality of a hash key.
    bool operator==(const Point2dT& o) const {
        const T tol = static_cast<T>(P::KernelCoord());
        return NearlyEqualT<T>(this->x, o.x, tol) && NearlyEqualT<T>(this->y, o.y, tol);
    }
    bool operator!=(const Point2dT& o) const { return !(*this == o); }
};

template <class T, class P>
inline T Distance2dT(const Point2dT<T, P>& p, const Point2dT<T, P>& q) {
    const T dx = q.x - p.x, dy = q.y - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

template <class T>
struct RealTripleT {
    T x = 0, y = 0, z = 0;
    RealTripleT() = default;
    RealTripleT(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
    RealTripleT& Set(T x_, T y_, T z_) {
        x = x_;
        y = y_;
        z = z_;
        return *this;
    }
};

template <class T, class P>
struct Vector3dT : RealTripleT<T> {
    using RealTripleT<T>::RealTripleT;
    Vector3dT() = default;
    Vector3dT operator+(const Vector3dT& v) const { return {this->x + v.x, this->y + v.y, this->z + v.z}; }
    Vector3dT operator-(const Vector3dT& v) const { return {this->x - v.x, this->y - v.y, this->z - v.z}; }
    Vector3dT operator*(T s) const { return {this->x * s, this->y * s, this->z * s}; }
    Vector3dT operator/(T s) const { return {this->x / s, this->y / s, this->z / s}; }
    Vector3dT operator-() const { return {-this->x, -this->y, -this->z}; }
    T SquaredLength() const { return this->x * this->x + this->y * this->y + this->z * this->z; }
    T Length() const { return std::sqrt(SquaredLength()); }
    bool IsZero() const {
        const T tol = static_cast<T>(P::KernelCoord());
        return NearlyEqualT<T>(this->x, 0, tol) && NearlyEqualT<T>(this->y, 0, tol) &&
               NearlyEqualT<T>(this->z, 0, tol);
    }
    // Equal components within the coordinate tolerance; a zero vector is
    // equal to none, itself included.
    bool operator==(const Vector3dT& o) const {
        if (IsZero() || o.IsZero()) return false;
        const T tol = static_cast<T>(P::KernelCoord());
        return NearlyEqualT<T>(this->x, o.x, tol) && NearlyEqualT<T>(this->y, o.y, tol) &&
               NearlyEqualT<T>(this->z, o.z, tol);
    }
    bool operator!=(const Vector3dT& o) const { return !(*this == o); }
    // No guard for a zero vector: it gives non-numbers, as the kernel does.
    Vector3dT& Normalize() {
        // A squared length already close to 1 leaves the components untouched, so repeated
        // normalising adds no rounding drift. Example: (3, 4, 0) has sq 25 and l 5 and becomes
        // (0.6, 0.8, 0).
        const T sq = SquaredLength();
        if (!NearlyEqualT<T>(sq, 1, static_cast<T>(P::KernelCoordSq()))) {
            const T l = std::sqrt(sq);
            this->Set(this->x / l, this->y / l, this->z / l);
        }
        return *this;
    }
    // Scales by the ratio of wanted to present length, so the vector must not be zero; a negative
    // l turns it round. Example: (3, 4, 0) with l = 10 gives f = 2 and (6, 8, 0).
    Vector3dT& SetLength(T l) {
        const T f = l / Length();
        this->Set(this->x * f, this->y * f, this->z * f);
        return *this;
    }
};

template <class T, class P>
struct Point3dT : RealTripleT<T> {
    using V = Vector3dT<T, P>;
    using RealTripleT<T>::RealTripleT;
    Point3dT() = default;
    // Lets any triple, a vector included, pass as a point. Vectors have no such constructor, so a
    // point does not silently become a vector.
    Point3dT(const RealTripleT<T>& t) : RealTripleT<T>(t.x, t.y, t.z) {}
    V operator-(const Point3dT& p) const { return {this->x - p.x, this->y - p.y, this->z - p.z}; }
    Point3dT operator+(const V& v) const { return {this->x + v.x, this->y + v.y, this->z + v.z}; }
    Point3dT& operator+=(const V& v) {
        this->Set(this->x + v.x, this->y + v.y, this->z + v.z);
        return *this;
    }
    bool operator==(const Point3dT& o) const {
        const T tol = static_cast<T>(P::KernelCoord());
        return NearlyEqualT<T>(this->x, o.x, tol) && NearlyEqualT<T>(this->y, o.y, tol) &&
               NearlyEqualT<T>(this->z, o.z, tol);
    }
    bool operator!=(const Point3dT& o) const { return !(*this == o); }
};

template <class T, class P>
inline T Distance3dT(const Point3dT<T, P>& p, const Point3dT<T, P>& q) {
    return (q - p).Length();
}

template <class T>
inline T Dot3dT(const RealTripleT<T>& a, const RealTripleT<T>& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// P occurs only in the result and cannot be deduced, so callers name both template arguments.
// Right-handed: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1).
template <class T, class P>
inline Vector3dT<T, P> Cross3dT(const RealTripleT<T>& a, const RealTripleT<T>& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

template <class T, class P>
inline Vector3dT<T, P> Unit3dT(const Vector3dT<T, P>& v) {
    Vector3dT<T, P> u = v;
    return u.Normalize();
}

template <class T, class P>
inline bool ArePerpendicular3dT(const Vector3dT<T, P>& a, const Vector3dT<T, P>& b) {
    // Normalising a zero vector would put non-numbers into the dot product. For unit vectors that
    // product is the cosine of the angle between them, so the tolerance does not depend on the
    // lengths.
    if (a.IsZero() || b.IsZero()) return false;
    return NearlyEqualT<T>(Dot3dT<T>(Unit3dT(a), Unit3dT(b)), 0, static_cast<T>(P::KernelCoord()));
}

// Rotation R and translation T: R·p + T.
template <class T, class P>
struct MatrixTT {
    T R11 = 1, R12 = 0, R13 = 0, R21 = 0, R22 = 1, R23 = 0, R31 = 0, R32 = 0, R33 = 1;
    T T1 = 0, T2 = 0, T3 = 0;
    MatrixTT() = default;
    MatrixTT(T r11, T r12, T r13, T r21, T r22, T r23, T r31, T r32, T r33, T t1, T t2, T t3)
        : R11(r11), R12(r12), R13(r13), R21(r21), R22(r22), R23(r23), R31(r31), R32(r32), R33(r33),
          T1(t1), T2(t2), T3(t3) {}
    void Get(T* r11, T* r12, T* r13, T* r21, T* r22, T* r23, T* r31, T* r32, T* r33, T* t1, T* t2,
             T* t3) const {
        *r11 = R11, *r12 = R12, *r13 = R13, *r21 = R21, *r22 = R22, *r23 = R23;
        *r31 = R31, *r32 = R32, *r33 = R33, *t1 = T1, *t2 = T2, *t3 = T3;
    }
    Point3dT<T, P> TransformPoint(const RealTripleT<T>& p) const {
        return {R11 * p.x + R12 * p.y + R13 * p.z + T1, R21 * p.x + R22 * p.y + R23 * p.z + T2,
                R31 * p.x + R32 * p.y + R33 * p.z + T3};
    }
    // Rotation about x, then y, then z (row-vector convention of the kernel's
    // angle rotation); an angle within the import angle tolerance counts as 0.
    static MatrixTT FromAngles(T ax, T ay, T az) {
        MatrixTT m;
        const T tol = static_cast<T>(P::ImportAngle());
        auto rot = [](T a, int axis) {
            const T c = std::cos(a), s = std::sin(a);
            MatrixTT r;
            // Only four entries of the identity change. Under TransformPoint a quarter turn about
            // axis 2 takes (1, 0, 0) to about (0, -1, 0).
            if (axis == 0) r.R22 = c, r.R23 = s, r.R32 = -s, r.R33 = c;
            if (axis == 1) r.R11 = c, r.R13 = -s, r.R31 = s, r.R33 = c;
            if (axis == 2) r.R11 = c, r.R12 = s, r.R21 = -s, r.R22 = c;
            return r;
        };
        const T angles[3] = {ax, ay, az};
        for (int axis = 0; axis < 3; ++axis) {
            if (NearlyEqualT<T>(angles[axis], 0, tol)) continue;
            // The new turn is multiplied from the left, so it acts after those already in m;
            // swapping the factors would reverse the order to z, y, x.
            m = rot(angles[axis], axis).Times(m);
        }
        return m;
    }
    // this · o (rotation parts; translations composed likewise).
    MatrixTT Times(const MatrixTT& o) const {
        // The product applies o first and this second, so o's translation is turned before T is
        // added. Example: if this turns (1, 0, 0) into (0, -1, 0) and o shifts by (1, 0, 0), the
        // result's translation is (0, -1, 0).
        MatrixTT r;
        const T a[9] = {R11, R12, R13, R21, R22, R23, R31, R32, R33};
        const T b[9] = {o.R11, o.R12, o.R13, o.R21, o.R22, o.R23, o.R31, o.R32, o.R33};
        T c[9];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) c[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
        r.R11 = c[0], r.R12 = c[1], r.R13 = c[2], r.R21 = c[3], r.R22 = c[4], r.R23 = c[5];
        r.R31 = c[6], r.R32 = c[7], r.R33 = c[8];
        r.T1 = R11 * o.T1 + R12 * o.T2 + R13 * o.T3 + T1;
        r.T2 = R21 * o.T1 + R22 * o.T2 + R23 * o.T3 + T2;
        r.T3 = R31 * o.T1 + R32 * o.T2 + R33 * o.T3 + T3;
        return r;
    }
    bool IsIdentity() const {
        return R11 == 1 && R22 == 1 && R33 == 1 && R12 == 0 && R13 == 0 && R21 == 0 && R23 == 0 && R31 == 0 &&
               R32 == 0 && T1 == 0 && T2 == 0 && T3 == 0;
    }
};

// Type codes of a transformation.
inline constexpr int kVoidAll = 0;         // does nothing, nor does anything after it
inline constexpr int kVoidTran = 1;        // does nothing itself, a later link does
inline constexpr int kTranslation = 2;     // identity rotation with translation
inline constexpr int kRotation = 3;        // rotation without translation
inline constexpr int kTransformation = 4;  // both

// A transformation with a chain of later ones, applied head first. The
// head is owned by its holder; the links behind it by the head.
template <class T, class P>
class Transform3dT {
public:
    using Pt = Point3dT<T, P>;
    using Vec = Vector3dT<T, P>;
    using Mat = MatrixTT<T, P>;

    Transform3dT() = default;
    Transform3dT(T r11, T r12, T r13, T r21, T r22, T r23, T r31, T r32, T r33, T t1, T t2, T t3, int form) {
        Set(r11, r12, r13, r21, r22, r23, r31, r32, r33, t1, t2, t3, form);
    }
    // CopyChain calls this constructor again for the next link, so the chain is duplicated with
    // one level of recursion per link, and the two objects share none.
    Transform3dT(const Transform3dT& o) : m_(o.m_), form_(o.form_), type_(o.type_), next_(CopyChain(o.next_)) {}
    Transform3dT& operator=(const Transform3dT& o) {
        if (this == &o) return *this;
        FreeChain();
        m_ = o.m_, form_ = o.form_, type_ = o.type_, next_ = CopyChain(o.next_);
        return *this;
    }
    ~Transform3dT() { FreeChain(); }

    int Set(T r11, T r12, T r13, T r21, T r22, T r23, T r31, T r32, T r33, T t1, T t2, T t3, int form) {
        m_ = Mat(r11, r12, r13, r21, r22, r23, r31, r32, r33, t1, t2, t3);
        form_ = form;
        Classify();
        // For forms 0 and 1 the sign of the determinant overrides the caller's value; other forms
        // are stored as given. Example: a diagonal of -1, 1, 1 passed with form 0 has determinant
        // -1 and ends up as form 1.
        if (form_ == 0 || form_ == 1) form_ = Determinant() < 0 ? 1 : 0;
        return type_;
    }
    // Takes the nine entries row by row and leaves the translation alone. form_ is not derived
    // again here; SetForm does that.
    int SetRotation(const T r[9]) {
        m_.R11 = r[0], m_.R12 = r[1], m_.R13 = r[2], m_.R21 = r[3], m_.R22 = r[4], m_.R23 = r[5];
        m_.R31 = r[6], m_.R32 = r[7], m_.R33 = r[8];
        Classify();
        return type_;
    }
    int SetTranslation(const RealTripleT<T>& t) {
        m_.T1 = t.x, m_.T2 = t.y, m_.T3 = t.z;
        Classify();
        return type_;
    }
    void SetForm(int form) {
        form_ = form;
        if (form_ == 0 || form_ == 1) form_ = Determinant() < 0 ? 1 : 0;
    }
    // The angle is in radians. The turn about z replaces the present rotation and is not added to
    // it; an exact 0 returns with the present rotation still in place.
    int SetRotationAngle(T a) {
        if (a == 0) return type_;
        const T c = std::cos(a), s = std::sin(a);
        const T r[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
        return SetRotation(r);
    }

    // Find gives null both for a null link and for one outside the chain, so either way the answer
    // is the head's.
    int Type(const Transform3dT* link = nullptr) const { return Find(link) ? Find(link)->type_ : type_; }
    int Form(const Transform3dT* link = nullptr) const { return Find(link) ? Find(link)->form_ : form_; }
    const Mat& Matrix() const { return m_; }

    // The matrix of one link (the head for null; identity when not in the chain).
    Mat Compose(const Transform3dT* link = nullptr) const {
        if (link == nullptr) return m_;
        const Transform3dT* n = Find(link);
        return n ? n->m_ : Mat();
    }
    // The link after `link` (after the head when null or not in the chain).
    Transform3dT* Next(const Transform3dT* link = nullptr) const {
        // Starting with null and passing each result back in walks the links behind the head until
        // null. An unknown link starts again at the first of them.
        const Transform3dT* n = link ? Find(link) : nullptr;
        return n ? n->next_ : next_;
    }

    // Links a copy of t at the end; null (and nothing linked) for an identity t.
    Transform3dT* AppendCopy(const Transform3dT& t) {
        // Tested before allocating, because Append refuses this type without taking ownership and
        // the copy would be lost. The copy brings along the chain behind t.
        if (t.type_ == kVoidAll) return nullptr;
        Transform3dT* copy = new Transform3dT(t);
        return Append(copy);
    }
    // Links t itself at the end; the chain owns it from then on.
    Transform3dT* Append(Transform3dT* t) {
        // On a null result t still belongs to the caller. Otherwise it must come from new, since
        // Truncate deletes the links, and must not sit in a chain already.
        if (t == nullptr || t->type_ == kVoidAll) return nullptr;
        Transform3dT* last = this;
        while (last->next_) last = last->next_;
        last->next_ = t;
        // A head of type kVoidAll ends the walk at once; with t behind it, points have to get
        // through.
        if (type_ == kVoidAll) type_ = kVoidTran;
        // This is the link t was hung on, not t itself: Next on it gives t, and Truncate on it
        // removes t again.
        return last;
    }
    // Frees every link after `link` (after the head when null).
    void Truncate(const Transform3dT* link = nullptr) {
        Transform3dT* n = link ? const_cast<Transform3dT*>(Find(link)) : this;
        if (n == nullptr) return;
        Transform3dT* rest = n->next_;
        n->next_ = nullptr;
        while (rest) {
            Transform3dT* after = rest->next_;
            // The destructor of a link calls Truncate too. With next_ cleared it finds nothing to
            // free, so a long chain is released by this loop and not by recursion.
            rest->next_ = nullptr;
            delete rest;
            rest = after;
        }
        // The type of an identity link depends on what follows it. Example: an identity head whose
        // only link was a translation goes from kVoidTran back to kVoidAll.
        for (Transform3dT* m = this; m; m = m->next_) m->Classify();
    }

    Pt TransformPoint(const RealTripleT<T>& p) const {
        Pt r(p);
        // Each link works on the result of the one before. Example: a head shifting by (1, 0, 0)
        // and a link set to a quarter turn by SetRotationAngle take (1, 0, 0) to (2, 0, 0) and
        // then to about (0, -2, 0).
        for (const Transform3dT* n = this; n; n = n->next_) {
            switch (n->type_) {
                case kVoidAll:
                    return r;
                case kTranslation:
                    r.Set(r.x + n->m_.T1, r.y + n->m_.T2, r.z + n->m_.T3);
                    break;
                case kRotation: {
                    Mat rot = n->m_;
                    rot.T1 = rot.T2 = rot.T3 = 0;
                    r = rot.TransformPoint(r);
                    break;
                }
                case kTransformation:
                    r = n->m_.TransformPoint(r);
                    break;
                // kVoidTran lands here and hands the point on unchanged.
                default:
                    break;
            }
        }
        return r;
    }
    Vec TransformVector(const RealTripleT<T>& v) const {
        Vec r(v.x, v.y, v.z);
        for (const Transform3dT* n = this; n; n = n->next_) {
            if (n->type_ == kVoidAll) return r;
            // Translations are passed over, as a direction has no position. The matrix is applied
            // as it stands, so one that scales also changes the length of the result.
            if (n->type_ == kRotation || n->type_ == kTransformation) {
                const Mat& m = n->m_;
                r = Vec(m.R11 * r.x + m.R12 * r.y + m.R13 * r.z, m.R21 * r.x + m.R22 * r.y + m.R23 * r.z,
                        m.R31 * r.x + m.R32 * r.y + m.R33 * r.z);
            }
        }
        return r;
    }
    // Whether the chain as a whole turns right-handed into left-handed.
    bool Mirrors() const {
        // Two mirrorings cancel, so only the parity counts. The link types left out have an
        // identity rotation, whose determinant is 1.
        int flips = 0;
        for (const Transform3dT* n = this; n; n = n->next_)
            if ((n->type_ == kRotation || n->type_ == kTransformation) && n->Determinant() < 0) ++flips;
        return flips % 2 == 1;
    }
    // Covers this link's matrix alone, not the product of the chain.
    T Determinant() const {
        const Mat& m = m_;
        return m.R11 * (m.R22 * m.R33 - m.R23 * m.R32) - m.R12 * (m.R21 * m.R33 - m.R23 * m.R31) +
               m.R13 * (m.R21 * m.R32 - m.R22 * m.R31);
    }

private:
    void Classify() {
        // The tests are exact, so a rotation that differs from the identity only by rounding is
        // still applied. Only a link that does nothing itself looks at next_ to settle its type.
        const bool identity = m_.R11 == 1 && m_.R22 == 1 && m_.R33 == 1 && m_.R12 == 0 && m_.R13 == 0 &&
                              m_.R21 == 0 && m_.R23 == 0 && m_.R31 == 0 && m_.R32 == 0;
        const bool zero = m_.T1 == 0 && m_.T2 == 0 && m_.T3 == 0;
        if (identity)
            type_ = zero ? (next_ && next_->type_ != kVoidAll ? kVoidTran : kVoidAll) : kTranslation;
        else
            type_ = zero ? kRotation : kTransformation;
    }
    // Compares addresses, not contents, so a copy of a link is not found.
    const Transform3dT* Find(const Transform3dT* link) const {
        for (const Transform3dT* n = this; n; n = n->next_)
            if (n == link) return n;
        return nullptr;
    }
    static Transform3dT* CopyChain(const Transform3dT* first) {
        return first ? new Transform3dT(*first) : nullptr;
    }
    void FreeChain() { Truncate(nullptr); }

    Mat m_;
    int form_ = 0;
    int type_ = kVoidAll;
    // Owned by this link: Truncate frees it and CopyChain duplicates it.
    Transform3dT* next_ = nullptr;
};

// The plane frame of a 2-D drawing: origin and direction of the x axis.
template <class T, class P>
struct Frame2dT {
    Point2dT<T, P> Origin{0, 0};
    Point2dT<T, P> Direction{1, 0};
};

// The import library's single-precision build.
using Point2d = Point2dT<float, ImportPolicy>;
using Point3d = Point3dT<float, ImportPolicy>;
using Vector3d = Vector3dT<float, ImportPolicy>;
using MatrixT = MatrixTT<float, ImportPolicy>;
using Transform3d = Transform3dT<float, ImportPolicy>;
using Frame2d = Frame2dT<float, ImportPolicy>;

// Being no template, it also accepts arguments that merely convert to Point2d, such as a plain
// float pair, for which Distance2dT could not deduce P.
inline float Distance2d(const Point2d& p, const Point2d& q) { return Distance2dT(p, q); }

}  // namespace floatgeom
