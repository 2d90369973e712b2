// Draws the unloader into the host's window: arms as rectangles, cups as
// circles (filled when on), the storage table and a part's outline, through
// the world device it owns.
#pragma once

#include "platform/win/WinDefs.h"
#include "tooling/pickarm/TkGeometry.h"

namespace win {
class CWnd;
class CDC;
}

namespace pickarm {

class TkArm;
class TkCup;
class TkUnloader;
class TkUnloaderState;
class TkWorldDevice;

class PICKARM_API TkUnloaderView {
public:
    TkUnloaderView();
    TkUnloaderView(const TkUnloaderView&) = delete;
    TkUnloaderView& operator=(const TkUnloaderView&) = delete;
    virtual ~TkUnloaderView();

    void InitializeView(win::CWnd* window, win::CDC* dc);
    void SetUnloader(const TkUnloader* unloader) { m_unloader = unloader; }
    void SetWorldRect(float left, float bottom, float right, float top);
    void GrowWorldRect(float factor);
    void InitDraw(win::COLORREF pen, win::COLORREF brush, bool filled);
    TkWorldDevice* GetDevice() const { return m_device; }

    void SetHighLightArmID(int id) { m_hlArm = id; }
    int GetHighLightArmID() const { return m_hlArm; }
    void SetHighLightCupID(int id) { m_hlCup = id; }
    int GetHighLightCupID() const { return m_hlCup; }
    void SetHighLightColor(win::COLORREF c) { m_hlColor = c; }
    win::COLORREF GetHighLightColor() const { return m_hlColor; }

    void DrawArm(float x, float y, const TkArm& arm);
    void DrawCup(float x, float y, const TkCup& cup, bool filled);
    void DrawStorageTable(float x, float y);
    // The arms at their spacing from (x, y), arm 1's location.
    void DrawUnloader(float x, float y, const TkUnloaderState* state);
    // The same between the host's BeginRbDraw and EndRbDraw.
    void DrawRbUnloader(float x, float y, const TkUnloaderState* state);
    void RbDrawPartBoundary(TkPoint at, TkRect r);
    // Shifts the world by (dx, dy) pixels and draws the unloader at the origin.
    void OffSetUnloaderView(int dx, int dy, const TkUnloaderState* state);

private:
    TkWorldDevice* m_device;
    const TkUnloader* m_unloader = nullptr;
    int m_hlArm = 0;
    int m_hlCup = 0;
    win::COLORREF m_hlColor = 255;
    win::COLORREF m_penColor = 0;
};

}  // namespace pickarm
