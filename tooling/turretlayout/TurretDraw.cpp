/*
 * Paints the turret and its stations through the current view's device context, using the view's
 * map to turn world coordinates into device ones. DrawTrtandStn picks the shape by trtType and
 * hands the stations to DrawStation, which draws the circle, the key marks and, on a round turret,
 * the number. For a multi-tool station DrawStation calls back into itself through DrawSubStations
 * while the shared pList points at workSubList. m_relativeMark and the multi-tool offsets on the
 * view carry the placement into that nested call, so they are set before it.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/win/Gdi.h"
#include "platform/win/Gdiplus.h"
#include "tooling/turretlayout/TurretLayout.h"
#include "tooling/turretlayout/TurretLayoutView.h"

namespace turret {

using win::COLORREF;
using win::POSITION;
using win::RGB;

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kFace = RGB(200, 200, 200);
// Subtracted in DrawKeyMarks, so a station whose m_angle is 3π/2 shows its key angles exactly as
// stored.
constexpr double kThreeHalfPi = 4.71238898038469;

// Yields a view only if it has both a device context and a map, so callers use the two without
// further tests and draw nothing on null.
TurretLayoutView* View() {
    TurretLayoutView* v = CTurretLayout::GetView();
    return v && v->DC() && v->Map() ? v : nullptr;
}

// Picks a colour by whole size steps, clamped at both ends: size 3.7 gives trunc(2.7) = 2, the
// third colour; sizes below 2 give the first, sizes from 6 up the last.
COLORREF FillBySize(float size) {
    static const COLORREF table[6] = {RGB(0, 128, 128), RGB(0, 128, 0),   RGB(0, 128, 255),
                                      RGB(255, 128, 0), RGB(255, 0, 0),   RGB(128, 128, 128)};
    const float i = std::clamp(std::trunc(size - 1), 0.0f, 5.0f);
    // std::clamp lets NaN through, and converting NaN to int is undefined, so it takes the first
    // colour.
    return table[std::isnan(i) ? 0 : static_cast<int>(i)];
}

// The raster operation of a scope, restored when it ends.
class Rop {
public:
    Rop(win::HDC dc, int mode) : m_dc(dc), m_old(win::SetROP2(dc, mode)) {}
    ~Rop() { win::SetROP2(m_dc, m_old); }
    Rop(const Rop&) = delete;
    Rop& operator=(const Rop&) = delete;

private:
    win::HDC m_dc;
    int m_old;
};

void DrawKeyMarks(TurretLayoutView& v, const CTurretLayout& s, float x, float y) {
    if (s.m_type != 0 || s.m_keyAngleCount <= 0) return;
    v.SetPenBrush(win::PS_DOT, RGB(64, 64, 64), kWhite, false);
    const int n = std::min(s.m_keyAngleCount, 6);
    for (int i = 0; i < n; ++i) {
        double theta = s.m_keyAngles[i];
        float q = s.m_size * 0.55f;
        // With actualKeyed at 0 the stored angle is used directly and the mark is at most 50 long,
        // a cap that takes effect above size 1000 (0.05 * 1000 = 50). Otherwise the mark turns
        // with the station's own angle and has no cap.
        if (CTurretLayout::actualKeyed == 0) q = std::min(q, s.m_size * 0.5f + 50);
        else theta = s.m_angle + s.m_keyAngles[i] - kThreeHalfPi;
        const float c = static_cast<float>(std::cos(theta)), sn = static_cast<float>(std::sin(theta));
        v.Line(x + s.m_size * 0.5f * c, y + s.m_size * 0.5f * sn, x + q * c, y + q * sn);
    }
}

// Sub-stations of the multi-tool station at (x, y): pList is workSubList.
void DrawSubStations(TurretLayoutView& v, float x, float y, bool atLocation) {
    using T = CTurretLayout;
    const float h = T::InqWidth() / 2;
    int n = 0;
    for (POSITION p = T::pList->GetHeadPosition(); p;) {
        auto* sub = static_cast<CTurretLayout*>(T::pList->GetNext(p));
        // Null entries count too, so a gap in the list does not shift the sub-stations after it.
        ++n;
        if (!sub) continue;
        if (T::trtType == kClamp) {
            // Stops at the first position past the clamp length: with interval 100 and length 250
            // the third (200) is drawn and the fourth (300) ends the loop.
            if (T::InqInterval() * static_cast<float>(n - 1) > T::InqLength()) break;
            float cx = 0, cy = 0;
            sub->InqStnCenter(cx, cy, n);
            sub->DrawStation(n, false, atLocation, x + cx, y + cy);
            continue;
        }
        // Tells DrawStation that the parent has already applied any shift to the turret location,
        // and that the number must be moved by the offsets set below. DrawStation clears the mark
        // when it finishes, so it is set again on each pass.
        sub->m_relativeMark = 1;
        float cx = 0, cy = 0;
        sub->InqStnCenter(cx, cy, 1);
        // The centre is given around the turret centre, so subtracting h leaves the offset from
        // the multi-tool station: with h = 500, cx = 520 gives dx = 20, and a parent at x = 300
        // puts the sub-station at 320.
        const float dx = cx - h, dy = cy - h;
        v.m_mtOffsetX = v.m_mtRadius + dx;
        v.m_mtOffsetY = v.m_mtRadius + dy;
        sub->DrawStation(n, false, atLocation, x + dx, y + dy);
    }
}

// Traces the two sides and the top, leaving the bottom open. p is measured from left0: p = 100
// with halfWidth = 20 puts the sides 80 and 120 world units from it. The sides run one world unit
// past the base.
void ClampOutline(TurretLayoutView& v, int left0, int base, float p, float halfWidth, float height) {
    const MapSys& m = *v.Map();
    const int left = left0 + m.WorldToDeviceLength(p - halfWidth);
    const int right = left0 + m.WorldToDeviceLength(p + halfWidth);
    const int top = base - m.WorldToDeviceLength(height);
    const int bottom = base + m.WorldToDeviceLength(1.0f);
    win::MoveToEx(v.DC(), left, bottom, nullptr);
    win::LineTo(v.DC(), left, top);
    win::LineTo(v.DC(), right, top);
    win::LineTo(v.DC(), right, bottom);
}

}  // namespace

void CTurretLayout::DrawTrtandStn(bool atLocation, int) {
    TurretLayoutView* v = View();
    if (!v) return;
    const MapSys& m = *v->Map();
    win::HDC dc = v->DC();
    if (trtType == kRound) {
        const float d = InqWidth();
        if (atLocation) {
            v->SetPenBrush(win::PS_SOLID, kFace, kWhite, false);
            v->Circle(v->m_trtLocX, v->m_trtLocY, d / 2);
        } else if (IsPrint != 1) {
            const win::POINT c = m.WorldToDevice(d / 2, d / 2);
            const int r = m.WorldToDeviceLength(d / 2);
            namespace gp = win::Gdiplus;
            gp::Graphics g(dc);
            // The gradient runs from white at the centre to grey at the rim and covers the
            // ellipse, so filling its bounding square gives a shaded disc.
            gp::GraphicsPath path(gp::FillModeWinding);
            path.AddEllipse(c.x - r, c.y - r, 2 * r, 2 * r);
            gp::PathGradientBrush brush(&path);
            brush.SetCenterColor(gp::Color(255, 255, 255, 255));
            brush.SetCenterPoint(gp::Point(c.x, c.y));
            const gp::Color rim(255, 200, 200, 200);
            int count = 1;
            brush.SetSurroundColors(&rim, &count);
            g.FillRectangle(&brush, c.x - r, c.y - r, 2 * r, 2 * r);
            v->SetPenBrush(win::PS_DOT, kBlack, kWhite, false);
            win::MoveToEx(dc, c.x - r, c.y, nullptr);
            win::LineTo(dc, c.x + r, c.y);
            win::MoveToEx(dc, c.x, c.y - r, nullptr);
            win::LineTo(dc, c.x, c.y + r);
        } else {
            v->SetPenBrush(win::PS_SOLID, kBlack, kWhite, false);
            v->Circle(d / 2, d / 2, d / 2);
        }
        // n advances for non-null entries only. Passing kAtOwnCentre for both coordinates makes
        // DrawStation look up the centre itself from that index.
        int n = 0;
        for (POSITION p = pList->GetHeadPosition(); p;)
            if (auto* s = static_cast<CTurretLayout*>(pList->GetNext(p))) s->DrawStation(++n, false, atLocation, kAtOwnCentre, kAtOwnCentre);
        return;
    }
    if (trtType == kRack) {
        v->SetPenBrush(win::PS_DOT, kWhite, atLocation ? RGB(5, 0, 0) : kFace, true);
        const win::CRect r = GetRectOfTrt();
        win::Rectangle(dc, r.left, r.top, r.right, r.bottom);
        for (POSITION p = pList->GetHeadPosition(); p;) {
            auto* s = static_cast<CTurretLayout*>(pList->GetNext(p));
            if (!s) continue;
            if (!(s->m_flag & kMultiTool)) {
                s->DrawStation(1, false, atLocation, kAtOwnCentre, kAtOwnCentre);
                continue;
            }
            // In a rack a multi-tool station is not drawn itself; its sub-stations are, found in
            // mainSubList by an m_MTInfo equal to the station's index.
            const int index = GetStnIndex(s);
            for (POSITION q = mainSubList.GetHeadPosition(); q;) {
                auto* sub = static_cast<CTurretLayout*>(mainSubList.GetNext(q));
                if (sub && sub->m_MTInfo == index) sub->DrawStation(1, false, atLocation, kAtOwnCentre, kAtOwnCentre);
            }
        }
        v->SetPenBrush(win::PS_DOT, kRed, kWhite, false);
        const int y = (r.top + r.bottom) / 2;
        win::MoveToEx(dc, r.left, y, nullptr);
        win::LineTo(dc, r.right, y);
        return;
    }
    if (trtType == kClamp) {
        // The base must reach the last station even when that lies past the nominal length: length
        // 1000, interval 300, four stations and clampRefLoc 50 give 1250.
        const float w = std::max(InqLength(), InqInterval() * static_cast<float>(stnNum) + clampRefLoc);
        const float h = InqWidth();
        const win::POINT c = m.WorldToDevice(w / 2, h / 2);
        const int dw = m.WorldToDeviceLength(w), dh = m.WorldToDeviceLength(h);
        v->SetPenBrush(win::PS_NULL, kBlack, kFace, true);
        const win::CRect r = GetRectOfTrt();
        win::Rectangle(dc, r.left, r.top, r.right, r.bottom);
        v->SetPenBrush(win::PS_SOLID, kRed, kWhite, false);
        const int left = c.x - dw / 2, base = c.y + dh / 2;
        win::MoveToEx(dc, left, base, nullptr);
        win::LineTo(dc, c.x + dw / 2, base);
        win::MoveToEx(dc, left, base, nullptr);
        win::LineTo(dc, left, c.y - dh / 2);
        int n = 0;
        for (POSITION p = pList->GetHeadPosition(); p;) {
            auto* s = static_cast<CTurretLayout*>(pList->GetNext(p));
            // Counted before the null test because n also fixes the place on the base: with
            // interval 300 and clampRefLoc 50 the third entry stands at 650.
            ++n;
            if (!s) continue;
            s->DrawStation(n, false, atLocation, kAtOwnCentre, kAtOwnCentre);
            float pos = InqInterval() * static_cast<float>(n - 1) + clampRefLoc;
            // Set after DrawStation, which selects a pen and brush of its own.
            v->SetPenBrush(win::PS_SOLID, s->m_selected ? RGB(255, 0, 128) : RGB(0, 128, 0), kWhite, false);
            if (s->m_type != 6) {
                ClampOutline(*v, left, base, pos, clampWidth / 2, clampHeight);
            } else {
                // Type 6 gets two nested outlines at a whole-unit position; the inner one has half
                // the width and two thirds of the height, so clampHeight 90 gives 60.
                pos = std::trunc(pos);
                ClampOutline(*v, left, base, pos, clampWidth / 2, clampHeight);
                ClampOutline(*v, left, base, pos, clampWidth * 0.25f, clampHeight / 1.5f);
            }
        }
    }
}

// Draws one station at (x, y), or at its own centre if both are kAtOwnCentre. Selection colours
// win over the location colours.
void CTurretLayout::DrawStation(int index, bool keep, bool atLocation, float x, float y) {
    TurretLayoutView* v = View();
    if (!v) return;
    if (x == kAtOwnCentre && y == kAtOwnCentre) InqStnCenter(x, y, index);
    if (m_deleted) return;
    const float h = InqWidth() / 2;
    COLORREF outline = RGB(30, 30, 30), fill = RGB(230, 230, 230);
    if (atLocation) {
        outline = kBlue;
        fill = FillBySize(m_size);
        // Shifts the station so that the turret centre falls on the location: with h = 500 and
        // m_trtLocX = 2000, x = 700 becomes 2200.
        if (!m_relativeMark) {
            x += v->m_trtLocX - h;
            y += v->m_trtLocY - h;
        }
    }
    if (m_selected) {
        outline = kRed;
        fill = kBlue;
    }
    if (m_flag & kMultiTool) {
        // DrawSubStations walks pList and reads m_mtRadius, so both are set before it runs. pList
        // must be back on stnList before returning, because the loop in DrawTrtandStn goes on
        // calling pList->GetNext with a position from that list.
        CreateSubList(this);
        pList = &workSubList;
        v->m_mtRadius = m_size * 0.5f;
        DrawSubStations(*v, x, y, atLocation);
        pList = &stnList;
        SaveSubList();
        v->SetPenBrush(win::PS_SOLID, outline, fill, false);
        v->Circle(x, y, m_size * 0.5f);
        DrawKeyMarks(*v, *this, x, y);
        return;
    }
    if (bAddStn == 1) {
        // Inverting output lets a second identical call remove the station again. Its number is
        // not drawn in this mode.
        Rop rop(v->DC(), win::R2_NOTXORPEN);
        v->SetPenBrush(win::PS_SOLID, outline, fill, true);
        v->Circle(x, y, m_size * 0.5f);
        DrawKeyMarks(*v, *this, x, y);
    } else {
        if (IsPrint == 1) v->SetPenBrush(win::PS_SOLID, kBlack, fill, false);
        else v->SetPenBrush(win::PS_SOLID, outline, fill, true);
        v->Circle(x, y, m_size * 0.5f);
        DrawKeyMarks(*v, *this, x, y);
        float nx = m_stnNumPosX, ny = m_stnNumPosY;
        if (m_relativeMark == 1) {
            // Keeps the number's distance from the sub-station's centre: with an offset of 70, a
            // stored 75 lands at x + 5.
            nx = nx - v->m_mtOffsetX + x;
            ny = ny - v->m_mtOffsetY + y;
        }
        if (trtType == kRound) DrawNumber(v->Map()->WorldToDevice(nx, ny), keep, x, y);
    }
    m_relativeMark = 0;
}

void CTurretLayout::DrawNumber(win::POINT p, bool keep, float x, float y) {
    TurretLayoutView* v = View();
    if (!v || !IsviewStationNumbers) return;
    // Text shrinks with the zoom and vanishes at a height of 5 or less: m_zoomOutTimes of -4 gives
    // 6 and is drawn, -5 gives 4 and is not.
    const int height = IsPrint == 1 ? 110 : 14 + 2 * m_zoomOutTimes;
    if (IsPrint != 1 && height <= 5) return;
    win::HDC dc = v->DC();
    const std::string text = std::to_string(m_ID);
    const int oldRop = keep ? 0 : win::SetROP2(dc, win::R2_NOTXORPEN);
    win::HFONT font = win::CreateFont(height, 0, 0, 0, 400, TRUE, FALSE, FALSE, win::ANSI_CHARSET, 0, 0, 0, 0, "");
    win::HGDIOBJ oldFont = win::SelectObject(dc, font);
    win::HBRUSH brush = win::CreateSolidBrush(m_selected ? kRed : kBlack);
    win::HGDIOBJ oldBrush = win::SelectObject(dc, brush);
    const int oldBk = win::SetBkMode(dc, win::TRANSPARENT);
    const ::UINT oldAlign = win::SetTextAlign(dc, win::TA_TOP | win::TA_CENTER);
    win::SIZE ext{0, 0};
    win::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &ext);
    const float tw = v->Map()->DeviceToWorldLength(ext.cx);
    const float th = v->Map()->DeviceToWorldLength(ext.cy);
    win::POINT at = p;
    // A square as wide as the text fits a circle whose diameter is the width times √2. Text 20
    // wide needs more than 28.3, so size 30 places the number from the stored position and size 28
    // leaves it at p.
    if (m_size <= tw * std::sqrt(2.0f)) {
        m_stnNumInCenter = 0;
    } else {
        m_stnNumInCenter = 1;
        const float s = (m_flag & kMultiTool) ? m_subTrtSize : m_size;
        float wx = m_stnNumPosX, wy = m_stnNumPosY + (s + th) * 0.5f;
        if (m_relativeMark == 1) {
            wx = x + m_stnNumPosX - v->m_mtOffsetX;
            wy = y + m_stnNumPosY - v->m_mtOffsetY + (s + th) * 0.5f;
        }
        at = v->Map()->WorldToDevice(wx, wy);
    }
    // As a path the digits are filled with the selected brush, which is what turns them red on a
    // selected station. Transparent background mode keeps the text's box out of the path.
    win::BeginPath(dc);
    win::TextOut(dc, at.x, at.y, text.c_str(), static_cast<int>(text.size()));
    win::EndPath(dc);
    win::FillPath(dc);
    win::SetTextAlign(dc, oldAlign);
    win::SetBkMode(dc, oldBk);
    // The old objects go back first, since a font or brush must not be deleted while it is
    // selected.
    win::SelectObject(dc, oldBrush);
    win::DeleteObject(brush);
    win::SelectObject(dc, oldFont);
    win::DeleteObject(font);
    if (!keep) win::SetROP2(dc, oldRop);
}

// Takes device coordinates, while ReDrawStationNum takes world ones. With keep false, a second
// call at the same place erases the number.
void CTurretLayout::DrawStationNumber(float x, float y) {
    DrawNumber(win::POINT{static_cast<::LONG>(x), static_cast<::LONG>(y)}, false, kAtOwnCentre, kAtOwnCentre);
}

void CTurretLayout::ReDrawStationNum(float x, float y) {
    if (TurretLayoutView* v = View()) DrawNumber(v->Map()->WorldToDevice(x, y), false, kAtOwnCentre, kAtOwnCentre);
}

void CTurretLayout::SetStationNumberPos(float x, float y) {
    TurretLayoutView* v = View();
    if (!v) return;
    v->Map()->DeviceToWorld(win::POINT{static_cast<::LONG>(x), static_cast<::LONG>(y)}, m_stnNumPosX, m_stnNumPosY);
}

// Drags a dotted circle in inverting mode: with erase > 0 the circle is first drawn again at its
// old place, which removes it, so the first step of a drag passes 0. Both points are relative to
// the turret centre.
void CTurretLayout::MoveStnTo(float x0, float y0, float x1, float y1, int erase) {
    TurretLayoutView* v = View();
    if (!v) return;
    const float h = InqWidth() / 2;
    v->SetPenBrush(win::PS_DOT, kBlack, kWhite, false);
    Rop rop(v->DC(), win::R2_NOTXORPEN);
    const float r = (m_flag == kMultiTool ? m_subTrtSize : m_size) * 0.5f;
    if (erase > 0) v->Circle(h + x0, h + y0, r);
    v->Circle(h + x1, h + y1, r);
}

void CTurretLayout::DrawBaseLine(float x1, float y1, float x2, float y2) {
    TurretLayoutView* v = View();
    if (!v) return;
    v->SetPenBrush(win::PS_DASHDOT, RGB(0, 0, 128), kWhite, false);
    v->Line(x1, y1, x2, y2);
}

void CTurretLayout::DrawBaseCircle(float x, float y, float radius) {
    TurretLayoutView* v = View();
    if (!v) return;
    v->SetPenBrush(win::PS_DASHDOT, RGB(0, 0, 128), kWhite, false);
    v->Circle(x, y, radius);
}

}  // namespace turret
