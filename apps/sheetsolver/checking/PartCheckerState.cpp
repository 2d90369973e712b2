// The checker's cut-out state and its block in the model image.
#include <cmath>
#include <cstring>
#include <vector>

#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/PlaneVisitor.h"
#include "apps/sheetsolver/checking/detail/WalkSnapshot.h"
#include "apps/sheetsolver/fold/BendSearchVisitor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

// A stack row is ten 32-bit values, 40 bytes in the file, which is the figure LoadState uses to
// check that the rows fit. Value 0 is the link to the next row, and values 2 to 9 hold table ids.
constexpr int kRowValues = 10;

// Puts numbers into the file low byte first by shifting, so the bytes do not depend on the host's
// byte order. Each method returns false on a short write, which lets callers chain them with &&
// and stop at the first failure.
class Writer {
public:
    explicit Writer(std::FILE* f) : f_(f) {}
    // Only the low 16 bits are kept: -1 becomes FF FF and Reader::I16 brings it back as -1, but
    // 40000 would come back as -25536. Callers must keep values within -32768 to 32767.
    bool I16(int v) {
        const std::uint16_t u = static_cast<std::uint16_t>(v);
        const std::uint8_t b[2] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8)};
        return Put(b, 2);
    }
    bool I32(std::int32_t v) {
        const std::uint32_t u = static_cast<std::uint32_t>(v);
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                                   static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
        return Put(b, 4);
    }
    bool F64(double d) {
        d += 0.0;  // -0 is written as 0: equal states give equal blocks
        std::uint64_t u;
        std::memcpy(&u, &d, 8);
        std::uint8_t b[8];
        for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(u >> (8 * i));
        return Put(b, 8);
    }
    bool Triple(const RealTriple& t) { return F64(t.x()) && F64(t.y()) && F64(t.z()); }
    bool Bytes(const char* b, std::size_t n) { return Put(reinterpret_cast<const std::uint8_t*>(b), n); }

private:
    bool Put(const std::uint8_t* b, std::size_t n) { return std::fwrite(b, 1, n, f_) == n; }
    std::FILE* f_;
};

// The mirror of Writer. A method must change together with its counterpart there, or blocks
// already written will be misread.
class Reader {
public:
    explicit Reader(std::FILE* f) : f_(f) {}
    // The two bytes are joined unsigned and then narrowed to a signed 16-bit value, which restores
    // the sign: FE FF gives -2.
    bool I16(int* v) {
        std::uint8_t b[2];
        if (!Get(b, 2)) return false;
        *v = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
        return true;
    }
    bool I32(std::int32_t* v) {
        std::uint8_t b[4];
        if (!Get(b, 4)) return false;
        *v = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                       (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
        return true;
    }
    bool F64(double* d) {
        std::uint8_t b[8];
        if (!Get(b, 8)) return false;
        std::uint64_t u = 0;
        // Starts at the last byte because the file holds the lowest byte first; each turn shifts
        // the earlier bytes up to make room.
        for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
        std::memcpy(d, &u, 8);
        return true;
    }
    // Reads into locals first, so the caller's point is unchanged unless all three coordinates
    // arrive.
    bool Triple(Point3d* p) {
        double x, y, z;
        if (!F64(&x) || !F64(&y) || !F64(&z)) return false;
        *p = Point3d(x, y, z);
        return true;
    }
    bool Vector(Vector3d* v) {
        Point3d p;
        if (!Triple(&p)) return false;
        *v = Vector3d(p);
        return true;
    }
    bool Bytes(char* b, std::size_t n) { return Get(reinterpret_cast<std::uint8_t*>(b), n); }

private:
    bool Get(std::uint8_t* b, std::size_t n) { return std::fread(b, 1, n, f_) == n; }
    std::FILE* f_;
};

// The table kinds of a saved row's values 3-10.
int RowKind(int i) { return i == 2 ? 4 : (i == 3 || i == 4) ? 2 : i >= 5 ? 1 : -1; }

// The walk tail: its tag, the layout's number and the length of what follows.
constexpr char kTailTag[4] = {'W', 'L', 'K', 'S'};
// ReadWalkState accepts only this exact number. If a field of the tail is added, removed or
// reordered, the number must change too, or older tails would be read at the wrong offsets.
constexpr int kTailLayout = 1;
// Bounds of the table registers' call stack in a tail.
constexpr std::int32_t kMaxStackWords = 4 * 1024;

using partcheck::BendState;
using partcheck::PlaneState;
using partcheck::WalkSnapshot;

// Copies the values out from behind the visitor's pointers, so the state stays as it was while the
// search moves on. hasFrame is an integer because the tail stores it as one.
BendState TakeBend(const BendSearchVisitor& b) {
    BendState s;
    s.hasFrame = b.Frame() ? 1 : 0;
    s.distance = b.Distance();
    s.origin = *b.Origin();
    s.axis = *b.Axis();
    s.side = *b.SideAxis();
    s.found = b.Found();
    return s;
}

// The reverse of TakeBend. SetTarget takes the axis before the origin, unlike the field order of
// BendState. A null found reference is handed over as nullptr.
void PutBend(BendSearchVisitor& b, const BendState& s) {
    if (!s.hasFrame) return;  // a candidate never aimed has nothing to give back
    b.SetTarget(s.distance, &s.axis, &s.origin, &s.side);
    b.SetFound(s.found.IsNull() ? nullptr : &s.found);
}

PlaneState TakePlane(const PlaneVisitor& p) {
    PlaneState s;
    s.hasFrame = p.Space() ? 1 : 0;
    s.origin = p.Origin();
    s.normal = p.Normal();
    s.axis = p.Axis();
    s.side = p.Side();
    return s;
}

// The reverse of TakePlane. A plane taken without a frame leaves the target plane as it is, its
// side included.
void PutPlane(PlaneVisitor& p, const PlaneState& s) {
    if (!s.hasFrame) return;
    p.SetFrame(&s.normal, &s.origin, &s.axis);
    p.SetSide(s.side.IsNull() ? nullptr : &s.side);
}

// Table kinds of the image's id map for a reference's table.
int RefKind(int table) { return table == 3 ? 2 : table; }

}  // namespace

namespace {

// The reference with its record numbered as in the image.
EntityRef MapRef(ImageIdMap* map, EntityRef r) {
    // A null index, a reference with an offset or one without a table has no record number to
    // translate and goes out unchanged.
    if (r.Index() == 0 || r.Offset() != 0 || r.Table() == 0) return r;
    const std::int32_t id = map->Translate(RefKind(r.Table()), r.Id());
    // The new number must fit 16 bits; otherwise a default reference is written in its place. For
    // example, a table 3 reference to record 7 is looked up as kind 2, and if the map gives 12 it
    // becomes table 3, record 12, with the same flag.
    return id > 0 && id <= 0xFFFF ? EntityRef(r.Table(), id, r.Flag()) : EntityRef();
}

}  // namespace

// Modes 2 and 6 move the cut-out state on and record which of the two it was in cutOutsThin_;
// other modes reset both. At stage 0 the state becomes 2. Later, states 1, 2 and 5 are kept and
// the rest become 4, except that mode 6 can also turn a 5 into 4.
void PartChecker::OnEvent(int mode) {
    if (mode == 2) {
        if (stage_ == 0) cutOutState_ = 2;
        else if (cutOutState_ != 1 && cutOutState_ != 2 && cutOutState_ != 5) cutOutState_ = 4;
        cutOutsThin_ = 0;
    } else if (mode == 6) {
        if (stage_ == 0) cutOutState_ = 2;
        else if (cutOutState_ == 5 && cutOutsThin_ == 0) cutOutState_ = 4;
        else if (cutOutState_ != 1 && cutOutState_ != 2 && cutOutState_ != 5) cutOutState_ = 4;
        // Set after the tests because they need the previous value: a state 5 met with the flag at
        // 0 drops to 4, while a repeated mode 6 finds the flag at 1 and keeps the 5.
        cutOutsThin_ = 1;
    } else {
        cutOutState_ = 0;
        cutOutsThin_ = 0;
    }
}

// Writes the block in the order LoadState reads it, with ids translated from the database's
// numbering to the image's. Returns 1 on success and 0 without a file, database or id map, or when
// a write fails; bytes written before a failure stay in the file.
int PartChecker::SaveState(std::FILE* file, int version) {
    if (!file || !db_) return 0;
    ImageIdMap* map = db_->IdMap();
    if (!map) return 0;
    Writer w(file);
    const Box3d& b = partBox_;
    if (!w.F64(b.minX) || !w.F64(b.minY) || !w.F64(b.minZ) || !w.F64(b.maxX) || !w.F64(b.maxY) || !w.F64(b.maxZ))
        return 0;
    if (!w.I32(map->Translate(4, flangeId_)) || !w.I32(map->Translate(2, figureId_)) ||
        !w.I32(map->Translate(4, bendFlangeId_)) || !w.I32(map->Translate(2, bendFigureId_)) || !w.I16(stage_) ||
        !w.I16(sideState_))
        return 0;
    if (version >= 2) {
        if (!w.I16(baseCode_)) return 0;
        // The stage chooses whose geometry is saved: the bend search below 6, the plane from 6 on.
        // Both use the order origin, x axis, z axis or normal, and LoadState makes the same choice
        // from the stage stored earlier in the block.
        if (stage_ < 6) {
            // When the search has a frame, its axes are saved; otherwise the search's own axis and
            // side axis take their place.
            const Space* f = bendSearch_->Frame();
            const Vector3d zAxis = f ? f->ZAxis() : *bendSearch_->Axis();
            const Vector3d xAxis = f ? f->XAxis() : *bendSearch_->SideAxis();
            if (!w.F64(bendSearch_->Distance()) || !w.Triple(*bendSearch_->Origin()) || !w.Triple(xAxis) ||
                !w.Triple(zAxis))
                return 0;
        } else {
            // A plane has no distance. The zero fills that slot so that both cases have the same
            // length.
            if (!w.F64(0.0) || !w.Triple(plane_->Origin()) || !w.Triple(plane_->Axis()) || !w.Triple(plane_->Normal()))
                return 0;
        }
        if (!w.I16(tables_->NextChoiceSide())) return 0;
    }
    if (!w.I32(map->Translate(2, pendingFigure_))) return 0;
    // The row counts come before the rows but are known only after both lists are walked, so two
    // zeros hold their place and are overwritten at the end.
    const long countsAt = std::ftell(file);
    if (countsAt < 0 || !w.I16(0) || !w.I16(0)) return 0;
    int counts[2] = {0, 0};
    for (int q = 0; q < 2; ++q) {
        // Each list starts at its top row and follows the links until a row number of 0.
        std::int32_t row = stackTop_[q];
        // Bounded by the store: a link that loops cannot run on.
        for (std::uint32_t guard = 0; row > 0 && guard <= classStore_->Count(); ++guard) {
            std::int32_t v[kRowValues];
            ReadRow(static_cast<std::uint32_t>(row), v);
            const std::int32_t next = v[0];
            // The link means nothing outside this store, so it is kept in next and the file gets
            // the row's position in its list instead: 1 for the top row, 2 for the one below it.
            // LoadState builds new links from the order of the rows.
            v[0] = ++counts[q];
            // Starts at 2 because value 0 is the position and value 1 is not a table id; value 1
            // is written unchanged.
            for (int i = 2; i < kRowValues; ++i) v[i] = map->Translate(RowKind(i), v[i]);
            for (std::int32_t x : v)
                if (!w.I32(x)) return 0;
            row = next;
        }
    }
    const long end = std::ftell(file);
    // Goes back to fill in the counts, then returns to the end so that whatever is written next
    // follows the rows.
    if (end < 0 || std::fseek(file, countsAt, SEEK_SET) != 0 || !w.I16(counts[0]) || !w.I16(counts[1]) ||
        std::fseek(file, end, SEEK_SET) != 0)
        return 0;
    return 1;
}

// Reads a block from SaveState, and must be given the version it was written with. Ids are used as
// they stand, since saving already put them in the image's numbering. A return of 0 leaves the
// checker unchanged, though the file position has moved.
int PartChecker::LoadState(std::FILE* file, int version) {
    if (!file || !db_) return 0;
    Reader r(file);
    // Everything is read and checked first; the checker changes only when
    // the whole block is sound.
    double box[6];
    for (double& d : box)
        if (!r.F64(&d)) return 0;
    std::int32_t flange, figure, bendFlange, bendFigure, pending;
    int stage, side, baseCode = baseCode_, nextChoice = tables_->NextChoiceSide();
    if (!r.I32(&flange) || !r.I32(&figure) || !r.I32(&bendFlange) || !r.I32(&bendFigure) || !r.I16(&stage) ||
        !r.I16(&side))
        return 0;
    double distance = 0;
    // These are the origin, the x axis and the z axis or normal, in that order; the stage decides
    // below whether they aim the bend search or the plane.
    Point3d t1, t2, t3;
    if (version >= 2) {
        if (!r.I16(&baseCode) || !r.F64(&distance) || !r.Triple(&t1) || !r.Triple(&t2) || !r.Triple(&t3) ||
            !r.I16(&nextChoice))
            return 0;
    }
    int nA, nB;
    if (!r.I32(&pending) || !r.I16(&nA) || !r.I16(&nB)) return 0;
    // The counts are read as signed 16-bit numbers, so one above 32767 arrives negative and is
    // refused here.
    if (stage < 0 || stage > 11 || side < 0 || side > 5 || nA < 0 || nB < 0) return 0;
    // Tests the magnitude, since a row may hold negative ids. The value is widened to 64 bits
    // before negation because the lowest 32-bit integer has no positive counterpart. The single
    // ids must also not be negative, which is tested separately.
    auto within = [&](int table, std::int32_t id) {
        const std::int64_t a = id < 0 ? -static_cast<std::int64_t>(id) : id;
        return a <= static_cast<std::int64_t>(db_->Count(table));
    };
    if (flange < 0 || figure < 0 || bendFlange < 0 || bendFigure < 0 || pending < 0 || !within(4, flange) ||
        !within(2, figure) || !within(4, bendFlange) || !within(2, bendFigure) || !within(2, pending))
        return 0;
    // The rows must all be in the file.
    const long at = std::ftell(file);
    if (at < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, at, SEEK_SET) != 0) return 0;
    // Ten values of four bytes make 40 per row, so counts of 3 and 2 need 200 bytes after this
    // point. Testing this before the vector is sized keeps a damaged count from allocating room
    // for rows that the file does not hold.
    if (static_cast<std::int64_t>(nA + nB) * 40 > static_cast<std::int64_t>(size - at)) return 0;
    std::vector<std::int32_t> rows(static_cast<std::size_t>(nA + nB) * kRowValues);
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (!r.I32(&rows[k])) return 0;
    // Values 0 and 1 are not checked against a table: the first is replaced by a new link below,
    // and the second is taken as read.
    for (int k = 0; k < nA + nB; ++k)
        for (int i = 2; i < kRowValues; ++i)
            if (!within(RowKind(i), rows[static_cast<std::size_t>(k) * kRowValues + static_cast<std::size_t>(i)]))
                return 0;

    // No failure return follows this point, so the old state can be overwritten. The snapshot
    // belonged to that state and is dropped; LoadWalkState can fill it again from the tail.
    searchStamp_ = 0;
    snapshot_->valid = false;
    snapshotLoaded_ = false;
    partBox_.minX = box[0], partBox_.minY = box[1], partBox_.minZ = box[2];
    partBox_.maxX = box[3], partBox_.maxY = box[4], partBox_.maxZ = box[5];
    flangeId_ = flange, figureId_ = figure, bendFlangeId_ = bendFlange, bendFigureId_ = bendFigure;
    stage_ = stage;
    sideState_ = side;
    cutOutState_ = 4;
    restartFlag_ = 0;
    visitedCount_ = 0;
    if (CheckIssue* issue = tables_->Issue()) {
        issue->SetReportCount(0);
        issue->SetCode(0);
        issue->ClearElements();
        issue->SetFlangeId(0);
    }
    if (version >= 2) {
        baseCode_ = baseCode;
        // The counterpart of the choice in SaveState: t1 is the origin, t2 the x axis and t3 the
        // direction or normal. Before version 2 the block has none of this, and both visitors keep
        // what they had.
        if (stage < 6) {
            const Vector3d direction(t3), axis(t2);
            bendSearch_->SetTarget(distance, &direction, &t1, &axis);
        } else {
            const Vector3d normal(t3), axis(t2);
            plane_->SetFrame(&normal, &t1, &axis);
        }
        tables_->SetNextChoiceSide(nextChoice);
    }
    tables_->ClearCounts();
    pendingFigure_ = pending;
    classStore_->Clear();
    ClearRow(nullptr);
    // The second list takes the rows from 2 up and the first list the rows above it, each with its
    // top at the highest number. With nA = 3 and nB = 2, the first list is rows 6, 5, 4 and the
    // second rows 3, 2; row 1 belongs to neither. An empty list has top 0.
    stackTop_[0] = nA > 0 ? nA + 1 + nB : 0;
    stackTop_[1] = nB > 0 ? nB + 1 : 0;
    for (int q = 0; q < 2; ++q) {
        const int n = q == 0 ? nA : nB;
        const int top = q == 0 ? nA + 1 + nB : nB + 1;
        // The file holds all rows of the first list before those of the second, so the second
        // starts at index nA.
        const int first = q == 0 ? 0 : nA;
        for (int k = 0; k < n; ++k) {
            std::int32_t v[kRowValues];
            std::memcpy(v, &rows[static_cast<std::size_t>(first + k) * kRowValues], sizeof v);
            const int row = top - k;
            // Each row links to the number just below it and the last one to 0, which ends the
            // walk in SaveState. With nA = 3 and nB = 2, row 6 links to 5, 5 to 4, and 4 to 0.
            v[0] = k + 1 < n ? row - 1 : 0;
            WriteRow(static_cast<std::uint32_t>(row), v);
        }
    }
    // Reads the record of the flange the stage works on: flangeId_ below stage 6, bendFlangeId_
    // from there on. An id of 0 means there is none to read.
    const std::int32_t current = stage < 6 ? flangeId_ : bendFlangeId_;
    if (current != 0) db_->Read(4, current);
    return 1;
}

// ------------------------------------------------------------- walk tail

void PartChecker::TakeSnapshot() {
    // Copies the walk's position into memory, and SaveWalkState later writes this copy rather than
    // the live members. A field added here also has to be put back in RestoreSnapshot and, to
    // survive in a file, handled in SaveWalkState and ReadWalkState under a new layout number.
    WalkSnapshot& s = *snapshot_;
    s.valid = true;
    s.stage = stage_, s.side = sideState_, s.baseCode = baseCode_;
    s.stepFlag = stepFlag_, s.restartFlag = restartFlag_;
    s.flange = flangeId_, s.figure = figureId_, s.bendFlange = bendFlangeId_, s.bendFigure = bendFigureId_;
    s.pending = pendingFigure_;
    s.bendRadius = bendRadius_;
    for (int i = 0; i < kClassMembers; ++i) s.members[i] = classMembers_[i];
    for (int i = 0; i < 2; ++i) {
        s.lastEnd[i] = lastEnd_[i];
        s.basePoints[i] = basePoints_[i];
        s.edgeEnds[i] = edgeEnds_[i];
    }
    s.faceStart = faceStart_;
    s.visitedCount = visitedCount_;
    for (int i = 0; i < kMaxVisited; ++i) s.visited[i] = visited_[i];
    s.bend = TakeBend(*bendSearch_);
    s.plane = TakePlane(*plane_);
    // The table engine has a bend search and a plane of its own, apart from the checker's, and
    // both pairs are needed to go on from the same place.
    s.engineBend = TakeBend(*tables_->OwnBendSearch());
    s.enginePlane = TakePlane(*tables_->OwnPlane());
    s.registers = tables_->SaveRegisters();
}

bool PartChecker::RestoreSnapshot() {
    // Acts only on a snapshot that came from a file: TakeSnapshot sets valid but not this flag.
    // The flag is cleared at once, so a second call returns false and does not throw the walk back
    // again.
    if (!snapshotLoaded_) return false;
    snapshotLoaded_ = false;
    const WalkSnapshot& s = *snapshot_;
    if (!s.valid) return false;
    stage_ = s.stage, sideState_ = s.side, baseCode_ = s.baseCode;
    stepFlag_ = s.stepFlag, restartFlag_ = s.restartFlag;
    flangeId_ = s.flange, figureId_ = s.figure, bendFlangeId_ = s.bendFlange, bendFigureId_ = s.bendFigure;
    pendingFigure_ = s.pending;
    bendRadius_ = s.bendRadius;
    for (int i = 0; i < kClassMembers; ++i) classMembers_[i] = s.members[i];
    for (int i = 0; i < 2; ++i) {
        lastEnd_[i] = s.lastEnd[i];
        basePoints_[i] = s.basePoints[i];
        edgeEnds_[i] = s.edgeEnds[i];
    }
    faceStart_ = s.faceStart;
    visitedCount_ = s.visitedCount;
    for (int i = 0; i < kMaxVisited; ++i) visited_[i] = s.visited[i];
    // A visitor that had no frame when the snapshot was taken is skipped by these calls and keeps
    // its present values.
    PutBend(*bendSearch_, s.bend);
    PutPlane(*plane_, s.plane);
    PutBend(*tables_->OwnBendSearch(), s.engineBend);
    PutPlane(*tables_->OwnPlane(), s.enginePlane);
    tables_->RestoreRegisters(s.registers);
    // The vertex is analysed afresh, as the uninterrupted run first did.
    ResetRun();
    return true;
}

namespace {

// The order of fields must match ReadBend. The found reference is renumbered for the image before
// its raw 32 bits are written.
bool WriteBend(Writer& w, ImageIdMap* map, const BendState& b) {
    return w.I32(b.hasFrame) && w.F64(b.distance) && w.Triple(b.origin) && w.Triple(b.axis) && w.Triple(b.side) &&
           w.I32(static_cast<std::int32_t>(MapRef(map, b.found).Raw()));
}

bool WritePlane(Writer& w, ImageIdMap* map, const PlaneState& p) {
    return w.I32(p.hasFrame) && w.Triple(p.origin) && w.Triple(p.normal) && w.Triple(p.axis) &&
           w.I32(static_cast<std::int32_t>(MapRef(map, p.side).Raw()));
}

// Takes any bit pattern; whether the reference points at an existing record is tested by the
// caller.
bool ReadRef(Reader& r, EntityRef* ref) {
    std::int32_t raw;
    if (!r.I32(&raw)) return false;
    *ref = EntityRef::FromRaw(static_cast<std::uint32_t>(raw));
    return true;
}

// Stops at the first short read and may leave the state partly filled, so the caller must discard
// it when this returns false.
bool ReadBend(Reader& r, BendState* b) {
    return r.I32(&b->hasFrame) && r.F64(&b->distance) && r.Triple(&b->origin) && r.Vector(&b->axis) &&
           r.Vector(&b->side) && ReadRef(r, &b->found);
}

bool ReadPlane(Reader& r, PlaneState* p) {
    return r.I32(&p->hasFrame) && r.Triple(&p->origin) && r.Vector(&p->normal) && r.Vector(&p->axis) &&
           ReadRef(r, &p->side);
}

// Rejects NaN and infinity in damaged input before the values reach the geometry.
bool Finite(const RealTriple& t) { return std::isfinite(t.x()) && std::isfinite(t.y()) && std::isfinite(t.z()); }

}  // namespace

// Writes the tag, layout number, length and a keep flag, then the snapshot if there is a walk to
// go back to. The stage that decides this is the checker's current one, while the stage written is
// the snapshot's.
int PartChecker::SaveWalkState(std::FILE* file) {
    if (!file || !db_) return 0;
    ImageIdMap* map = db_->IdMap();
    if (!map) return 0;
    Writer w(file);
    const WalkSnapshot& s = *snapshot_;
    // Only a run stopped inside a face's walk has a vertex to go back to.
    const bool keep = s.valid && stage_ >= 1 && stage_ <= 10;
    if (!w.Bytes(kTailTag, 4) || !w.I16(kTailLayout)) return 0;
    // The length is not known yet, so its place is remembered and a zero written there for now.
    const long lengthAt = std::ftell(file);
    if (lengthAt < 0 || !w.I32(0) || !w.I16(keep ? 1 : 0)) return 0;
    // Without a walk the tail ends after the keep flag. It is then 12 bytes long with a stored
    // length of 2, and ReadWalkState accepts it as having nothing to restore.
    if (keep) {
        // Zero and negative values do not name a record, so they skip the map and are written as
        // they are.
        auto id = [&](int kind, std::int32_t v) { return v > 0 ? map->Translate(kind, v) : v; };
        if (!w.I16(s.stage) || !w.I16(s.side) || !w.I16(s.baseCode) || !w.I16(s.stepFlag) || !w.I16(s.restartFlag) ||
            !w.I32(id(4, s.flange)) || !w.I32(id(2, s.figure)) || !w.I32(id(4, s.bendFlange)) ||
            !w.I32(id(2, s.bendFigure)) || !w.I32(id(2, s.pending)) || !w.F64(s.bendRadius))
            return 0;
        for (const EntityRef& m : s.members)
            if (!w.I32(static_cast<std::int32_t>(MapRef(map, m).Raw()))) return 0;
        for (int i = 0; i < 2; ++i)
            if (!w.I32(id(1, s.lastEnd[i])) || !w.Triple(s.basePoints[i]) || !w.Triple(s.edgeEnds[i])) return 0;
        if (!w.Triple(s.faceStart) || !w.I16(s.visitedCount)) return 0;
        for (std::int32_t v : s.visited)
            if (!w.I32(id(1, v))) return 0;
        if (!WriteBend(w, map, s.bend) || !WriteBend(w, map, s.engineBend) || !WritePlane(w, map, s.plane) ||
            !WritePlane(w, map, s.enginePlane))
            return 0;
        // The registers resolutionMode and trial are not written; ReadWalkState gives them fixed
        // values.
        const CheckTableEngine::Registers& g = s.registers;
        for (int i = 0; i < 5; ++i)
            if (!w.I32(g.counts[i]) || !w.I32(g.work[i]) || !w.I32(g.countDiff[i])) return 0;
        // Of these registers only cornerPair and slots refer to records and need renumbering; the
        // others are plain numbers.
        for (int i = 0; i < 2; ++i)
            if (!w.I32(g.column[i]) || !w.I32(g.item[i]) || !w.I32(id(1, g.cornerPair[i])) ||
                !w.I32(g.reanalysis[i]) || !w.I32(static_cast<std::int32_t>(MapRef(map, g.slots[i]).Raw())))
                return 0;
        for (int c : g.cursors)
            if (!w.I32(c)) return 0;
        if (!w.I32(g.stepCode) || !w.I32(g.branch) || !w.I32(g.sideFlag) || !w.I32(g.nextChoiceSide) ||
            !w.I32(g.choiceSide) || !w.I32(g.currentRow) || !w.Triple(g.workPoint) || !w.Triple(g.workVector) ||
            !w.I32(static_cast<std::int32_t>(g.stack.size())))
            return 0;
        for (std::int32_t v : g.stack)
            if (!w.I32(v)) return 0;
    }
    // The length counts what follows its own four bytes, hence the 4 taken off. With only the keep
    // flag written, end is lengthAt + 6 and the length is 2.
    const long end = std::ftell(file);
    if (end < 0 || std::fseek(file, lengthAt, SEEK_SET) != 0 ||
        !w.I32(static_cast<std::int32_t>(end - lengthAt - 4)) || std::fseek(file, end, SEEK_SET) != 0)
        return 0;
    return 1;
}

// Drops any earlier snapshot first, so a failed load cannot leave an old walk to be restored.
// Returns 0 only without a file or database or on a stream error; a missing or refused tail still
// gives 1.
int PartChecker::LoadWalkState(std::FILE* file) {
    snapshotLoaded_ = false;
    snapshot_->valid = false;
    if (!file || !db_) return 0;
    // A part saved before the tail was written ends here.
    const int c = std::fgetc(file);
    if (c == EOF) return std::ferror(file) ? 0 : 1;
    // The byte was read only to detect the end of the file. It is the first byte of the tag and
    // must go back before ReadWalkState compares it.
    if (std::ungetc(c, file) == EOF) return 0;
    // The tail only says where the walk stood; the image and the block
    // before it hold the whole part. A tail that does not pass (cut short,
    // damaged, a later layout, or a walk this checker could not go on
    // from) is passed over, and the run resumes as the block alone allows:
    // the part is never lost for it.
    if (ReadWalkState(file)) return 1;
    snapshotLoaded_ = false;
    snapshot_->valid = false;
    return std::ferror(file) ? 0 : 1;
}

// Fills a local snapshot and copies it to the checker's only after the last test, so a false
// return leaves nothing half loaded.
bool PartChecker::ReadWalkState(std::FILE* file) {
    Reader r(file);
    char tag[4];
    int layout = 0, keep = 0;
    std::int32_t length = 0;
    // The length must be at least 2 because the keep flag is always counted in it.
    if (!r.Bytes(tag, 4) || std::memcmp(tag, kTailTag, 4) != 0 || !r.I16(&layout) || !r.I32(&length) || length < 2)
        return false;
    const long start = std::ftell(file);
    if (start < 0) return false;
    if (layout != kTailLayout) return false;
    if (!r.I16(&keep)) return false;
    // A tail without a walk is sound, so this succeeds with snapshotLoaded_ still false, and
    // RestoreSnapshot then does nothing.
    if (keep == 0) return true;
    WalkSnapshot s;
    // Stricter than the test of the same name in LoadState: a negative id is refused here.
    auto within = [&](int table, std::int32_t id) {
        return id >= 0 && static_cast<std::int64_t>(id) <= static_cast<std::int64_t>(db_->Count(table));
    };
    // Lets through the references that MapRef writes unchanged: null index, offset or no table. Of
    // the rest, tables 1 to 4 are accepted if the record exists, with table 3 counted against
    // table 2.
    auto refOk = [&](EntityRef ref) {
        if (ref.Index() == 0 || ref.Offset() != 0) return true;
        const int t = ref.Table();
        return t == 0 || ((t == 1 || t == 2 || t == 3 || t == 4) && within(t == 3 ? 2 : t, ref.Id()));
    };
    auto elementOk = [&](std::int32_t id) { return id <= 0 || within(1, id); };
    if (!r.I16(&s.stage) || !r.I16(&s.side) || !r.I16(&s.baseCode) || !r.I16(&s.stepFlag) || !r.I16(&s.restartFlag) ||
        !r.I32(&s.flange) || !r.I32(&s.figure) || !r.I32(&s.bendFlange) || !r.I32(&s.bendFigure) ||
        !r.I32(&s.pending) || !r.F64(&s.bendRadius))
        return false;
    // The stage range is the one for which SaveWalkState keeps a walk, narrower than the 0 to 11
    // allowed in the block.
    if (s.stage < 1 || s.stage > 10 || s.side < 0 || s.side > 5 || !within(4, s.flange) || !within(2, s.figure) ||
        !within(4, s.bendFlange) || !within(2, s.bendFigure) || !within(2, s.pending) || !std::isfinite(s.bendRadius))
        return false;
    for (EntityRef& m : s.members)
        if (!ReadRef(r, &m) || !refOk(m)) return false;
    for (int i = 0; i < 2; ++i)
        if (!r.I32(&s.lastEnd[i]) || !elementOk(s.lastEnd[i]) || !r.Triple(&s.basePoints[i]) ||
            !r.Triple(&s.edgeEnds[i]) || !Finite(s.basePoints[i]) || !Finite(s.edgeEnds[i]))
            return false;
    // The count must not exceed the fixed array it refers to.
    if (!r.Triple(&s.faceStart) || !r.I16(&s.visitedCount) || s.visitedCount < 0 || s.visitedCount > kMaxVisited)
        return false;
    // All slots are stored whatever the count says, so all are read to keep the later fields in
    // place.
    for (std::int32_t& v : s.visited)
        if (!r.I32(&v) || !elementOk(v)) return false;
    if (!ReadBend(r, &s.bend) || !ReadBend(r, &s.engineBend) || !ReadPlane(r, &s.plane) ||
        !ReadPlane(r, &s.enginePlane))
        return false;
    // Tested even when hasFrame is 0, although PutBend would then ignore the values.
    for (const BendState* b : {&s.bend, &s.engineBend})
        if (!refOk(b->found) || !std::isfinite(b->distance) || !Finite(b->origin) || !Finite(b->axis) ||
            !Finite(b->side))
            return false;
    for (const PlaneState* p : {&s.plane, &s.enginePlane})
        if (!refOk(p->side) || !Finite(p->origin) || !Finite(p->normal) || !Finite(p->axis)) return false;
    CheckTableEngine::Registers& g = s.registers;
    for (int i = 0; i < 5; ++i)
        if (!r.I32(&g.counts[i]) || !r.I32(&g.work[i]) || !r.I32(&g.countDiff[i])) return false;
    for (int i = 0; i < 2; ++i) {
        if (!r.I32(&g.column[i]) || !r.I32(&g.item[i]) || !r.I32(&g.cornerPair[i]) || !elementOk(g.cornerPair[i]) ||
            !r.I32(&g.reanalysis[i]) || !ReadRef(r, &g.slots[i]) || !refOk(g.slots[i]))
            return false;
    }
    for (int& cursor : g.cursors)
        if (!r.I32(&cursor)) return false;
    // The stack's size is bounded before the resize below, so a damaged number cannot ask for a
    // huge buffer. It must also be a multiple of 4: 8 passes, 6 is refused.
    std::int32_t words = 0;
    if (!r.I32(&g.stepCode) || !r.I32(&g.branch) || !r.I32(&g.sideFlag) || !r.I32(&g.nextChoiceSide) ||
        !r.I32(&g.choiceSide) || !r.I32(&g.currentRow) || !r.Triple(&g.workPoint) || !r.Vector(&g.workVector) ||
        !r.I32(&words) || words < 0 || words > kMaxStackWords || words % 4 != 0 || !Finite(g.workPoint) ||
        !Finite(g.workVector))
        return false;
    g.stack.resize(static_cast<std::size_t>(words));
    for (std::int32_t& v : g.stack)
        if (!r.I32(&v)) return false;
    // The vertex pair and the walk's start pair lie a thickness apart, on
    // the two faces; the choice registers hold sides 0 to 3. A walk that
    // breaks either could never close its outline.
    // (The part's thickness is set only once the whole image is read.)
    const ToleranceSet& tol = CurrentToleranceSet();
    // Two coinciding base points are refused, and the edge ends must be as far apart as the base
    // points within tolerance. If the base points are 2 apart, the edge ends must be too, and so
    // must the part's thickness if it is already above 0.
    const double t = Distance3d(s.basePoints[0], s.basePoints[1]);
    if (tol.EqualCoord(t, 0.0) || !tol.EqualCoord(Distance3d(s.edgeEnds[0], s.edgeEnds[1]), t) ||
        (Thickness() > 0 && !tol.EqualCoord(t, Thickness())))
        return false;
    for (int v : {g.sideFlag, g.nextChoiceSide, g.choiceSide})
        if (v < 0 || v > 3) return false;
    if (s.baseCode < 0 || s.baseCode > 3 || s.bendRadius < 0) return false;
    // These two registers are not in the tail, so a restored walk starts with them at 1 and 0.
    g.resolutionMode = 1;
    g.trial = 0;
    s.valid = true;
    *snapshot_ = s;
    // Set last, once the whole snapshot has passed; it is what allows the next RestoreSnapshot to
    // act.
    snapshotLoaded_ = true;
    return true;
}
