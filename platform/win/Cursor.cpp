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
// Numbers outside the list, 32512 among them, fall to the arrow, so StandardCursor has a shape for
// whatever number it is given.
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
// Gives one shared object per number: the first request builds it, later ones return the same
// handle. The cache keeps the pointer, so a caller must not delete what it gets.
HCURSOR StandardCursor(std::uintptr_t id) {
    static auto* cache = new std::map<std::uintptr_t, HCURSOR__*>();  // lives as long as the process
    // operator[] inserts a null pointer for a new number, and the reference lets the code below
    // fill that same slot.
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
    // The outline pen adds a pixel to the right and the bottom, so 31 by 31 covers pixels 0 to 31
    // and frames the whole picture.
    p.drawRect(0, 0, 31, 31);
    p.fillRect(8, 8, 16, 16, QColor(0, 0, 128));
    return img;
}
}  // namespace

// The standard message icons as a user knows them: a red disc with a white
// cross for an error, a yellow triangle with "!" for a warning, blue discs
// with "?" and "i" for a question and an information; the application icon
// is the plain square.
QImage detail::StandardIconImage(std::uintptr_t id) {
    // LoadIcon also lets 32512 and 32517 through; both end here with the plain square.
    if (id < 32513 || id > 32516) return PlainIcon();
    QImage img(32, 32, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be cleared before the shapes are drawn, or
    // the corners around them would show noise.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres one character in the part of the picture below top. With top 6 the box spans rows 6
    // to 31, which moves the "!" down into the wide part of the triangle; the discs use 0. The
    // pixel size is fixed so that the sign fits whatever size the default font has.
    auto sign = [&](const QString& s, QColor ink, int top) {
        QFont f = DefaultGuiFont();
        f.setBold(true);
        f.setPixelSize(22);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(QRect(0, top, 32, 32 - top), Qt::AlignHCenter | Qt::AlignVCenter, s);
    };
    switch (id) {
    case 32513: {  // error
        p.setPen(QPen(QColor(128, 0, 0), 1));
        p.setBrush(QColor(220, 30, 30));
        // The disc runs from 1.5 to 30.5; half of the one-pixel pen on either side takes it to 1
        // and 31, still inside the 32 pixels.
        p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
        p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
        break;
    }
    case 32515: {  // warning
        const QPointF tri[3] = {QPointF(16, 2), QPointF(30.5, 29), QPointF(1.5, 29)};
        p.setPen(QPen(QColor(120, 90, 0), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(250, 200, 30));
        p.drawPolygon(tri, 3);
        sign("!", Qt::black, 6);
        break;
    }
    default: {  // question, information
        p.setPen(QPen(QColor(0, 40, 120), 1));
        p.setBrush(QColor(30, 90, 200));
        p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
        sign(id == 32514 ? "?" : "i", Qt::white, 0);
        break;
    }
    }
    return img;
}

// The name is either text or a small number stored in the pointer. Without an instance, a number
// from 32512 to 32650 gives a standard cursor; anything else is looked up among the cursor
// templates, and null comes back when there is none.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (!name) return nullptr;
    const auto id = reinterpret_cast<std::uintptr_t>(name);
    if (!instance && IS_INTRESOURCE(name) && id >= 32512 && id <= 32650) return StandardCursor(id);
    const CursorTemplate* t = FindCursorTemplate(instance, name);
    if (!t) return nullptr;
    // A template may stand for a standard cursor instead of a picture; it then shares the object
    // StandardCursor keeps for that number.
    if (t->standard) return StandardCursor(reinterpret_cast<std::uintptr_t>(t->standard));
    // Keyed by the template's address, so a template must stay where it is for the cache to find
    // its cursor again.
    static auto* loaded = new std::map<const CursorTemplate*, HCURSOR__*>();
    HCURSOR__*& c = (*loaded)[t];
    if (!c) {
        EnsureUi();
        c = new HCURSOR__;
        // The shape -1 stands for "use the image". If the file gives no image, the arrow replaces
        // it, and that result is cached too, so the file is not tried again.
        c->shape = -1;
        c->image.load(QString::fromStdString(plat::MapPath(t->imageFile).string()));
        if (c->image.isNull()) c->shape = Qt::ArrowCursor;
        c->hotX = t->hotX;
        c->hotY = t->hotY;
    }
    return c;
}

// Icons use the same object type as cursors, with the shape left at -1. Standard icons are cached
// by number and program icons by template address, so repeated calls return the same handle.
HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    if (!name) return nullptr;
    // Comes before the standard icons as well, since drawing them needs the GUI font.
    EnsureUi();
    const auto id = reinterpret_cast<std::uintptr_t>(name);
    static auto* standard = new std::map<std::uintptr_t, HCURSOR__*>();
    if (!instance && IS_INTRESOURCE(name) && id >= 32512 && id <= 32517) {
        HCURSOR__*& c = (*standard)[id];
        if (!c) {
            c = new HCURSOR__;
            c->shape = -1;
            c->image = StandardIconImage(id);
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
        // Covers both a template that names no file and a file that does not load, so an icon
        // found by its template has a picture to draw.
        if (c->image.isNull()) c->image = PlainIcon();
    }
    return c;
}

// A handle without a window record is ignored, and a null text is passed on as an empty string.
void ShowToolTip(HWND hwnd, POINT p, LPCSTR text) {
    if (WindowRec* w = FromHandle(hwnd)) ShowToolTipUi(w, QPoint(p.x, p.y), QString::fromUtf8(text ? text : ""));
}

}  // namespace win
