// Saving what a window shows, or a printed page, as a PNG file.
#include "platform/win/Screenshot.h"

#include <filesystem>

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"
#include "platform/win/Window.h"
#include "platform/win/detail/QtBridge.h"
#include "platform/win/detail/State.h"

namespace win {

using namespace detail;

namespace {

// Encodes in memory, so that what reaches the disk is checked as it is
// written, and the file name never passes through a QString.
bool WritePng(const QImage& img, const std::string& path, std::string* error) {
    const std::filesystem::path target = plat::MapPath(path);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (img.isNull() || !buffer.open(QIODevice::WriteOnly) || !img.save(&buffer, "PNG")) {
        if (error) *error = "cannot encode the picture for " + target.string();
        return false;
    }
    std::string why;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    if (!plat::WriteFileAtomic(target, std::span<const std::uint8_t>(data, static_cast<std::size_t>(bytes.size())),
                               &why)) {
        if (error) *error = why.empty() ? "cannot write " + target.string() : why;
        return false;
    }
    return true;
}

}  // namespace

bool SaveWindowImage(HWND hwnd, const std::string& path, std::string* error) {
    WindowRec* w = FromHandle(hwnd);
    if (!w || !w->widget) {
        if (error) *error = "no such window";
        return false;
    }
    FlushImages();
    QCoreApplication::processEvents();
    return WritePng(w->widget->grab().toImage(), path, error);
}

bool SavePageImage(const PrintedPage& page, const std::string& path, std::string* error) {
    if (page.width <= 0 || page.height <= 0 ||
        page.pixels.size() != static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height)) {
        if (error) *error = "no page to save";
        return false;
    }
    QImage img(page.width, page.height, QImage::Format_RGB32);
    for (int y = 0; y < page.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < page.width; ++x) {
            const COLORREF c = page.pixels[static_cast<std::size_t>(y) * page.width + x];
            row[x] = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        }
    }
    return WritePng(img, path, error);
}

}  // namespace win
