// ModelDb element geometry: elements made from entities and entities read
// back from elements, in the 3D model and in the flat model, with the joint
// points of consecutive elements shared; the layer an element takes from its
// figures; the flat model's frames; single entities handed to the listener.
#include <cmath>
#include <cstdlib>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/model/detail/Bytes.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/Space2d.h"
#include "lib/geometry/ToleranceSet.h"

using namespace model_detail;

namespace {

std::int32_t Abs(std::int32_t v) { return v < 0 ? -v : v; }
constexpr double kFullTurn = 6.283185307179586;

// Points within a tenth of the coordinate tolerance are one point.
double ShareTolSq() {
    // Squared here so that it can be compared with DistSq without a root: a coordinate tolerance
    // of 0.01 gives 0.001, and so 0.000001.
    const double t = 0.1 * CurrentToleranceSet().Coord();
    return t * t;
}

double DistSq(const GeometryRecord& g, double x, double y, double z) {
    const double dx = g.x - x, dy = g.y - y, dz = g.z - z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

// Prefers the cursor's buffer when it holds the figure, so that changes not yet written are seen;
// otherwise the stored record is read. c may be null, which leaves only the store.
bool ModelDb::FigureAt(std::int32_t id, ModelCursor* c, FigureRecord* out) const {
    if (id < 1) return false;
    if (c && Abs(c->FigureId()) == id && c->HasBuffer(2)) {
        out->Load(c->GetFigureBuffer()->Data());
        return true;
    }
    if (!figure_) return false;
    return figure_->Read(out->Data(), id) != 0;
}

// A layer set on the element itself wins. Otherwise the figures around it are climbed and their
// amounts added up: an element in a CUT_OT inside a SUBFLN gets 3 + 1 = 4, and one in a CUT_IN
// inside a SUBBND gets 4 + 6 = 10.
int ModelDb::DerivedLayer(ModelCursor* cursor) {
    ModelCursor* c = Use(cursor);
    const ElementBuffer* el = c->GetElementBuffer();
    if (el->Layer() != 0) return el->Layer();
    int n = 0;
    EntityRef up = el->Parent();
    // Bounded: a damaged chain of parents cannot loop forever.
    for (std::uint32_t guard = 0; guard <= Count(2) && up.Table() == 2 && up.Index() != 0; ++guard) {
        FigureRecord f;
        if (!FigureAt(static_cast<std::int32_t>(up.Index()), c, &f)) break;
        switch (f.Type()) {
        // SUBFLN and SUBBND end the climb, so figures further out add nothing.
        case 10: return n + 1;  // SUBFLN
        case 12: return n + 6;  // SUBBND
        case 13: n += 2; break;  // WIDTH
        case 15: n += 1; break;  // BOR_IN
        case 16: n += 3; break;  // CUT_OT
        case 17: n += 4; break;  // CUT_IN
        default: break;
        }
        up = f.Parent();
    }
    return n;
}

// Mode 0 gives the element's own reversed flag and mode 1 its opposite. Mode 2 combines the flag
// of the current element, or else of the current figure, with those of the figures around it;
// other modes give 0.
int ModelDb::GetDirection(int mode, ModelCursor* cursor) {
    ModelCursor* c = Use(cursor);
    switch (mode) {
    case 0: return c->GetElementBuffer()->Reversed();
    case 1: return c->GetElementBuffer()->Reversed() ^ 1;
    case 2: break;
    default: return 0;
    }
    int r;
    EntityRef up;
    if (c->ElementId() >= 1) {
        r = c->GetElementBuffer()->Reversed();
        up = c->GetElementBuffer()->Parent();
    } else if (c->FigureId() >= 1) {
        r = c->GetFigureBuffer()->Reversed();
        up = c->GetFigureBuffer()->Parent();
    } else {
        return 0;
    }
    for (std::uint32_t guard = 0; guard <= Count(2) && up.Table() == 2 && up.Index() != 0; ++guard) {
        FigureRecord f;
        if (!FigureAt(static_cast<std::int32_t>(up.Index()), c, &f)) break;
        // Two reversals cancel: a reversed element in a reversed figure gives 1 ^ 1 = 0 and runs
        // forward.
        r ^= f.Reversed();
        up = f.Parent();
    }
    return r;
}

// --- 3D model ---------------------------------------------------------------

int ModelDb::GetEntity3d(Entity3d* entity, int mode, ModelCursor* cursor) {
    // Builds the entity from the current element and its points. Mode 3 gives it as stored; the
    // other modes go through GetDirection, and a result of 1 turns the entity round.
    if (!entity) return 0;
    ModelCursor* c = Use(cursor);
    const int dir = mode == 3 ? 0 : GetDirection(mode, c);
    const ElementBuffer* r = c->GetElementBuffer();
    // The ids are left in the cursor so that a neighbouring element made next can share one of
    // these points; see SharedPoint.
    c->SetGeometryIds(static_cast<std::int32_t>(r->Start()), r->Centre(), static_cast<std::int32_t>(r->End()));
    GeometryRecord s, t, m;
    ReadGeometry(&s, static_cast<std::int32_t>(r->Start()));
    ReadGeometry(&t, static_cast<std::int32_t>(r->End()));
    // Zero means no centre and a negative value names a partner element, so only a positive one is
    // read as geometry.
    if (r->Centre() > 0) ReadGeometry(&m, r->Centre());
    const Point3d S(s.x, s.y, s.z), T(t.x, t.y, t.z), C(m.x, m.y, m.z);
    int made = 0;
    switch (r->Type()) {
    case ElementType::PNT: made = entity->SetPoint(S); break;
    case ElementType::LINE: made = dir ? entity->SetLine(T, S) : entity->SetLine(S, T); break;
    case ElementType::ARCL:
    case ElementType::ARCG:
        made = dir ? entity->SetArcByEnds(T, C, S, r->Type()) : entity->SetArcByEnds(S, C, T, r->Type());
        break;
    // For this type the centre record holds the axis, and the real centre is the midpoint of the
    // ends: ends at x 0 and x 10 give 5. Reversed, the arc starts at the other end and its axis is
    // negated.
    case ElementType::ARCE: {
        const Point3d M((s.x + t.x) / 2, (s.y + t.y) / 2, (s.z + t.z) / 2);
        const Vector3d axis(m.x, m.y, m.z);
        made = dir ? entity->SetArcByAxis(T, M, Vector3d(-m.x, -m.y, -m.z)) : entity->SetArcByAxis(S, M, axis);
        break;
    }
    // A circle has no end point, so its end record holds the axis. The start stays put in both
    // directions and only the axis changes sign.
    case ElementType::CRCL: {
        const Vector3d axis(t.x, t.y, t.z);
        made = entity->SetArcByAxis(S, C, dir ? Vector3d(-t.x, -t.y, -t.z) : axis);
        break;
    }
    default: made = 0; break;
    }
    entity->SetID(static_cast<std::int32_t>(r->Id()));
    entity->SetStyle(r->LineStyle());
    entity->SetLayer(r->Layer());
    entity->SetWidth(Width(r->WidthIndex()));
    std::int32_t none = -1;
    // A centre slot of -1 marks the start and end slots as points of a finished element.
    // SharedPoint tests for it before it shares, and the methods that store geometry see it as no
    // centre given.
    c->SetGeometryIdsFrom(nullptr, &none, nullptr);
    return made ? 1 : 0;
}

// Returns the id of the point's record, or 0 on failure. Normally the store is left to place the
// record; forceNew appends one first and writes into it, which the frames need for consecutive
// ids.
std::int32_t ModelDb::NewPoint(double x, double y, double z, bool forceNew) {
    JournalledStore* g = GetTable(0, 1);
    if (!g) return 0;
    std::uint8_t buf[24];
    GeometryRecord(x, y, z).Encode(buf, Mode());
    if (!forceNew) return g->Write(buf, 0);
    const std::int32_t id = g->Append(nullptr, 1);
    return id ? g->Write(buf, id) : 0;
}

// Returns the start id and puts the end id in *endOut. A point of the element last handled is
// reused where it lies within tolerance; whatever finds no match gets a new record.
std::int32_t ModelDb::SharedPoint(ModelCursor* c, double sx, double sy, double sz, double ex, double ey, double ez,
                                  std::int32_t* endOut) {
    std::int32_t slotStart = 0, slotCentre = 0, slotEnd = 0;
    c->GetGeometryIds(&slotStart, &slotCentre, &slotEnd);
    std::int32_t startId = 0, endId = 0;
    if (slotCentre < 0 && geometry_) {
        const double eps = ShareTolSq();
        auto tryRecord = [&](std::int32_t id) {
            GeometryRecord g;
            if (id < 1 || ReadGeometry(&g, id) <= 0) return false;
            bool matched = false;
            if (!startId && DistSq(g, sx, sy, sz) < eps) {
                startId = id;
                matched = true;
            }
            // One record serves only one of the two ends. If start and end coincide on it, the
            // start takes it and the end gets a record of its own.
            if (!endId && !matched && DistSq(g, ex, ey, ez) < eps) {
                endId = id;
                matched = true;
            }
            return matched;
        };
        // The last element's end is tried first, as in an outline drawn forward: a line ending at
        // (10, 0) followed by one starting there shares that record. The start slot is tried only
        // if the end slot matched nothing, so at most one point is shared.
        if (!tryRecord(slotEnd) && slotStart) tryRecord(slotStart);
        // A shared record needs a reference for each element using it, because DeleteEntity
        // releases the points of every element it deletes.
        if (startId) geometry_->AddRef(startId);
        if (endId) geometry_->AddRef(endId);
    }
    if (!startId) startId = NewPoint(sx, sy, sz);
    if (!endId) endId = NewPoint(ex, ey, ez);
    *endOut = endId;
    return startId;
}

// Fills the current element's buffer from the entity and makes its points. The record itself is
// written later by the caller, with Store or Flush.
ElementBuffer* ModelDb::SetElementGeometry3d(const Entity3d& entity, int mode, ModelCursor* cursor) {
    ModelCursor* c = Use(cursor);
    ElementBuffer* b = c->GetElementBuffer();
    // kCurrent in the entity stands for the id of the element the cursor is on.
    const std::int32_t id = entity.ID() == kCurrent ? Abs(c->ElementId()) : entity.ID();
    b->SetId(static_cast<std::uint32_t>(id));
    // Must come before GetDirection, which includes the element's own flag; cleared, only the
    // reversals of the figures around it are counted.
    b->SetReversed(0);
    b->SetLayer(entity.Layer());
    const int dir = (mode == 0 || mode == 1) ? mode : mode == 2 ? GetDirection(2, c) : 0;
    b->SetType(entity.Type());
    b->SetLineStyle(entity.Style());
    // DerivedLayer reads the layer put in the buffer just above, so the entity's own layer is kept
    // and only a 0 is replaced by the figures' layer.
    b->SetLayer(DerivedLayer(c));
    b->SetWidthIndex(WidthIndex(static_cast<float>(entity.Width())));
    // The flag cancels the reversals around the element. In one reversed figure, mode 2 gives 1,
    // and a later GetDirection(2) yields 1 ^ 1 = 0, so the entity reads back running as it was
    // given.
    b->SetReversed(dir);

    std::int32_t start = 0, end = 0, centre = 0;
    c->GetGeometryIds(nullptr, &centre, nullptr);
    const int type = entity.Type();
    const Point3d* ps = entity.StartPoint();
    if (type == ElementType::DONE || !ps) {
        start = end = centre = 0;
    } else if (type == ElementType::PNT || type == ElementType::CRCL) {
        start = NewPoint(ps->x(), ps->y(), ps->z());
        end = 0;
        centre = 0;
    } else {
        const Point3d* pe = entity.EndPoint();
        // An entity without an end point is stored as ending where it starts.
        const Point3d e = pe ? *pe : *ps;
        start = SharedPoint(c, ps->x(), ps->y(), ps->z(), e.x(), e.y(), e.z(), &end);
    }
    // A positive centre id waiting in the cursor is kept for an arc; otherwise the record is made
    // here.
    if (centre <= 0) {
        const Point3d* pc = entity.Center();
        const Vector3d* axis = entity.Direction();
        switch (type) {
        case ElementType::LINE: centre = 0; break;
        case ElementType::ARCL:
        case ElementType::ARCG:
            centre = pc ? NewPoint(pc->x(), pc->y(), pc->z()) : 0;
            break;
        case ElementType::ARCE:
            centre = axis ? NewPoint(axis->x(), axis->y(), axis->z()) : 0;
            break;
        case ElementType::CRCL:
            // The axis goes into the end slot, which was left 0 above, because the centre slot is
            // needed for the real centre. GetEntity3d relies on this arrangement.
            end = axis ? NewPoint(axis->x(), axis->y(), axis->z()) : 0;
            centre = pc ? NewPoint(pc->x(), pc->y(), pc->z()) : 0;
            break;
        default: centre = 0; break;
        }
    }
    c->SetGeometryIds(start, centre, end);
    b->SetGeometry(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end), centre);
    std::int32_t none = -1;
    c->SetGeometryIdsFrom(nullptr, &none, nullptr);
    return b;
}

// With append, the element joins the chain at the cursor and takes its direction from the figures
// around it. Without it, a loose element is stored with no links, and the cursor goes back to the
// element it was on. Returns the new id, or 0.
std::int32_t ModelDb::AddElement3d(const Entity3d& entity, int pointMode, int append, ModelCursor* cursor) {
    if (Mode() == 4) return 0;  // a flat model takes Entity2d
    ModelCursor* c = Use(cursor);
    // The entity is pending only for the element's own write: appending
    // rewrites the previous element (its next link) first.
    std::int32_t id = 0;
    if (append) {
        id = Append(1, c);
        if (id) {
            SetElementGeometry3d(entity, 2, c)->SetPointMode(pointMode);
            pending_ = &entity;
            Flush(1, c);
        }
    } else {
        std::int32_t noted = c->ElementId();
        JournalledStore* s = GetTable(1, 1);
        id = (s && CanGrow(s)) ? s->Append() : 0;
        if (id) {
            *c->IdSlot(1) = id;
            // Empties the buffer, which may still hold another element; its links and flags would
            // otherwise end up in the new record.
            c->GetElementBuffer()->SetAll(0, ElementType::DONE, static_cast<int>(LineStyle::SOLID), 1, 0, 0, 0, EntityRef(),
                                          EntityRef(), EntityRef(), 0, 0, 0, 0, 0);
            SetElementGeometry3d(entity, 0, c)->SetPointMode(pointMode);
            pending_ = &entity;
            Store(1, id, c);
            SetCurrentOn(c, &noted, nullptr, nullptr);
        }
    }
    // pending_ points at the caller's entity, so it must not outlive this call, whichever branch
    // was taken.
    pending_ = nullptr;
    return id;
}

// The flat twin of AddElement3d, with the same two branches and the same restoring of the cursor
// for a loose element.
std::int32_t ModelDb::AddElement2d(const Entity2d& entity, int pointMode, int append, ModelCursor* cursor) {
    if (Mode() != 4) return 0;  // a 3D model takes Entity3d
    ModelCursor* c = Use(cursor);
    // The entity is pending only for the element's own write: appending
    // rewrites the previous element (its next link) first.
    std::int32_t id = 0;
    if (append) {
        id = Append(1, c);
        if (id) {
            SetElement2d(entity, 2, c)->SetPointMode(pointMode);
            pending_ = &entity;
            Flush(1, c);
        }
    } else {
        std::int32_t noted = c->ElementId();
        JournalledStore* s = GetTable(1, 1);
        id = (s && CanGrow(s)) ? s->Append() : 0;
        if (id) {
            *c->IdSlot(1) = id;
            c->GetElementBuffer()->SetAll(0, ElementType::DONE, static_cast<int>(LineStyle::SOLID), 1, 0, 0, 0, EntityRef(),
                                          EntityRef(), EntityRef(), 0, 0, 0, 0, 0);
            SetElement2d(entity, 0, c)->SetPointMode(pointMode);
            pending_ = &entity;
            Store(1, id, c);
            SetCurrentOn(c, &noted, nullptr, nullptr);
        }
    }
    pending_ = nullptr;
    return id;
}

// The record is read into the buffer first, so its links and point mode are kept while the
// entity's attributes and geometry replace the old ones.
int ModelDb::UpdateElement3d(std::int32_t id, const Entity3d& entity, ModelCursor* cursor) {
    if (Mode() == 4) return 0;
    ModelCursor* c = Use(cursor);
    // An element that cannot be read is not reported as updated.
    if (id < 1 || Read(1, id, c) != id) return 0;
    SetElementGeometry3d(entity, 2, c);
    pending_ = &entity;
    Store(1, id, c);
    pending_ = nullptr;
    return 1;
}

int ModelDb::UpdateElement2d(std::int32_t id, const Entity2d& entity, ModelCursor* cursor) {
    if (Mode() != 4) return 0;
    ModelCursor* c = Use(cursor);
    if (id < 1 || Read(1, id, c) != id) return 0;
    SetElement2d(entity, 2, c);
    pending_ = &entity;
    Store(1, id, c);
    pending_ = nullptr;
    return 1;
}

namespace {

// Copies a point out of a locked GEOMETRY block at once.
GeometryRecord LockedPoint(JournalledStore* g, std::uint32_t id, int mode) {
    if (id == 0) return {};
    const std::uint8_t* p = g->Lock(id);
    // The lock is not dropped here; the calling reader unlocks the table once it has all its
    // points.
    return p ? GeometryRecord::Decode(p, mode) : GeometryRecord();
}

}  // namespace

// Reads an element through locks on the tables, without the cursor, and as stored: the reversed
// flag is not applied. Lock modes 0 and 3 unlock both tables at the end, while others keep them
// locked between calls. On an early return of 0, *recordOut is not set.
int ModelDb::ReadElementEntity3d(Entity3d* entity, std::int32_t id, int lockMode, std::uint8_t** recordOut) {
    if (!element_ || !geometry_) return 0;
    const bool release = lockMode == 0 || lockMode == 3;
    // With no entity, a releasing mode only drops the locks that earlier calls kept.
    if (!entity && release) {
        element_->Unlock();
        geometry_->Unlock();
        return 0;
    }
    if (!entity || id < 1) return 0;
    std::uint8_t* rec = element_->Lock(static_cast<std::uint32_t>(id));
    if (!rec) return 0;
    // A record with a positive trailer word is treated as absent.
    if (GetI32(element_->Trailer(rec)) > 0) {
        if (release) element_->Unlock();
        return 0;
    }
    ElementRecord r;
    r.Load(rec);
    const int mode = Mode();
    const GeometryRecord s = LockedPoint(geometry_.get(), r.Start(), mode);
    const GeometryRecord t = LockedPoint(geometry_.get(), r.End(), mode);
    const GeometryRecord m = r.Centre() > 0 ? LockedPoint(geometry_.get(), static_cast<std::uint32_t>(r.Centre()), mode)
                                            : GeometryRecord();
    const Point3d S(s.x, s.y, s.z), T(t.x, t.y, t.z), C(m.x, m.y, m.z);
    int made = 0;
    switch (r.Type()) {
    case ElementType::PNT: made = entity->SetPoint(S); break;
    case ElementType::LINE: made = entity->SetLine(S, T); break;
    case ElementType::ARCL:
    case ElementType::ARCG: made = entity->SetArcByEnds(S, C, T, r.Type()); break;
    case ElementType::ARCE:
        made = entity->SetArcByAxis(S, Point3d((s.x + t.x) / 2, (s.y + t.y) / 2, (s.z + t.z) / 2),
                                    Vector3d(m.x, m.y, m.z));
        break;
    case ElementType::CRCL: made = entity->SetArcByAxis(S, C, Vector3d(t.x, t.y, t.z)); break;
    default: break;
    }
    entity->SetID(static_cast<std::int32_t>(r.Id()));
    entity->SetStyle(r.LineStyle());
    entity->SetLayer(r.Layer());
    entity->SetWidth(Width(r.WidthIndex()));
    if (release) {
        element_->Unlock();
        geometry_->Unlock();
        // Once the tables are unlocked the record's address may no longer be used, so none is
        // given out.
        if (recordOut) *recordOut = nullptr;
    } else if (recordOut) {
        *recordOut = element_->Lock(static_cast<std::uint32_t>(id));
    }
    return made ? 1 : 0;
}

bool ModelDb::ElementLayer(std::int32_t id, int* layer) {
    if (!element_ || id < 1) return false;
    std::uint8_t* rec = element_->Lock(static_cast<std::uint32_t>(id));
    if (!rec) return false;
    if (GetI32(element_->Trailer(rec)) > 0) return false;
    // The layer field (bits 6-13 of the word at byte 4), read in place
    // rather than through a copy of the whole record.
    *layer = static_cast<int>(Bits(Get16(rec + 4), 6, 8));
    return true;
}

// Works as ReadElementEntity3d does, with z dropped. Two types differ: an ARCE takes its angle
// from the y of its centre record, and a circle has no axis, so it is a full turn in the positive
// sense.
int ModelDb::ReadElementEntity2d(Entity2d* entity, std::int32_t id, int lockMode, std::uint8_t** recordOut) {
    if (!element_ || !geometry_) return 0;
    const bool release = lockMode == 0 || lockMode == 3;
    if (!entity && release) {
        element_->Unlock();
        geometry_->Unlock();
        return 0;
    }
    if (!entity || id < 1) return 0;
    std::uint8_t* rec = element_->Lock(static_cast<std::uint32_t>(id));
    if (!rec) return 0;
    if (GetI32(element_->Trailer(rec)) > 0) {
        if (release) element_->Unlock();
        return 0;
    }
    ElementRecord r;
    r.Load(rec);
    const int mode = Mode();
    const GeometryRecord s = LockedPoint(geometry_.get(), r.Start(), mode);
    const GeometryRecord t = LockedPoint(geometry_.get(), r.End(), mode);
    const GeometryRecord m = r.Centre() > 0 ? LockedPoint(geometry_.get(), static_cast<std::uint32_t>(r.Centre()), mode)
                                            : GeometryRecord();
    const Point2d S(s.x, s.y), T(t.x, t.y), C(m.x, m.y);
    int made = 0;
    switch (r.Type()) {
    case ElementType::PNT: made = entity->SetPoint(S); break;
    case ElementType::LINE: made = entity->SetLine(S, T); break;
    case ElementType::ARCL:
    case ElementType::ARCG: made = entity->SetArcByEnds(S, C, T, r.Type()); break;
    case ElementType::ARCE: made = entity->SetArcByAngle(S, Point2d((s.x + t.x) / 2, (s.y + t.y) / 2), m.y); break;
    case ElementType::CRCL: made = entity->SetArcByAngle(S, C, kFullTurn); break;
    default: break;
    }
    entity->SetID(static_cast<std::int32_t>(r.Id()));
    entity->SetStyle(r.LineStyle());
    entity->SetLayer(r.Layer());
    entity->SetWidth(Width(r.WidthIndex()));
    if (release) {
        element_->Unlock();
        geometry_->Unlock();
        if (recordOut) *recordOut = nullptr;
    } else if (recordOut) {
        *recordOut = element_->Lock(static_cast<std::uint32_t>(id));
    }
    return made ? 1 : 0;
}

// Hands one element to the listener directly, or has a walker do so for the elements of a figure
// or flange. Without a listener, or when the element cannot be read, it returns 0.
int ModelDb::ReportToListener(std::int32_t id, int kind, int argument) {
    if (!listener_) return 0;
    if (kind == 1) {
        if (Mode() == 8) {
            Entity3d e;
            // Lock mode 0 leaves no table locked by this read while the listener runs. The entity
            // is a local, so a listener that wants to keep it has to copy it.
            if (!ReadElementEntity3d(&e, id, 0, nullptr)) return 0;
            listener_->VisitEntity3d(this, id, &e, argument);
        } else {
            Entity2d e;
            if (!ReadElementEntity2d(&e, id, 0, nullptr)) return 0;
            listener_->VisitEntity2d(this, id, &e, argument);
        }
        return 1;
    }
    if (kind == 2 || kind == 4) {
        ModelWalker walker(this, nullptr);
        const EntityRef r(kind, id, 0);
        return walker.ApplyToElements(r, r, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      listener_, argument);
    }
    return 0;
}

// --- flat model ---------------------------------------------------------------

int ModelDb::GetEntity2d(Entity2d* entity, int code, ModelCursor* cursor) {
    if (!entity) return 0;
    ModelCursor* c = Use(cursor);
    // Code 3 gives the element as stored, as mode 3 does in GetEntity3d.
    const int dir = code == 3 ? 0 : GetDirection(code, c);
    const ElementBuffer* r = c->GetElementBuffer();
    c->SetGeometryIds(static_cast<std::int32_t>(r->Start()), r->Centre(), static_cast<std::int32_t>(r->End()));
    GeometryRecord s, t, m;
    ReadGeometry(&s, static_cast<std::int32_t>(r->Start()));
    ReadGeometry(&t, static_cast<std::int32_t>(r->End()));
    if (r->Centre() > 0) ReadGeometry(&m, r->Centre());
    const Point2d S(s.x, s.y), T(t.x, t.y), C(m.x, m.y);
    int made = 0;
    switch (r->Type()) {
    case ElementType::PNT: made = entity->SetPoint(S); break;
    case ElementType::LINE: made = dir ? entity->SetLine(T, S) : entity->SetLine(S, T); break;
    case ElementType::ARCL:
    case ElementType::ARCG:
        made = dir ? entity->SetArcByEnds(T, C, S, r->Type()) : entity->SetArcByEnds(S, C, T, r->Type());
        break;
    // The centre record is no point here: its y is the angle, negated when the arc is run from its
    // other end. The centre is the midpoint of the two ends.
    case ElementType::ARCE: {
        const Point2d M((s.x + t.x) / 2, (s.y + t.y) / 2);
        made = dir ? entity->SetArcByAngle(T, M, -m.y) : entity->SetArcByAngle(S, M, m.y);
        break;
    }
    // The direction is only in the sign of the turn, as the start point is the same both ways.
    case ElementType::CRCL: made = entity->SetArcByAngle(S, C, dir ? -kFullTurn : kFullTurn); break;
    default: made = 0; break;
    }
    entity->SetID(static_cast<std::int32_t>(r->Id()));
    entity->SetStyle(r->LineStyle());
    entity->SetLayer(r->Layer());
    entity->SetWidth(Width(r->WidthIndex()));
    std::int32_t none = -1;
    c->SetGeometryIdsFrom(nullptr, &none, nullptr);
    return made ? 1 : 0;
}

// Makes the points of a flat entity and leaves their ids in the cursor's slots; SetElement2d then
// copies them into the element's buffer.
int ModelDb::PutGeometry2d(const Entity2d& entity, ModelCursor* cursor) {
    ModelCursor* c = Use(cursor);
    std::int32_t start = 0, end = 0, centre = 0;
    c->GetGeometryIds(nullptr, &centre, nullptr);
    const int type = entity.Type();
    const Point2d* ps = entity.StartPoint();
    if (type == ElementType::DONE || !ps) {
        c->SetGeometryIds(0, 0, 0);
        return 1;
    }
    if (type == ElementType::PNT || type == ElementType::CRCL) {
        start = NewPoint(ps->x(), ps->y(), 0);
        end = 0;
        centre = 0;
    } else {
        const Point2d* pe = entity.EndPoint();
        const Point2d e = pe ? *pe : *ps;
        start = SharedPoint(c, ps->x(), ps->y(), 0, e.x(), e.y(), 0, &end);
    }
    if (centre <= 0) {
        const Point2d* pc = entity.Center();
        switch (type) {
        case ElementType::LINE: centre = 0; break;
        case ElementType::ARCL:
        case ElementType::ARCG:
        case ElementType::CRCL: centre = pc ? NewPoint(pc->x(), pc->y(), 0) : 0; break;
        // Length goes into x and the parameter into y, the order the readers depend on when they
        // take y as the angle.
        case ElementType::ARCE: centre = NewPoint(entity.Length(), entity.Parameter(nullptr), 0); break;
        default: centre = 0; break;
        }
    }
    c->SetGeometryIds(start, centre, end);
    return 1;
}

ElementBuffer* ModelDb::SetElement2d(const Entity2d& entity, int code, ModelCursor* cursor) {
    ModelCursor* c = Use(cursor);
    ElementBuffer* b = c->GetElementBuffer();
    const std::int32_t id = entity.ID() == kCurrent ? Abs(c->ElementId()) : entity.ID();
    // Cleared first for the same reason as in 3D: GetDirection would otherwise count the old flag.
    b->SetReversed(0);
    b->SetId(static_cast<std::uint32_t>(id));
    b->SetType(entity.Type());
    b->SetLineStyle(entity.Style());
    b->SetLayer(entity.Layer());
    if (entity.Layer() == 0) b->SetLayer(DerivedLayer(c));
    b->SetWidthIndex(WidthIndex(static_cast<float>(entity.Width())));
    int dir = (code == 0 || code == 1) ? code : code == 2 ? GetDirection(2, c) : 0;
    // A clockwise circle is kept as a full turn run backwards.
    if (entity.Type() == ElementType::CRCL && entity.Parameter(nullptr) < 0) dir ^= 1;
    b->SetReversed(dir);
    PutGeometry2d(entity, c);
    std::int32_t start = 0, centre = 0, end = 0;
    c->GetGeometryIds(&start, &centre, &end);
    b->SetGeometry(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end), centre);
    std::int32_t none = -1;
    c->SetGeometryIdsFrom(nullptr, &none, nullptr);
    return b;
}

// Puts the frame of the current figure, or else of the current flange, into point records, leaving
// out parts equal to their defaults. The buffer keeps the first id and a flag for each part, and
// the flags are what GetFrame2d finds the others by.
int ModelDb::SetFrame2d(const Point2d* origin, const Vector2d* xAxis, const Vector2d* second, ModelCursor* cursor) {
    if (!origin && !xAxis && !second) return 0;
    ModelCursor* c = Use(cursor);
    const bool onFigure = c->FigureId() != 0;
    if (!onFigure && c->FlangeId() == 0) return 0;
    const ToleranceSet& tol = CurrentToleranceSet();
    // Only an origin exactly at zero is left out: one nearer than the
    // coordinate tolerance is still a place (a flange beyond a sharp shallow
    // bend of thin stock drawn in inches starts a few ten-thousandths from
    // its root's edge), and dropping it moves the flange.
    const bool hasOrigin = origin && (origin->x() != 0.0 || origin->y() != 0.0);
    const bool hasX = xAxis && !(tol.EqualSpace(xAxis->x(), 1.0) && tol.EqualSpace(xAxis->y(), 0.0));
    const bool hasSecond = second && !(tol.EqualSpace(second->x(), 0.0) && tol.EqualSpace(second->y(), 1.0));
    GetTable(0, 1);
    std::int32_t first = 0;
    // Only the first id is remembered, so the records must be consecutive and their order here
    // must match the order of reading. first stays 0 when all parts are left out.
    auto put = [&](double x, double y) {
        const std::int32_t id = NewPoint(x, y, 0, true);
        if (!first) first = id;
    };
    if (hasOrigin) put(origin->x(), origin->y());
    if (hasX) put(xAxis->x(), xAxis->y());
    if (hasSecond) put(second->x(), second->y());
    if (onFigure)
        c->GetFigureBuffer()->SetFrame(static_cast<std::uint32_t>(first), hasOrigin, 0, hasX, hasSecond);
    else
        c->GetFlangeBuffer()->SetFrame(static_cast<std::uint32_t>(first), hasOrigin, 0, hasX, hasSecond);
    return 1;
}

// Each output is optional. An origin or x axis that was left out comes back as (0, 0) or (1, 0).
int ModelDb::GetFrame2d(Space2d* frame, Vector2d* second, Point2d* origin, Vector2d* xAxis, ModelCursor* cursor) {
    if (!frame && !second && !origin && !xAxis) return 0;
    ModelCursor* c = Use(cursor);
    std::uint32_t frameId = 0;
    int fc = 0, fz = 0, fx = 0, fs = 0;
    if (c->FigureId() != 0)
        c->GetFigureBuffer()->GetFrame(&frameId, &fc, &fz, &fx, &fs);
    else if (c->FlangeId() != 0)
        c->GetFlangeBuffer()->GetFrame(&frameId, &fc, &fz, &fx, &fs);
    else
        return 0;
    Point2d o(0, 0);
    Vector2d x(1, 0), s(1, 1);
    std::int32_t at = static_cast<std::int32_t>(frameId);
    GeometryRecord g;
    if (fc) {
        if ((origin || frame) && ReadGeometry(&g, at) > 0) o = Point2d(g.x, g.y);
        // The id moves on even when the caller did not want this part, or the next would be read
        // from the wrong record. With first id 40 and all three stored, the origin is 40, the x
        // axis 41 and second 42; without an origin, the x axis is 40.
        ++at;
    }
    if (fx) {
        if ((xAxis || frame) && ReadGeometry(&g, at) > 0) x = Vector2d(g.x, g.y);
        ++at;
    }
    if (fs && second && ReadGeometry(&g, at) > 0) s = Vector2d(g.x, g.y);
    if (origin) *origin = o;
    if (xAxis) *xAxis = x;
    if (second) *second = s;
    if (frame) frame->Define(&o, &x);
    return 1;
}

// --- 3D frames ----------------------------------------------------------------

int ModelDb::SetFrame(const Point3d* origin, const Vector3d* zAxis, const Vector3d* xAxis, const Vector3d* fourth,
                      ModelCursor* cursor) {
    if (!origin && !zAxis && !xAxis && !fourth) return 0;
    ModelCursor* c = Use(cursor);
    const bool onFigure = c->FigureId() >= 1;
    if (!onFigure && c->FlangeId() < 1) return 0;
    const ToleranceSet& tol = CurrentToleranceSet();
    // A missing vector does not differ, so it takes no record and its flag is 0.
    auto differs = [&](const Vector3d* v, double x, double y, double z) {
        return v && !(tol.EqualSpace(v->x(), x) && tol.EqualSpace(v->y(), y) && tol.EqualSpace(v->z(), z));
    };
    // As in the flat frames: only an origin exactly at zero is left out.
    const bool hasOrigin = origin && (origin->x() != 0.0 || origin->y() != 0.0 || origin->z() != 0.0);
    const bool hasZ = differs(zAxis, 0, 0, 1);
    const bool hasX = differs(xAxis, 1, 0, 0);
    const bool hasFourth = differs(fourth, 0, 0, 0);
    std::int32_t first = 0;
    auto put = [&](double x, double y, double z) {
        // New records at the end, so that the frame's parts are consecutive.
        const std::int32_t id = NewPoint(x, y, z, true);
        if (!first) first = id;
    };
    if (hasOrigin) put(origin->x(), origin->y(), origin->z());
    if (hasZ) put(zAxis->x(), zAxis->y(), zAxis->z());
    if (hasX) put(xAxis->x(), xAxis->y(), xAxis->z());
    if (hasFourth) put(fourth->x(), fourth->y(), fourth->z());
    if (onFigure)
        c->GetFigureBuffer()->SetFrame(static_cast<std::uint32_t>(first), hasOrigin, hasZ, hasX, hasFourth);
    else
        c->GetFlangeBuffer()->SetFrame(static_cast<std::uint32_t>(first), hasOrigin, hasZ, hasX, hasFourth);
    return 1;
}

// Reads the parts back in the order SetFrame stored them, counting up from the first id. An absent
// origin or axis gets the value SetFrame leaves out: (0, 0, 0), (0, 0, 1) or (1, 0, 0).
int ModelDb::GetFrame(Space* space, Vector3d* fourth, Point3d* origin, Vector3d* zAxis, Vector3d* xAxis,
                      ModelCursor* cursor) {
    if (!space && !fourth && !origin && !zAxis && !xAxis) return 0;
    ModelCursor* c = Use(cursor);
    std::uint32_t frameId = 0;
    int fc = 0, fz = 0, fx = 0, fs = 0;
    if (c->FigureId() >= 1)
        c->GetFigureBuffer()->GetFrame(&frameId, &fc, &fz, &fx, &fs);
    else if (c->FlangeId() >= 1)
        c->GetFlangeBuffer()->GetFrame(&frameId, &fc, &fz, &fx, &fs);
    else
        return 0;
    Point3d o(0, 0, 0);
    Vector3d z(0, 0, 1), x(1, 0, 0), s(1, 1, 1);
    std::int32_t at = static_cast<std::int32_t>(frameId);
    GeometryRecord g;
    if (fc) {
        if ((space || origin) && ReadGeometry(&g, at) > 0) o = Point3d(g.x, g.y, g.z);
        ++at;
    }
    if (fz) {
        if ((space || zAxis) && ReadGeometry(&g, at) > 0) z = Vector3d(g.x, g.y, g.z);
        // Counted whenever the z axis is stored, read or not. With first id 40 and only z and x
        // present, z is 40 and x is 41.
        ++at;
    }
    if (fx) {
        if ((space || xAxis) && ReadGeometry(&g, at) > 0) x = Vector3d(g.x, g.y, g.z);
        ++at;
    }
    if (fs && fourth && ReadGeometry(&g, at) > 0) s = Vector3d(g.x, g.y, g.z);
    if (origin) *origin = o;
    if (zAxis) *zAxis = z;
    if (xAxis) *xAxis = x;
    if (fourth) *fourth = s;
    // The space is defined last, from values that are either read or default, so it gets a full
    // set even when no part was stored.
    if (space) space->Define(&o, &z, &x);
    return 1;
}
