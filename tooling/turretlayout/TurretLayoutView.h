// The turret view: the device context drawn on and the mapping between the
// turret world (y up) and device pixels (y down).
#pragma once

#include "platform/win/AfxTypes.h"
#include "platform/win/Gdiplus.h"
#include "platform/win/WinDefs.h"
#include "tooling/turretlayout/StnGeometry.h"

namespace win {
class CDC;
}

namespace turret {

// Turns logical integers (y up from the bottom) into device pixels and back.
class TURRET_API ConvertPoint {
public:
    ConvertPoint(win::HWND window, win::CDC* printer);
    virtual ~ConvertPoint();
    virtual win::POINT DeviceToLogical(win::POINT p) const = 0;
    virtual win::POINT LogicalToDevice(win::POINT p) const = 0;
    void SetPrinter(win::CDC* printer, const win::RECT& rect) {
        m_printer = printer;
        m_rect = rect;
    }

protected:
    // The window's client rectangle on screen, the stored one when printing.
    win::RECT Frame() const;
    win::HWND m_window;
    win::CDC* m_printer;
    win::RECT m_rect{0, 0, 0, 0};
};

// y' = bottom − y − top: its own inverse when top is 0.
class TURRET_API ConvertPointRelativeLeftBottom : public ConvertPoint {
public:
    using ConvertPoint::ConvertPoint;
    win::POINT DeviceToLogical(win::POINT p) const override;
    win::POINT LogicalToDevice(win::POINT p) const override;
};

class TURRET_API MapSys {
public:
    explicit MapSys(win::HWND window);
    MapSys(const MapSys&) = delete;
    MapSys& operator=(const MapSys&) = delete;
    ~MapSys();

    // The world rectangle shown (fitted so the whole of it is visible);
    // with a printer context its device rectangle, else the window's.
    void SetWorldRect(const StnRect& r, win::CDC* printer = nullptr, const win::RECT* deviceRect = nullptr);
    const StnRect& GetVisibleRect() const { return m_visible; }
    const StnRect& GetRequestedRect() const { return m_requested; }
    win::POINT WorldToDevice(float x, float y) const;
    void DeviceToWorld(win::POINT p, float& x, float& y) const;
    int WorldToDeviceLength(float length) const;
    float DeviceToWorldLength(int n) const;
    float GetScaleX() const { return m_sx; }
    float GetScaleY() const { return m_sy; }
    void SetAnchor(GravType g) { m_anchor = g; }

private:
    win::HWND m_window;
    ConvertPointRelativeLeftBottom* m_converter;
    GravType m_anchor = GravCenter;
    int m_mode = 0;
    StnRect m_requested{0, 0, 1, 0.5f};
    StnRect m_visible{0, 0, 1, 0.5f};
    float m_sx = 1, m_sy = 1;
    float m_ox = 0, m_oy = 0;
    win::CDC* m_printer = nullptr;
    win::RECT m_deviceRect{0, 0, 0, 0};
};

// Translation and rotation: x' = cos·x − sin·y + tx, y' = sin·x + cos·y + ty.
struct TURRET_API Transform2d {
    float tx = 0, ty = 0, cosA = 1, sinA = 0;
    StnPoint Apply(float x, float y) const { return {cosA * x - sinA * y + tx, sinA * x + cosA * y + ty}; }
};

class TURRET_API TurretLayoutView {
public:
    TurretLayoutView();
    TurretLayoutView(const TurretLayoutView&) = delete;
    TurretLayoutView& operator=(const TurretLayoutView&) = delete;
    virtual ~TurretLayoutView();

    void AttachWindow(win::HWND window, const StnRect& world);
    void AttachPrinter(win::CDC* printer, const win::RECT& deviceRect, const StnRect& world);

    MapSys* Map() const { return m_map; }
    win::HDC DC() const { return m_dc; }
    // Deletes the previous pair; selects the brush when filled, else the
    // hollow stock brush.
    void SetPenBrush(int style, win::COLORREF outline, win::COLORREF fill, bool filled);
    // A circle at a world point with a world radius.
    void Circle(float x, float y, float r);
    void Line(float x1, float y1, float x2, float y2);
    const Transform2d& SetTransform(float x, float y, float angle);

    float m_mtOffsetX = 0, m_mtOffsetY = 0;
    float m_mtRadius = 0;
    float m_trtLocX = 0, m_trtLocY = 0;

private:
    MapSys* m_map = nullptr;
    Transform2d* m_transform = nullptr;
    win::HDC m_dc = nullptr;
    win::HWND m_window = nullptr;
    win::HPEN m_pen = nullptr;
    win::HBRUSH m_brush = nullptr;
    win::Gdiplus::ULONG_PTR m_gdiplusToken = 0;
    bool m_gdiplusStarted = false;
};

}  // namespace turret
