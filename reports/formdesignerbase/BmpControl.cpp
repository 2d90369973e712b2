#include "reports/formdesignerbase/BmpControl.h"

#include <cstring>

#include "platform/core/BinaryIO.h"
#include "platform/win/AfxGdi.h"
#include "platform/win/Gdi.h"
#include "reports/formdesignerbase/detail/Paint.h"

namespace fdb {

CBmpControl::CBmpControl(const CBmpControl& other) : CRectShape(other), m_dib(other.m_dib) {
    m_ctrlId = -1;
    m_groupId = -1;
}

CBmpControl& CBmpControl::operator=(const CBmpControl& other) {
    if (this == &other) return *this;
    const int id = m_ctrlId, group = m_groupId;
    CShape::operator=(other);
    m_ctrlId = id;
    m_groupId = group;
    DropDevice();
    m_dib = other.m_dib;
    return *this;
}

CBmpControl::~CBmpControl() { DropDevice(); }

void CBmpControl::DropDevice() {
    if (m_device) win::DeleteObject(m_device);
    m_device = nullptr;
}

bool CBmpControl::CheckPackedDib(const std::vector<std::uint8_t>& dib, std::size_t* bitsOffset) {
    plat::ByteReader r(dib);
    const std::uint32_t size = r.ReadU32();
    const std::int32_t width = r.ReadI32();
    const std::int32_t height = r.ReadI32();
    const std::uint16_t planes = r.ReadU16();
    const std::uint16_t bits = r.ReadU16();
    const std::uint32_t compression = r.ReadU32();
    r.ReadU32();
    r.ReadI32();
    r.ReadI32();
    const std::uint32_t used = r.ReadU32();
    if (!r.Ok() || size < 40 || size > dib.size() || planes != 1 || compression != win::BI_RGB) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    const std::uint64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    if (static_cast<std::uint64_t>(width) * rows > (1ull << 26)) return false;
    std::uint64_t colours = bits <= 8 ? (used ? used : (1u << bits)) : used;
    if (bits <= 8 && colours > (1u << bits)) return false;
    const std::uint64_t rowBytes = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
    const std::uint64_t offset = size + colours * 4;
    if (offset + rowBytes * rows > dib.size()) return false;
    if (bitsOffset) *bitsOffset = static_cast<std::size_t>(offset);
    return true;
}

bool CBmpControl::SetPackedDib(std::vector<std::uint8_t> dib) {
    if (!CheckPackedDib(dib)) return false;
    DropDevice();
    m_dib = std::move(dib);
    return true;
}

void CBmpControl::SetBitmap(win::HBITMAP bitmap) {
    DropDevice();
    m_dib.clear();
    if (!bitmap) return;
    win::BITMAP bm;
    win::GetObject(bitmap, sizeof bm, &bm);
    win::BITMAPINFO info{};
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = bm.bmHeight;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = win::BI_RGB;
    const LONG rowBytes = win::DibRowBytes(bm.bmWidth, 24);
    info.bmiHeader.biSizeImage = static_cast<DWORD>(rowBytes * bm.bmHeight);
    std::vector<std::uint8_t> pixels(info.bmiHeader.biSizeImage);
    if (pixels.empty() ||
        win::GetDIBits(nullptr, bitmap, 0, bm.bmHeight, pixels.data(), &info, win::DIB_RGB_COLORS) <= 0) {
        win::DeleteObject(bitmap);
        return;
    }
    plat::ByteWriter w;
    const auto& h = info.bmiHeader;
    w.WriteU32(40);
    w.WriteI32(h.biWidth);
    w.WriteI32(h.biHeight);
    w.WriteU16(1);
    w.WriteU16(24);
    w.WriteU32(0);
    w.WriteU32(h.biSizeImage);
    w.WriteI32(0);
    w.WriteI32(0);
    w.WriteU32(0);
    w.WriteU32(0);
    w.WriteBytes(pixels.data(), pixels.size());
    m_dib = w.Take();
    m_device = bitmap;
}

win::HBITMAP CBmpControl::GetBitmap() {
    if (m_device || m_dib.empty()) return m_device;
    std::size_t offset = 0;
    if (!CheckPackedDib(m_dib, &offset)) return nullptr;
    win::BITMAPINFOHEADER h;
    std::memcpy(&h, m_dib.data(), sizeof h);
    h.biSize = sizeof h;
    m_device = win::CreateDIBitmap(nullptr, &h, win::CBM_INIT, m_dib.data() + offset,
                                   reinterpret_cast<const win::BITMAPINFO*>(m_dib.data()), win::DIB_RGB_COLORS);
    return m_device;
}

void CBmpControl::Draw(win::CDC* dc, int mode) {
    if (!dc) return;
    if (win::HBITMAP bmp = GetBitmap()) {
        win::BITMAP bm;
        win::GetObject(bmp, sizeof bm, &bm);
        const win::HDC mem = win::CreateCompatibleDC(dc->GetSafeHdc());
        win::HGDIOBJ old = win::SelectObject(mem, bmp);
        // y grows upward: the picture's top row goes to the rectangle's top.
        win::StretchBlt(dc->GetSafeHdc(), m_rect.left, m_rect.bottom, m_rect.Width(), -m_rect.Height(), mem, 0, 0,
                        bm.bmWidth, bm.bmHeight, win::SRCCOPY);
        win::SelectObject(mem, old);
        win::DeleteDC(mem);
    }
    DrawHandles(dc, mode);
}

}  // namespace fdb
