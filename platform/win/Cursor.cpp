// Cursors, icons and tool tips: standard shapes, resource pictures.
#include <map>

#include <QPainter>

#include "platform/core/Paths.h"
#include "platform/win/WinResources.h"
#include "platform/win/Window.h"
#include "platform/win/detail/Objects.h"
#include "platform/win/detail/QtBridge.h"
#include "platform/win/detail/State.h"

namespace win {

using namespace detail;

// ---- cursors and icons ------------------------------------------------------------

namespace {
int ShapeOf(std::uintptr_t id) {
    switch (id) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32646: return Qt::SizeAllCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}
HCURSOR StandardCursor(std::uintptr_t id) {
    static auto* cache = new std::map<std::uintptr_t, HCURSOR__*>();  // lives as long as the process
    HCURSOR__*& c = (*cache)[id];
    if (!c) {
        c = new HCURSOR__;
        c->shape = ShapeOf(id);
        c->stock = true;
    }
    return c;
}
// An icon without a picture file: a framed square, so that drawing it shows something.
QImage PlainIcon() {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(QColor(255, 255, 255));
    QPainter p(&img);
    p.setPen(QColor(0, 0, 128));
    p.drawRect(0, 0, 31, 31);
    p.fillRect(8, 8, 16, 16, QColor(0, 0, 128));
    return img;
}
}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (!name) return nullptr;
    const auto id = reinterpret_cast<std::uintptr_t>(name);
    if (!instance && IS_INTRESOURCE(name) && id >= 32512 && id <= 32650) return StandardCursor(id);
    const CursorTemplate* t = FindCursorTemplate(instance, name);
    if (!t) return nullptr;
    if (t->standard) return StandardCursor(reinterpret_cast<std::uintptr_t>(t->standard));
    static auto* loaded = new std::map<const CursorTemplate*, HCURSOR__*>();
    HCURSOR__*& c = (*loaded)[t];
    if (!c) {
        EnsureUi();
        c = new HCURSOR__;
        c->shape = -1;
        c->image.load(QString::fromStdString(plat::MapPath(t->imageFile).string()));
        if (c->image.isNull()) c->shape = Qt::ArrowCursor;
        c->hotX = t->hotX;
        c->hotY = t->hotY;
    }
    return c;
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    if (!name) return nullptr;
    EnsureUi();
    const auto id = reinterpret_cast<std::uintptr_t>(name);
    static auto* standard = new std::map<std::uintptr_t, HCURSOR__*>();
    if (!instance && IS_INTRESOURCE(name) && id >= 32512 && id <= 32517) {
        HCURSOR__*& c = (*standard)[id];
        if (!c) {
            c = new HCURSOR__;
            c->shape = -1;
            c->image = PlainIcon();
        }
        return c;
    }
    const IconTemplate* t = FindIconTemplate(instance, name);
    if (!t) return nullptr;
    static auto* loaded = new std::map<const IconTemplate*, HCURSOR__*>();
    HCURSOR__*& c = (*loaded)[t];
    if (!c) {
        c = new HCURSOR__;
        c->shape = -1;
        if (!t->imageFile.empty()) c->image.load(QString::fromStdString(plat::MapPath(t->imageFile).string()));
        if (c->image.isNull()) c->image = PlainIcon();
    }
    return c;
}

void ShowToolTip(HWND hwnd, POINT p, LPCSTR text) {
    if (WindowRec* w = FromHandle(hwnd)) ShowToolTipUi(w, QPoint(p.x, p.y), QString::fromUtf8(text ? text : ""));
}

}  // namespace win
