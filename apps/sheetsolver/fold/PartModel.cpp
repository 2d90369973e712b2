/*
 * Holds a pair of databases, each either created here or borrowed, and sits between them and up to
 * two clients. A per-database ownership bit decides whether a release deletes or merely lets go.
 * Installing a database does not hook it up: listening starts when a window or checker is set, so
 * a client has to be set again after a swap. Notices then come in through the three callbacks,
 * which pass them to the clients, and record changes also update the change levels.
 */
#include "apps/sheetsolver/fold/PartModel.h"

#include <cstring>
#include <vector>

#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

// Bins of about twenty coordinate tolerances across at the finest level.
double BinStep() {
    // Without a global tolerance set the step is 20 * 0.001 = 0.02.
    const double tol = GlobalToleranceSet ? GlobalToleranceSet->Coord() : 0.001;
    return 20.0 * tol;
}

}  // namespace

// A null model still yields an owned database, while a null flat leaves none until SetFlatDb is
// called.
PartModel::PartModel(::ModelDb* model, ::ModelDb* flat) {
    SetModelDb(model);
    if (flat) SetFlatDb(flat);
}

PartModel::~PartModel() {
    ReleaseModelDb();
    ReleaseFlatDb();
}

::ModelDb* PartModel::SetModelDb(::ModelDb* db) {
    // Has to run before the ownership bit changes, because it decides by the old bit whether to
    // delete the old database.
    ReleaseModelDb();
    if (db) {
        owns_ &= ~kOwnsModel;
        model_ = db;
    } else {
        owns_ |= kOwnsModel;
        model_ = new ::ModelDb(8, 5, BinStep());
        // A new database takes up journalling when its counterpart already has a non-zero step.
        if (flat_ && flat_->Step() != 0) model_->EnableJournal(1);
    }
    model_->SetOwner(1);
    return model_;
}

::ModelDb* PartModel::SetFlatDb(::ModelDb* db) {
    ReleaseFlatDb();
    if (db) {
        owns_ &= ~kOwnsFlat;
        flat_ = db;
    } else {
        owns_ |= kOwnsFlat;
        flat_ = new ::ModelDb(4, 5, BinStep());
        if (model_ && model_->Step() != 0) flat_->EnableJournal(1);
    }
    flat_->SetOwner(2);
    return flat_;
}

void PartModel::ReleaseModelDb() {
    // A borrowed database must not keep calling a part model that is gone.
    if (model_ && model_->Listener() == this) model_->SetListener(nullptr);
    // Clearing both bit and pointer afterwards makes a second release do nothing.
    if (owns_ & kOwnsModel) delete model_;
    owns_ &= ~kOwnsModel;
    model_ = nullptr;
}

void PartModel::ReleaseFlatDb() {
    // The drawn holes name flange records of this flat database, so they go whenever it does.
    drawnHoles_.clear();
    if (flat_ && flat_->Listener() == this) flat_->SetListener(nullptr);
    if (owns_ & kOwnsFlat) delete flat_;
    owns_ &= ~kOwnsFlat;
    flat_ = nullptr;
}

void PartModel::Register(ModelVisitor* listener) {
    if (model_) model_->SetListener(listener);
    if (flat_) flat_->SetListener(listener);
}

// Returns the visitor replaced. Clearing the window unhooks the databases only if no checker
// remains, since both clients share the one registration.
ModelVisitor* PartModel::SetWindow(ModelVisitor* window) {
    ModelVisitor* previous = window_;
    window_ = window;
    // Registering again is harmless and picks up databases installed since.
    if (window)
        Register(this);
    else if (!checker_)
        Register(nullptr);
    return previous;
}

ModelVisitor* PartModel::SetChecker(ModelVisitor* checker) {
    ModelVisitor* previous = checker_;
    checker_ = checker;
    if (checker)
        Register(this);
    else if (!window_)
        Register(nullptr);
    return previous;
}

int PartModel::EnableJournal(int on) {
    const int model = model_ ? model_->EnableJournal(on) : 0;
    // The model has been switched by now, so returning early skips neither database.
    if (flat_ && flat_->EnableJournal(on) != 0) return 1;
    return model;
}

void PartModel::SetRootSpace(const Space* space, const Point3d* origin, const Vector3d* normal,
                             const Vector3d* xDir) {
    if (space)
        root_.Set(*space);
    else
        root_.Define(origin, normal, xDir);
}

// Empties the contents only: the databases, their ownership, the clients and the root space stay.
void PartModel::Clear() {
    for (::ModelDb* db : {model_, flat_}) {
        if (!db) continue;
        db->GetTable(5, 0);
        db->GetTable(6, 0);
        db->Reset(7);
    }
    thickness_ = 0.0;
    highest_ = last_ = 0;
    drawnHoles_.clear();
}

int PartModel::IsOnPartLayer(std::int32_t elementId) {
    if (!model_) return 0;
    ElementHandle element(model_, elementId);
    if (element.Id() <= 0) return 0;
    const int layer = element.Buffer().Layer();
    return layer >= 1 && layer <= 10 ? 1 : 0;
}

// Only the pairs 9 with 10 and 11 with 12 match; a flange with a sub-bend gives 0.
int PartModel::IsSubPart(const FlangeRecord* flange, const FigureRecord* figure) {
    if (!flange || !figure) return 0;
    const int a = flange->Type(), b = figure->Type();
    return (a == kFlange && b == kSubFlange) || (a == kBend && b == kSubBend) ? 1 : 0;
}

std::int32_t PartModel::TwinOf(::ModelDb* db, std::int32_t id) {
    JournalledStore* store = db ? db->Table(1) : nullptr;
    if (!store || id <= 0) return 0;
    std::vector<std::uint8_t> payload(store->PayloadSize());
    // Only a live record has a twin worth showing; deleted and fresh ones
    // read as negative.
    if (store->Read(payload.data(), id) != id) return 0;
    ElementRecord record;
    record.Load(payload.data());
    return record.Ref();
}

// The window hears of an entity only if both this visitor's flags and its own accept that kind.
// The result is its answer to the direct notice; the answer for the twin is dropped.
int PartModel::VisitEntity3d(::ModelDb*, std::int32_t id, const Entity3d* entity, int code) {
    if (!window_) return 0;
    int result = 0;
    if (TestFlags(kEntity3dNotices) && window_->TestFlags(kEntity3dNotices))
        result = window_->VisitEntity3d(model_, id, entity, code);
    if (flat_ && TestFlags(kEntity2dNotices) && window_->TestFlags(kEntity2dNotices) && id > 0) {
        const std::int32_t twin = TwinOf(model_, id);
        if (twin > 0) {
            Entity2d other;
            // Goes straight to the window, since our own VisitEntity2d would look up the twin's
            // twin and report back again.
            if (flat_->ReadElementEntity2d(&other, twin, 0, nullptr) != 0)
                window_->VisitEntity2d(flat_, twin, &other, code);
        }
    }
    return result;
}

// Mirror of VisitEntity3d, with the twin sought in the 3D model.
int PartModel::VisitEntity2d(::ModelDb*, std::int32_t id, const Entity2d* entity, int code) {
    if (!window_) return 0;
    int result = 0;
    if (flat_ && TestFlags(kEntity2dNotices) && window_->TestFlags(kEntity2dNotices))
        result = window_->VisitEntity2d(flat_, id, entity, code);
    if (model_ && flat_ && TestFlags(kEntity3dNotices) && window_->TestFlags(kEntity3dNotices) && id > 0) {
        const std::int32_t twin = TwinOf(flat_, id);
        if (twin > 0) {
            Entity3d other;
            if (model_->ReadElementEntity3d(&other, twin, 0, nullptr) != 0)
                window_->VisitEntity3d(model_, twin, &other, code);
        }
    }
    return result;
}

int PartModel::RecordChanged(::ModelDb* db, int kind, int table, std::int32_t id, int detail) {
    if (table == 1)
        last_ = detail != 0 ? 3 : 1;
    else if (table == 2)
        last_ = 2;
    else if (table == 4)
        last_ = 3;
    // The highest level only rises here: a change in table 4 and then one in table 2 leave last 2
    // and highest 3. Other tables keep the last level as it was.
    if (last_ > highest_) highest_ = last_;
    // Called after the levels are updated, so the checker can already read the new ones; its
    // answer is ignored.
    if (checker_) checker_->RecordChanged(db, kind, table, id, detail);
    return 1;
}
