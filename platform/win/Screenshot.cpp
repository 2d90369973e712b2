// Saving what a window shows as a PNG file.
#include "platform/win/Screenshot.h"

#include <unistd.h>

#include <filesystem>

#include <QApplication>

#include "platform/core/Paths.h"
#include "platform/win/Window.h"
#include "platform/win/detail/QtBridge.h"
#include "platform/win/detail/State.h"

namespace win {

using namespace detail;

bool SaveWindowImage(HWND hwnd, const std::string& path, std::string* error) {
    WindowRec* w = FromHandle(hwnd);
    if (!w || !w->widget) {
        if (error) *error = "no such window";
        return false;
    }
    FlushImages();
    QCoreApplication::processEvents();
    const QImage img = w->widget->grab().toImage();
    const std::filesystem::path target = plat::MapPath(path);
    const std::string temp = target.string() + ".tmp-" + std::to_string(::getpid()) + ".png";
    if (!img.save(QString::fromStdString(temp), "PNG")) {
        if (error) *error = "cannot write " + target.string();
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        if (error) *error = "cannot write " + target.string();
        return false;
    }
    return true;
}

}  // namespace win
