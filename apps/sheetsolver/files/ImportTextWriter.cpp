#include "apps/sheetsolver/files/ImportTextWriter.h"

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <utility>

#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "lib/geometry/Entity2d.h"

namespace sheetfiles {

namespace {

constexpr int kWidthFigure = 13;
constexpr int kPolyLine = 21;
constexpr double kFullTurn = 2.0 * std::numbers::pi;
// Element, begin and end of figure steps.
constexpr std::int32_t kModelWalk = ModelVisitor::kEntity | ModelVisitor::kElements | ModelVisitor::kBeginFigure | ModelVisitor::kEndFigure;
constexpr std::int32_t kFlatWalk = ModelVisitor::kEntity | ModelVisitor::kElements | ModelVisitor::kBeginFigure;

Entity3d To3d(const Entity2d& e) {
    Entity3d out;
    out.FromEntity2d(&e, nullptr);
    return out;
}

}  // namespace

ImportTextWriter::ImportTextWriter(PartModel* model, std::FILE* file, int flat)
    : model_(model), file_(file), flat_(flat) {}

void ImportTextWriter::Write() {
    if (!model_ || !file_) {
        status_ = -1;
        return;
    }
    written_.clear();
    shapes_.clear();
    if (flat_)
        WriteFlat();
    else
        WriteModel();
    if (std::fflush(file_) != 0 || std::ferror(file_)) status_ = -1;
}

void ImportTextWriter::WriteFlat() {
    ModelDb* db = model_->FlatDb();
    if (!db || !db->HasRecords(1)) return;
    Reset(kFlatWalk);
    db->WalkFlange(this, 1, 0, 2);
}

// Elements in id order, which is the order they were read or made in; an
// element inside a figure or flange brings its whole top-level item, walked
// once, so chains stay together and keep their running order.
void ImportTextWriter::WriteModel() {
    ModelDb* db = model_->ModelDb();
    if (!db) return;
    Reset(kModelWalk);
    std::set<std::uint32_t> walked;
    const auto count = static_cast<std::int32_t>(db->Count(1));
    for (std::int32_t id = 1; id <= count && status_ == 0; ++id) {
        Entity3d entity;
        if (db->ReadElementEntity3d(&entity, id, 0, nullptr) == 0) {
            // A deleted element is no longer part of the model; a live one
            // that cannot be read would be lost from the file.
            int layer = 0;
            if (db->ElementLayer(id, &layer)) Fail(id, "cannot be read");
            continue;
        }
        EntityRef top(1, id, 0), parent;
        for (int depth = 0; depth < 64; ++depth) {
            db->GetParent(&parent, top);
            if (parent.Index() == 0) break;
            top = parent;
        }
        if (top.Table() == 1) {
            state_ = 0;
            pending_.reset();
            if (Fresh(id, entity)) WriteEntity(&entity);
            continue;
        }
        const std::uint32_t key = (static_cast<std::uint32_t>(top.Table() == 4 ? 4 : 2) << 24) |
                                  static_cast<std::uint32_t>(top.Id());
        if (!walked.insert(key).second) continue;
        state_ = 0;
        pending_.reset();
        // A flange is walked with the flanges under it: after an unfold
        // every flange but the base one hangs below it.
        inFlanges_ = top.Table() == 4;
        if (inFlanges_)
            db->WalkFlange(this, top.Id(), 0, 0);
        else
            db->WalkFigure(this, EntityRef(2, top.Id(), 0), EntityRef(2, top.Id(), 0), 0, 0);
        inFlanges_ = false;
        // A walk cut short leaves its last element pending.
        if (pending_) {
            state_ = 5;
            WriteEntity(&*pending_);
            pending_.reset();
            state_ = 0;
        }
    }
    // Every live element was written, or passed over as the copy of one
    // that was: a walk that stopped early must not shorten the file.
    for (std::int32_t id = 1; id <= count && status_ == 0; ++id) {
        int layer = 0;
        if (!written_.count(id) && db->ElementLayer(id, &layer)) Fail(id, "was not reached by its figure's walk");
    }
}

void ImportTextWriter::Fail(std::int32_t id, const char* why) {
    if (status_ < 0) return;
    status_ = -1;
    problem_ = "Element " + std::to_string(id) + " of the part " + why + "; the file was not written.";
}

int ImportTextWriter::BeginFigure(ModelDb* db, std::int32_t id, FigureRecord* record, int) {
    if (!flat_) {
        if (state_ == 0 || state_ == 5) state_ = 3;
        return 2;
    }
    if (!record) return 2;
    if (record->Type() == kWidthFigure) return 1;
    if (record->Type() != kPolyLine) return 2;
    ModelWalker walker(db, db->Cursor());
    const EntityRef ref(2, id, 0);
    Entity2d fitted;
    if (walker.FitEntity(&ref, &fitted) && fitted.Type() != 0) {
        state_ = 0;
        const Entity3d e = To3d(fitted);
        WriteEntity(&e);
        return 1;
    }
    return 2;
}

int ImportTextWriter::VisitElement(ModelDb*, std::int32_t id, ElementRecord* record, void* entity, int) {
    if (!entity) {
        if (!flat_) Fail(id, "cannot be read");
        return 2;
    }
    if (!flat_ && !Fresh(id, *static_cast<const Entity3d*>(entity))) return 2;
    if (flat_) {
        const auto* e = static_cast<const Entity2d*>(entity);
        const int type = e->Type();
        const bool arc = type >= EntityTypes::ARC_LP && type <= EntityTypes::ARC_EP;
        if (type == EntityTypes::LINE || (arc && (!record || record->PointMode() < 2))) {
            state_ = 0;
            const Entity3d e3 = To3d(*e);
            WriteEntity(&e3);
        }
        return 2;
    }
    const auto* e = static_cast<const Entity3d*>(entity);
    if (state_ == 0) {
        WriteEntity(e);
    } else if (state_ == 3) {
        WriteEntity(e);
        state_ = 4;
    } else if (state_ == 4) {
        if (pending_) WriteEntity(&*pending_);
        pending_ = *e;
    }
    return 2;
}

int ImportTextWriter::EndFigure(ModelDb*, std::int32_t, FigureRecord*, int) {
    if (flat_) return 2;
    state_ = 5;
    if (pending_) WriteEntity(&*pending_);
    pending_.reset();
    state_ = 0;
    return 2;
}

// After an unfold a bend's contour holds its own copies of the tangent
// lines of the flanges beside it: the part has one record for each. Outside
// the flanges every element is a record of the part as it was read.
bool ImportTextWriter::Fresh(std::int32_t id, const Entity3d& e) {
    if (!written_.insert(id).second) return false;
    const Point3d* s = e.StartPoint();
    const Point3d* t = e.EndPoint();
    if (!s || !inFlanges_) return true;
    auto text = [](const Point3d* p) {
        auto round = [](double v) {
            const double q = std::round(v * 1e6) / 1e6;
            return q == 0 ? 0.0 : q;  // one text for +0 and -0
        };
        char b[96];
        std::snprintf(b, sizeof b, "%.6f %.6f %.6f;", round(p->x()), round(p->y()), round(p->z()));
        return std::string(b);
    };
    std::string a = text(s), b = t ? text(t) : std::string();
    if (b < a) std::swap(a, b);
    std::string key = std::to_string(EntityTypes::IsArc(e.Type()) ? 2 : e.Type()) + ":" + a + b;
    // An arc also by its middle: the two halves of a hole share centre and ends.
    const Point3d* c = e.Center();
    const Vector3d* axis = e.Direction();
    if (EntityTypes::IsArc(e.Type()) && c && axis && axis->Length() > 0) {
        const double len = axis->Length();
        const double half = (e.Type() == EntityTypes::CIRCLE ? kFullTurn : len) / 2;
        const double nx = axis->x() / len, ny = axis->y() / len, nz = axis->z() / len;
        const double vx = s->x() - c->x(), vy = s->y() - c->y(), vz = s->z() - c->z();
        const double k = std::cos(half), q = std::sin(half), d = (nx * vx + ny * vy + nz * vz) * (1 - k);
        const Point3d middle(c->x() + vx * k + (ny * vz - nz * vy) * q + nx * d,
                             c->y() + vy * k + (nz * vx - nx * vz) * q + ny * d,
                             c->z() + vz * k + (nx * vy - ny * vx) * q + nz * d);
        key += text(c) + text(&middle);
    }
    return shapes_.insert(key).second;
}

void ImportTextWriter::WriteEntity(const Entity3d* entity) {
    if (status_ < 0 || !entity) return;
    int r = 0;
    const int type = entity->Type();
    const Point3d* s = entity->StartPoint();
    if (!s) return;
    if (type == EntityTypes::POINT) {
        if (state_ != 5) return;
        r = std::fprintf(file_, "5 %.6lf %.6lf %.6lf 0. 0. 0.\n", s->x(), s->y(), s->z());
    } else if (type == EntityTypes::LINE) {
        const Point3d* e = entity->EndPoint();
        if (!e) return;
        r = std::fprintf(file_, "%d %.6lf %.6lf %.6lf %.6lf %.6lf %.6lf\n", state_ == 0 ? 1 : state_, s->x(), s->y(),
                         s->z(), e->x() - s->x(), e->y() - s->y(), e->z() - s->z());
    } else if (EntityTypes::IsArc(type)) {
        const Point3d* c = entity->Center();
        const Vector3d* axis = entity->Direction();
        if (!c || !axis) return;
        const double sweep = type == EntityTypes::CIRCLE ? kFullTurn : axis->Length();
        const double len = axis->Length();
        const double nx = len > 0 ? axis->x() / len : 0, ny = len > 0 ? axis->y() / len : 0,
                     nz = len > 0 ? axis->z() / len : 1;
        const double vx = s->x() - c->x(), vy = s->y() - c->y(), vz = s->z() - c->z();
        const double radius = std::sqrt(vx * vx + vy * vy + vz * vz);
        r = std::fprintf(file_,
                         "2 %.6lf %.6lf %.6lf %.6lf %.6lf %.6lf %.6lf %.6lf %.6lf %.6lf %.6lf\n", c->x(), c->y(),
                         c->z(), nx, ny, nz, vx, vy, vz, radius, sweep);
    } else {
        return;
    }
    if (r < 0) status_ = -1;
}

}  // namespace sheetfiles
