/*
 * Draws the lines, arrowheads and text of a dimension in a view window and writes such pieces as
 * DXF entities to an open file. On the screen an arrowhead becomes two lines, while text goes from
 * DimScreenText, which measures its size in pixels, to DrawFontText, which creates the font. In
 * the file, Head opens an entity and its coordinates must follow directly, since DXF attaches a
 * group to the entity last begun.
 */
#include "apps/outwriter/DimPrimitives.h"

#include <cmath>
#include <cstring>

#include "apps/outwriter/DimRecord.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/viewkit/ViewDraw.h"
#include "lib/window/Pen.h"
#include "lib/window/WindowPrint.h"
#include "platform/core/Crt.h"
#include "platform/core/Profile.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

namespace outwriter {
namespace {

constexpr double kPi = 3.141592653589793;

bool Put(std::FILE* f, const char* line) { return std::fputs(line, f) >= 0 && std::fputs("\r\n", f) >= 0; }

bool PutNumber(std::FILE* f, double v, int decimals = 4) {
    return Put(f, plat::FormatC("%.*f", decimals, v).c_str());
}

// DXF puts a group code and its value on separate lines, hence the pairs. BYBLOCK and colour 0 let
// the entity take its line type and colour from the insertion of the block that holds it.
bool Head(std::FILE* f, const char* entity) {
    return Put(f, "  0") && Put(f, entity) && Put(f, "  8") && Put(f, "0") && Put(f, "  6") && Put(f, "BYBLOCK") &&
           Put(f, " 62") && Put(f, "      0");
}

// Runs a drawing call with the dimension pen (solid, 1 pixel, blue).
template <class Fn>
void WithDimensionPen(View3dWindow& w, Fn&& fn) {
    Pen pen(0, 1, Color(0, 0, 255));
    Pen* previous = w.ChangePen(&pen);
    fn();
    if (previous) w.ChangePen(previous);
}

}  // namespace

// An estimate of two thirds of the height per character, made without asking a font: 5 characters
// 3 high give 10.
double DimTextWidth(const std::string& text, double height) {
    return static_cast<double>(text.size()) * 2.0 * height / 3.0;
}

void DimScreenLine(View3dWindow& w, const Point2d& p, const Point2d& q) {
    WithDimensionPen(w, [&] { viewkit::DrawLine3d(w, Point3d(p.x(), p.y(), 0), Point3d(q.x(), q.y(), 0)); });
}

void DimScreenArrow(View3dWindow& w, const Point2d& tip, double size, const Vector2d& direction) {
    Point2d c[3];
    DimArrowCorners(tip, size, direction, c);
    DimScreenLine(w, c[0], c[1]);
    DimScreenLine(w, c[1], c[2]);
}

double DimDirectionAngle(const Point2d& a, const Point2d& b) {
    if (NearlyEqual(a.x(), b.x(), GlobalCoordTolerance) && NearlyEqual(a.y(), b.y(), GlobalCoordTolerance)) return 0.0;
    return std::atan2(b.y() - a.y(), b.x() - a.x());
}

double DimVectorAngle(const Vector2d& v) {
    if (v.x() == 0.0 && v.y() == 0.0) return 0.0;
    return std::atan2(v.y(), v.x());
}

// Turns q by the direction d and moves it to origin. d must have length 1, or q is scaled as well.
// Origin (10,0), d (0,1) and q (2,1) give (9,2).
Point2d DimFrameToWorld(const Point2d& origin, const Vector2d& d, const Point2d& q) {
    return Point2d(origin.x() + q.x() * d.x() - q.y() * d.y(), origin.y() + q.x() * d.y() + q.y() * d.x());
}

void DimArrowCorners(const Point2d& tip, double size, const Vector2d& direction, Point2d c[3]) {
    // 0.9659 and 0.2588 are the cosine and sine of 15 degrees, so each barb is size long and the
    // head opens by 30 degrees. The negative x puts the barbs behind the tip: size 10 along +x
    // from (0,0) gives (-9.659, 2.588) and (-9.659, -2.588).
    c[0] = DimFrameToWorld(tip, direction, Point2d(-0.9659 * size, 0.2588 * size));
    c[1] = tip;
    c[2] = DimFrameToWorld(tip, direction, Point2d(-0.9659 * size, -0.2588 * size));
}

FontPlacement FontTextPlacement(float angle, int t, bool print) {
    FontPlacement p;
    const float e = angle / static_cast<float>(kPi) * 1800.0f;
    float shown = e;
    if (print) {
        // Values are tenths of a degree. In print, text in these ranges is turned by half a
        // circle, so 900 becomes 2700, while the offsets below still go by the unturned e.
        if (shown >= 450 && shown < 1350) shown += 1800;
        else if (shown >= 2700) shown -= 1800;
    }
    p.escapement = static_cast<int>(shown);
    // Screen offsets are in device y (down); print offsets in y up.
    if (e < 450) {
        p.dx = 0;
        p.dy = print ? t : -t;
    } else if (e < 1350) {
        p.dx = -t;
        p.dy = 0;
    } else if (e < 2700) {
        p.dx = 0;
        p.dy = print ? -t : t;
    } else {
        p.dx = t;
        p.dy = 0;
    }
    return p;
}

void DrawFontText(win::HWND window, const std::string& text, int x, int y, int height, int width, float angle,
                  bool print) {
    std::string face = win::GetProfileString("Morvalen", "useModernFont", "");
    if (face.empty()) {
        win::WriteProfileString("Morvalen", "useModernFont", "0");
        face = "0";
    }
    const bool modern = std::atoi(face.c_str()) != 0;
    win::HDC dc = win::GetDC(window);
    if (!dc) return;
    win::TEXTMETRIC tm{};
    // Height 0 will do here, since just the escapement is used; the real text height is known
    // after the font has been selected and measured.
    const FontPlacement probe = FontTextPlacement(angle, 0, print);
    win::HFONT font = win::CreateFont(height, width, probe.escapement, probe.escapement, 400, 0, 0, 0, 255, 0, 0, 0,
                                      modern ? 50 : 18, modern ? "Modern" : "Roman");
    win::HGDIOBJ old = win::SelectObject(dc, font);
    win::GetTextMetrics(dc, &tm);
    // TextOut takes the top left corner by default, so the point is moved by one text height; at
    // angle 0 the text then stands on the given point.
    const FontPlacement p = FontTextPlacement(angle, tm.tmHeight, print);
    win::RECT r{};
    win::GetClientRect(window, &r);
    const int Y = print ? y : r.bottom - y;
    win::TextOut(dc, x + p.dx, Y + p.dy, text.c_str(), static_cast<int>(text.size()));
    win::SelectObject(dc, old);
    win::DeleteObject(font);
    win::ReleaseDC(window, dc);
}

void DimScreenText(View3dWindow& w, const std::string& text, double widthFactor, double height, const Point2d& position,
                   double angle) {
    if (text.empty() || !w.Handle()) return;
    const double n = static_cast<double>(text.size());
    auto pixel = [&](const Point2d& p) {
        const Point3d q = w.ProjectPoint(Point3d(p.x(), p.y(), 0));
        return w.WorldToPixel(Point2d(q.x(), q.y()));
    };
    const IntPoint p0 = pixel(position);
    const double L = widthFactor * height * n;
    const IntPoint p1 = pixel(Point2d(position.x() + L * std::cos(angle), position.y() + L * std::sin(angle)));
    const IntPoint p2 = pixel(Point2d(position.x() + height * std::sin(angle), position.y() + height * std::cos(angle)));
    // Measuring between projected points carries the view's zoom and tilt into the font. Height 2,
    // factor 0.5 and 10 characters make L 10; at 4 pixels a unit, seen straight on at angle 0, cw
    // is 4 and h is 8.
    double cw = std::hypot(p1.X() - p0.X(), p1.Y() - p0.Y()) / n;
    double h = std::hypot(p2.X() - p0.X(), p2.Y() - p0.Y());
    // A baseline seen end on projects to length 0, and then the plain view scale is used. The
    // negated tests catch NaN too.
    if (!(cw > 0) || !(h > 0)) {
        h = w.WorldToPixelLength(height);
        cw = widthFactor * h;
    }
    while (angle < 0) angle += 6.283185307179586;
    DrawFontText(w.Handle(), text, p0.X(), p0.Y(), static_cast<int>(h), static_cast<int>(cw),
                 static_cast<float>(angle), IsPrinting());
}

int DxfWriteSolid(std::FILE* f) { return Head(f, "SOLID") ? 1 : 0; }
int DxfWriteLine(std::FILE* f) { return Head(f, "LINE") ? 1 : 0; }

// Codes 10 and 11 give the groups 10, 20, 30 for a and 11, 21, 31 for b, with z fixed at 0.0.
int DxfWritePointPair(std::FILE* f, const Point2d& a, const Point2d& b, int codeA, int codeB) {
    auto code = [&](int c) { Put(f, plat::FormatC(" %d", c).c_str()); };
    code(codeA);
    PutNumber(f, static_cast<float>(a.x()));
    code(codeA + 10);
    PutNumber(f, static_cast<float>(a.y()));
    code(codeA + 20);
    Put(f, "0.0");
    code(codeB);
    PutNumber(f, static_cast<float>(b.x()));
    code(codeB + 10);
    PutNumber(f, static_cast<float>(b.y()));
    code(codeB + 20);
    Put(f, "0.0");
    return 1;
}

int DxfWriteSegment(std::FILE* f, const Point2d& p, const Point2d& q) {
    if (!DxfWriteLine(f)) return 0;
    return DxfWritePointPair(f, p, q, 10, 11);
}

int DxfWriteText(std::FILE* f, const DimRecord& r, const Point2d& first, const Point2d& second,
                 const std::string& text) {
    const bool ok = Head(f, "TEXT") && Put(f, " 10") && PutNumber(f, static_cast<float>(first.x())) && Put(f, " 20") &&
                    PutNumber(f, static_cast<float>(first.y())) && Put(f, " 30") && Put(f, "0.0") && Put(f, " 40") &&
                    PutNumber(f, r.textHeight, 3) && Put(f, "  1") && Put(f, DimDxfText(text, r.dimType).c_str());
    if (!ok) return 0;
    double rotation = 0;
    if (r.dimType == 15) rotation = 90;
    if (r.dimType == 16) rotation = 180;
    if (r.dimType == 17) rotation = 270;
    // Group 50 is left out for rotation 0, which is its default in DXF.
    if (rotation != 0 && !(Put(f, " 50") && PutNumber(f, rotation))) return 0;
    // Groups 72 = 1 and 73 = 2 centre the text both ways, and DXF then places it by the second
    // point, in groups 11, 21 and 31.
    return Put(f, " 72") && Put(f, "      1") && Put(f, " 11") && PutNumber(f, static_cast<float>(second.x())) &&
                   Put(f, " 21") && PutNumber(f, static_cast<float>(second.y())) && Put(f, " 31") && Put(f, "0.0") &&
                   Put(f, " 73") && Put(f, "      2")
               ? 1
               : 0;
}

}  // namespace outwriter
