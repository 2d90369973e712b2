/*
 * Keeps where the arms stand and which cups are on, and binds such a state to a part as an unload
 * operation that can also be hit-tested. A state holds only positions, switches and the arm
 * distance; widths, limits, groups and cup shapes are looked up in the manager's current unloader
 * on each call. Results therefore depend on which unloader is attached at that moment, and arms
 * and cups are matched to it by id.
 */
#include "tooling/pickarm/TkUnloaderState.h"

#include <cmath>

#include "tooling/pickarm/TkManager.h"
#include "tooling/pickarm/TkUnloader.h"

namespace pickarm {
namespace {

// Exists is asked first because it creates nothing. The result is null without a manager or an
// attached unloader, and callers must allow for that.
const TkUnloader* Attached() {
    return TkManager::Exists() ? TkManager::GetSingleton()->GetUnloader() : nullptr;
}

float WidthOf(const TkUnloader& u, int id) {
    const TkArm* a = u.FindArm(id);
    return a ? a->GetWidth() : 0.0f;
}

bool Tie(float a, float b) { return std::fabs(a - b) < kPointTolerance; }

}  // namespace

// ---- part instance -------------------------------------------------------------------

bool TkPartInstId::operator==(const TkPartInstId& o) const {
    // Equality compares the four ids and ignores the rectangle, whereas the ordering below uses
    // only the rectangle.
    return m_ids[0] == o.m_ids[0] && m_ids[1] == o.m_ids[1] && m_ids[2] == o.m_ids[2] && m_ids[3] == o.m_ids[3];
}

bool TkPartInstId::operator<(const TkPartInstId& o) const {
    const TkRect& a = m_rect;
    const TkRect& b = o.m_rect;
    if (a & b) {
        // The larger coordinate sorts first: bottoms of 100 and 40 put the part at 100 ahead.
        // Edges closer than the tolerance count as equal and pass the decision to the next edge.
        if (!Tie(a.Bottom(), b.Bottom())) return a.Bottom() > b.Bottom();
        if (!Tie(a.Left(), b.Left())) return a.Left() > b.Left();
        if (!Tie(a.Top(), b.Top())) return a.Top() > b.Top();
        if (!Tie(a.Right(), b.Right())) return a.Right() > b.Right();
        return false;
    }
    // A part lying wholly to the right of the other comes first: a left edge of 300 precedes a
    // right edge of 200.
    if (b.Right() < a.Left()) return true;
    return b.Top() < a.Bottom() && b.Left() < a.Right();
}

// ---- state -----------------------------------------------------------------------------

TkUnloaderState::~TkUnloaderState() = default;

TkPoint TkUnloaderState::GetArmLocation(int arm) const {
    auto it = m_arms.find(arm);
    return it == m_arms.end() ? TkPoint() : it->second;
}

bool TkUnloaderState::GetCupState(int arm, int cup) const {
    auto it = m_cups.find({arm, cup});
    return it != m_cups.end() && it->second;
}

void TkUnloaderState::SetArmLocation(int arm, const TkPoint& p) {
    auto it = m_arms.find(arm);
    if (it == m_arms.end()) return;
    const TkUnloader* u = Attached();
    if (arm == 1 && u && u->GetNumberOfArms() > 1) {
        // Moving arm 1 takes arm 2 along at the same centre distance. With p.y 0, widths 200 and
        // 100 and a distance of 50, arm 2 goes to 0 + 100 + 50 - 50 = 100.
        const float y2 = p.y + WidthOf(*u, 1) * 0.5f + m_armDist - WidthOf(*u, 2) * 0.5f;
        auto second = m_arms.find(2);
        if (second == m_arms.end()) return;
        second->second = TkPoint(p.x, y2);
    }
    if (arm == 2 && u) {
        // The reverse of the formula for arm 1: with arm 1 at 0, the same widths and p.y 120, d is
        // 120 - 100 + 50 = 70. A distance outside the limits rejects the move and changes nothing.
        const float d = (p.y - GetArmLocation(1).y) - WidthOf(*u, 1) * 0.5f + WidthOf(*u, 2) * 0.5f;
        if (d < u->GetMinDist() || d > u->GetMaxDist()) return;
        m_armDist = d;
    }
    it->second = p;
}

void TkUnloaderState::SetArmDist(float d) {
    const TkUnloader* u = Attached();
    if (!u || u->GetNumberOfArms() < 2 || d < u->GetMinDist() || d > u->GetMaxDist()) return;
    m_armDist = d;
    const TkPoint a1 = GetArmLocation(1);
    SetArmLocation(2, TkPoint(a1.x, a1.y + WidthOf(*u, 1) * 0.5f + d - WidthOf(*u, 2) * 0.5f));
}

void TkUnloaderState::SetArmsLocation(const TkPoint& p) {
    const TkUnloader* u = Attached();
    if (!u) return;
    float y = p.y;
    // Arm 1 must come before arm 2 in the list, since the distance check for arm 2 uses arm 1's
    // new position.
    for (auto a = u->GetArmsBegin(); a != u->GetArmsEnd(); ++a) {
        if ((*a)->GetId() == 2) y -= (*a)->GetWidth() * 0.5f;
        SetArmLocation((*a)->GetId(), TkPoint(p.x, y));
        y += (*a)->GetWidth() * 0.5f + m_armDist;
    }
}

void TkUnloaderState::SetCupState(int arm, int cup, bool on) {
    auto it = m_cups.find({arm, cup});
    if (it == m_cups.end()) return;
    int group = 0;
    const TkArm* a = nullptr;
    if (const TkUnloader* u = Attached()) {
        a = u->FindArm(arm);
        if (a) {
            auto c = a->GetCupWithId(cup);
            if (c != a->GetCupsEnd()) group = (*c)->GetGroupId();
        }
    }
    // Group 0 means the cup switches alone. It also covers a missing unloader, arm or cup, so the
    // loop below runs only when a is not null.
    if (group == 0) {
        it->second = on;
        return;
    }
    // Cups sharing a nonzero group on this arm switch together; the same group number on another
    // arm is not affected.
    for (auto c = a->GetCupsBegin(); c != a->GetCupsEnd(); ++c) {
        if ((*c)->GetGroupId() != group) continue;
        auto e = m_cups.find({arm, (*c)->GetId()});
        if (e != m_cups.end()) e->second = on;
    }
}

// ---- operation -------------------------------------------------------------------------

TkUnloadOperation::TkUnloadOperation() : m_state(new TkUnloaderState) {}
TkUnloadOperation::TkUnloadOperation(const TkPartInstId& part, const TkUnloaderState& state)
    : m_part(part), m_state(new TkUnloaderState(state)) {}
TkUnloadOperation::TkUnloadOperation(const TkUnloadOperation& o)
    : m_part(o.m_part), m_state(new TkUnloaderState(*o.m_state)) {}

TkUnloadOperation& TkUnloadOperation::operator=(const TkUnloadOperation& o) {
    if (this != &o) {
        m_part = o.m_part;
        *m_state = *o.m_state;
    }
    return *this;
}

TkUnloadOperation::~TkUnloadOperation() { delete m_state; }

// The contents are copied and the pointer is not kept, so the caller still owns the object passed
// in.
void TkUnloadOperation::SetAndAttachState(TkUnloaderState* state) {
    if (state && state != m_state) *m_state = *state;
}

int TkUnloadOperation::PtInArm(const TkPoint& p) const {
    const TkUnloader* u = Attached();
    if (!u) return 0;
    const int n = u->GetNumberOfArms();
    // Arms are looked up by ids 1 to n, and where two overlap the lower id wins. 0 means no hit.
    for (int k = 1; k <= n; ++k) {
        const TkArm* a = u->FindArm(k);
        if (!a) continue;
        const TkPoint l = m_state->GetArmLocation(k);
        // A left unloader's arm extends towards smaller x: at l.x 500 with length 1000 it covers
        // -500 to 500, otherwise 500 to 1500.
        const float x0 = u->IsLeftUnloader() ? l.x - a->GetLength() : l.x;
        if (TkRect(x0, l.y, x0 + a->GetLength(), l.y + a->GetWidth()).contain(p)) return k;
    }
    return 0;
}

int TkUnloadOperation::PtInCup(const TkPoint& p) const {
    const int k = PtInArm(p);
    if (k == 0) return 0;
    const TkUnloader* u = Attached();
    const TkArm* a = u->FindArm(k);
    const TkPoint l = m_state->GetArmLocation(k);
    for (auto c = a->GetCupsBegin(); c != a->GetCupsEnd(); ++c) {
        const TkCircle& s = (*c)->GetShape();
        // Cup centres are relative to the arm's position and are mirrored in x along with the arm:
        // a centre at 200 on an arm at 500 lies at 300 for a left unloader and at 700 otherwise.
        const float cx = u->IsLeftUnloader() ? -s.GetCenter().x : s.GetCenter().x;
        const float dx = p.x - (l.x + cx);
        const float dy = p.y - (l.y + s.GetCenter().y);
        if (dx * dx + dy * dy <= s.GetRadius() * s.GetRadius()) return (*c)->GetId();
    }
    return 0;
}

}  // namespace pickarm
