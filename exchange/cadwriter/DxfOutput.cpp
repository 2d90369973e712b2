// The DXF writer of the export job: one ENTITIES section of LINE, ARC,
// CIRCLE and POINT on layer 0, lines of style 2 with the DASHED line type
// (defined by a TABLES section in front when the file has such lines),
// numbers computed in double precision.
// Lines end with CR LF; "EOF" ends the file without one.
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "exchange/outwriter/DxfWriter.h"
#include "exchange/outwriter/ElementWalk.h"
#include "exchange/cadwriter/LoadExp.h"

namespace cadwriter {

namespace {

constexpr double kDegrees = 180.0 / kPi;
constexpr double kArbitraryAxis = 1.0 / 64.0;

// A part keeps its angles as 32-bit floats: an angle in degrees stands for
// any value within the float's rounding (half a unit of its last place,
// 2^-24 of the value). Of those the one with the fewest decimals is written,
// so a quarter turn stored as the float nearest pi / 2 ends at 90.000000,
// not at the float's 90.0000025.
double PartDegrees(double degrees) {
    const double slack = std::fabs(degrees) * 0x1p-24;
    for (int decimals = 0; decimals <= 6; ++decimals) {
        const double unit = std::pow(10.0, decimals);
        const double q = std::round(degrees * unit) / unit;
        if (std::fabs(q - degrees) <= slack) return q;
    }
    return degrees;
}

// Text collected in pieces and handed to the stream in blocks; a failed
// write is remembered and ends the file.
class DxfText {
public:
    explicit DxfText(std::FILE* out) : out_(out) { buf_.reserve(kBlock + 256); }
    bool Line(const char* literal) {
        buf_.append(literal);
        buf_.append("\r\n");
        return Spill();
    }
    bool Number(double v, int decimals) {
        char digits[400];
        const auto r = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, decimals);
        buf_.append(digits, r.ptr);
        buf_.append("\r\n");
        return Spill();
    }
    bool Put(const char* text) {
        buf_.append(text);
        return Spill();
    }
    bool Finish() { return Flush() && std::fflush(out_) == 0 && !std::ferror(out_); }

private:
    static constexpr std::size_t kBlock = 1 << 16;
    bool Spill() { return buf_.size() < kBlock || Flush(); }
    bool Flush() {
        if (!ok_) return false;
        if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), out_) != buf_.size()) ok_ = false;
        buf_.clear();
        return ok_;
    }
    std::FILE* out_;
    std::string buf_;
    bool ok_ = true;
};

}  // namespace

int CLoadExp::WriteDxf(std::FILE* out, int firstElement, std::uint32_t lastElement) {
    if (!elements_ || elements_->GetCount() == 0) return 0;
    GeomList& list = *elements_;
    const int coord = DecimalsFor(lengthTolerance_), angle = DecimalsFor(angleTolerance_);
    const double factor = unitFlag_ == 1 ? 25.4 : 1.0;
    DxfText o(out);
    auto point = [&](const char* cx, const char* cy, const char* cz, const Point3d& p) {
        return o.Line(cx) && o.Number(p.x * factor, coord) && o.Line(cy) && o.Number(p.y * factor, coord) &&
               o.Line(cz) && o.Number(p.z * factor, coord);
    };
    // Dashed lines name a line type: the table that defines it comes first.
    bool dashed = false;
    outwriter::WalkElements(list, firstElement, static_cast<int>(lastElement), [&](int kind) {
        dashed = kind == floatgeom::GLINE && list.CurrentAttributes().style == 2;
        return !dashed;
    });
    if (dashed)
        for (const char* const* l = outwriter::kLineTypeTables; *l; ++l)
            if (!o.Line(*l)) return 0;
    if (!(o.Line("  0") && o.Line("SECTION") && o.Line("  2") && o.Line("ENTITIES"))) return 0;
    bool ok = true;
    outwriter::WalkElements(list, firstElement, static_cast<int>(lastElement), [&](int kind) {
        const int style = list.CurrentAttributes().style;
        if (kind == floatgeom::GLINE) {
            const Point3d a = list.GetPoint(), b = list.GetSecondPoint();
            ok = o.Line("  0") && o.Line("LINE") && o.Line("  8") && o.Line("0") &&
                 (style != 2 || (o.Line("  6") && o.Line("DASHED"))) && point(" 10", " 20", " 30", a) &&
                 point(" 11", " 21", " 31", b);
        } else if (kind == floatgeom::GARC) {
            const std::unique_ptr<Arc3d> arc(list.MakeArc3d());
            const Vector3d n = Unit3d(arc->Normal);
            const bool nearZ = std::fabs(n.x) < kArbitraryAxis && std::fabs(n.y) < kArbitraryAxis;
            const Vector3d ax = Unit3d(nearZ ? Vector3d(n.z, 0, -n.x) : Vector3d(-n.y, n.x, 0));
            const Point3d origin(0, 0, 0);
            const Space ocs(&origin, &n, &ax);
            const Vector3d v = Unit3d(ocs.VectorToLocal(arc->StartVect()));
            double start = std::fabs(Angle3d(v, Vector3d(1, 0, 0)));
            if (v.y < 0) start = kTwoPi - start;
            const double startDeg = PartDegrees(start * kDegrees);
            double endDeg = startDeg + PartDegrees(arc->Angle * kDegrees);
            if (endDeg > 360.0) endDeg -= 360.0;
            // A closed circle is told by its sweep (end angles compared across
            // the seam make a short arc a circle).
            const bool circle = std::fabs(arc->Angle) > kTwoPi - angleTolerance_;
            const bool extrusion = !nearZ || n.z < 0;
            const Point3d centre = extrusion ? ocs.ToLocal(arc->location) : arc->location;
            ok = o.Line("  0") && o.Line(circle ? "CIRCLE" : "ARC") && o.Line("  8") && o.Line("0");
            if (ok && extrusion)
                ok = o.Line(" 210") && o.Number(n.x, coord) && o.Line(" 220") && o.Number(n.y, coord) &&
                     o.Line(" 230") && o.Number(n.z, coord);
            ok = ok && point(" 10", " 20", " 30", centre) && o.Line(" 40") && o.Number(arc->Radius * factor, coord);
            if (ok && !circle)
                ok = o.Line(" 50") && o.Number(startDeg, angle) && o.Line(" 51") && o.Number(endDeg, angle);
        } else {
            ok = o.Line("  0") && o.Line("POINT") && o.Line("  8") && o.Line("0") &&
                 point(" 10", " 20", " 30", list.GetPoint());
        }
        return ok;
    });
    if (!ok) return 0;
    return o.Line("  0") && o.Line("ENDSEC") && o.Line("  0") && o.Put("EOF") && o.Finish() ? 1 : 0;
}

}  // namespace cadwriter
