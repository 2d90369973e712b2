/*
 * Draws by handing world coordinates to the owned world device, which holds the scale and the
 * device context. InitializeView belongs before SetWorldRect, because the scale is worked out from
 * the window's client area when the world is set. DrawUnloader does the main work: it walks the
 * arms, picks the pens and calls DrawArm and DrawCup. The rubber-band and offset drawings wrap it,
 * the latter through a file-wide flag that changes how a left unloader is mirrored.
 */
#include "tooling/pickarm/TkUnloaderView.h"

#include "platform/win/AfxGdi.h"
#include "platform/win/Gdi.h"
#include "tooling/pickarm/TkManager.h"
#include "tooling/pickarm/TkUnloader.h"
#include "tooling/pickarm/TkWorldDevice.h"

namespace pickarm {
namespace {

constexpr win::COLORREF kRed = 255;
constexpr win::COLORREF kWhite = 0xFFFFFF;
constexpr win::COLORREF kModel0Green = 0x78C878;

// True only while OffSetUnloaderView draws.
bool g_offsetDrawing = false;

TkClient* Client() { return TkManager::Exists() ? TkManager::GetSingleton()->GetClient() : nullptr; }

}  // namespace

TkUnloaderView::TkUnloaderView() : m_device(new TkWorldDevice) {}
TkUnloaderView::~TkUnloaderView() { delete m_device; }

void TkUnloaderView::InitializeView(win::CWnd* window, win::CDC* dc) {
    if (!m_device) m_device = new TkWorldDevice;
    m_device->SetWindow(window, dc ? dc->GetSafeHdc() : nullptr);
}

void TkUnloaderView::SetWorldRect(float left, float bottom, float right, float top) {
    m_device->SetWorld(TkRect(left, bottom, right, top));
}

void TkUnloaderView::GrowWorldRect(float factor) {
    TkRect r = m_device->GetWorld();
    r.Grow(factor);
    m_device->SetWorld(r);
}

void TkUnloaderView::InitDraw(win::COLORREF pen, win::COLORREF brush, bool filled) {
    m_device->SetPen(pen, brush, filled);
}

// A left unloader's arm reaches left from x: length 100 at x = 0 covers -100 to 0. In an offset
// drawing it covers 0 to 100 instead.
void TkUnloaderView::DrawArm(float x, float y, const TkArm& arm) {
    if (m_unloader && m_unloader->IsLeftUnloader() && !g_offsetDrawing) x -= arm.GetLength();
    m_device->DrawRect(TkRect(x, y, x + arm.GetLength(), y + arm.GetWidth()));
}

void TkUnloaderView::DrawCup(float x, float y, const TkCup& cup, bool filled) {
    const TkCircle& s = cup.GetShape();
    const float cx = m_unloader && m_unloader->IsLeftUnloader() ? -s.GetCenter().x : s.GetCenter().x;
    m_device->DrawCircle(TkPoint(x + cx, y + s.GetCenter().y), s.GetRadius(), filled);
}

void TkUnloaderView::DrawStorageTable(float x, float y) {
    const TkUnloader* u = TkManager::Exists() ? TkManager::GetSingleton()->GetUnloader() : nullptr;
    if (!u) return;
    m_device->DrawRect(TkRect(x, y, x + u->GetTableLength(), y + u->GetTableHeight()));
}

void TkUnloaderView::DrawUnloader(float x, float y, const TkUnloaderState* state) {
    if (!m_unloader || !m_unloader->HasArm()) return;
    // Has to run before the first InitDraw, which selects another pen. If the query fails, the
    // colour from the previous call stays in use.
    if (win::HDC dc = m_device->GetDC()) {
        win::LOGPEN lp;
        if (win::GetObject(win::GetCurrentObject(dc, win::OBJ_PEN), sizeof lp, &lp) > 0) m_penColor = lp.lopnColor;
    }
    const float d = state ? state->GetArmDist() : m_unloader->GetDist();
    float yy = y;
    for (auto a = m_unloader->GetArmsBegin(); a != m_unloader->GetArmsEnd(); ++a) {
        const TkArm& arm = **a;
        // The distance d runs between centre lines. With widths 10 and 8 and d = 50, arm 1 covers
        // 0 to 10, yy becomes 55, and arm 2 steps back 4 to cover 51 to 59.
        if (arm.GetId() == 2) yy -= arm.GetWidth() * 0.5f;
        InitDraw(arm.GetId() == m_hlArm ? kRed : m_penColor, kWhite, false);
        DrawArm(x, yy, arm);
        for (auto c = arm.GetCupsBegin(); c != arm.GetCupsEnd(); ++c) {
            const TkCup& cup = **c;
            bool filled = state ? state->GetCupState(arm.GetId(), cup.GetId()) : false;
            if (arm.GetId() == m_hlArm && cup.GetId() == m_hlCup) filled = true;
            InitDraw(cup.GetModelType() == TkCupModel1 ? m_penColor : kModel0Green, kWhite, false);
            // DrawCup negates the cup's x for a left unloader, so an offset drawing measures from
            // the arm's right end: length 100 and centre 30 give 70.
            DrawCup(g_offsetDrawing ? x + arm.GetLength() : x, yy, cup, filled);
        }
        yy += arm.GetWidth() * 0.5f + d;
    }
}

void TkUnloaderView::DrawRbUnloader(float x, float y, const TkUnloaderState* state) {
    TkClient* client = Client();
    int a = 0, b = 0;
    if (client) client->BeginRbDraw(a, b);
    DrawUnloader(x, y, state);
    if (client) client->EndRbDraw(a, b);
}

void TkUnloaderView::RbDrawPartBoundary(TkPoint at, TkRect r) {
    TkClient* client = Client();
    int a = 0, b = 0;
    if (client) client->BeginRbDraw(a, b);
    m_device->DrawRect(TkRect(at.x, at.y, at.x + r.Width(), at.y + r.Height()));
    if (client) client->EndRbDraw(a, b);
}

// At 0.5 world units per pixel, dx = 10 moves the world's left edge by -5, so the drawing appears
// 10 pixels further right; a positive dy moves it down. The shifted world stays set afterwards, so
// the next call starts from it.
void TkUnloaderView::OffSetUnloaderView(int dx, int dy, const TkUnloaderState* state) {
    const float wx = m_device->PixelsToWorld(dx);
    const float wy = m_device->PixelsToWorld(dy);
    TkRect r = m_device->GetWorld();
    const float w = r.Width(), h = r.Height();
    r.Set(r.Left() - wx, r.Bottom() + wy, r.Left() - wx + w, r.Bottom() + wy + h);
    m_device->SetWorld(r);
    g_offsetDrawing = m_unloader && m_unloader->IsLeftUnloader();
    DrawUnloader(0, 0, state);
    g_offsetDrawing = false;
}

}  // namespace pickarm
