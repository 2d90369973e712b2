// Transform3d: the twelve numbers of a MatrixT with a classification (Type)
// that lets application skip what does nothing, a handedness or coordinate-
// system code (Form), and a link to the following transformation of a chain,
// applied head first. Chain nodes are heap objects owned through the chain;
// destroying a head does not release its chain: the owner calls Truncate().
#pragma once

#include "lib/geometry/Matrix3d.h"
#include "lib/geometry/MatrixT.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/RealTriple.h"
#include "lib/geometry/Vector3d.h"

// Type codes. "Identity rotation" is exact: R11 = R22 = R33 = 1.0 and the
// other six equal to 0.0; "zero translation" is T1 = T2 = T3 = 0.0.
inline constexpr int VOIDALL_TM = 0;         // does nothing, nor does anything after it
inline constexpr int VOIDTRAN_TM = 1;        // does nothing itself, a following one does
inline constexpr int TRANSLATION_TM = 2;     // identity rotation, non-zero translation
inline constexpr int ROTATION_TM = 3;        // rotation, zero translation
inline constexpr int TRANSFORMATION_TM = 4;  // rotation and translation

// Form codes.
inline constexpr int RIGHT_HANDED_FORM = 0;
inline constexpr int LEFT_HANDED_FORM = 1;
inline constexpr int CARTESIAN_FORM = 10;
inline constexpr int CYLINDRICAL_FORM = 11;  // input read as radius, angle, height
inline constexpr int SPHERICAL_FORM = 12;    // input read as radius, polar angle, azimuth

class Transform3d {
public:
    // The identity, form 0.
    Transform3d();
    Transform3d(double r11, double r12, double r13, double r21, double r22, double r23, double r31, double r32,
                double r33, double t1, double t2, double t3, int form);
    Transform3d(const MatrixT& m, int form);
    // Copies get their own deep copy of the chain.
    Transform3d(const Transform3d& other);
    // Copies all fields; a source chain is copied deeply. A chain this head
    // held before is not released (its owner may be elsewhere).
    Transform3d& operator=(const Transform3d& other);
    // Releases nothing.
    ~Transform3d() = default;

    // Stores and reclassifies; returns the new Type.
    int Set(double r11, double r12, double r13, double r21, double r22, double r23, double r31, double r32, double r33,
            double t1, double t2, double t3, int form);
    int SetMatrix(const MatrixT& m, int form);

    // A link names a node of this chain; null means this transformation.
    // The values of that node; identity / zero when the link is not in the chain.
    MatrixT Matrix(const Transform3d* link = nullptr) const;
    Matrix3d RotationMatrix(const Transform3d* link = nullptr) const;
    Vector3d TranslationVector(const Transform3d* link = nullptr) const;
    // Of that node; this one's own when the link is not in the chain.
    int Type(const Transform3d* link = nullptr) const;
    int Form(const Transform3d* link = nullptr) const;

    // Stores the Type without reclassifying.
    void SetType(int type) { type_ = type; }
    // Stores the Form; 0 or 1 is recomputed from the rotation's determinant.
    void SetForm(int form);

    int SetRotationValues(double r11, double r12, double r13, double r21, double r22, double r23, double r31,
                          double r32, double r33);
    int SetRotation(const Matrix3d& m);
    int SetTranslationXYZ(double t1, double t2, double t3);
    int SetTranslation(const RealTriple& t);
    // A turn by a about z (nothing for a = 0.0); returns the Type.
    int SetRotationAngle(double a);

    // Links p (not owned by this call's rules: see Append) and updates the type.
    void SetNext(Transform3d* p);
    // The node after the link; this one's own Next when the link is null or
    // not in the chain.
    Transform3d* Next(const Transform3d* link = nullptr) const;

    // Links t itself behind the last node; the chain takes ownership. Returns
    // the node it was linked behind, or null (nothing linked) for a null t or
    // a VOIDALL_TM t.
    Transform3d* Append(Transform3d* t);
    // As Append with a deep copy of t.
    Transform3d* AppendCopy(const Transform3d* t);
    // As Append with a new node of these values (nothing for a VOIDALL_TM one).
    Transform3d* AppendValues(double r11, double r12, double r13, double r21, double r22, double r23, double r31,
                              double r32, double r33, double t1, double t2, double t3, int form);
    Transform3d* AppendMatrix(const MatrixT& m, int form);
    // Frees every node after the link (after this one for null) and
    // renormalises the types; returns this one's Type. A link not in the
    // chain frees nothing.
    int Truncate(const Transform3d* link = nullptr);

    // Through this transformation and the rest of the chain by their types.
    Point3d TransformPoint(const RealTriple& p) const;
    // Through the rotations of this transformation and the chain.
    Vector3d TransformVector(const RealTriple& v) const;
    // The point given in the coordinate system of Form (10, 11, 12; any other
    // form reads the origin), then as TransformPoint.
    Point3d TransformCoordinates(double u, double v, double w) const;
    Point3d TransformCoordinates(const RealTriple& p) const;

    // The stored values times m (m applied first) as a new transformation of
    // form 0 without a chain.
    Transform3d operator*(const MatrixT& m) const;

private:
    const Transform3d* FindNode(const Transform3d* link) const;
    Transform3d* LastNode();
    Transform3d* LinkBehindLast(Transform3d* node);
    bool IdentityRotation() const;
    bool ZeroTranslation() const;
    int Handedness() const;
    bool NextDoesSomething() const { return next_ != nullptr && next_->type_ != VOIDALL_TM; }
    void Classify(int form);
    static Transform3d* CopyChain(const Transform3d* first);
    Point3d ApplyOwn(const Point3d& p) const;

    double r_[9];
    double t_[3];
    int form_ = 0;
    int type_ = VOIDALL_TM;
    Transform3d* next_ = nullptr;
};
