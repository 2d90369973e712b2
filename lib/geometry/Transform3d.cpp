// Classification, chain building and application of Transform3d.
#include "lib/geometry/Transform3d.h"

#include <cmath>

// Keeps a rotation, a translation and a type code for each transformation, and runs points and
// vectors through a linked chain of them, head first. The setters store the numbers first and then
// derive the type from them, and application trusts that type: it stops at a VOIDALL_TM node and
// skips the arithmetic of a VOIDTRAN_TM one. So whatever adds or cuts followers must also correct
// the types of the nodes before them. Copying duplicates the whole chain, while destruction frees
// nothing, which leaves Truncate as the place where nodes are deleted.
Transform3d::Transform3d() : r_{1, 0, 0, 0, 1, 0, 0, 0, 1}, t_{0, 0, 0} {}

Transform3d::Transform3d(double r11, double r12, double r13, double r21, double r22, double r23, double r31, double r32,
                         double r33, double t1, double t2, double t3, int form)
    : r_{r11, r12, r13, r21, r22, r23, r31, r32, r33}, t_{t1, t2, t3} {
    // The default member initialisers have already run, so next_ is null here and the type can be
    // decided from this node's numbers alone.
    Classify(form);
}

Transform3d::Transform3d(const MatrixT& m, int form)
    : Transform3d(m.R11, m.R12, m.R13, m.R21, m.R22, m.R23, m.R31, m.R32, m.R33, m.T1, m.T2, m.T3, form) {}

// The default initialisers make next_ null before the assignment runs, so no earlier chain is
// dropped here.
Transform3d::Transform3d(const Transform3d& other) { *this = other; }

Transform3d& Transform3d::operator=(const Transform3d& other) {
    // Without this test a self-assignment would swap the chain for a copy of itself and lose the
    // only link to the old nodes.
    if (this == &other) return *this;
    for (int i = 0; i < 9; ++i) r_[i] = other.r_[i];
    for (int i = 0; i < 3; ++i) t_[i] = other.t_[i];
    form_ = other.form_;
    type_ = other.type_;
    next_ = CopyChain(other.next_);
    return *this;
}

// Copies field by field rather than through the copy constructor, which would duplicate the
// remaining chain again at every node. Order is kept by adding at the tail, and an empty source
// gives null.
Transform3d* Transform3d::CopyChain(const Transform3d* first) {
    Transform3d* head = nullptr;
    Transform3d* tail = nullptr;
    for (const Transform3d* n = first; n != nullptr; n = n->next_) {
        Transform3d* copy = new Transform3d();
        for (int i = 0; i < 9; ++i) copy->r_[i] = n->r_[i];
        for (int i = 0; i < 3; ++i) copy->t_[i] = n->t_[i];
        copy->form_ = n->form_;
        copy->type_ = n->type_;
        if (tail) {
            tail->next_ = copy;
        } else {
            head = copy;
        }
        tail = copy;
    }
    return head;
}

// The rotation is stored row by row, so indices 0, 4 and 8 are the diagonal. The comparison has no
// tolerance: a diagonal value of 0.9999999 already counts as a rotation.
bool Transform3d::IdentityRotation() const {
    return r_[0] == 1.0 && r_[4] == 1.0 && r_[8] == 1.0 && r_[1] == 0.0 && r_[2] == 0.0 && r_[3] == 0.0 &&
           r_[5] == 0.0 && r_[6] == 0.0 && r_[7] == 0.0;
}

bool Transform3d::ZeroTranslation() const { return t_[0] == 0.0 && t_[1] == 0.0 && t_[2] == 0.0; }

// A mirror such as the diagonal 1, 1, -1 has determinant -1 and yields 1; a determinant of exactly
// 0 yields 0.
int Transform3d::Handedness() const {
    // The sign of the determinant, with no tolerance.
    const Matrix3d m(r_[0], r_[1], r_[2], r_[3], r_[4], r_[5], r_[6], r_[7], r_[8]);
    return m.Determinant() < 0.0 ? 1 : 0;
}

// Serves the constructors, where no follower exists yet, so VOIDTRAN_TM cannot arise. Set repeats
// these steps with the follower taken into account.
void Transform3d::Classify(int form) {
    form_ = form;
    if (IdentityRotation()) {
        type_ = ZeroTranslation() ? VOIDALL_TM : TRANSLATION_TM;
        return;
    }
    type_ = ZeroTranslation() ? ROTATION_TM : TRANSFORMATION_TM;
    // Codes 0 and 1 are a result of the rotation, not a choice of the caller, so the passed one is
    // replaced. Coordinate-system codes such as 10 stay as given.
    if (form_ == 0 || form_ == 1) form_ = Handedness();
}

int Transform3d::Set(double r11, double r12, double r13, double r21, double r22, double r23, double r31, double r32,
                     double r33, double t1, double t2, double t3, int form) {
    form_ = form;
    // Every value is stored, also the parts the new type ignores. Leaving
    // the old rotation in place when the identity is set would make Matrix
    // answer a rotation for a transformation that does nothing, and
    // operator* (which multiplies the stored values whatever the type)
    // would turn its product by it: a plainly wrong result.
    const double r[9] = {r11, r12, r13, r21, r22, r23, r31, r32, r33};
    for (int i = 0; i < 9; ++i) r_[i] = r[i];
    t_[0] = t1, t_[1] = t2, t_[2] = t3;
    const bool zero = ZeroTranslation();
    if (IdentityRotation()) {
        if (zero) {
            // A node without effect may report VOIDALL_TM only if its follower has none either;
            // otherwise TransformPoint would stop here and skip the rest of the chain.
            type_ = NextDoesSomething() ? VOIDTRAN_TM : VOIDALL_TM;
        } else {
            type_ = TRANSLATION_TM;
        }
        return type_;
    }
    type_ = zero ? ROTATION_TM : TRANSFORMATION_TM;
    if (form_ == 0 || form_ == 1) form_ = Handedness();
    return type_;
}

int Transform3d::SetMatrix(const MatrixT& m, int form) {
    return Set(m.R11, m.R12, m.R13, m.R21, m.R22, m.R23, m.R31, m.R32, m.R33, m.T1, m.T2, m.T3, form);
}

// Compares addresses, not values, and searches from this node onwards, so a link to a node ahead
// of this one is not found. The null result lets each caller choose its own fallback.
const Transform3d* Transform3d::FindNode(const Transform3d* link) const {
    if (link == nullptr || link == this) return this;
    for (const Transform3d* n = next_; n != nullptr; n = n->next_) {
        if (n == link) return n;
    }
    return nullptr;
}

MatrixT Transform3d::Matrix(const Transform3d* link) const {
    const Transform3d* n = FindNode(link);
    if (n == nullptr) return MatrixT();
    const double* r = n->r_;
    return MatrixT(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], n->t_[0], n->t_[1], n->t_[2]);
}

Matrix3d Transform3d::RotationMatrix(const Transform3d* link) const {
    const Transform3d* n = FindNode(link);
    if (n == nullptr) return Matrix3d();
    const double* r = n->r_;
    return Matrix3d(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
}

Vector3d Transform3d::TranslationVector(const Transform3d* link) const {
    const Transform3d* n = FindNode(link);
    if (n == nullptr) return Vector3d();
    return {n->t_[0], n->t_[1], n->t_[2]};
}

int Transform3d::Type(const Transform3d* link) const {
    const Transform3d* n = FindNode(link);
    return n ? n->type_ : type_;
}

int Transform3d::Form(const Transform3d* link) const {
    const Transform3d* n = FindNode(link);
    return n ? n->form_ : form_;
}

void Transform3d::SetForm(int form) {
    form_ = form;
    if (form_ == 0 || form_ == 1) form_ = Handedness();
}

int Transform3d::SetRotationValues(double r11, double r12, double r13, double r21, double r22, double r23, double r31,
                                   double r32, double r33) {
    // Drops an old handedness so that it is worked out again below, while coordinate-system codes
    // from 10 up survive. The identity returns early and keeps the 0, which agrees with its
    // determinant of 1.
    if (form_ < 10) form_ = 0;
    // The identity is stored too, for the reason given at Set.
    const double r[9] = {r11, r12, r13, r21, r22, r23, r31, r32, r33};
    for (int i = 0; i < 9; ++i) r_[i] = r[i];
    if (IdentityRotation()) {
        // The new type follows from the old one, whose translation part is still valid: 3 becomes
        // 0 or 1, and 4 becomes 2. Types 0, 1 and 2 already stand for an identity rotation and
        // stay.
        if (type_ == ROTATION_TM) {
            type_ = NextDoesSomething() ? VOIDTRAN_TM : VOIDALL_TM;
        } else if (type_ == TRANSFORMATION_TM) {
            type_ = TRANSLATION_TM;
        }
        return type_;
    }
    if (type_ == VOIDALL_TM || type_ == VOIDTRAN_TM) {
        type_ = ROTATION_TM;
    } else if (type_ == TRANSLATION_TM) {
        type_ = TRANSFORMATION_TM;
    }
    if (form_ == 0 || form_ == 1) form_ = Handedness();
    return type_;
}

int Transform3d::SetRotation(const Matrix3d& m) {
    return SetRotationValues(m.Get(0, 0), m.Get(0, 1), m.Get(0, 2), m.Get(1, 0), m.Get(1, 1), m.Get(1, 2), m.Get(2, 0),
                             m.Get(2, 1), m.Get(2, 2));
}

// Changes just the translation half of the type, reading the rotation half from the current type_.
// Setting (5, 0, 0) turns type 0 into 2 and type 3 into 4; setting zeros turns 4 back into 3. The
// form stays, since a translation does not affect handedness.
int Transform3d::SetTranslationXYZ(double t1, double t2, double t3) {
    // A zero translation is stored too, for the reason given at Set.
    t_[0] = t1, t_[1] = t2, t_[2] = t3;
    if (ZeroTranslation()) {
        if (type_ == TRANSLATION_TM) {
            type_ = NextDoesSomething() ? VOIDTRAN_TM : VOIDALL_TM;
        } else if (type_ == TRANSFORMATION_TM) {
            type_ = ROTATION_TM;
        }
        return type_;
    }
    if (type_ == VOIDALL_TM || type_ == VOIDTRAN_TM) {
        type_ = TRANSLATION_TM;
    } else if (type_ == ROTATION_TM) {
        type_ = TRANSFORMATION_TM;
    }
    return type_;
}

int Transform3d::SetTranslation(const RealTriple& t) { return SetTranslationXYZ(t.x(), t.y(), t.z()); }

// The matrix replaces the stored rotation instead of being multiplied onto it, and the translation
// is kept.
int Transform3d::SetRotationAngle(double a) {
    if (a == 0.0) return type_;
    const double c = std::cos(a), s = std::sin(a);
    return SetRotationValues(c, s, 0, -s, c, 0, 0, 0, 1);
}

// The previous follower is unlinked but not deleted, so a caller that still needs those nodes must
// hold a pointer to them.
void Transform3d::SetNext(Transform3d* p) {
    next_ = p;
    if (p == nullptr) {
        if (type_ == VOIDTRAN_TM) type_ = VOIDALL_TM;
        return;
    }
    if (type_ == VOIDALL_TM && p->type_ != VOIDALL_TM) type_ = VOIDTRAN_TM;
}

Transform3d* Transform3d::Next(const Transform3d* link) const {
    const Transform3d* n = (link == nullptr) ? nullptr : FindNode(link);
    return n ? n->next_ : next_;
}

Transform3d* Transform3d::LastNode() {
    Transform3d* n = this;
    while (n->next_ != nullptr) n = n->next_;
    return n;
}

Transform3d* Transform3d::LinkBehindLast(Transform3d* node) {
    // This node may be the head of a longer chain, so it is marked here as well as the last node
    // below. Callers have already refused a VOIDALL_TM node, so something that acts does follow.
    if (type_ == VOIDALL_TM) type_ = VOIDTRAN_TM;
    Transform3d* last = LastNode();
    last->next_ = node;
    // A last node that did nothing must now let points through to the new one.
    if (last->type_ == VOIDALL_TM) last->type_ = VOIDTRAN_TM;
    return last;
}

// Any followers of t come along with it. t must have been created with new, because Truncate
// deletes it later, and must not already be in this chain, or the links would form a loop and
// LastNode would not end. When null is returned, t still belongs to the caller.
Transform3d* Transform3d::Append(Transform3d* t) {
    if (t == nullptr || t->type_ == VOIDALL_TM) return nullptr;
    return LinkBehindLast(t);
}

Transform3d* Transform3d::AppendCopy(const Transform3d* t) {
    if (t == nullptr || t->type_ == VOIDALL_TM) return nullptr;
    return LinkBehindLast(new Transform3d(*t));
}

Transform3d* Transform3d::AppendValues(double r11, double r12, double r13, double r21, double r22, double r23,
                                       double r31, double r32, double r33, double t1, double t2, double t3, int form) {
    // Classified on the stack first, so values without effect cost no allocation.
    Transform3d node(r11, r12, r13, r21, r22, r23, r31, r32, r33, t1, t2, t3, form);
    if (node.type_ == VOIDALL_TM) return nullptr;
    return LinkBehindLast(new Transform3d(node));
}

Transform3d* Transform3d::AppendMatrix(const MatrixT& m, int form) {
    return AppendValues(m.R11, m.R12, m.R13, m.R21, m.R22, m.R23, m.R31, m.R32, m.R33, m.T1, m.T2, m.T3, form);
}

int Transform3d::Truncate(const Transform3d* link) {
    Transform3d* cut = const_cast<Transform3d*>(FindNode(link));
    if (cut == nullptr) return type_;
    Transform3d* n = cut->next_;
    cut->next_ = nullptr;
    while (n != nullptr) {
        // The follower is read before the delete. As the destructor does not touch next_, each
        // node is freed once.
        Transform3d* following = n->next_;
        delete n;
        n = following;
    }
    // Nodes that only passed points on to what was cut off now end the chain.
    Transform3d* lastActive = this;
    // Finds the last node that does something itself. With types 2, 1, 1 left after the cut, that
    // is the head, and the two behind it become 0. If every node left is VOIDTRAN_TM, lastActive
    // stays at this node, which then becomes VOIDALL_TM too.
    for (Transform3d* p = this; p != nullptr; p = p->next_) {
        if (p->type_ == VOIDALL_TM) return type_;
        if (p->type_ != VOIDTRAN_TM) lastActive = p;
    }
    for (Transform3d* p = lastActive; p != nullptr; p = p->next_) {
        if (p->type_ == VOIDTRAN_TM) p->type_ = VOIDALL_TM;
    }
    return type_;
}

Point3d Transform3d::ApplyOwn(const Point3d& p) const {
    switch (type_) {
        case TRANSLATION_TM: return {p.x() + t_[0], p.y() + t_[1], p.z() + t_[2]};
        case ROTATION_TM:
        case TRANSFORMATION_TM: {
            const double* r = r_;
            Point3d q(r[0] * p.x() + r[1] * p.y() + r[2] * p.z(), r[3] * p.x() + r[4] * p.y() + r[5] * p.z(),
                      r[6] * p.x() + r[7] * p.y() + r[8] * p.z());
            if (type_ == TRANSFORMATION_TM) q += Vector3d(t_[0], t_[1], t_[2]);
            return q;
        }
        // VOIDTRAN_TM ends up here: the point passes unchanged to the next node.
        default: return p;
    }
}

Point3d Transform3d::TransformPoint(const RealTriple& p) const {
    Point3d r(p.x(), p.y(), p.z());
    // Walked, not recursed, so a long chain cannot exhaust the stack.
    for (const Transform3d* n = this; n != nullptr; n = n->next_) {
        if (n->type_ == VOIDALL_TM) return r;
        r = n->ApplyOwn(r);
    }
    return r;
}

// Translations are left out because a direction has no position; nodes of type 1 or 2 are simply
// passed over.
Vector3d Transform3d::TransformVector(const RealTriple& v) const {
    Vector3d r(v.x(), v.y(), v.z());
    for (const Transform3d* n = this; n != nullptr; n = n->next_) {
        if (n->type_ == VOIDALL_TM) return r;
        if (n->type_ == ROTATION_TM || n->type_ == TRANSFORMATION_TM) {
            const double* m = n->r_;
            r = Vector3d(m[0] * r.x() + m[1] * r.y() + m[2] * r.z(), m[3] * r.x() + m[4] * r.y() + m[5] * r.z(),
                         m[6] * r.x() + m[7] * r.y() + m[8] * r.z());
        }
    }
    return r;
}

Point3d Transform3d::TransformCoordinates(double u, double v, double w) const {
    Point3d p;
    // Only this node's form is read; the followers receive Cartesian points. In cylindrical form,
    // radius 2, angle pi/2 and height 5 become about (0, 2, 5) before the chain is applied.
    switch (form_) {
        case CARTESIAN_FORM: p = Point3d(u, v, w); break;
        case CYLINDRICAL_FORM: p = Point3d(u * std::cos(v), u * std::sin(v), w); break;
        case SPHERICAL_FORM:
            p = Point3d(u * std::sin(v) * std::cos(w), u * std::sin(v) * std::sin(w), u * std::cos(v));
            break;
        default: break;
    }
    return TransformPoint(p);
}

Point3d Transform3d::TransformCoordinates(const RealTriple& p) const {
    return TransformCoordinates(p.x(), p.y(), p.z());
}

Transform3d Transform3d::operator*(const MatrixT& m) const {
    const MatrixT product = Matrix() * m;
    // Form 0 makes the constructor take the handedness from the product, so two mirrors combined
    // give 0 again.
    return Transform3d(product, 0);
}
