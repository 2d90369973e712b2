#include "reports/formdesignerbase/BmpControl.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/Module.h"
#include "platform/core/Paths.h"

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

std::vector<std::uint8_t> CBmpControl::DibOfBitmap(win::HBITMAP bitmap) {
    if (!bitmap) return {};
    win::BITMAP bm{};
    if (!win::GetObject(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return {};
    win::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = win::BI_RGB;
    const LONG rowBytes = win::DibRowBytes(bm.bmWidth, 24);
    info.bmiHeader.biSizeImage = static_cast<DWORD>(rowBytes * bm.bmHeight);
    std::vector<std::uint8_t> pixels(info.bmiHeader.biSizeImage);
    if (pixels.empty() ||
        win::GetDIBits(nullptr, bitmap, 0, bm.bmHeight, pixels.data(), &info, win::DIB_RGB_COLORS) <= 0)
        return {};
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
    return w.Take();
}

void CBmpControl::SetBitmap(win::HBITMAP bitmap) {
    DropDevice();
    m_dib = DibOfBitmap(bitmap);
    if (m_dib.empty()) {
        if (bitmap) win::DeleteObject(bitmap);
        return;
    }
    m_device = bitmap;
}

namespace {
std::string& LoaderModule() {
    static std::string name = "QXFDGdiHelp";
    return name;
}

// The packed DIB of a whole .bmp file's bytes; empty unless it begins with
// "BM", states its own size and holds a well-formed DIB at the pixel offset.
std::vector<std::uint8_t> PackedDibOfFile(const std::string& path) {
    const std::filesystem::path file = plat::MapPath(path);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size < 14 + 40 || size >= (1ull << 32)) return {};
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return {};
    plat::ByteReader r(bytes);
    if (r.ReadChars(2) != "BM" || r.ReadU32() != size) return {};
    r.ReadU32();
    const std::uint32_t offBits = r.ReadU32();
    const std::uint32_t headerSize = r.ReadU32();
    if (!r.Ok() || headerSize < 40 || 14ull + headerSize > size || offBits > size) return {};
    // Header and colour table as written, then the rows from the pixel offset.
    std::vector<std::uint8_t> dib(bytes.begin() + 14, bytes.end());
    std::size_t bitsAt = 0;
    std::vector<std::uint8_t> probe = dib;
    if (!CBmpControl::CheckPackedDib(probe, &bitsAt)) return {};
    if (offBits >= 14 && 14 + bitsAt != offBits) {
        if (offBits < 14 + bitsAt) return {};
        std::vector<std::uint8_t> packed(dib.begin(), dib.begin() + static_cast<long>(bitsAt));
        packed.insert(packed.end(), bytes.begin() + offBits, bytes.end());
        if (!CBmpControl::CheckPackedDib(packed)) return {};
        return packed;
    }
    return dib;
}
}  // namespace

void CBmpControl::SetPictureLoaderModule(const std::string& name) { LoaderModule() = name; }

win::HBITMAP CBmpControl::CreateBitmapObjectFromDibFile(win::HDC dc, const char* path) {
    if (!path) return nullptr;
    const std::vector<std::uint8_t> dib = PackedDibOfFile(path);
    std::size_t offset = 0;
    if (dib.empty() || !CheckPackedDib(dib, &offset)) return nullptr;
    win::BITMAPINFOHEADER h;
    std::memcpy(&h, dib.data(), sizeof h);
    h.biSize = sizeof h;
    return win::CreateDIBitmap(dc, &h, win::CBM_INIT, dib.data() + offset,
                               reinterpret_cast<const win::BITMAPINFO*>(dib.data()), win::DIB_RGB_COLORS);
}

bool CBmpControl::LoadPictureFile(const std::string& path, std::vector<std::uint8_t>& dib) {
    dib.clear();
    // The extension test is case-sensitive: "x.BMP" goes to the loader module.
    if (path.find(".bmp") != std::string::npos) {
        dib = PackedDibOfFile(path);
    } else if (win::HMODULE module = win::LoadLibrary(LoaderModule())) {
        using LoadPic = win::HBITMAP (*)(const char*);
        if (auto load = reinterpret_cast<LoadPic>(win::GetProcAddress(module, "LoadPicFile"))) {
            if (win::HBITMAP bmp = load(path.c_str())) {
                dib = DibOfBitmap(bmp);
                win::DeleteObject(bmp);
            }
        }
    }
    if (dib.empty() || !CheckPackedDib(dib)) {
        dib.clear();
        ShowMessage("Fail to load picture file", 0);
        return false;
    }
    return true;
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
