/*
 * Folds the flat pattern back into a 3D part. The walk over the flat model calls BeginFlange,
 * which sets up firstFace_ and secondFace_, the transforms from the flat to the two faces of the
 * sheet, and for a folded bend the cylinder to wrap onto; VisitElement then writes the geometry
 * through them. First-face figures go through the model's own cursor and second-face ones through
 * second_, so both stay open side by side, with open_ pairing them across nested figures. mode_ is
 * 0 for a full build, 1 and then 2 for a partial refold, and 3 while records are merely counted.
 */
#include "apps/sheetsolver/fold/FoldProcessor.h"

#include <algorithm>
#include <cmath>

#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kFlangeType = 9, kBendType = 11;
constexpr int kSubFlange = 10, kSubBend = 12, kWidth = 13, kBorOt = 14, kCutOt = 16, kPolyL = 21;

const ToleranceSet& Tol() {
    static const ToleranceSet fallback(0.001, 1e-6, 1e-6, 1e-6, 0.01);
    return GlobalToleranceSet ? *GlobalToleranceSet : fallback;
}

Space FlatSpace(const Point2d& o, const Vector2d& x) {
    const Point3d origin(o.x(), o.y(), 0.0);
    const Vector3d normal(0, 0, 1);
    const Vector3d xDir(x.x(), x.y(), 0.0);
    return Space(&origin, &normal, &xDir);
}

// The straight pieces an oblique edge of a bend zone is wrapped in, SPAN
// long across the zone: each piece's chord of the neutral arc (radius RHO)
// keeps within the bulge tolerance H of the arc. A tolerance of the radius
// or more lets a piece take half a turn and no more: past it the chord has
// no root (a thin sheet's bend of inside radius 0 has a neutral radius
// below the tolerance), and the count taken from a vanishing chord
// overflowed to no piece at all, the edge lost from the folded part.
int WrapPieces(double span, double rho, double h) {
    // Far more than any zone needs; it only bounds a degenerate radius.
    constexpr double kMostPieces = 100000;
    // With rho 2.4 and h 0.01 the chord is 2 * sqrt(4.79 * 0.01) = 0.438, so a span of 3.77 gives
    // 8.6, cut to 8, plus 1: 9 pieces. With rho 0.004 the sag is held at 0.004 and the chord is
    // the diameter, 0.008.
    const double sag = std::min(h, rho);
    const double chord = 2 * std::sqrt(std::max((2 * rho - sag) * sag, 0.0));
    // Written as negated comparisons so that a value that is not a number also ends in one piece.
    if (!(chord > 0) || !(span > 0)) return 1;
    return static_cast<int>(std::min(span / chord, kMostPieces)) + 1;
}

MatrixT Translation(const Vector3d& v) {
    MatrixT m;
    m.SetTranslation(v);
    return m;
}

// An entity carried through a transform.
Entity3d Through(const Entity3d& e, const MatrixT& m) {
    Entity3d out;
    // The matrix is in force for the Assign alone, which carries the copy through it. It is taken
    // off again so the result keeps no tie to the caller's matrix.
    out.SetMatrix(&m);
    out.Assign(&e);
    out.SetMatrix(nullptr);
    return out;
}

}  // namespace

FoldProcessor::FoldProcessor(PartModel* part) : part_(part), second_(1) {
    if (part) {
        model_ = part->ModelDb();
        flat_ = part->FlatDb();
    }
}

FoldProcessor::~FoldProcessor() { second_.ReleaseAll(); }

// Returns 0 when nothing changed. For a single bend it returns 1 when the bend's subtree holds at
// least 40 percent of the tree's records and -1 when it holds fewer: 8 of 20 gives 1, 7 of 20
// gives -1. State 0 stands for folded.
int FoldProcessor::SetFoldState(int state, std::int32_t bendId) {
    if (!flat_ || !flat_->Table(4)) return 0;
    if (bendId == -1) {
        // Record ids start at 1, so the count itself is the last id tried; ids that give no record
        // are passed over.
        for (std::uint32_t id = 1; id <= flat_->Count(4); ++id) {
            FlangeHandle h(flat_, static_cast<std::int32_t>(id));
            if (h.Id() > 0) h.Buffer().SetFoldState(state);
        }
        return 1;
    }
    if (bendId == 0) return 0;
    {
        FlangeHandle h(flat_, bendId);
        if (h.Id() <= 0) return 0;
        if (h.Buffer().FoldState() == state) return 0;
        h.Buffer().SetFoldState(state);
    }
    // The counting walk goes through the same BeginFlange as folding, so the mode is switched for
    // its duration and put back afterwards.
    const int savedMode = mode_;
    mode_ = 3;
    Reset(kBeginFlange);
    if (counter_ == 0) flat_->WalkFlange(this, 1, 0, 2);
    const std::int32_t total = counter_;
    // counter_ normally keeps the size of the whole tree, so that it need not be walked each time.
    // It is borrowed here for the subtree and then restored.
    counter_ = 0;
    flat_->WalkFlange(this, bendId, 0, 2);
    const std::int32_t subtree = counter_;
    counter_ = total;
    mode_ = savedMode;
    if (total <= 0) return 1;
    return static_cast<double>(subtree) / static_cast<double>(total) >= 0.4 ? 1 : -1;
}

int FoldProcessor::Fold() {
    if (!model_ || !flat_ || !flat_->HasRecords(4)) return 0;
    Reset(-1);
    mode_ = 0;
    currentFlange_ = 0;
    parentId_ = 0;
    open_.clear();
    second_.SetIds(0, 0, 0);
    model_->GetTable(5, 0);
    model_->GetTable(6, 1);
    const int ok = flat_->WalkFlange(this, 1, 0, 2);
    if (!ok) model_->Reset(7);  // never half a part
    model_->GetTable(5, 1);
    model_->GetTable(6, 0);
    return ok ? 1 : 0;
}

// Rewrites twins that already exist, from start to stop; a stop of -1 means start alone. Unlike
// Fold it does not empty the model on failure.
int FoldProcessor::FoldFrom(std::int32_t start, std::int32_t stop) {
    if (!model_ || !flat_ || start == 0 || !flat_->HasRecords(4)) return 0;
    Reset(-1);
    // Mode 1 lasts until the first record is begun. That record must fetch its parent from the
    // models, whereas later ones may take over the frames of the flange just folded.
    mode_ = 1;
    open_.clear();
    second_.SetIds(0, 0, 0);
    const int ok = flat_->WalkFlange(this, start, stop == -1 ? start : stop, 2);
    model_->GetTable(5, 1);
    return ok ? 1 : 0;
}

void FoldProcessor::LoadFlatParent(std::int32_t flatParent) {
    FlangeHandle p(flat_, flatParent);
    Point2d o(0, 0);
    Vector2d x(1, 0);
    p.GetFrame2d(nullptr, nullptr, &o, &x);
    flatParent_ = FlatSpace(o, x);
    const std::int32_t twin = p.Buffer().Ref();
    // The parent's folded frame comes from its 3D twin, so the parent has to be folded first;
    // without a twin parent_ keeps its former value.
    if (twin > 0 && model_->Read(4, twin) == twin) model_->GetFrame(&parent_, nullptr, nullptr, nullptr, nullptr);
}

// Puts the bend axis one radius above the sheet for a positive angle and one below otherwise. With
// the bend line through (10, 0, 0) and radius 2, a positive bend has its centre at (10, 0, 2). The
// cylinder's x axis points from the centre back to the bend line, so the zone starts at angle 0
// and both bend directions turn by a positive angle.
void FoldProcessor::BendCylinder(const Point3d& o, const Vector3d& x, double angle) {
    const Vector3d n = angle > 0 ? Vector3d(0, 0, -1) : Vector3d(0, 0, 1);
    const Point3d c = o - n * radius_;
    cylinder_.Define(&c, &x, &n);
}

bool FoldProcessor::ReuseTwin(std::int32_t twin) {
    if (twin <= 0 || model_->Read(4, twin) != twin) return false;
    FlangeRecord r;
    // A copy of the record is taken because unlinking and deleting may move the cursor away from
    // it.
    r.Load(model_->Cursor()->GetFlangeBuffer()->Data());
    const EntityRef first = r.FirstFigure(), last = r.LastFigure();
    if (first.Index() != 0 && last.Index() != 0) {
        ModelWalker w(model_, nullptr);
        w.Unlink(first, last);
        w.Delete(first, last, 1);
    }
    // Read again so that the caller finds the emptied twin current and can overwrite its frame and
    // fields.
    return model_->Read(4, twin) == twin;
}

int FoldProcessor::BeginFlange(::ModelDb* db, std::int32_t id, FlangeRecord* record) {
    if (mode_ == 3) {
        ++counter_;
        return 2;
    }
    const double T = part_ ? part_->Thickness() : 0.0;
    if (record->Type() == kBendType) {
        bendLink_ = id;
        double NA = 0;
        record->GetBendValues(&radius_, &angle_, &NA);
        parentId_ = static_cast<std::int32_t>(record->Parent());
        folded_ = record->FoldState() == 0 ? 1 : 0;
        // Must agree with NeutralRadiusOf in DudevuProcessor, or the zone would wrap to a
        // different angle from the one it was developed with.
        neutralRadius_ = angle_ > 0 ? radius_ + (NA - 1) * T : radius_ + NA * T;
        if ((mode_ == 0 || mode_ == 2) && parentId_ == currentFlange_ && currentFlange_ != 0) {
            flatParent_.Set(flatFlange_);
            parent_.Set(flange_);
        } else {
            LoadFlatParent(parentId_);
        }
        // Read from right to left: from the flat into the parent's local frame, then out to the
        // parent's place in 3D. A bend zone is first placed in its parent's plane and wrapped from
        // there.
        firstFace_ = parent_.Return() * flatParent_.Translate();
        Point2d o2(0, 0);
        Vector2d x2(1, 0);
        db->GetFrame2d(nullptr, nullptr, &o2, &x2);
        const Point3d o(o2.x(), o2.y(), 0.0);
        const Vector3d x(x2.x(), x2.y(), 0.0);
        Point3d origin;
        Vector3d zAxis, xAxis;
        // A folded bend's frame sits on the bend axis with z along it. An unfolded bend has no
        // cylinder, so its frame lies on the bend line with z along the sheet normal.
        if (folded_) {
            BendCylinder(o, x, angle_);
            const Vector3d n = angle_ > 0 ? Vector3d(0, 0, -1) : Vector3d(0, 0, 1);
            origin = firstFace_.TransformPoint(o - n * radius_);
            zAxis = firstFace_.TransformVector(x);
            xAxis = firstFace_.TransformVector(n);
        } else {
            origin = firstFace_.TransformPoint(o);
            zAxis = firstFace_.TransformVector(Vector3d(0, 0, 1));
            xAxis = firstFace_.TransformVector(x);
        }
        secondFace_ = Translation(parent_.ZAxis() * T) * firstFace_;
        if (mode_ == 0) {
            if (!model_->Append(4)) return 0;
            record->SetRef(model_->Cursor()->FlangeId());
            SetResult(1);
        } else {
            if (!ReuseTwin(record->Ref())) return 0;
            // The first record has its parent by now, so the rest of the walk can use the
            // carried-over frames.
            mode_ = 2;
        }
        model_->SetFrame(&origin, &zAxis, &xAxis, nullptr);
        FlangeBuffer* b = model_->Cursor()->GetFlangeBuffer();
        const int type = kBendType;
        b->SetFields(nullptr, &type);
        b->SetBendValues(angle_, radius_, NA);
        b->SetRef(id);
        b->SetFoldState(record->FoldState());
        return 2;
    }

    angle_ = record->Angle();
    {
        Point2d o(0, 0);
        Vector2d x(1, 0);
        db->GetFrame2d(nullptr, nullptr, &o, &x);
        flatFlange_ = FlatSpace(o, x);
    }
    bool lookup = true;
    if (mode_ == 0 || mode_ == 2) {
        // When a flange is still current, the walk came through its bend, and that branch has just
        // set radius_, folded_, cylinder_ and the parent frames. Otherwise they are rebuilt from
        // the flat records below.
        lookup = currentFlange_ == 0;
        currentFlange_ = id;
    }
    if (lookup) {
        parentId_ = 0;
        bendLink_ = static_cast<std::int32_t>(record->Parent());
        if (bendLink_ != 0) {
            FlangeHandle bend(flat_, bendLink_);
            double NA = 0, a = 0;
            bend.Buffer().GetBendValues(&radius_, &a, &NA);
            const std::int32_t bendTwin = bend.Buffer().Ref();
            folded_ = bend.Buffer().FoldState() == 0 ? 1 : 0;
            neutralRadius_ = angle_ > 0 ? radius_ + (NA - 1) * T : radius_ + NA * T;
            if (folded_) {
                Point2d o2(0, 0);
                Vector2d x2(1, 0);
                bend.GetFrame2d(nullptr, nullptr, &o2, &x2);
                BendCylinder(Point3d(o2.x(), o2.y(), 0), Vector3d(x2.x(), x2.y(), 0), angle_);
            }
            parentId_ = static_cast<std::int32_t>(bend.Buffer().Parent());
            if (parentId_ != 0) LoadFlatParent(parentId_);
            // From here on the link names the bend's 3D twin instead of the flat bend.
            bendLink_ = bendTwin;
            if (mode_ != 1 && bendTwin > 0) model_->Read(4, bendTwin);
        }
    }
    if (parentId_ != 0) {
        FoldFlange();
    } else {
        // The root goes back to the frame the unfolding stored in the part, so the folded part
        // lands where the original model was.
        if (part_) flange_.Set(part_->RootSpace());
        angle_ = 0.0;
    }
    // Replaces the transforms of the bend zone: the flange's own elements lie in its own plane.
    firstFace_ = flange_.Return() * flatFlange_.Translate();
    secondFace_ = Translation(flange_.ZAxis() * T) * firstFace_;
    if (mode_ == 0) {
        if (!model_->Append(4)) return 0;
        record->SetRef(model_->Cursor()->FlangeId());
        SetResult(1);
    } else {
        if (!ReuseTwin(record->Ref())) return 0;
        mode_ = 2;
    }
    const Point3d o = flange_.Origin();
    const Vector3d z = flange_.ZAxis(), x = flange_.XAxis();
    model_->SetFrame(&o, &z, &x, nullptr);
    FlangeBuffer* b = model_->Cursor()->GetFlangeBuffer();
    const int type = kFlangeType;
    b->SetFields(nullptr, &type);
    b->SetBendValues(angle_, 0.0, 0.0);
    b->SetRef(id);
    return 2;
}

// Places the flange in the parent's plane first and then, on a folded bend, turns it about the
// bend axis. If the bend is left unfolded, the flat position is kept and the flange simply
// continues its parent's plane.
void FoldProcessor::FoldFlange() {
    Point3d P = flatFlange_.Origin();
    Vector3d N(0, 0, 1);
    if (folded_) {
        const double a = std::fabs(angle_);
        const double c = std::cos(a), s = std::sin(a);
        const Point3d local = cylinder_.ToLocal(P);
        // The developed distance across the zone is dropped and the origin set back to the zone's
        // start; only its place along the axis is kept. Turned by 90 degrees with radius 2, (2, 0,
        // z) becomes (0, 2, z).
        const Point3d p1(radius_, 0.0, local.z());
        const Vector3d n1 = cylinder_.VectorToLocal(N);
        const Point3d rp(c * p1.x() - s * p1.y(), s * p1.x() + c * p1.y(), p1.z());
        const Vector3d rn(c * n1.x() - s * n1.y(), s * n1.x() + c * n1.y(), n1.z());
        P = cylinder_.ToGlobal(rp);
        N = cylinder_.VectorToGlobal(rn);
    }
    const Point3d o = parent_.ToGlobal(flatParent_.ToLocal(P));
    const Vector3d normal = parent_.VectorToGlobal(flatParent_.VectorToLocal(N));
    // The x direction is not turned, which relies on it running along the bend axis.
    const Vector3d x = parent_.VectorToGlobal(flatParent_.VectorToLocal(flatFlange_.XAxis()));
    flange_.Define(&o, &normal, &x);
}

int FoldProcessor::EndFlange(::ModelDb*, std::int32_t, FlangeRecord*) {
    // Makes the next flange look up its own bend, since the frames held here may belong to another
    // branch.
    currentFlange_ = 0;
    model_->Flush(4);
    return 2;
}

// Closes a figure on the given cursor, or on the model's own when none is given. It first works
// back to that figure if the cursor stands on another one, and returns 0 if it cannot be reached
// within the step limit.
std::int32_t FoldProcessor::StoreFigure(std::int32_t figure, ModelCursor* cursor) {
    ModelCursor* c = cursor ? cursor : model_->Cursor();
    for (int guard = 0; guard < 64; ++guard) {
        const std::int32_t cur = c->FigureId();
        if (cur == figure || cur == -figure || cur == 0) break;
        if (cur < 0)
            model_->Flush(2, cursor);
        else if (model_->Read(2, figure, cursor) != figure)
            return 0;
    }
    if (c->FigureId() == figure) return model_->Flush(2, cursor);
    if (c->FigureId() == -figure) return figure;
    return 0;
}

int FoldProcessor::BeginFigure(::ModelDb*, std::int32_t id, FigureRecord* record, int) {
    if (mode_ == 3) return 2;
    const int type = record->Type();
    const int flagC = record->FlagC();
    auto append = [&](int t, ModelCursor* c) -> std::int32_t {
        const std::int32_t n = model_->Append(2, c);
        if (!n) return 0;
        FigureBuffer* b = (c ? c : model_->Cursor())->GetFigureBuffer();
        b->SetFields(nullptr, &t, nullptr, &flagC);
        b->SetRef(id);
        return n;
    };
    OpenFigure f;
    f.flat = id;
    f.type = type;
    f.first = append(type, nullptr);
    if (!f.first) return 0;
    // These group other figures or belong to one side, so they get a single twin and second stays
    // unset.
    if (type == kSubFlange || type == kSubBend || type == kWidth) {
        open_.push_back(f);
        return 2;
    }
    if (type == kBorOt || type == kCutOt) {
        // Both outlines are appended one after the other on the model's cursor, then each is
        // opened again on the cursor its elements will use: the first face on the model's own, the
        // second on second_.
        model_->Flush(2);
        f.second = append(type + 1, nullptr);
        if (!f.second) return 0;
        model_->Flush(2);
        model_->Read(2, f.first);
        model_->Read(2, f.second, &second_);
        open_.push_back(f);
        return 2;
    }
    // Other types keep the same type on both faces, and the second is appended directly through
    // second_.
    f.second = append(type, &second_);
    open_.push_back(f);
    return f.second ? 2 : 0;
}

int FoldProcessor::EndFigure(::ModelDb*, std::int32_t, FigureRecord* record, int) {
    if (mode_ == 3 || open_.empty()) return 2;
    // Figures close in the reverse order of opening, so the last entry is the one that belongs to
    // this call.
    const OpenFigure f = open_.back();
    open_.pop_back();
    if (!StoreFigure(f.first, nullptr)) return 0;
    record->SetRef(f.first);
    if (f.second) {
        StoreFigure(f.second, &second_);
        if (f.type == kBorOt || f.type == kCutOt) {
            // The default cursor goes on after the second face's figure.
            model_->Read(2, f.second);
            model_->Flush(2);
        }
    }
    SetResult(1);
    return 2;
}

// The inverse of the development: the distance across the zone divided by the neutral radius is
// the angle, so 1.885 at a neutral radius of 2.4 is 45 degrees. The result is in the cylinder's
// local frame. kind 2 gives a point, 0 a straight line and the others an arc about the axis.
Entity3d FoldProcessor::Wrap(const Point3d& a, const Point3d& b, int kind) const {
    // At radius 0 the first face would shrink to the axis, so the thickness is used instead and
    // the face on the axis is left to OtherFace.
    const double rw = Tol().EqualCoord(radius_, 0.0) ? (part_ ? part_->Thickness() : 0.0) : radius_;
    const double rn = neutralRadius_ != 0.0 ? neutralRadius_ : 1.0;
    auto cyl = [&](const Point3d& p, double* theta) {
        const Point3d l = cylinder_.ToLocal(p);
        const double t = l.y() / rn;
        if (theta) *theta = t;
        return Point3d(rw * std::cos(t), rw * std::sin(t), l.z());
    };
    double ta = 0, tb = 0;
    const Point3d wa = cyl(a, &ta);
    Entity3d e;
    if (kind == 2) {
        e.SetPoint(wa);
        return e;
    }
    const Point3d wb = cyl(b, &tb);
    if (kind == 0) {
        e.SetLine(wa, wb);
        return e;
    }
    const double sweep = tb - ta;
    // The length and sign of the axis vector carry the sweep. If no arc can be made, the straight
    // chord stands in for it.
    if (!e.SetArcByAxis(wa, Point3d(0, 0, wa.z()), Vector3d(0, 0, sweep))) e.SetLine(wa, wb);
    return e;
}

Entity3d FoldProcessor::OtherFace(const Entity3d& wrapped) const {
    const double T = part_ ? part_->Thickness() : 0.0;
    double k = 0.0;
    // Scales about the bend axis and leaves the axial direction alone. With radius 2 and thickness
    // 1 the factor is 1.5 for a negative bend, giving radius 3, and 0.5 for a positive one, giving
    // radius 1. At radius 0 the factor stays 0 and the face falls onto the axis, where Wrap left
    // room for it.
    if (!Tol().EqualCoord(radius_, 0.0)) k = angle_ <= 0 ? 1 + T / radius_ : 1 - T / radius_;
    const MatrixT scale(k, 0, 0, 0, k, 0, 0, 0, 1, 0, 0, 0);
    return Through(wrapped, scale);
}

int FoldProcessor::AddElements(const Entity3d& first, const Entity3d* second, int pointMode, int layer,
                               std::int32_t flatId, ElementRecord* record) {
    Entity3d f1 = first;
    f1.SetLayer(layer);
    const std::int32_t F1 = model_->AddElement3d(f1, pointMode, 1);
    if (!F1) return 0;
    std::int32_t F2 = 0;
    // These layers have a counterpart on the second face, one number higher; for others a second
    // entity is ignored.
    if (second && (layer == 1 || layer == 4 || layer == 6 || layer == 9)) {
        Entity3d f2 = *second;
        f2.SetLayer(layer + 1);
        F2 = model_->AddElement3d(f2, pointMode, 1, &second_);
    }
    {
        ElementHandle h1(model_, F1);
        h1.Buffer().SetRef(flatId);
        int mode = 0;
        const std::int32_t partner = record->Partner(&mode);
        const int pm = record->PointMode();
        if (F2 && partner != 0 && pm == 3) {
            // A temporary link: the element remembers its own second-face twin here until its
            // partner arrives and needs that id.
            h1.Buffer().SetPartner(3, F2);
        } else if (F2 && partner != 0 && pm == 2) {
            ElementHandle fp(flat_, partner);
            const std::int32_t P1 = fp.Id() > 0 ? fp.Buffer().Ref() : 0;
            if (P1 > 0) {
                ElementHandle p1(model_, P1);
                int m2 = 0;
                // P2 is the second-face twin remembered in the temporary link. It must be read
                // before SetPartner overwrites that link with F1; after that both faces have their
                // own pair.
                const std::int32_t P2 = p1.Buffer().Partner(&m2);
                h1.Buffer().SetPartner(2, P1);
                p1.Buffer().SetPartner(3, F1);
                if (P2 > 0) {
                    ElementHandle f2h(model_, F2);
                    f2h.Buffer().SetPartner(2, P2);
                    ElementHandle p2(model_, P2);
                    p2.Buffer().SetPartner(3, F2);
                }
            }
        }
    }
    // When one flat element is written in several pieces, each call replaces this, so it ends up
    // naming the last piece.
    record->SetRef(F1);
    SetResult(1);
    return 2;
}

int FoldProcessor::VisitElement(::ModelDb*, std::int32_t id, ElementRecord* record, void* entity, int) {
    if (mode_ == 3 || !entity) return 2;
    const ToleranceSet& tol = Tol();
    const auto& e2 = *static_cast<const Entity2d*>(entity);
    const int layer = record->Layer();
    const int pm = record->PointMode();
    const bool bendZone = layer == 6 || layer == 8 || layer == 9;
    // Plane faces, and bend zones left unfolded, need no wrapping: the same flat entity is placed
    // once on each face.
    if (layer == 1 || layer == 4 || ((layer == 6 || layer == 9) && !folded_)) {
        Entity3d a, b;
        a.FromEntity2d(&e2, &firstFace_);
        b.FromEntity2d(&e2, &secondFace_);
        return AddElements(a, &b, pm, layer, id, record);
    }
    if (!e2.StartPoint()) return 2;
    const Point3d s(e2.StartPoint()->x(), e2.StartPoint()->y(), 0.0);
    if (layer == 3 || (layer == 8 && !folded_)) {
        Entity3d line;
        // An edge through the thickness is a single point in the flat and becomes the line between
        // its places on the two faces.
        line.SetLine(firstFace_.TransformPoint(s), secondFace_.TransformPoint(s));
        return AddElements(line, nullptr, pm, layer, id, record);
    }
    if (!bendZone) return 2;
    // Wrapped shapes are in the cylinder's local frame: they go to the flat first, then into the
    // model.
    const MatrixT toModel = firstFace_ * cylinder_.Return();
    const double T = part_ ? part_->Thickness() : 0.0;
    if (layer == 8) {
        const Entity3d p = Wrap(s, s, 2);
        const Point3d q = *p.StartPoint();
        const double r = std::hypot(q.x(), q.y());
        Vector3d u = r > 0 ? Vector3d(q.x() / r, q.y() / r, 0) : Vector3d(1, 0, 0);
        // On a positive bend the second face lies nearer the axis, so the edge through the
        // thickness runs inwards.
        if (angle_ > 0) u = u * -1.0;
        Entity3d radial;
        radial.SetLine(q, q + u * T);
        return AddElements(Through(radial, toModel), nullptr, pm, layer, id, record);
    }
    // Layers 6 and 9 on a folded bend: wrapped onto the cylinder.
    const Point3d en = e2.EndPoint() ? Point3d(e2.EndPoint()->x(), e2.EndPoint()->y(), 0.0) : s;
    int kind = 3;
    double a = 0.0;
    if (e2.Type() == 1) {
        kind = 2;
    } else if (e2.Type() == 2) {
        const Vector3d d = en - s;
        a = Angle3d(d, cylinder_.ZAxis());
        // A line along the axis stays straight, and one square to it becomes a true arc. Anything
        // between would be a helix and is left at kind 3 to be cut into pieces.
        if (std::fabs(a) < tol.Angle() || std::fabs(a - kPi) < tol.Angle())
            kind = 0;
        else if (std::fabs(a - kPi / 2) < tol.Angle())
            kind = 1;
    }
    if (kind != 3) {
        const Entity3d w = Wrap(s, en, kind);
        const Entity3d first = Through(w, toModel);
        const Entity3d second = Through(OtherFace(w), toModel);
        return AddElements(first, &second, pm, layer, id, record);
    }
    // Oblique lines and arcs: polygonised pieces in a polyline figure.
    const double h = tol.Bulge();
    std::vector<Point3d> pts;
    if (e2.Type() == 2) {
        // Only the part of the length that runs across the zone bends, hence the sine: a line of
        // length 4 at 30 degrees to the axis has a span of 2.
        const int n = WrapPieces(Distance3d(s, en) * std::sin(a), neutralRadius_, h);
        for (int i = 0; i <= n; ++i) pts.push_back(s + (en - s) * (static_cast<double>(i) / n));
    } else if (e2.Center()) {
        const Point2d c = *e2.Center();
        const double r = std::hypot(s.x() - c.x(), s.y() - c.y());
        const double sweep = e2.Parameter(nullptr);
        // The smaller of the two radii sets the piece length, since the arc's own curve and the
        // wrapping both have to be followed.
        const int n = WrapPieces(std::fabs(sweep) * r, std::min(neutralRadius_, r), h);
        for (int i = 0; i < n; ++i) {
            const double t = sweep * i / n;
            const double dx = s.x() - c.x(), dy = s.y() - c.y();
            pts.emplace_back(c.x() + dx * std::cos(t) - dy * std::sin(t), c.y() + dx * std::sin(t) + dy * std::cos(t),
                             0.0);
        }
        // The given end point is used rather than a computed one, so that the pieces join the next
        // element without a rounding gap.
        pts.push_back(en);
    } else {
        pts = {s, en};
    }
    FigureRecord* current = model_->Cursor()->GetFigureBuffer();
    // If the open figure already is a polyline, the pieces go straight into it; otherwise a
    // polyline is opened on each cursor to hold them.
    const bool ownPolyline = !(model_->Cursor()->FigureId() > 0 && current->Type() == kPolyL);
    std::int32_t poly1 = 0, poly2 = 0;
    if (ownPolyline) {
        const int t = kPolyL;
        if ((poly1 = model_->Append(2))) model_->Cursor()->GetFigureBuffer()->SetFields(nullptr, &t, nullptr, nullptr);
        if ((poly2 = model_->Append(2, &second_))) second_.GetFigureBuffer()->SetFields(nullptr, &t, nullptr, nullptr);
    }
    int result = 2;
    for (std::size_t i = 0; i + 1 < pts.size() && result; ++i) {
        const Entity3d w = Wrap(pts[i], pts[i + 1], 0);
        const Entity3d first = Through(w, toModel);
        const Entity3d second = Through(OtherFace(w), toModel);
        result = AddElements(first, &second, 1, layer, id, record);
    }
    // Closed even when a piece failed.
    if (poly1) StoreFigure(poly1, nullptr);
    if (poly2) StoreFigure(poly2, &second_);
    return result;
}
