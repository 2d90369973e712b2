/*
 * Unrolls a bent 3D part into its flat pattern. A walk over the 3D model calls back in here:
 * BeginFlange works out where a flange or bend lies in the flat and leaves that in flatTransform_,
 * bendFrame_ and neutralRadius_, which the element callback then uses, so a flange record must be
 * begun before its contents are visited. Twins are cross-linked as they are written: the 3D
 * record's Ref names the flat twin, and the twin's Ref names the 3D id. mode_ is 0 for a full
 * build and 2 for an incremental one, and pending_ and currentFlange_ are used differently in the
 * two.
 */
#include "apps/sheetsolver/fold/DudevuProcessor.h"

#include <cmath>

#include "apps/sheetsolver/fold/BendLookup.h"
#include "lib/geometry/CylPoint.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kFlangeType = 9, kSubFlange = 10, kBendType = 11, kSubBend = 12;
// The numeric order matters: kBorIn and kCutIn are kBorOt + 1 and kCutOt + 1, and FoldProcessor
// makes the second-face figure's type by adding 1.
constexpr int kWidth = 13, kBorOt = 14, kBorIn = 15, kCutOt = 16, kCutIn = 17, kContur = 18, kPolyL = 21;

// The global set is looked at on each call, so one installed later takes over from the fallback at
// once.
const ToleranceSet& Tol() {
    static const ToleranceSet fallback(0.001, 1e-6, 1e-6, 1e-6, 0.01);
    return GlobalToleranceSet ? *GlobalToleranceSet : fallback;
}

Point3d Flat2d(const Point3d& p) { return Point3d(p.x(), p.y(), 0.0); }

// A flat frame (origin, x direction) read from the current flat record.
Space FlatFrameOf(::ModelDb* flat, ModelCursor* cursor = nullptr) {
    Point2d o(0, 0);
    Vector2d x(1, 0);
    flat->GetFrame2d(nullptr, nullptr, &o, &x, cursor);
    const Point3d origin(o.x(), o.y(), 0.0);
    const Vector3d normal(0, 0, 1);
    const Vector3d xDir(x.x(), x.y(), 0.0);
    return Space(&origin, &normal, &xDir);
}

}  // namespace

DudevuProcessor::DudevuProcessor(PartModel* part) : settings_(std::make_unique<AppSettings>()) { Rebind(part); }

DudevuProcessor::~DudevuProcessor() = default;

// The part and its two models are held as plain pointers, so the part has to outlive the processor
// or be replaced here first.
void DudevuProcessor::Rebind(PartModel* part) {
    if (part) {
        part_ = part;
        model_ = part->ModelDb();
        flat_ = part->FlatDb();
    }
    currentFlange_ = 0;
}

// The stored radius belongs to the outer side of a positive bend and to the inner side of the
// others, hence the two formulas. With radius 2, thickness 1 and factor 0.4 the neutral radius is
// 2 + (0.4 - 1) * 1 = 1.4 for a positive angle and 2 + 0.4 * 1 = 2.4 otherwise.
double DudevuProcessor::NeutralRadiusOf(double angle, double radius, double factor, double thickness) {
    return angle > 0.0 ? radius + (factor - 1.0) * thickness : radius + factor * thickness;
}

void DudevuProcessor::EnsureLookup(bool keepExisting) {
    if (lookup_ && keepExisting) return;
    if (!lookup_) lookup_ = std::make_unique<BendLookup>(settings_.get());
    // State 1 means tables are wanted but the settings are not loaded yet; the first bend that
    // needs a value loads them and moves to state 2.
    tableState_ = 1;
}

int DudevuProcessor::Dudevu(int useBendTables) {
    if (!model_ || !flat_ || !model_->HasRecords(4)) return 0;
    if (useBendTables)
        EnsureLookup(false);
    else
        tableState_ = 0;
    mode_ = 0;
    Reset(-1);
    frame_ = std::make_unique<DudevuFrame>();
    currentFlange_ = 0;
    pending_ = 0;
    skippedFigure_ = 0;
    // These two switches are put back in reverse order after the walk, on failure as well as on
    // success, so no early return may be added in between.
    flat_->GetTable(6, 1);
    flat_->GetTable(5, 0);
    const int ok = model_->WalkFlange(this, 1, 0, 2);
    frame_.reset();
    if (!ok) {
        // Never leave a half-built pattern that a HasRecords test would keep.
        flat_->Reset(7);
    }
    flat_->GetTable(5, 1);
    flat_->GetTable(6, 0);
    return ok ? 1 : 0;
}

std::int32_t DudevuProcessor::DudevuFlange(std::int32_t flangeId, int useBendTables) {
    if (!model_ || !flat_ || flangeId == 0 || !model_->Table(4)) return 0;
    if (useBendTables)
        EnsureLookup(true);
    else
        tableState_ = 0;
    // In this mode records that already have a flat twin are kept, and VisitElement sums the
    // turning of the contours it adds.
    mode_ = 2;
    turning_ = 0.0;
    lastDirection_ = Vector2d(0, 0);
    Reset(-1);
    skippedFigure_ = 0;
    const int ok = model_->WalkFlange(this, flangeId, flangeId, 2);
    frame_.reset();
    if (!ok) {
        flat_->GetTable(5, 1);
        return 0;
    }
    // EndFlange stored the id here; in this mode it is not cleared when the flange ends.
    return currentFlange_;
}

// Runs the placement step alone, without a walk, so no figures or elements are written. The frame
// can be dropped afterwards because FlatPoint needs only flatTransform_, bendFrame_ and
// neutralRadius_, which are members.
void DudevuProcessor::PlaceFlange(std::int32_t flangeId, FlangeRecord* record) {
    if (!model_ || !flat_ || flangeId == 0 || !model_->Table(4)) return;
    mode_ = 2;
    if (record) {
        BeginFlange(model_, flangeId, record);
    } else {
        FlangeHandle h(model_, flangeId);
        if (h.Id() > 0) BeginFlange(model_, flangeId, &h.Buffer());
    }
    currentFlange_ = flangeId;
    frame_.reset();
}

void DudevuProcessor::LoadParentFrames(std::int32_t parentId) {
    FlangeHandle parent(model_, parentId);
    parent.GetFrame(&frame_->parent, nullptr, nullptr, nullptr, nullptr);
    // The flat frame is taken from the parent's twin, so the parent must have been flattened
    // before. Without a twin flatParent keeps its former value. The read also moves the flat
    // cursor to that twin.
    const std::int32_t twin = parent.Buffer().Ref();
    if (twin > 0 && flat_->Read(4, twin) == twin) frame_->flatParent = FlatFrameOf(flat_);
}

int DudevuProcessor::BeginFlange(::ModelDb* db, std::int32_t id, FlangeRecord* record) {
    // A different flange in incremental mode must not inherit the last one's parent and radius. In
    // a full build the frame is kept on purpose, since a bend hands its values on to the flange
    // that hangs on it.
    if (mode_ == 2 && id != currentFlange_) frame_ = std::make_unique<DudevuFrame>();
    if (!frame_) frame_ = std::make_unique<DudevuFrame>();
    DudevuFrame& f = *frame_;
    const double T = part_ ? part_->Thickness() : 0.0;
    const ToleranceSet& tol = Tol();

    if (record->Type() == kBendType) {
        f.bendLink = id;
        double R = 0, A = 0, NA = 0;
        record->GetBendValues(&R, &A, &NA);
        f.radius = R;
        angle_ = A;
        // FlagF marks a bend whose factor has been settled, so a later run keeps the stored value
        // instead of asking the table again.
        if (!record->FlagF() && tableState_ != 0) {
            if (tableState_ == 1) {
                settings_->Load();
                tableState_ = 2;
            }
            if (settings_->ConsiderBendTables() && lookup_) {
                // The lookup is given the outer radius: R itself for a positive bend, R + T for a
                // negative one, so 2 becomes 3 at thickness 1.
                const double outside = A >= 0.0 ? R : R + T;
                lookup_->Lookup(T, outside, A, &NA);
                // Looked up once, whether a table matched or not.
                record->SetFlagF(1);
                // Mind the argument order: SetBendValues takes the angle first, GetBendValues the
                // radius first.
                record->SetBendValues(A, R, NA);
                SetResult(1);
            }
        }
        f.parentId = static_cast<std::int32_t>(record->Parent());
        // Has to follow the table lookup, which may have replaced NA.
        neutralRadius_ = NeutralRadiusOf(A, R, NA, T);
        db->GetFrame(&bendFrame_, nullptr, nullptr, nullptr, nullptr);
        // When the walk comes straight from the parent flange, its two frames are still in the
        // work record and need no reading. Otherwise they are loaded from the parent and its twin.
        if (mode_ == 0 && f.parentId == currentFlange_ && currentFlange_ != 0) {
            f.parent.Set(f.flange);
            f.flatParent.Set(f.flatFlange);
        } else {
            LoadParentFrames(f.parentId);
        }
        // Read from right to left: global 3D to the parent's local frame, then from there out to
        // the flat sheet. A bend zone is thus laid out in the plane of its parent.
        flatTransform_ = f.flatParent.Return() * f.parent.Translate();
        // An existing twin is left as it is, but only after the transforms above are set, since
        // elements and FlatPoint still depend on them. The read leaves the flat cursor on the
        // twin.
        if (mode_ == 2 && record->Ref() > 0 && flat_->Read(4, record->Ref()) == record->Ref()) return 2;
        const std::int32_t twin = flat_->Append(4);
        if (!twin) return 0;
        record->SetRef(twin);
        SetResult(1);
        const Point3d o = flatTransform_.TransformPoint(bendFrame_.Origin());
        // The bend frame's z axis is the bend axis; in the flat it becomes the x direction of the
        // bend's record.
        const Vector3d x = flatTransform_.TransformVector(bendFrame_.ZAxis());
        const Point2d o2(o.x(), o.y());
        const Vector2d x2(x.x(), x.y());
        flat_->SetFrame2d(&o2, &x2, nullptr);
        FlangeBuffer* b = flat_->Cursor()->GetFlangeBuffer();
        const int type = kBendType;
        b->SetFields(nullptr, &type);
        b->SetBendValues(A, R, NA);
        b->SetRef(id);
        return 2;
    }

    angle_ = record->Angle();
    db->GetFrame(&f.flange, nullptr, nullptr, nullptr, nullptr);
    bool lookupParent = true;
    if (mode_ == 0) {
        const std::int32_t before = currentFlange_;
        currentFlange_ = id;
        // A non-zero value means the walk came down through the bend without ending a flange, so
        // the bend's branch has just filled in the radius, parent frames and neutral radius. After
        // an EndFlange it is 0 and they are read again from the records.
        lookupParent = before == 0;
    }
    if (lookupParent) {
        f.parentId = 0;
        f.bendLink = static_cast<std::int32_t>(record->Parent());
        if (f.bendLink != 0) {
            FlangeHandle bend(model_, f.bendLink);
            double R = 0, A = 0, NA = 0;
            bend.Buffer().GetBendValues(&R, &A, &NA);
            f.radius = R;
            bend.GetFrame(&bendFrame_, nullptr, nullptr, nullptr, nullptr);
            neutralRadius_ = NeutralRadiusOf(angle_, R, NA, T);
            const std::int32_t bendTwin = bend.Buffer().Ref();
            // From here on the link names the bend's flat twin, no longer the 3D bend.
            f.bendLink = bendTwin;
            f.parentId = static_cast<std::int32_t>(bend.Buffer().Parent());
            if (f.parentId != 0) LoadParentFrames(f.parentId);
            // Comes after LoadParentFrames, which moves the flat cursor to the parent's twin; the
            // flange's own twin is to be appended with the bend's twin current.
            if (bendTwin > 0) flat_->Read(4, bendTwin);
        }
    }
    Point2d flatOrigin(0, 0);
    Vector2d flatX(1, 0);
    if (f.parentId != 0) {
        if (!LayFlat()) return 0;
        flatTransform_ = f.flatFlange.Return() * f.flange.Translate();
        const Point3d o = f.flatFlange.Origin();
        const Vector3d x = f.flatFlange.XAxis();
        flatOrigin = Point2d(o.x(), o.y());
        flatX = Vector2d(x.x(), x.y());
    } else {
        // The root has no bend to unroll about, so its local coordinates become the flat ones. Its
        // 3D frame is handed to the part, where FoldProcessor fetches it to put the root back in
        // place.
        flatTransform_ = f.flange.Translate();
        f.flatFlange = Space();
        if (part_) part_->SetRootSpace(&f.flange);
        angle_ = 0.0;
    }
    (void)tol;
    if (mode_ == 2 && record->Ref() > 0 && flat_->Read(4, record->Ref()) == record->Ref()) return 2;
    const std::int32_t twin = flat_->Append(4);
    if (!twin) return 0;
    record->SetRef(twin);
    SetResult(1);
    if (f.parentId != 0) flat_->SetFrame2d(&flatOrigin, &flatX, nullptr);
    FlangeBuffer* b = flat_->Cursor()->GetFlangeBuffer();
    const int type = kFlangeType;
    b->SetFields(nullptr, &type);
    b->SetBendValues(angle_, 0.0, 0.0);
    b->SetRef(id);
    return 2;
}

// Finds the flange's flat origin as a point P in the parent's plane plus a shift s along d, the
// direction across the bend. In each case P + d * s must come out one developed length L = |A| *
// neutralRadius_ past the bend line; the cases differ in how far P already lies from that line.
int DudevuProcessor::LayFlat() {
    DudevuFrame& f = *frame_;
    const ToleranceSet& tol = Tol();
    const Point3d P0 = f.parent.ToLocal(f.flange.Origin());
    const Vector3d yF = f.parent.VectorToLocal(f.flange.YAxis());
    const Vector3d zF = f.parent.VectorToLocal(f.flange.ZAxis());
    const Vector3d xF = f.parent.VectorToLocal(f.flange.XAxis());
    const Vector3d d = f.parent.VectorToLocal(bendFrame_.YAxis());
    const double R = f.radius;
    const double A = angle_;
    const double L = std::fabs(A) * neutralRadius_;
    Point3d P(P0.x(), P0.y(), 0.0);
    double s = 0.0;
    if (tol.EqualAngle(A, kPi / 2) || tol.EqualAngle(A, -kPi / 2)) {
        // After a quarter turn the flange origin stands R past the bend line, and that part is
        // taken off. With R = 2 and a neutral radius of 2.4, L is 3.770 and s is 1.770.
        s = L - R;
    } else if (tol.EqualAngle(A, kPi) || tol.EqualAngle(A, -kPi) || tol.Parallel3d(zF, Vector3d(0, 0, 1)) != 0) {
        // After half a turn the origin stands directly over the bend line, so the whole length is
        // added. Parallel normals come here too, because yF then has no z part to divide by in the
        // general case.
        s = L;
    } else if (tol.EqualAngle(A, 4.71238898038469) || tol.EqualAngle(A, -4.71238898038469)) {
        // At three quarters of a turn the origin lies R on the other side of the bend line, so R
        // is added.
        s = L + R;
    } else if (tol.EqualAngle(A, 2 * kPi) || tol.EqualAngle(A, -2 * kPi) || tol.EqualAngle(A, 0.0)) {
        return 0;
    } else {
        if (yF.z() == 0.0) return 0;
        // Slides the origin along the flange's own y direction down to the parent's plane, to the
        // corner where the two planes meet. The corner lies |t| past the bend line below half a
        // turn and |t| before it above, hence the change of sign. For 60 degrees, R = 2 and a
        // neutral radius of 2.4, t is 1 / 0.866 = 1.155, L is 2.513 and s is 1.359.
        const double t = P0.z() / yF.z();
        P = P0 - yF * t;
        const double a = std::fabs(A);
        if (a < kPi)
            s = L - std::fabs(t);
        else if (a < 6.283185307179586)
            s = L + std::fabs(t);
        else
            s = 0.0;
    }
    const Point3d origin = f.flatParent.ToGlobal(P + d * s);
    const Vector3d xDir = f.flatParent.VectorToGlobal(xF);
    const Vector3d normal(0, 0, 1);
    const Point3d o = Flat2d(origin);
    const Vector3d x(xDir.x(), xDir.y(), 0.0);
    f.flatFlange.Define(&o, &normal, &x);
    return 1;
}

int DudevuProcessor::EndFlange(::ModelDb*, std::int32_t id, FlangeRecord*) {
    // Clearing it in a full build makes the next flange read its bend and parent again, as the
    // work record may by then describe another branch.
    currentFlange_ = mode_ == 0 ? 0 : id;
    flat_->Flush(4);
    return 2;
}

std::int32_t DudevuProcessor::NewFlatFigure(::ModelDb*, FigureRecord* record) {
    const std::int32_t twin = flat_->Append(2);
    if (!twin) return 0;
    // A negative Ref marks a twin that is open in this run. EndFigure makes it positive, and uses
    // the sign to tell new twins from those of earlier runs.
    record->SetRef(-twin);
    SetResult(1);
    FigureBuffer* b = flat_->Cursor()->GetFigureBuffer();
    const int type = record->Type();
    const int flagC = record->FlagC();
    b->SetFields(nullptr, &type, nullptr, &flagC);
    b->SetRef(static_cast<std::int32_t>(record->Id()));
    return twin;
}

int DudevuProcessor::BeginFigure(::ModelDb* db, std::int32_t id, FigureRecord* record, int) {
    const int type = record->Type();
    const std::int32_t twin = record->Ref() < 0 ? -record->Ref() : record->Ref();
    auto existingTwin = [&]() {
        // The read does more than test: it makes the old twin the current flat figure, which
        // EndFigure checks for when it closes a skipped figure.
        return mode_ == 2 && twin > 0 && flat_->Read(2, twin) == twin;
    };
    auto skip = [&]() {
        // EndFigure is still called for a skipped figure and recognises it by this id.
        skippedFigure_ = id;
        return 1;
    };
    switch (type) {
    case kSubFlange:
    case kSubBend: {
        const FlangeRecord* flange = db->Cursor()->GetFlangeBuffer();
        if (!PartModel::IsSubPart(flange, record) || record->FirstItem().Index() == 0) return skip();
        // An element waiting for its neighbour in a zone of radius 0 must not be paired with one
        // from another sub-part.
        pending_ = 0;
        if (existingTwin()) return 2;
        return NewFlatFigure(db, record) ? 2 : 0;
    }
    case kWidth:
    case kCutOt:
        if (existingTwin()) return 2;
        return NewFlatFigure(db, record) ? 2 : 0;
    case kBorOt:
    case kContur:
        if (!record->FlagC()) return skip();
        if (existingTwin()) return skip();
        return NewFlatFigure(db, record) ? 2 : 0;
    case kPolyL:
        if (existingTwin()) return skip();
        return NewFlatFigure(db, record) ? 2 : 0;
    case kBorIn:
    case kCutIn:
        // These are the second-face counterparts; the flat sheet carries one outline, taken from
        // the first face.
        return skip();
    default:
        return NewFlatFigure(db, record) ? 2 : 0;
    }
}

// Returns the twin's id, or 0 when it could not be reached. A cursor at -twin counts as already
// stored, so nothing is flushed twice; the step limit keeps a cursor that does not settle from
// looping forever.
std::int32_t DudevuProcessor::StoreFlatFigure(std::int32_t twin) {
    ModelCursor* c = flat_->Cursor();
    // Step out of nested twins written inside this one.
    for (int guard = 0; guard < 64; ++guard) {
        const std::int32_t cur = c->FigureId();
        if (cur == twin || cur == -twin || cur == 0) break;
        if (cur < 0)
            flat_->Flush(2);
        else if (flat_->Read(2, twin) != twin)
            return 0;
    }
    if (c->FigureId() == twin) return flat_->Flush(2);
    if (c->FigureId() == -twin) return twin;
    return 0;
}

int DudevuProcessor::EndFigure(::ModelDb*, std::int32_t id, FigureRecord* record, int) {
    const std::int32_t twin = record->Ref() < 0 ? -record->Ref() : record->Ref();
    if (skippedFigure_ == id) {
        skippedFigure_ = 0;
        const std::int32_t cur = flat_->Cursor()->FigureId();
        if (twin > 0 && (cur == twin || cur == -twin)) {
            const std::int32_t stored = StoreFlatFigure(twin);
            if (stored > 0) {
                record->SetRef(stored);
                SetResult(1);
            }
        }
        return 2;
    }
    if (twin == 0) return 2;
    if (mode_ == 2) {
        // A positive Ref here means the twin was there before this run, so its direction is left
        // alone.
        if (record->Ref() > 0) {
            flat_->Flush(2);
            return 2;
        }
        const int type = record->Type();
        const bool border = type == kBorOt || type == kBorIn;
        // Borders are to run counterclockwise and inner contours clockwise, and the sum's sign
        // decides. A rectangle of four lines run clockwise gives three corners of -1.571, about
        // -4.712 in all; the closing corner is not counted, but the sign is already clear.
        if ((border && turning_ < 0.0) || (type == kContur && turning_ > 0.0)) {
            record->SetReversed(1);
            // The flat cursor may stand on another figure, and the flag must land on this twin.
            if (std::abs(flat_->Cursor()->FigureId()) != twin) flat_->Read(2, twin);
            flat_->Cursor()->GetFigureBuffer()->SetReversed(1);
        }
    }
    const std::int32_t stored = StoreFlatFigure(twin);
    record->SetRef(stored > 0 ? stored : twin);
    SetResult(1);
    return stored > 0 ? 2 : 0;
}

bool DudevuProcessor::Develop(const Point3d& global, Point3d* out) const {
    const ToleranceSet& tol = Tol();
    const Point3d p = bendFrame_.ToLocal(global);
    if (tol.EqualCoord(p.x(), 0.0) && tol.EqualCoord(p.y(), 0.0)) return false;
    const CylPoint c(p);
    double theta = c.Theta();
    // Rounding can put a point of the zone's first edge just below a full turn. On a 90 degree
    // bend 6.283 is more than 1.571 + 0.157, so it becomes 0; with a neutral radius of 2.4 it
    // would otherwise land about 15 units off. On a 300 degree bend an angle of 5.3 lies within
    // the margin of the zone's end and is kept.
    if (theta > 3 * kPi / 2 && std::fabs(angle_) <= theta - 0.15707963267948966) theta = 0.0;
    // Arc length on the neutral cylinder becomes the distance along the bend frame's y axis, while
    // z, along the bend axis, is unchanged.
    const double r = neutralRadius_;
    *out = bendFrame_.ToGlobal(Point3d(r, r * theta, p.z()));
    return true;
}

Entity2d DudevuProcessor::FlatEntity(const Entity3d& e, int layer) const {
    // Layers below 6 lie on a plane face, so the transform alone flattens them.
    if (layer < 6) return e.ToEntity2d(&flatTransform_);
    const int type = e.Type();
    Point3d a, b;
    const Point3d* s = e.StartPoint();
    if (type == 1 && s && Develop(*s, &a)) {
        // A point off the axis: a piece of the outline too short to be
        // held on this face, developed where it lies.
        b = a;
    } else if (type == 1 && s) {
        // A bend-zone point (a zero-radius arc) spans the developed strip.
        const Point3d p = bendFrame_.ToLocal(*s);
        const double r = neutralRadius_;
        // The two ends are the start and end of the neutral arc: for 90 degrees and a neutral
        // radius of 0.4 the strip is 0.628 wide.
        a = bendFrame_.ToGlobal(Point3d(r, 0.0, p.z()));
        b = bendFrame_.ToGlobal(Point3d(r, r * std::fabs(angle_), p.z()));
    } else if (type >= 2 && type <= 5 && s && e.EndPoint()) {
        const bool hasA = Develop(*s, &a);
        const bool hasB = Develop(*e.EndPoint(), &b);
        if (!hasA && !hasB && type == 2) {
            // A line along the axis: a bend line of a zone of inside
            // radius 0, where the near and the far line both lie. It
            // develops at the zone's start, its ends kept apart along the
            // axis; the pairing moves the far one across the strip.
            const double r = neutralRadius_;
            a = bendFrame_.ToGlobal(Point3d(r, 0.0, bendFrame_.ToLocal(*s).z()));
            b = bendFrame_.ToGlobal(Point3d(r, 0.0, bendFrame_.ToLocal(*e.EndPoint()).z()));
        } else if (!hasA && !hasB) {
            a = bendFrame_.Origin();
            b = a;
        } else if (!hasA) {
            // An end on the axis has no angle of its own and takes the developed place of the
            // other end.
            a = b;
        } else if (!hasB) {
            b = a;
        }
    } else {
        // No developed shape: a point where the element starts.
        Point3d start = s ? *s : bendFrame_.Origin();
        if (!Develop(start, &a)) a = start;
        b = a;
    }
    // Only the ends were developed, so an arc around the bend comes out as the straight line
    // between them.
    Entity3d line;
    line.SetLine(a, b);
    Entity2d flat = line.ToEntity2d(&flatTransform_);
    return flat;
}

int DudevuProcessor::VisitElement(::ModelDb* db, std::int32_t id, ElementRecord* record, void* entity, int) {
    if (mode_ == 2 && record->Ref() > 0) return 2;
    if (!entity) return 2;
    const ToleranceSet& tol = Tol();
    const Entity3d& e3 = *static_cast<const Entity3d*>(entity);
    const int layer = db->DerivedLayer();
    Entity2d flat = FlatEntity(e3, layer);
    int partnerMode = 0;
    const std::int32_t partner = record->Partner(&partnerMode);
    const int pointMode = record->PointMode();
    int kind = 0;
    bool reversed = false;

    // With radius 0 the near and far bend lines coincide in 3D, and neighbours in the loop must be
    // set apart and joined here. kind records the case: 1 is a first line, 4 a first strip, 2 a
    // line after a waiting element, 3 a strip after one. pending_ holds the waiting element's flat
    // id, negative while its position or direction may still change.
    if (mode_ == 0 && layer == 6 && tol.EqualCoord(frame_ ? frame_->radius : 0.0, 0.0) &&
        db->Cursor()->GetFlangeBuffer()->Type() == kBendType) {
        const bool isLine = e3.Type() == 2;
        const bool isPoint = e3.Type() == 1;
        auto same = [&](const Point2d* p, const Point2d* q) { return p && q && tol.EqualPoints2d(p, q); };
        if (isLine || isPoint) {
            const std::int32_t pid = pending_ < 0 ? -pending_ : pending_;
            Entity2d prev;
            const bool havePending = pid != 0 && flat_->ReadElementEntity2d(&prev, pid, 0, nullptr) != 0;
            if (isLine && !havePending) {
                kind = 1;
            } else if (isLine && flat.StartPoint() && flat.EndPoint() && prev.StartPoint() && prev.EndPoint()) {
                const Point2d ps = *prev.StartPoint(), pe = *prev.EndPoint();
                // Only a line on the axis is developed at the zone's start
                // and moved across the strip here; a far line on the outer
                // face develops where it lies, whichever line the loop
                // visited before it (after an edit the loop may start
                // anywhere).
                Point3d developed;
                const bool onAxis = e3.StartPoint() && e3.EndPoint() && !Develop(*e3.StartPoint(), &developed) &&
                                    !Develop(*e3.EndPoint(), &developed);
                if (pointMode == 3 && onAxis) {
                    // Carries the line from the end of the strip it touches to the other end, by
                    // the strip's full width.
                    Vector2d shift = (same(&ps, flat.StartPoint()) || same(flat.EndPoint(), &ps))
                                         ? Vector2d(pe.x() - ps.x(), pe.y() - ps.y())
                                         : Vector2d(ps.x() - pe.x(), ps.y() - pe.y());
                    flat = flat.Translated(shift);
                }
                // Two elements that meet start to start or end to end cannot follow each other, so
                // the earlier one is flagged as reversed.
                if (pending_ < 0 && (same(&ps, flat.StartPoint()) || same(&pe, flat.EndPoint()))) {
                    ElementHandle h(flat_, pid);
                    h.Buffer().SetReversed(h.Buffer().Reversed() ^ 1);
                    lastDirection_ = Vector2d(-lastDirection_.x(), -lastDirection_.y());
                }
                kind = 2;
            } else if (isPoint && !havePending) {
                kind = 4;
            } else if (isPoint && flat.StartPoint() && flat.EndPoint() && prev.StartPoint() && prev.EndPoint()) {
                const Point2d ns = *flat.StartPoint(), ne = *flat.EndPoint();
                // The waiting line was developed at the zone's start before the strip was known.
                // It is moved to the strip's other end and updated in the flat model, and prev
                // must follow so the direction test below sees the new position.
                if (pending_ < 0) {
                    const bool at = same(prev.StartPoint(), &ns) || same(prev.EndPoint(), &ns);
                    const Vector2d shift = at ? Vector2d(ne.x() - ns.x(), ne.y() - ns.y())
                                              : Vector2d(ns.x() - ne.x(), ns.y() - ne.y());
                    Entity2d moved = prev.Translated(shift);
                    flat_->UpdateElement2d(pid, moved);
                    prev = moved;
                }
                if (same(prev.StartPoint(), &ns) || same(prev.EndPoint(), &ne)) reversed = true;
                kind = 3;
            }
        }
    }

    if (mode_ == 2) {
        auto addTurn = [&](double a, bool setPending) {
            // A half turn may come out with either sign, so it is given the one opposite to the
            // last turn. In this mode pending_ holds that sign, 1 or -1, and not an element id.
            if (tol.EqualAngle(std::fabs(a), kPi)) a = -pending_ * kPi;
            turning_ += a;
            if (setPending && !tol.EqualAngle(a, 0.0)) pending_ = a > 0 ? 1 : -1;
        };
        const int t = flat.Type();
        if (t == 2 && flat.StartPoint() && flat.EndPoint()) {
            Vector2d dir(flat.EndPoint()->x() - flat.StartPoint()->x(),
                         flat.EndPoint()->y() - flat.StartPoint()->y());
            if (reversed) dir = Vector2d(-dir.x(), -dir.y());
            if (lastDirection_.x() != 0.0 || lastDirection_.y() != 0.0) addTurn(Angle2d(lastDirection_, dir), true);
            lastDirection_ = dir;
        } else if (t >= 3 && t <= 6 && flat.StartPoint()) {
            const Vector2d startTangent = flat.TangentAt(flat.StartPoint());
            if (lastDirection_.x() != 0.0 || lastDirection_.y() != 0.0)
                addTurn(Angle2d(lastDirection_, startTangent), false);
            // An arc turns the contour twice over: by the corner where it joins, added above, and
            // by its own sweep.
            const double sweep = flat.Parameter(nullptr);
            turning_ += sweep;
            pending_ = sweep > 0 ? 1 : -1;
            const Point2d* end = flat.EndPoint() ? flat.EndPoint() : flat.StartPoint();
            lastDirection_ = flat.TangentAt(end);
        } else {
            // Without a direction the next element adds no corner.
            lastDirection_ = Vector2d(0, 0);
        }
    }

    flat.SetLayer(layer);
    const std::int32_t twin = flat_->AddElement2d(flat, pointMode, 1);
    if (!twin) return 0;
    switch (kind) {
    case 1: pending_ = pointMode == 3 ? -twin : twin; break;
    case 2:
    case 3: pending_ = twin; break;
    case 4: pending_ = -twin; break;
    default: break;
    }
    {
        ElementHandle h(flat_, twin);
        if (reversed) h.Buffer().SetReversed(h.Buffer().Reversed() ^ 1);
        h.Buffer().SetRef(id);
        // The pair is linked from the element with mode 2, once its mode 3 partner has a twin; if
        // the partner has not been visited, no link is made.
        if (pointMode == 2 && partner != 0) {
            ElementHandle other(model_, partner);
            const std::int32_t partnerTwin = other.Id() > 0 ? other.Buffer().Ref() : 0;
            if (partnerTwin > 0) {
                h.Buffer().SetPartner(2, partnerTwin);
                ElementHandle pt(flat_, partnerTwin);
                if (pt.Id() > 0) pt.Buffer().SetPartner(3, twin);
            }
        }
    }
    record->SetRef(twin);
    SetResult(1);
    return 2;
}

// Works from the transforms the last BeginFlange left behind, so the point must belong to that
// flange or bend.
Point2d DudevuProcessor::FlatPoint(const Point3d& p, int recordType) const {
    if (recordType == kFlangeType || recordType == kSubFlange) {
        const Point3d q = flatTransform_.TransformPoint(p);
        return Point2d(q.x(), q.y());
    }
    if (recordType == kBendType || recordType == kSubBend) {
        const Point3d local = bendFrame_.ToLocal(p);
        if (Tol().EqualCoord(local.x(), 0.0) && Tol().EqualCoord(local.y(), 0.0)) return Point2d(local.x(), local.y());
        const CylPoint c(local);
        const double r = neutralRadius_;
        // The same development as in Develop: the angle times the neutral radius is laid off as
        // length, then carried to the flat.
        const Point3d q = flatTransform_.TransformPoint(bendFrame_.ToGlobal(Point3d(r, r * c.Theta(), c.Z())));
        return Point2d(q.x(), q.y());
    }
    return Point2d(0, 0);
}
