/*
 * Places the stations of a round, clamp or rack turret, keeps their lists and steers the view that
 * shows them. The turret as a whole lives in static members, so one turret exists at a time and
 * trtType picks the branch taken in the centre and rectangle code. Sizes and lists have to be
 * filled first, then the placement function for the kind run, and InitTurretView after that, since
 * it derives its world rectangle from the resulting dimensions. Sub-stations sit in lists of their
 * own and refer to their station by its 1-based place, which must follow when stations are
 * removed. Zooming and panning take the visible rectangle from MapSys, alter it and set it again.
 */
#include "tooling/turretlayout/TurretLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tooling/turretlayout/TurretLayoutView.h"
#include "tooling/turretlayout/detail/ToolOutline.h"

namespace turret {

using win::CObList;
using win::POSITION;

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

int CTurretLayout::trtType = kRound;
int CTurretLayout::stnNum = 0;
float CTurretLayout::trtSize[3] = {0, 0, 0};
float CTurretLayout::maxStnSize = 0;
int CTurretLayout::maxStnID = 0;
float CTurretLayout::clampRefLoc = 0;
float CTurretLayout::clampWidth = 0;
float CTurretLayout::clampHeight = 0;
int CTurretLayout::actualKeyed = 0;
int CTurretLayout::IsviewStationNumbers = 0;
int CTurretLayout::IsPrint = 0;
int CTurretLayout::m_zoomOutTimes = 0;
int CTurretLayout::hasTool = 0;
int CTurretLayout::m_stationIndex = 0;
win::COLORREF CTurretLayout::m_bkColor = 0;
int CTurretLayout::bShowBKGrnd = 0;
int CTurretLayout::bAddStn = 0;
CObList CTurretLayout::stnList;
CObList CTurretLayout::mainSubList;
CObList CTurretLayout::workSubList;
CObList* CTurretLayout::pList = &CTurretLayout::stnList;
float CTurretLayout::m_fMaxStnRad = 0;
// Owned here: both InitTurretView overloads and RealseStationView delete it, and it stays null
// until a view is made, so the view functions below test it first.
TurretLayoutView* CTurretLayout::m_pTurretView = nullptr;
win::HWND CTurretLayout::m_hWnd = nullptr;

// ---- a station -------------------------------------------------------------------

CTurretLayout::CTurretLayout(int) {}

// Assignment leaves m_relativeMark out, so the copy constructor adds it. An assigned station
// therefore keeps its own mark, while a copied one takes over the source's.
CTurretLayout::CTurretLayout(const CTurretLayout& o) : win::CObject() {
    *this = o;
    m_relativeMark = o.m_relativeMark;
}

CTurretLayout& CTurretLayout::operator=(const CTurretLayout& o) {
    if (this == &o) return *this;
    m_type = o.m_type;
    m_ID = o.m_ID;
    m_size = o.m_size;
    m_subTrtSize = o.m_subTrtSize;
    m_radius = o.m_radius;
    m_angle = o.m_angle;
    // Clamped to the six slots of m_keyAngles, so a bad count in the source can't run the loop
    // past the array. Slots from the count upward keep their old values.
    m_keyAngleCount = std::clamp(o.m_keyAngleCount, 0, 6);
    for (int i = 0; i < m_keyAngleCount; ++i) m_keyAngles[i] = o.m_keyAngles[i];
    std::copy(o.m_hvRect, o.m_hvRect + 4, m_hvRect);
    m_flag = o.m_flag;
    m_MTInfo = o.m_MTInfo;
    m_selected = o.m_selected;
    m_deleted = o.m_deleted;
    std::copy(o.m_reservedFlags, o.m_reservedFlags + 3, m_reservedFlags);
    std::copy(o.m_clampPoint, o.m_clampPoint + 3, m_clampPoint);
    std::copy(o.m_reservedFloats, o.m_reservedFloats + 2, m_reservedFloats);
    std::copy(o.m_reservedInts, o.m_reservedInts + 4, m_reservedInts);
    m_stnNumPosX = o.m_stnNumPosX;
    m_stnNumPosY = o.m_stnNumPosY;
    m_stnNumInCenter = o.m_stnNumInCenter;
    return *this;
}

CTurretLayout::~CTurretLayout() = default;

// Round stations are stored as polar positions about the turret centre, while the world origin is
// the corner of the square around the turret; adding half the width converts between them. With
// width 40, radius 10 and angle 0 the centre is (30, 20). For an unknown kind x and y are left
// untouched, so callers should set them beforehand.
void CTurretLayout::InqStnCenter(float& x, float& y, int index) const {
    switch (trtType) {
    case kRound: {
        const float d = InqWidth();
        x = m_radius * std::cos(m_angle) + d / 2;
        y = m_radius * std::sin(m_angle) + d / 2;
        break;
    }
    case kClamp:
        // A sub-station's centre is relative to the middle of its own sub-turret, hence no offset
        // and no use of index.
        if (m_flag & kSubStation) {
            x = m_radius * std::cos(m_angle);
            y = m_radius * std::sin(m_angle);
        } else {
            // The place is computed from the 1-based index, not stored: interval 6, reference 3
            // and index 2 give x = 9.
            x = InqInterval() * static_cast<float>(index - 1) + clampRefLoc;
            y = 0;
        }
        break;
    case kRack:
        x = m_radius;
        y = 0;
        break;
    default:
        break;
    }
}

// ---- placement ------------------------------------------------------------------------

// Rings from the rim inward, maxStnSize + 0.01 apart. On a ring a station
// follows the one before it at the angle whose chord is the two sizes
// together (the first at the chord of its own size from angle 0), each ring
// measured with its own radius. A station that would come closer to the
// ring's first one than that, around the turn, starts the next ring
// inward instead, so stations of a ring never overlap and rings never
// touch. A station that fits on no ring sits at the centre.
void CTurretLayout::InitRoundTrtStn() {
    SetWidth(40);
    // The outermost ring leaves half the largest station plus 0.01 to the rim. With maxStnSize 4
    // the rings have radii 17.99, 13.98, 9.97 and so on.
    const float r0 = 40 * 0.5f - maxStnSize * 0.5f - 0.01f;
    float ring = r0 > 0 ? r0 : 0;  // a NaN gives 0, as SetOrgRadius does
    double a = 0;
    float previous = 0;
    bool empty = true;  // no station on this ring yet
    double firstAngle = 0;
    float firstSize = 0;
    // Inverts chord = 2 * radius * sin(angle / 2). Two stations of size 4 on radius 17.99 get a
    // chord of 8, about 0.45 radians; the first one, with no predecessor, gets a chord of 4 and
    // sits at about 0.22, the second at about 0.67.
    const auto step = [](float sizes, float radius) { return 2 * std::asin(static_cast<double>(sizes * 0.5f / radius)); };
    for (POSITION p = stnList.GetHeadPosition(); p;) {
        auto* s = static_cast<CTurretLayout*>(stnList.GetNext(p));
        // Each pass either places the station and leaves the loop or moves to a smaller ring. The
        // radius ends at 0, where the centre branch accepts the station, so the loop ends.
        for (;;) {
            if (!(ring > 0.001f)) {
                s->SetOrgRadius(0);
                s->m_angle = 0;
                break;
            }
            // Keeps both arguments of asin at 1 or below; a larger one would give NaN. It has to
            // be tested before step is called.
            const bool fits = (s->m_size + previous) * 0.5f <= ring && (s->m_size + firstSize) * 0.5f <= ring;
            if (fits) {
                const double at = a + step(s->m_size + previous, ring);
                // Around the turn to the ring's first station.
                const bool closes = empty || at + step(s->m_size + firstSize, ring) <= firstAngle + kTwoPi + 1e-9;
                if (closes && at <= kTwoPi) {
                    s->SetOrgRadius(ring);
                    s->m_angle = static_cast<float>(at);
                    if (empty) {
                        firstAngle = at;
                        firstSize = s->m_size;
                        empty = false;
                    }
                    a = at;
                    previous = s->m_size;
                    break;
                }
            }
            if (empty && !fits) {
                // Too large for this ring alone: the rings inward are smaller.
                ring = 0;
                continue;
            }
            // The ring is full for this station. All per-ring values start afresh, and the same
            // station is tried again as the first of the next ring.
            ring = ring - maxStnSize - 0.01f;
            if (!(ring > 0)) ring = 0;
            a = 0;
            previous = 0;
            empty = true;
            firstAngle = 0;
            firstSize = 0;
        }
    }
}

// Lines the stations up at equal pitch, 1.2 times the largest size, with half a pitch free at both
// ends. With maxStnSize 5 the pitch is 6: three stations sit at 3, 9 and 15, the length becomes 18
// and the width 6. An empty list leaves length and width as they were.
void CTurretLayout::InitRackTrtStn() {
    if (stnList.IsEmpty()) return;
    const float pitch = maxStnSize * 1.2f;
    float pos = pitch * 0.5f;
    float last = pos;
    for (POSITION p = stnList.GetHeadPosition(); p;) {
        auto* s = static_cast<CTurretLayout*>(stnList.GetNext(p));
        s->SetLinePos(pos);
        last = pos;
        pos += pitch;
    }
    SetLength(last + pitch * 0.5f);
    SetWidth(pitch);
}

// Nothing to store for clamp stations: InqStnCenter works out their place from index, interval and
// clampRefLoc.
void CTurretLayout::InitClampTrtStn() {}

// Puts the number at the lowest point of the station's circle, half its size below the centre. For
// a multi-tool station the numbers of its sub-stations are set too; index must be the station's
// 1-based place, since it is compared with m_MTInfo.
void CTurretLayout::InitStaNumPostion(CTurretLayout* station, int index) {
    if (!station) return;
    float x = 0, y = 0;
    station->InqStnCenter(x, y, index);
    station->m_stnNumPosX = x;
    station->m_stnNumPosY = y - station->m_size * 0.5f;
    if (!(station->m_flag & kMultiTool)) return;
    const float s = station->m_subTrtSize;
    // Searches mainSubList alone, so sub-stations that CreateSubList has moved to workSubList keep
    // their number positions.
    for (POSITION p = mainSubList.GetHeadPosition(); p;) {
        auto* sub = static_cast<CTurretLayout*>(mainSubList.GetNext(p));
        if (!sub || sub->m_MTInfo != index) continue;
        // Sub-station numbers are relative to the corner of the square around the sub-turret, so
        // half its diameter is added, as InqStnCenter does for round turrets.
        sub->m_stnNumPosX = s * 0.5f + sub->m_radius * std::cos(sub->m_angle);
        sub->m_stnNumPosY = s * 0.5f + sub->m_radius * std::sin(sub->m_angle) - sub->m_size * 0.5f;
    }
}

// Returns the 1-based place that m_MTInfo refers to. A station that isn't in the list yields the
// count, which is also the last station's place; an empty list yields 0.
int CTurretLayout::GetStnIndex(const CTurretLayout* station) {
    int i = 0;
    for (POSITION p = stnList.GetHeadPosition(); p;) {
        ++i;
        if (stnList.GetNext(p) == station) return i;
    }
    return stnList.GetCount();
}

// Moves the sub-stations of one multi-tool station from mainSubList to workSubList; SaveSubList
// moves them back. The pointers themselves move, so a sub-station is in one list at a time. What
// workSubList still holds on entry is dropped without being returned, so call SaveSubList before
// choosing another station.
void CTurretLayout::CreateSubList(CTurretLayout* station) {
    workSubList.RemoveAll();
    if (!station || !(station->m_flag & kMultiTool)) return;
    const int index = GetStnIndex(station);
    for (POSITION p = mainSubList.GetHeadPosition(); p;) {
        // GetNext moves p on before the node is removed, so the walk never stands on a removed
        // node.
        const POSITION at = p;
        auto* sub = static_cast<CTurretLayout*>(mainSubList.GetNext(p));
        if (sub && sub->m_MTInfo == index) {
            mainSubList.RemoveAt(at);
            workSubList.AddTail(sub);
        }
    }
}

// Appends at the tail, so the returned sub-stations end up behind the others and the order of
// mainSubList may change.
void CTurretLayout::SaveSubList() {
    while (!workSubList.IsEmpty()) mainSubList.AddTail(workSubList.RemoveHead());
}

// Deletes what is marked with m_deleted == 1 and closes the gaps in the numbering. Sub-stations
// held in workSubList aren't looked at, so SaveSubList belongs before this call.
void CTurretLayout::RefreshStnList() {
    if (trtType == kRound || trtType == kClamp) {
        for (POSITION p = mainSubList.GetHeadPosition(); p;) {
            const POSITION at = p;
            auto* sub = static_cast<CTurretLayout*>(mainSubList.GetNext(p));
            if (sub && sub->m_deleted == 1) {
                mainSubList.RemoveAt(at);
                delete sub;
            }
        }
    }
    int k = 0;
    for (POSITION p = stnList.GetHeadPosition(); p;) {
        const POSITION at = p;
        auto* s = static_cast<CTurretLayout*>(stnList.GetNext(p));
        ++k;
        if (!s || s->m_deleted != 1) continue;
        // Stations behind the removed one move up a place, and their sub-stations must follow.
        // Removing place 2 of 4 turns m_MTInfo 3 into 2 and 4 into 3. Sub-stations of place 2
        // itself aren't changed here.
        for (POSITION q = mainSubList.GetHeadPosition(); q;) {
            auto* sub = static_cast<CTurretLayout*>(mainSubList.GetNext(q));
            if (sub && sub->m_MTInfo > k) --sub->m_MTInfo;
        }
        stnList.RemoveAt(at);
        delete s;
        --k;  // the next station takes this place
    }
}

// Adds delta in radians without bringing the sum back into one turn, so angles may leave the range
// 0 to 2 pi.
void CTurretLayout::rotate_Station(CObList* list, float delta) {
    if (!list) return;
    for (POSITION p = list->GetHeadPosition(); p;)
        if (auto* s = static_cast<CTurretLayout*>(list->GetNext(p))) s->m_angle += delta;
}

void CTurretLayout::RealseStationView() {
    delete m_pTurretView;
    m_pTurretView = nullptr;
    // The lists hold plain pointers and removing a node doesn't delete its station, so the
    // stations are deleted first and the lists emptied right after, before the stale pointers can
    // be read.
    for (CObList* l : {&stnList, &mainSubList})
        for (POSITION p = l->GetHeadPosition(); p;) delete static_cast<CTurretLayout*>(l->GetNext(p));
    stnList.RemoveAll();
    mainSubList.RemoveAll();
    workSubList.RemoveAll();
    pList = &stnList;
}

void CTurretLayout::ResetAll() {
    RealseStationView();
    trtType = kRound;
    stnNum = 0;
    std::fill(trtSize, trtSize + 3, 0.0f);
    maxStnSize = 0;
    maxStnID = 0;
    clampRefLoc = clampWidth = clampHeight = 0;
    actualKeyed = IsviewStationNumbers = IsPrint = m_zoomOutTimes = hasTool = m_stationIndex = 0;
    m_bkColor = 0;
    bShowBKGrnd = bAddStn = 0;
    m_fMaxStnRad = 0;
    m_hWnd = nullptr;
    ResetRotateCache();
    detail::ResetToolOutlineCache();
}

// ---- view ---------------------------------------------------------------------------------

namespace {

StnRect TurretWorldRect() {
    using T = CTurretLayout;
    StnRect r;
    switch (T::trtType) {
    case kRound: r = StnRect(0, T::InqWidth(), T::InqWidth(), 0); break;
    case kClamp:
        // A clamp row may reach beyond the nominal length: length 30, interval 6, five stations
        // and reference 3 give 33, so 33 is used.
        r = StnRect(0, T::InqWidth(),
                    std::max(T::InqLength(), T::InqInterval() * static_cast<float>(T::stnNum) + T::clampRefLoc), 0);
        break;
    // The rack body lies across the stations' line y = 0.
    case kRack: r = StnRect(0, T::InqWidth() / 2, T::InqLength(), -T::InqWidth() / 2); break;
    default: return StnRect();
    }
    r.Grow(1.1f);
    return r;
}

}  // namespace

// The old view goes first, so its device context is released before a new one is fetched. The
// view's constructor reads IsPrint and trtType, which must therefore be set before this call.
void CTurretLayout::InitTurretView(win::HWND window) {
    delete m_pTurretView;
    m_pTurretView = new TurretLayoutView;
    m_pTurretView->AttachWindow(window, TurretWorldRect());
    m_zoomOutTimes = 0;
    m_hWnd = window;
}

// Leaves m_hWnd alone, so GetWindow still gives the window last attached.
void CTurretLayout::InitTurretView(win::CDC* printer, win::CRect deviceRect) {
    delete m_pTurretView;
    m_pTurretView = new TurretLayoutView;
    m_pTurretView->AttachPrinter(printer, deviceRect, TurretWorldRect());
    m_zoomOutTimes = 0;
}

void CTurretLayout::SetWorldRect(float left, float bottom, float right, float top) {
    if (m_pTurretView && m_pTurretView->Map()) m_pTurretView->Map()->SetWorldRect(StnRect(left, bottom, right, top));
}

// Zooms while keeping the world point under the cursor in place. m_zoomOutTimes is the net count
// of steps outward and changes even without a view.
void CTurretLayout::ZoomWindow(float factor, win::CPoint& at, int out) {
    m_zoomOutTimes += out ? 1 : -1;
    if (!m_pTurretView || !m_pTurretView->Map()) return;
    MapSys* m = m_pTurretView->Map();
    float wx = 0, wy = 0;
    m->DeviceToWorld(at, wx, wy);
    const StnRect visible = m->GetVisibleRect();
    StnRect r = visible;
    r.Grow(factor);
    r.CenterMoveTo(StnPoint(wx, wy));
    if (out) r.ZoomOutRect(visible);
    m->SetWorldRect(r);
    float wx2 = 0, wy2 = 0;
    m->DeviceToWorld(at, wx2, wy2);
    // The first SetWorldRect fixes the new scale; the shift then makes up for the cursor's drift.
    // If world x was 10 under the cursor and is now 12, the rectangle moves by -2 and 10 is back
    // there. The size is unchanged, so the second call keeps the scale.
    r.OffsetHVRect(wx - wx2, wy - wy2);
    m->SetWorldRect(r);
}

void CTurretLayout::MoveWindow(int dx, int dy) {
    if (!m_pTurretView || !m_pTurretView->Map()) return;
    MapSys* m = m_pTurretView->Map();
    const float fx = m->GetScaleX() * static_cast<float>(dx);
    const float fy = m->GetScaleX() * static_cast<float>(dy);
    StnRect r = m->GetVisibleRect();
    // Taken before the edges move, because Right and Top are rebuilt from them. The rectangle
    // moves against the drag so that the drawing follows it: at scale 0.1, dx = 50 lowers Left by
    // 5.
    const float w = r.Width(), h = r.Height();
    r.Left(r.Left() - fx);
    r.Bottom(r.Bottom() + fy);
    r.Right(r.Left() + w);
    r.Top(r.Bottom() + h);
    m->SetWorldRect(r);
}

win::CRect CTurretLayout::GetRectOfTrt() {
    if (!m_pTurretView || !m_pTurretView->Map()) return win::CRect(0, 0, 0, 0);
    const MapSys* m = m_pTurretView->Map();
    switch (trtType) {
    case kRound: {
        const float d = InqWidth();
        const win::POINT c = m->WorldToDevice(d / 2, d / 2);
        const int r = m->WorldToDeviceLength(d / 2);
        return win::CRect(c.x - r, c.y - r, c.x + r, c.y + r);
    }
    case kClamp: {
        const float w = std::max(InqLength(), InqInterval() * static_cast<float>(stnNum) + clampRefLoc);
        const float h = InqWidth();
        const win::POINT c = m->WorldToDevice(w / 2, h / 2);
        // A margin of 4 world units is added on each side; the rack below uses 1 and the round
        // turret none.
        const int dw = m->WorldToDeviceLength(w), dh = m->WorldToDeviceLength(h), e = m->WorldToDeviceLength(4.0f);
        return win::CRect(c.x - dw / 2 - e, c.y - dh / 2 - e, c.x + dw / 2 + e, c.y + dh / 2 + e);
    }
    case kRack: {
        const float l = InqLength(), w = InqWidth();
        const win::POINT c = m->WorldToDevice(l / 2, w / 2);
        const int dl = m->WorldToDeviceLength(l), dw = m->WorldToDeviceLength(w), e = m->WorldToDeviceLength(1.0f);
        // The centre point lies on the upper edge, y = w / 2, and device y grows downward, so
        // adding dw reaches -w / 2. That matches a rack body lying across y = 0.
        return win::CRect(c.x - dl / 2 - e, c.y - e, c.x + dl / 2 + e, c.y + dw + e);
    }
    default: return win::CRect(0, 0, 0, 0);
    }
}

// Null without a view. The map belongs to the view, so don't keep the pointer across
// InitTurretView or RealseStationView.
MapSys* CTurretLayout::GetMapSys() { return m_pTurretView ? m_pTurretView->Map() : nullptr; }

void CTurretLayout::SetTrtLocation(float x, float y) {
    if (!m_pTurretView) return;
    m_pTurretView->m_trtLocX = x;
    m_pTurretView->m_trtLocY = y;
}

void CTurretLayout::SetMStnOffSetX(float v) {
    if (m_pTurretView) m_pTurretView->m_mtOffsetX = v;
}

void CTurretLayout::SetMStnOffSetY(float v) {
    if (m_pTurretView) m_pTurretView->m_mtOffsetY = v;
}

// The arguments are read, not changed, although they are references.
void CTurretLayout::GetDllTransform2d(float& x, float& y, float& angle) {
    if (m_pTurretView) m_pTurretView->SetTransform(x, y, angle);
}

}  // namespace turret
