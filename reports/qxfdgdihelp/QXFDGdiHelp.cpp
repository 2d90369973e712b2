/*
 * Decodes a picture file with Qt and turns it into a device bitmap. The path is mapped, the
 * picture read and brought to 24-bit RGB, then its rows are copied into a bottom-up DIB from which
 * the bitmap is made. An empty path, an unreadable file or too many pixels ends in null.
 */
#include "reports/qxfdgdihelp/QXFDGdiHelp.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstring>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/win/Gdi.h"

namespace {
// Pictures larger than this many pixels are refused, as the bitmap layer does.
constexpr long long kMaxPixels = 1LL << 26;
}  // namespace

win::HBITMAP LoadPicFile(const char* path) {
    if (!path || !*path) return nullptr;
    QImageReader reader(QString::fromStdString(plat::MapPath(path).string()));
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Refuses by the stated size before decoding; a format that states none is caught by the check
    // after reading.
    if (size.isValid() && static_cast<long long>(size.width()) * size.height() > kMaxPixels) return nullptr;
    const QImage image = reader.read();
    if (image.isNull() || static_cast<long long>(image.width()) * image.height() > kMaxPixels) return nullptr;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    // DIB rows are padded to 4 bytes: 3 pixels need 9 and take 12.
    const int rowBytes = ((w * 24 + 31) / 32) * 4;
    std::vector<unsigned char> bits(static_cast<std::size_t>(rowBytes) * h, 0);
    // A bottom-up 24-bit DIB: rows from the picture's last, blue first.
    for (int y = 0; y < h; ++y) {
        const unsigned char* src = rgb.constScanLine(y);
        unsigned char* dst = bits.data() + static_cast<std::size_t>(h - 1 - y) * rowBytes;
        for (int x = 0; x < w; ++x) {
            dst[x * 3] = src[x * 3 + 2];
            dst[x * 3 + 1] = src[x * 3 + 1];
            dst[x * 3 + 2] = src[x * 3];
        }
    }
    win::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = win::BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(bits.size());
    return win::CreateDIBitmap(nullptr, &info.bmiHeader, win::CBM_INIT, bits.data(), &info, win::DIB_RGB_COLORS);
}
