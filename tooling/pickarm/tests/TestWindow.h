// A headless window of known client size with its own DC, painted white,
// for drawing tests; saves what it shows as a PNG beside the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>
#include <string>
#include <utility>

#include "platform/win/AfxWnd.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"

namespace testwindow {

class TestWindow {
public:
    TestWindow(int w, int h) : width(w), height(h) {
        static bool registered = false;
        if (!registered) {
            win::WNDCLASS wc;
            wc.lpszClassName = "ToolingTestOwnDC";
            wc.lpfnWndProc = win::DefWindowProc;
            wc.style = win::CS_OWNDC;
            win::RegisterClass(&wc);
            registered = true;
        }
        hwnd = win::CreateWindowEx(0, "ToolingTestOwnDC", "view", win::WS_POPUP, 0, 0, w, h, nullptr, nullptr,
                                   nullptr, nullptr);
        dc = win::GetDC(hwnd);
        Clear();
    }
    ~TestWindow() {
        win::ReleaseDC(hwnd, dc);
        win::DestroyWindow(hwnd);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    void Clear() {
        win::RECT all{0, 0, width, height};
        win::FillRect(dc, &all, static_cast<win::HBRUSH>(win::GetStockObject(win::WHITE_BRUSH)));
    }
    win::CWnd* Wnd() const { return win::CWnd::FromHandle(hwnd); }
    win::COLORREF Pixel(int x, int y) const { return win::GetPixel(dc, x, y); }
    // Every pixel and its colour, row by row from the top: one copy of the
    // window's picture rather than a call per pixel.
    std::vector<win::COLORREF> Pixels() const {
        win::HDC mem = win::CreateCompatibleDC(dc);
        win::HBITMAP bmp = win::CreateCompatibleBitmap(dc, width, height);
        win::HGDIOBJ old = win::SelectObject(mem, bmp);
        win::BitBlt(mem, 0, 0, width, height, dc, 0, 0, win::SRCCOPY);
        win::SelectObject(mem, old);
        win::BITMAPINFO info{};
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = win::BI_RGB;
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(width) * height * 4);
        win::GetDIBits(mem, bmp, 0, height, bits.data(), &info, win::DIB_RGB_COLORS);
        win::DeleteObject(bmp);
        win::DeleteDC(mem);
        std::vector<win::COLORREF> out;
        out.reserve(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i + 3 < bits.size(); i += 4) out.push_back(win::RGB(bits[i + 2], bits[i + 1], bits[i]));
        return out;
    }
    int Count(win::COLORREF c) const {
        int n = 0;
        for (win::COLORREF p : Pixels()) n += p == c ? 1 : 0;
        return n;
    }
    // Saved beside the test binary for people to look at.
    void Save(const std::string& name) const {
        std::string error;
        EXPECT_TRUE(win::SaveWindowImage(hwnd, name, &error)) << error;
    }

    int width, height;
    win::HWND hwnd = nullptr;
    win::HDC dc = nullptr;
};

}  // namespace testwindow
