#include "exchange/cadwriter/CamPartLoader.h"

#include <cmath>

#include "exchange/outwriter/CamPartLoader.h"
#include "lib/importgeom/GeomList.h"
#include "platform/core/Module.h"
#include "platform/core/Paths.h"

namespace cadwriter {

// The walk's segments, as it computed them; the arcs it fits through three
// points are worked out here.
class RingStore : public outwriter::SegmentStore {
public:
    explicit RingStore(CamPartLoader& l) : l_(l) {}
    void Line(double x1, double y1, double x2, double y2, std::int32_t flag) override {
        l_.ring_.Append(cadwriter::Line2d(Point2d(x1, y1), Point2d(x2, y2)));
        l_.flags_.push_back(flag);
    }
    void Arc(double cx, double cy, double r, double start, double sweep) override {
        l_.ring_.Append(cadwriter::Arc2d(Point2d(cx, cy), r, start, sweep));
        l_.flags_.push_back(0);
    }
    std::int32_t Count() const override { return l_.ring_.Count(); }
    // The kernel's arc through three points: the centre solved
    // relative to the first point, the middle point choosing the sense;
    // points in a line (determinant below the squared coordinate
    // tolerance) leave the default arc about the origin.
    bool ArcThrough(float x1, float y1, float x2, float y2, float x3, float y3, double out[5]) override {
        double cx = 0, cy = 0, r = 0, start = -kPi, sweep = kTwoPi;
        const double X1 = x1, Y1 = y1, X2 = x2, Y2 = y2, X3 = x3, Y3 = y3;
        if (!(std::fabs((Y1 - Y2) * (X1 - X3) - (X1 - X2) * (Y1 - Y3)) < ExportPolicy::KernelCoordSq())) {
            const double u2 = X2 - X1, v2 = Y2 - Y1, u3 = X3 - X1, v3 = Y3 - Y1;
            const double b2 = u2 * u2 + v2 * v2, b3 = u3 * u3 + v3 * v3;
            const double d = 2.0 * (u2 * v3 - v2 * u3);
            const double ux = (v3 * b2 - v2 * b3) / d, uy = (u2 * b3 - u3 * b2) / d;
            cx = X1 + ux, cy = Y1 + uy;
            r = std::sqrt(ux * ux + uy * uy);
            auto angleOf = [&](double x, double y) {
                double a = std::atan2(y - cy, x - cx);
                if (a < 0.0) a = a + kTwoPi;
                return a;
            };
            const double a1 = angleOf(X1, Y1), a2 = angleOf(X2, Y2), a3 = angleOf(X3, Y3);
            auto sign = [](double v) { return v < 0.0 ? -1 : 1; };
            if (sign(a3 - a2) == sign(a2 - a1))
                sweep = a3 - a1;
            else if (a3 > a1)
                sweep = a3 - kTwoPi - a1;
            else
                sweep = a3 + kTwoPi - a1;
            start = a1;
        }
        const double v[5] = {cx, cy, r, start, sweep};
        for (int i = 0; i < 5; ++i) out[i] = v[i];
        return true;
    }

private:
    CamPartLoader& l_;
};

std::filesystem::path OwnModuleFolder() {
    char buf[4096];
    if (win::GetModuleFileName(plat::ThisModule(), buf, sizeof buf) == 0) return plat::ExecutableFolder();
    return std::filesystem::path(buf).parent_path();
}

CamPartLoader::CamPartLoader(std::string path, GeomList& target, int inch)
    : path_(std::move(path)), target_(target), inch_(inch), downgradeFolder_(OwnModuleFolder()) {}

int CamPartLoader::Read(int* status) {
    if (status) *status = 0;
    ring_.Clear();
    flags_.clear();
    // The walk needs a list of its own type only for its signature: every
    // segment goes to the ring.
    imp::GeomList unused;
    outwriter::CamPartLoader walk(path_, unused, inch_);
    RingStore store(*this);
    walk.SetSegmentStore(&store);
    walk.SetRules(outwriter::LoaderRules{true, true});
    walk.SetDowngradeFolder(downgradeFolder_);
    if (mostSegments_ > 0 && mostWork_ > 0) walk.SetLimits(mostSegments_, mostWork_);
    int code = 0;
    const int ok = walk.Load(&code);
    message_ = walk.Message();
    note_ = walk.LeftOutNote();
    cutNote_ = walk.CutNote();
    if (status) *status = code;
    return ok;
}

void CamPartLoader::ToGeomList() {
    if (ring_.Count() == 0) return;
    ring_.First();
    std::size_t number = 0;
    while (auto seg = ring_.Next()) {
        const int style = flags_[number++] != 0 ? 2 : 1;
        const Point2d a = seg->StartPoint();
        if (seg->Type() == floatgeom::kSeg2dLine) {
            const Point2d b = seg->EndPoint();
            // Only a line of no length is a point: a short one (a tenth of
            // a thousandth) is drawn.
            if (a.x == b.x && a.y == b.y) {
                target_.AddPoint(Point3d(a.x, a.y, 0), 3, 1, 0);
                continue;
            }
            GeomElem e(a.x, a.y, 0, b.x, b.y, 0);
            e.Set(0.0f, style, 1, 1.0f, nullptr);
            target_.AddLine(e, floatgeom::CHAIN_SINGLE);
            continue;
        }
        const auto* arc = static_cast<const Arc2d*>(seg.get());
        const Point2d c = arc->Loc();
        if (a.x == c.x && a.y == c.y) continue;  // no radius: no curve
        const std::uint32_t attr = target_.SetAttributes(0.0f, style, 1);
        target_.AddPoint(Point3d(a.x, a.y, 0), 0, 0, attr);
        GeomList::Record v;
        v.AssignV(Vector3d(0, 0, arc->MoveAng()), 0);
        target_.AddVRecord(v);
        target_.AddPoint(Point3d(c.x, c.y, 0), 2, 1, 0);
    }
}

}  // namespace cadwriter
