// Maps the unloader's world (y up, the host's units) onto a window's client
// area (pixels, y down) and draws lines, rectangles and circles there.
#pragma once

#include "platform/win/WinDefs.h"
#include "tooling/pickarm/TkGeometry.h"

namespace win {
class CWnd;
}

namespace pickarm {

class PICKARM_API TkWorldDevice {
public:
    TkWorldDevice();
    TkWorldDevice(win::CWnd* window, win::HDC dc);
    TkWorldDevice(const TkWorldDevice&) = delete;
    TkWorldDevice& operator=(const TkWorldDevice&) = delete;
    virtual ~TkWorldDevice();
    // The fitted world rectangle.
    virtual TkRect GetWorld() const;
    // Requested and fitted rectangle become r; the mapping is refitted.
    virtual void SetWorld(const TkRect& r);

    void SetWindow(win::CWnd* window, win::HDC dc);
    win::HDC GetDC() const { return m_dc; }
    void SetGravity(GravType g) { m_gravity = g; }
    void SetFollowMode(int m) { m_follow = m; }

    void UpdateMapping();
    win::POINT WorldToDevice(const TkPoint& p) const;
    TkPoint DeviceToWorld(const win::POINT& p) const;
    int WorldToPixels(float length) const;
    float PixelsToWorld(int count) const;
    float GetXScale() const { return m_sx; }
    float GetYScale() const { return m_sy; }

    void MoveToWorld(const TkPoint& p);
    void LineToWorld(const TkPoint& p);
    void DrawRect(const TkRect& r);
    void DrawCircle(const TkPoint& centre, float radius, bool filled);
    // 0; nothing without a device context.
    int SetPen(win::COLORREF pen, win::COLORREF brush, bool filled);
    void DrawArc(const TkPoint& centre, float radius, float start, float sweep);
    void ClipToClient();

private:
    win::CWnd* m_window = nullptr;
    win::HDC m_dc = nullptr;
    GravType m_gravity = GravCenter;
    int m_follow = 0;
    TkRect m_requested{0, 0, 1, 0.5f};
    TkRect m_fitted{0, 0, 1, 0.5f};
    float m_sx = 1, m_sy = 1;
    float m_ox = 1, m_oy = 1;
    win::HPEN m_pen = nullptr;
    win::HBRUSH m_brush = nullptr;
    TkPoint m_current;
    int m_clientHeight = 0;
};

}  // namespace pickarm
