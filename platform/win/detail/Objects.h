// What the layer's handles point at: GDI objects, device contexts, cursors
// and icons. Private to platform/win.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "platform/win/WinDefs.h"

namespace win {

struct PenObject : HPEN__ {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
    bool stock = false;
};

struct BrushObject : HBRUSH__ {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    bool stock = false;
};

struct FontObject : HFONT__ {
    LOGFONT log;
    QFont font;
    bool stock = false;
};

struct RegionObject : HRGN__ {
    QRegion region;
};

struct BitmapObject : HBITMAP__ {
    QImage image;
    bool selected = false;
};

struct HCURSOR__ {
    int shape = 0;  // Qt::CursorShape, or -1 for an image
    QImage image;
    int hotX = 0;
    int hotY = 0;
    bool stock = false;
};

namespace detail {

struct WindowRec;
class PrintJob;

enum class SurfaceKind { Window, Memory, Printer, Info };

// A device context: the drawing state and what it draws on. Window DCs draw
// into the window's retained image, memory DCs into the selected bitmap,
// printer DCs into the print job's page through a QPainter.
struct DCObject : HDC__ {
    SurfaceKind kind = SurfaceKind::Window;
    HWND hwnd = nullptr;  // window DCs
    BitmapObject* bitmap = nullptr;  // memory DCs
    std::unique_ptr<BitmapObject> defaultBitmap;  // the 1x1 bitmap a memory DC starts with
    PrintJob* job = nullptr;  // printer DCs
    bool own = false;         // CS_OWNDC: kept with the window
    bool painting = false;    // between BeginPaint and EndPaint

    PenObject* pen = nullptr;
    BrushObject* brush = nullptr;
    FontObject* font = nullptr;
    int rop2 = R2_COPYPEN;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int polyFillMode = ALTERNATE;
    int arcDirection = AD_COUNTERCLOCKWISE;
    POINT pos;  // current position, logical

    int mapMode = MM_TEXT;
    POINT windowOrg;
    SIZE windowExt{1, 1};
    POINT viewportOrg;
    SIZE viewportExt{1, 1};

    bool hasClip = false;
    QRegion clip;        // device coordinates (SelectClipRgn)
    QRegion paintClip;   // the update region during BeginPaint
    bool hasPaintClip = false;

    // Path bracket: figures recorded in device coordinates.
    bool inPath = false;
    bool pathDone = false;
    QPainterPath path;
    int stretchMode = 1;  // BLACKONWHITE

    std::vector<DCObject> saved;  // SaveDC stack (state only)
};

QImage* SurfaceImage(DCObject* dc);
WindowRec* DCWindow(DCObject* dc);
// The pixels a DC may touch in device coordinates; empty when unrestricted
// beyond the surface.
QRegion EffectiveClip(DCObject* dc, bool* restricted);

// Live GDI objects and DCs of this module's copy of the layer.
long LiveGdiObjects();
PenObject* StockPen(int index);
BrushObject* StockBrush(int index);
FontObject* StockFont(int index);
QFont DefaultGuiFont();
QFont FixedFont();  // the bundled DejaVu Sans Mono, 13 pixels
QImage StandardIconImage(std::uintptr_t id);  // IDI_*: the drawn message icons (Cursor.cpp)
QColor ToQColor(COLORREF c);
COLORREF FromQRgb(QRgb c);

}  // namespace detail
}  // namespace win
