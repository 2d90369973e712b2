/*
 * Answers which station lies under or nearest to a point, and whether a station may be placed
 * somewhere. Device points are converted to world coordinates through the shared map and compared
 * with station centres from InqStnCenter, with separate rules for round, rack and clamp turrets.
 * Several searches walk pList, so their result depends on the list it points at. On a round turret
 * the inner-station test also leaves the free radius around the point in m_fMaxStnRad.
 */
#include <cmath>

#include "tooling/turretlayout/TurretLayout.h"
#include "tooling/turretlayout/TurretLayoutView.h"

namespace turret {

using win::CObList;
using win::POSITION;

namespace {

constexpr double kTwoPi = 6.283185307179586;

MapSys* Map() { return CTurretLayout::GetMapSys(); }

// Uses the map unchecked, so callers test Map() first.
StnPoint World(win::POINT p) {
    StnPoint w;
    Map()->DeviceToWorld(p, w.x, w.y);
    return w;
}

// World coordinates start at the corner of the turret's bounding square, which puts the centre at
// half the width on both axes.
StnPoint Centre() { return {CTurretLayout::InqWidth() / 2, CTurretLayout::InqWidth() / 2}; }

StnPoint CentreOf(const CTurretLayout& s, int index) {
    StnPoint c;
    s.InqStnCenter(c.x, c.y, index);
    return c;
}

}  // namespace

// Without a map x and y keep their old values.
void CTurretLayout::ConvertPointToWorld(win::POINT p, float& x, float& y) {
    if (Map()) Map()->DeviceToWorld(p, x, y);
}

void CTurretLayout::PtClientToWorld(win::CPoint p, float& x, float& y) { ConvertPointToWorld(p, x, y); }

float CTurretLayout::Dist2Pt(const StnPoint* a, const StnPoint* b) { return a && b ? a->Dist(*b) : 0.0f; }

// Brings atan2's range of -π to π up to 0 to 2π: -π/2 becomes 3π/2. Equal points give 0.
double CTurretLayout::PntAngleTwoPi(win::CPoint origin, win::CPoint p) {
    if (origin.x == p.x && origin.y == p.y) return 0;
    double a = std::atan2(double(p.y - origin.y), double(p.x - origin.x));
    return a < 0 ? a + kTwoPi : a;
}

double CTurretLayout::PntAngleTwoPi(const StnPoint* origin, const StnPoint* p) {
    // origin == p compares addresses; two separate points with equal coordinates still give 0,
    // through atan2(0, 0).
    if (!origin || !p || origin == p) return 0;
    double a = std::atan2(double(p->y - origin->y), double(p->x - origin->x));
    return a < 0 ? a + kTwoPi : a;
}

// 0 means either the centre itself or that there is no map.
float CTurretLayout::DistToTurOrg(win::CPoint p) {
    if (!Map()) return 0;
    const StnPoint w = World(p);
    const StnPoint o = Centre();
    return Dist2Pt(&w, &o);
}

double CTurretLayout::AngleToTurOrg(win::CPoint p) {
    if (!Map()) return 0;
    const StnPoint w = World(p);
    const StnPoint o = Centre();
    return PntAngleTwoPi(&o, &w);
}

bool CTurretLayout::IsPointInTurret(win::CPoint p) {
    if (!Map()) return false;
    const StnPoint w = World(p);
    return w.Dist(Centre()) < InqWidth() / 2;
}

// Compares distances to centres, not edges. The search starts at the full turret width, so a point
// farther than that from the centres gives null, and on a tie the earlier station wins.
CTurretLayout* CTurretLayout::FindNearestStationInRoundTrt(win::CPoint p) {
    if (!Map()) return nullptr;
    const StnPoint w = World(p);
    float best = InqWidth();
    CTurretLayout* result = nullptr;
    int n = 0;
    for (POSITION pos = pList->GetHeadPosition(); pos;) {
        auto* s = static_cast<CTurretLayout*>(pList->GetNext(pos));
        if (!s || s->m_deleted) continue;
        const float d = w.Dist(CentreOf(*s, ++n));
        if (d < best) {
            best = d;
            result = s;
        }
    }
    return result;
}

CTurretLayout* CTurretLayout::FindNearestStationInRackTrt(win::CPoint p, float maxDist, int& position) {
    if (!Map()) return nullptr;
    const StnPoint w = World(p);
    float best = maxDist;
    CTurretLayout* result = nullptr;
    // Stays 1 when nothing is within maxDist, so the returned pointer tells whether a station was
    // found.
    position = 1;
    int n = 0;
    for (POSITION pos = stnList.GetHeadPosition(); pos;) {
        auto* s = static_cast<CTurretLayout*>(stnList.GetNext(pos));
        ++n;
        if (!s) continue;
        const float d = w.Dist(CentreOf(*s, n));
        if (d < best) {
            best = d;
            result = s;
            position = n;
        }
    }
    return result;
}

int CTurretLayout::FindNearestStationInClampTrt(win::CPoint p, float refLoc, float interval, int count) {
    if (!Map()) return 0;
    const StnPoint w = World(p);
    const float d = w.Dist(StnPoint(refLoc, 0));
    // Adding half an interval before the cut rounds to the nearest position: refLoc 50, interval
    // 100 and a point at (270, 0) give d = 220, then 2.7, so k = 2 and the result is 3. The limits
    // are applied before the cast to keep the value within int.
    int k = interval != 0 ? static_cast<int>(std::fmin(std::fmax((d + interval * 0.5f) / interval, 0.0f), 1e9f)) : 0;
    if (k > count - 1) k = count - 1;
    if (k < 0) k = 0;
    return k + 1;
}

// Returns the 1-based list position, or 0 for no hit. Sub-stations are numbered after the main
// ones: with five stations, the third entry of mainSubList gives 8. A multi-tool station's own
// circle is not tested.
int CTurretLayout::GetStationFromPoint(win::CPoint p) {
    if (!Map()) return 0;
    const StnPoint w = World(p);
    const StnPoint o = Centre();
    int n = 0;
    for (POSITION pos = pList->GetHeadPosition(); pos;) {
        auto* s = static_cast<CTurretLayout*>(pList->GetNext(pos));
        ++n;
        if (!s) continue;
        const StnPoint c = CentreOf(*s, n);
        if (!(s->m_flag & kMultiTool)) {
            if (w.Dist(c) < s->m_size * 0.5f) return n;
            continue;
        }
        const int index = GetStnIndex(s);
        StnPoint last(0, 0);
        int j = 0;
        for (POSITION q = mainSubList.GetHeadPosition(); q;) {
            auto* sub = static_cast<CTurretLayout*>(mainSubList.GetNext(q));
            ++j;
            if (!sub || sub->m_MTInfo != index) continue;
            if (sub->m_flag & kSubStation) {
                const StnPoint sc = CentreOf(*sub, 1);
                // The same placement as in DrawSubStations: the sub-station's offset from the
                // turret centre, added to the centre of its multi-tool station.
                if (trtType == kRound) last = sc + c - o;
                else if (trtType == kClamp) last = sc + c;
                else last = StnPoint(0, 0);
            }
            if (w.Dist(last) < sub->m_size * 0.5f) return stnList.GetCount() + j;
        }
    }
    return 0;
}

bool CTurretLayout::FreeRadiusTest(const StnPoint& w, CTurretLayout** found) {
    float free = InqWidth() / 2 - w.Dist(Centre()) - 0.001f;
    // On or beyond the rim no station is under the point.
    if (free <= 0) return false;
    int n = 0;
    for (POSITION pos = pList->GetHeadPosition(); pos;) {
        auto* s = static_cast<CTurretLayout*>(pList->GetNext(pos));
        if (!s || s->m_deleted) continue;
        const float r = std::fmax(s->m_size * 0.5f, (s->m_flag & kMultiTool) ? s->m_subTrtSize * 0.5f : 0.0f);
        const float gap = w.Dist(CentreOf(*s, ++n)) - r - 0.001f;
        if (gap <= free) free = gap;
        if (free <= 0) {
            if (found) *found = s;
            return true;
        }
    }
    // Updated only when the point is free; a hit or a point beyond the rim leaves the earlier
    // value.
    m_fMaxStnRad = free;
    return false;
}

// found is written on a hit alone and may be null. A rack gives false here, while the overload
// without found does test rack stations.
bool CTurretLayout::IsInnerStation(win::CPoint p, CTurretLayout** found) {
    if (!Map()) return false;
    const StnPoint w = World(p);
    if (trtType == kClamp) {
        int n = 0;
        for (POSITION pos = pList->GetHeadPosition(); pos;) {
            auto* s = static_cast<CTurretLayout*>(pList->GetNext(pos));
            ++n;
            if (!s || s->m_deleted) continue;
            if (w.Dist(CentreOf(*s, n)) <= s->m_size * 0.5f) {
                if (found) *found = s;
                return true;
            }
        }
        return false;
    }
    if (trtType == kRound) return FreeRadiusTest(w, found);
    return false;
}

bool CTurretLayout::IsInnerStation(win::CPoint p) {
    if (!Map()) return false;
    const StnPoint w = World(p);
    if (trtType == kRound) return FreeRadiusTest(w, nullptr);
    if (trtType == kRack) {
        for (POSITION pos = stnList.GetHeadPosition(); pos;) {
            auto* s = static_cast<CTurretLayout*>(stnList.GetNext(pos));
            // On a rack m_radius is the distance along it, with the stations centred on y = 0.
            if (s && w.Dist(StnPoint(s->m_radius, 0)) < s->m_size * 0.5f) return true;
        }
    }
    return false;
}

// Tests a station of the given size at (x, y) against the turret's limits and the others in pList,
// skipping this one so that its old place does not block the move. A multi-tool neighbour counts
// with the larger of its two sizes.
bool CTurretLayout::IsMoveValid(float x, float y, float size) const {
    const float s = size * 0.5f;
    const auto extent = [](const CTurretLayout& o) {
        return (o.m_flag & kMultiTool) && o.m_subTrtSize > o.m_size ? o.m_subTrtSize : o.m_size;
    };
    if (trtType == kClamp) return false;  // clamp stations sit at their positions
    if (trtType == kRack) {
        // Along the rack: inside its length and clear of every neighbour.
        if (x - s < 0 || x + s > InqLength()) return false;
        for (POSITION pos = pList->GetHeadPosition(); pos;) {
            auto* o = static_cast<CTurretLayout*>(pList->GetNext(pos));
            if (!o || o == this || o->m_deleted) continue;
            // Touching is refused because of the margin: at size 80 and x = 380, a neighbour of
            // size 80 at 300 leaves 39.999, less than the 40 needed.
            if (std::fabs(x - o->m_radius) - extent(*o) * 0.5f - 0.001f < s) return false;
        }
        return true;
    }
    const StnPoint c(x, y);
    if (c.Dist(Centre()) + s + 0.001f > InqWidth() / 2) return false;
    for (POSITION pos = pList->GetHeadPosition(); pos;) {
        auto* o = static_cast<CTurretLayout*>(pList->GetNext(pos));
        if (!o || o == this || o->m_deleted) continue;
        if (c.Dist(CentreOf(*o, 0)) - extent(*o) * 0.5f - 0.001f < s) return false;
    }
    return true;
}

}  // namespace turret
