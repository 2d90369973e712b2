// The checker's cut-out state and its block in the model image.
#include <cmath>
#include <cstring>
#include <vector>

#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/PlaneVisitor.h"
#include "apps/sheetsolver/fold/BendSearchVisitor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Space.h"

namespace {

constexpr int kRowValues = 10;

class Writer {
public:
    explicit Writer(std::FILE* f) : f_(f) {}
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

private:
    bool Put(const std::uint8_t* b, std::size_t n) { return std::fwrite(b, 1, n, f_) == n; }
    std::FILE* f_;
};

class Reader {
public:
    explicit Reader(std::FILE* f) : f_(f) {}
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
        for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
        std::memcpy(d, &u, 8);
        return true;
    }
    bool Triple(Point3d* p) {
        double x, y, z;
        if (!F64(&x) || !F64(&y) || !F64(&z)) return false;
        *p = Point3d(x, y, z);
        return true;
    }

private:
    bool Get(std::uint8_t* b, std::size_t n) { return std::fread(b, 1, n, f_) == n; }
    std::FILE* f_;
};

// The table kinds of a saved row's values 3-10.
int RowKind(int i) { return i == 2 ? 4 : (i == 3 || i == 4) ? 2 : i >= 5 ? 1 : -1; }

}  // namespace

void PartChecker::OnEvent(int mode) {
    if (mode == 2) {
        if (stage_ == 0) cutOutState_ = 2;
        else if (cutOutState_ != 1 && cutOutState_ != 2 && cutOutState_ != 5) cutOutState_ = 4;
        cutOutsThin_ = 0;
    } else if (mode == 6) {
        if (stage_ == 0) cutOutState_ = 2;
        else if (cutOutState_ == 5 && cutOutsThin_ == 0) cutOutState_ = 4;
        else if (cutOutState_ != 1 && cutOutState_ != 2 && cutOutState_ != 5) cutOutState_ = 4;
        cutOutsThin_ = 1;
    } else {
        cutOutState_ = 0;
        cutOutsThin_ = 0;
    }
}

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
        if (stage_ < 6) {
            const Space* f = bendSearch_->Frame();
            const Vector3d zAxis = f ? f->ZAxis() : *bendSearch_->Axis();
            const Vector3d xAxis = f ? f->XAxis() : *bendSearch_->SideAxis();
            if (!w.F64(bendSearch_->Distance()) || !w.Triple(*bendSearch_->Origin()) || !w.Triple(xAxis) ||
                !w.Triple(zAxis))
                return 0;
        } else {
            if (!w.F64(0.0) || !w.Triple(plane_->Origin()) || !w.Triple(plane_->Axis()) || !w.Triple(plane_->Normal()))
                return 0;
        }
        if (!w.I16(tables_->NextChoiceSide())) return 0;
    }
    if (!w.I32(map->Translate(2, pendingFigure_))) return 0;
    const long countsAt = std::ftell(file);
    if (countsAt < 0 || !w.I16(0) || !w.I16(0)) return 0;
    int counts[2] = {0, 0};
    for (int q = 0; q < 2; ++q) {
        std::int32_t row = stackTop_[q];
        // Bounded by the store: a link that loops cannot run on.
        for (std::uint32_t guard = 0; row > 0 && guard <= classStore_->Count(); ++guard) {
            std::int32_t v[kRowValues];
            ReadRow(static_cast<std::uint32_t>(row), v);
            const std::int32_t next = v[0];
            v[0] = ++counts[q];
            for (int i = 2; i < kRowValues; ++i) v[i] = map->Translate(RowKind(i), v[i]);
            for (std::int32_t x : v)
                if (!w.I32(x)) return 0;
            row = next;
        }
    }
    const long end = std::ftell(file);
    if (end < 0 || std::fseek(file, countsAt, SEEK_SET) != 0 || !w.I16(counts[0]) || !w.I16(counts[1]) ||
        std::fseek(file, end, SEEK_SET) != 0)
        return 0;
    return 1;
}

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
    Point3d t1, t2, t3;
    if (version >= 2) {
        if (!r.I16(&baseCode) || !r.F64(&distance) || !r.Triple(&t1) || !r.Triple(&t2) || !r.Triple(&t3) ||
            !r.I16(&nextChoice))
            return 0;
    }
    int nA, nB;
    if (!r.I32(&pending) || !r.I16(&nA) || !r.I16(&nB)) return 0;
    if (stage < 0 || stage > 11 || side < 0 || side > 5 || nA < 0 || nB < 0) return 0;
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
    if (static_cast<std::int64_t>(nA + nB) * 40 > static_cast<std::int64_t>(size - at)) return 0;
    std::vector<std::int32_t> rows(static_cast<std::size_t>(nA + nB) * kRowValues);
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (!r.I32(&rows[k])) return 0;
    for (int k = 0; k < nA + nB; ++k)
        for (int i = 2; i < kRowValues; ++i)
            if (!within(RowKind(i), rows[static_cast<std::size_t>(k) * kRowValues + static_cast<std::size_t>(i)]))
                return 0;

    searchStamp_ = 0;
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
    stackTop_[0] = nA > 0 ? nA + 1 + nB : 0;
    stackTop_[1] = nB > 0 ? nB + 1 : 0;
    for (int q = 0; q < 2; ++q) {
        const int n = q == 0 ? nA : nB;
        const int top = q == 0 ? nA + 1 + nB : nB + 1;
        const int first = q == 0 ? 0 : nA;
        for (int k = 0; k < n; ++k) {
            std::int32_t v[kRowValues];
            std::memcpy(v, &rows[static_cast<std::size_t>(first + k) * kRowValues], sizeof v);
            const int row = top - k;
            v[0] = k + 1 < n ? row - 1 : 0;
            WriteRow(static_cast<std::uint32_t>(row), v);
        }
    }
    const std::int32_t current = stage < 6 ? flangeId_ : bendFlangeId_;
    if (current != 0) db_->Read(4, current);
    return 1;
}
