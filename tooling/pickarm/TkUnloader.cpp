/*
 * Implements the ownership tree of unloader, arms and cups: deep copying, lookup by id, deletion
 * and the binary record. Copying and deleting run down the tree, each owner copying or freeing the
 * raw pointers in its list. Save and Load run down it too, and must go through the fields in the
 * same order because the record carries no tags. Ids are not stored in the record; Load numbers
 * arms and cups from 1 by position. CreateState derives a separate position and cup state object
 * from the model.
 */
#include "tooling/pickarm/TkUnloader.h"

#include "tooling/pickarm/TkUnloaderState.h"
#include "tooling/pickarm/detail/Record.h"

namespace pickarm {

using detail::GetBool;
using detail::GetF32;
using detail::GetI32;
using detail::PutBool;
using detail::PutF32;
using detail::PutI32;

TkEntity::~TkEntity() = default;

// ---- cup -------------------------------------------------------------------------

TkCup::TkCup(int id) : TkEntity(id) {}
// The arm pointer is copied as well, so a copied cup refers to the source's arm until
// AddAndAttachCup points it to its new one.
TkCup::TkCup(const TkCup& o) = default;
TkCup& TkCup::operator=(const TkCup& o) = default;
TkCup::~TkCup() = default;
TkEntity* TkCup::Clone() const { return new TkCup(*this); }

bool TkCup::Save(std::FILE* f) const {
    return PutI32(f, m_groupId) && PutI32(f, m_linkId) && PutI32(f, static_cast<int>(m_modelType)) &&
           PutI32(f, m_plcCode) && PutF32(f, m_shape.GetRadius()) && PutF32(f, m_shape.GetCenter().x) &&
           PutF32(f, m_shape.GetCenter().y);
}

// A short read returns false with the fields before it already overwritten, so a cup that failed
// to load should be discarded, as TkArm::Load does.
bool TkCup::Load(std::FILE* f) {
    std::int32_t model = 0;
    if (!GetI32(f, m_groupId) || !GetI32(f, m_linkId) || !GetI32(f, model)) return false;
    m_modelType = static_cast<TkCupModelType>(model);
    if (!GetI32(f, m_plcCode)) return false;
    float r = 0, cx = 0, cy = 0;
    if (!GetF32(f, r) || !GetF32(f, cx) || !GetF32(f, cy)) return false;
    m_shape.Set(TkPoint(cx, cy), r);
    return true;
}

// ---- arm -------------------------------------------------------------------------

TkArm::TkArm(int id) : TkEntity(id) {}

// Cups are copied one by one through AddCup; copying the list itself would leave two arms deleting
// the same cups.
TkArm::TkArm(const TkArm& o) : TkEntity(o), m_length(o.m_length), m_width(o.m_width) {
    for (const TkCup* c : o.m_cups) AddCup(*c);
}

TkArm& TkArm::operator=(const TkArm& o) {
    // Without this test, self-assignment would delete the very cups that are to be copied below.
    if (this == &o) return *this;
    DeleteAllCups();
    TkEntity::operator=(o);
    m_length = o.m_length;
    m_width = o.m_width;
    for (const TkCup* c : o.m_cups) AddCup(*c);
    return *this;
}

TkArm::~TkArm() { DeleteAllCups(); }
TkEntity* TkArm::Clone() const { return new TkArm(*this); }

// A linear search that returns the first match, so with duplicate ids the later cups cannot be
// reached this way.
TkCupList::iterator TkArm::GetCupWithId(const int& id) {
    for (auto it = m_cups.begin(); it != m_cups.end(); ++it)
        if ((*it)->GetId() == id) return it;
    return m_cups.end();
}

TkCupList::const_iterator TkArm::GetCupWithId(const int& id) const {
    for (auto it = m_cups.begin(); it != m_cups.end(); ++it)
        if ((*it)->GetId() == id) return it;
    return m_cups.end();
}

void TkArm::AddCup(const TkCup& cup) { AddAndAttachCup(new TkCup(cup)); }

// From here on the arm deletes the cup, so it must come from new and must not sit in another arm's
// list.
void TkArm::AddAndAttachCup(TkCup* cup) {
    if (cup == nullptr) return;
    cup->SetArm(this);
    m_cups.push_back(cup);
}

// The iterator must come from this arm's own list. The end iterator is accepted, so a GetCupWithId
// result can be passed without a check.
void TkArm::DeleteCup(TkCupList::iterator pos) {
    if (pos == m_cups.end()) return;
    delete *pos;
    m_cups.erase(pos);
}

void TkArm::DeleteAllCups() {
    for (TkCup* c : m_cups) delete c;
    m_cups.clear();
}

// The cup count goes before the cups because Load needs it to know where the arm's record ends.
bool TkArm::Save(std::FILE* f) const {
    if (!PutF32(f, m_length) || !PutF32(f, m_width) || !PutI32(f, GetNumberOfCups())) return false;
    for (const TkCup* c : m_cups)
        if (!c->Save(f)) return false;
    return true;
}

bool TkArm::Load(std::FILE* f) {
    std::int32_t m = 0;
    if (!GetF32(f, m_length) || !GetF32(f, m_width) || !GetI32(f, m)) return false;
    // Existing cups are dropped only once the header has been read, so a failure before this point
    // keeps them.
    DeleteAllCups();
    for (std::int32_t i = 1; i <= m; ++i) {
        // The position becomes the id: cups saved with ids 3 and 7 come back as 1 and 2. A count
        // of zero or less reads no cups.
        auto* cup = new TkCup(i);
        if (!cup->Load(f)) {
            delete cup;
            return false;
        }
        AddAndAttachCup(cup);
    }
    return true;
}

// ---- unloader ----------------------------------------------------------------------

TkUnloader::TkUnloader(int id) : TkEntity(id) {}

// The members have their default values by now and the arm list is empty, so the assignment
// operator can do the whole copy.
TkUnloader::TkUnloader(const TkUnloader& o) : TkEntity(o) { *this = o; }

TkUnloader& TkUnloader::operator=(const TkUnloader& o) {
    if (this == &o) return *this;
    DeleteAllArms();
    TkEntity::operator=(o);
    // Every member is listed by hand, so a new field must be added here or both kinds of copying
    // will lose it.
    m_left = o.m_left;
    m_cutDiv = o.m_cutDiv;
    m_autoDetect = o.m_autoDetect;
    m_tableLength = o.m_tableLength;
    m_tableHeight = o.m_tableHeight;
    m_maxStorageHeight = o.m_maxStorageHeight;
    m_minDist = o.m_minDist;
    m_maxDist = o.m_maxDist;
    m_dist = o.m_dist;
    m_xDir = o.m_xDir;
    m_yOuter = o.m_yOuter;
    m_yCenter = o.m_yCenter;
    m_yInner = o.m_yInner;
    m_xM383 = o.m_xM383;
    m_yM383 = o.m_yM383;
    m_xM384 = o.m_xM384;
    m_yM384 = o.m_yM384;
    m_speed = o.m_speed;
    m_movedSpeed = o.m_movedSpeed;
    for (const TkArm* a : o.m_arms) AddArm(*a);
    return *this;
}

TkUnloader::~TkUnloader() { DeleteAllArms(); }
TkEntity* TkUnloader::Clone() const { return new TkUnloader(*this); }

float TkUnloader::GetXDirection(int i) const {
    if (i == 1) return m_xM383;
    if (i == 2) return m_xM384;
    return m_xDir;
}

float TkUnloader::GetYDirection(int track, int model) const {
    if (model == 0) {
        if (track == 1) return m_yInner;
        if (track == 2) return m_yCenter;
        return m_yOuter;
    }
    return model == 1 ? m_yM383 : m_yM384;
}

TkArmList::iterator TkUnloader::GetArmWithId(const int& id) {
    for (auto it = m_arms.begin(); it != m_arms.end(); ++it)
        if ((*it)->GetId() == id) return it;
    return m_arms.end();
}

TkArmList::const_iterator TkUnloader::GetArmWithId(const int& id) const {
    for (auto it = m_arms.begin(); it != m_arms.end(); ++it)
        if ((*it)->GetId() == id) return it;
    return m_arms.end();
}

// The unloader still owns the returned arm; the pointer is good only until that arm is deleted.
const TkArm* TkUnloader::FindArm(int id) const {
    auto it = GetArmWithId(id);
    return it == m_arms.end() ? nullptr : *it;
}

void TkUnloader::AddArm(const TkArm& arm) { m_arms.push_back(new TkArm(arm)); }

// Takes ownership as AddAndAttachCup does, but sets no back pointer, since an arm does not record
// its unloader.
void TkUnloader::AddAndAttachArm(TkArm* arm) {
    if (arm) m_arms.push_back(arm);
}

void TkUnloader::DeleteAllArms() {
    for (TkArm* a : m_arms) delete a;
    m_arms.clear();
}

TkUnloaderState* TkUnloader::CreateState(float x, float y) const {
    auto* s = new TkUnloaderState;
    float yy = y;
    for (const TkArm* a : m_arms) {
        // An arm's y is the edge its width is measured from, while m_dist runs between centre
        // lines, hence the half widths. With y 0, widths 200 and 100 and a distance of 50, arm 1
        // lies at 0, yy becomes 150, and arm 2 lies at 100; the centre lines are then at 100 and
        // 150.
        if (a->GetId() == 2) yy -= a->GetWidth() * 0.5f;
        s->AddArmLocation(a->GetId(), TkPoint(x, yy));
        yy += a->GetWidth() * 0.5f + m_dist;
        // Every cup needs an entry now, because SetCupState only switches entries that already
        // exist.
        for (auto c = a->GetCupsBegin(); c != a->GetCupsEnd(); ++c) s->AddCupState(a->GetId(), (*c)->GetId(), false);
    }
    // This comes after the loop because SetArmDist places arm 2 relative to the stored position of
    // arm 1.
    s->SetArmDist(m_dist);
    return s;
}

bool TkUnloader::Save(std::FILE* f) const {
    if (!PutBool(f, m_cutDiv) || !PutBool(f, m_autoDetect) || !PutF32(f, m_tableLength) ||
        !PutF32(f, m_tableHeight) || !PutF32(f, m_maxStorageHeight) || !PutF32(f, m_minDist) ||
        !PutF32(f, m_maxDist) || !PutF32(f, m_dist) || !PutI32(f, m_speed) || !PutI32(f, GetNumberOfArms()))
        return false;
    for (const TkArm* a : m_arms)
        if (!a->Save(f)) return false;
    // These fields follow the arms, at the end of the record, so the part before them has the same
    // layout for versions below 121.
    return PutF32(f, m_xDir) && PutF32(f, m_yOuter) && PutF32(f, m_yCenter) && PutF32(f, m_yInner) &&
           PutF32(f, m_xM383) && PutF32(f, m_yM383) && PutF32(f, m_xM384) && PutF32(f, m_yM384) &&
           PutI32(f, m_movedSpeed);
}

bool TkUnloader::Load(std::FILE* f, short version) {
    std::int32_t n = 0;
    if (!GetBool(f, m_cutDiv) || !GetBool(f, m_autoDetect) || !GetF32(f, m_tableLength) ||
        !GetF32(f, m_tableHeight) || !GetF32(f, m_maxStorageHeight) || !GetF32(f, m_minDist) ||
        !GetF32(f, m_maxDist) || !GetF32(f, m_dist) || !GetI32(f, m_speed) || !GetI32(f, n))
        return false;
    DeleteAllArms();
    for (std::int32_t i = 1; i <= n; ++i) {
        auto* arm = new TkArm(i);
        if (!arm->Load(f)) {
            delete arm;
            return false;
        }
        AddAndAttachArm(arm);
    }
    // An older record ends here. Reading on would consume bytes that belong to whatever follows in
    // the host's file, so the offsets and the moved speed keep their current values.
    if (version < 121) return true;
    return GetF32(f, m_xDir) && GetF32(f, m_yOuter) && GetF32(f, m_yCenter) && GetF32(f, m_yInner) &&
           GetF32(f, m_xM383) && GetF32(f, m_yM383) && GetF32(f, m_xM384) && GetF32(f, m_yM384) &&
           GetI32(f, m_movedSpeed);
}

}  // namespace pickarm
