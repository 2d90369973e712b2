// Helpers of the window library's tests: windows of a known client size,
// pixels read back in library coordinates, and pumping the queue.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "lib/window/ChildAppWindow.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"

namespace window_test {

inline void Pump(int rounds = 4) {
    for (int i = 0; i < rounds; ++i) win::PumpPendingMessages();
}

// Sizes the window so that its client area is width x height.
inline void SetClientSize(win::HWND h, int width, int height) {
    win::RECT frame, client;
    win::GetWindowRect(h, &frame);
    win::GetClientRect(h, &client);
    const int dw = (frame.right - frame.left) - client.right;
    const int dh = (frame.bottom - frame.top) - client.bottom;
    win::SetWindowPos(h, nullptr, 0, 0, width + dw, height + dh,
                      win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}
inline void SetClientSize(win::CWnd* w, int width, int height) { SetClientSize(w->GetSafeHwnd(), width, height); }

// The client area's pixels, row by row from the top (platform order).
struct Snapshot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    bool operator==(const Snapshot& o) const { return width == o.width && height == o.height && pixels == o.pixels; }
};

inline Snapshot Take(win::HWND hwnd) {
    Snapshot s;
    win::RECT r;
    win::GetClientRect(hwnd, &r);
    s.width = r.right;
    s.height = r.bottom;
    win::HDC dc = win::GetDC(hwnd);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) s.pixels.push_back(win::GetPixel(dc, x, y));
    win::ReleaseDC(hwnd, dc);
    return s;
}

inline int CountDiffering(const Snapshot& a, const Snapshot& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

// The pixel at library point (x, y) of a window.
inline std::uint32_t LibraryPixel(ChildAppWindow& w, int x, int y) {
    win::HDC dc = win::GetDC(w.Handle());
    const std::uint32_t c = win::GetPixel(dc, x, w.ClientArea().Top() - y);
    win::ReleaseDC(w.Handle(), dc);
    return c;
}

// Fills the client area with one colour.
inline void Fill(win::HWND hwnd, std::uint32_t color) {
    win::HDC dc = win::GetDC(hwnd);
    win::RECT r;
    win::GetClientRect(hwnd, &r);
    win::HBRUSH b = win::CreateSolidBrush(color);
    win::FillRect(dc, &r, b);
    win::DeleteObject(b);
    win::ReleaseDC(hwnd, dc);
}

constexpr std::uint32_t kWhite = 0xFFFFFF;

}  // namespace window_test
