// The wireframe text writer.
#include "apps/import/readers/ImpOut.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <vector>

#include "apps/import/readers/ImpLayerMap.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpError.h"
#include "platform/core/AtomicFile.h"

namespace imp {

namespace {

void Append(std::string& s, double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    s.push_back(' ');
    s.append(buf, r.ptr);
}

struct Element {
    bool arc;
    Point3d a;     // line start, arc centre
    Vector3d v;    // line displacement, arc normal
    Vector3d sv;   // arc start vector
    double radius, sweep;
};

}  // namespace

std::string FormatLineRecord(int type, const Point3d& start, const Vector3d& d) {
    std::string s = std::to_string(type);
    for (double v : {start.x(), start.y(), start.z(), d.x(), d.y(), d.z()}) Append(s, v);
    s.push_back('\n');
    return s;
}

std::string FormatArcRecord(int type, const Point3d& c, const Vector3d& n, const Vector3d& sv, double radius,
                            double sweep) {
    std::string s = std::to_string(type);
    for (double v : {c.x(), c.y(), c.z(), n.x(), n.y(), n.z(), sv.x(), sv.y(), sv.z(), radius, sweep}) Append(s, v);
    s.push_back('\n');
    return s;
}

ImpOut::ImpOut(std::string path, int mode, int grouping) : path_(std::move(path)), mode_(mode), grouping_(grouping) {}

void ImpOut::SetResult(const ImpResult& result) {
    result_ = result;
    // Every unit of the drawing reaches inches; a units word not set yet is
    // taken as inches already.
    const int from = (result.units >= 0 && result.units < kUnitCount) ? result.units : 0;
    conversion_.Set(from, 0);
}

std::string ImpOut::WriteText() {
    std::string out;
    GeomList* list = result_.geometry;
    if (!list || list->GetCount() == 0) return out;
    const double fullTurn = 2.0 * std::numbers::pi - AngleTolerance();
    std::vector<Element> chain;
    auto flush = [&] {
        const std::size_t n = chain.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Element& e = chain[i];
            // 0 alone, 1 first, 2 inside, 3 last.
            const int role = n == 1 ? 0 : (i == 0 ? 1 : (i + 1 == n ? 3 : 2));
            if (!e.arc) {
                static const int kLine[] = {1, 3, 4, 5};
                out += FormatLineRecord(kLine[role], e.a, e.v);
            } else if (e.sweep < fullTurn) {
                static const int kArc[] = {2, 6, 7, 8};
                out += FormatArcRecord(kArc[role], e.a, e.v, e.sv, e.radius, e.sweep);
            } else {
                // Two half turns; inside a chain both halves keep it whole.
                static const int kFirstHalf[] = {2, 6, 7, 7};
                static const int kSecondHalf[] = {2, 7, 7, 8};
                out += FormatArcRecord(kFirstHalf[role], e.a, e.v, e.sv, e.radius, std::numbers::pi);
                out += FormatArcRecord(kSecondHalf[role], e.a, e.v, -e.sv, e.radius, std::numbers::pi);
                ++records_;
            }
            ++records_;
        }
        chain.clear();
    };
    list->Rewind();
    for (int k = list->NextElement(0); k != GDONE; k = list->NextElement(0)) {
        if (k != GLINE && k != GARC) continue;
        const int code = list->ChainPosition();
        if (code == CHAIN_FIRST) flush();
        const bool on = !result_.layers || result_.layers->IsOn(static_cast<std::uint32_t>(list->GetL()));
        if (k == GLINE) {
            std::unique_ptr<Line3d> line(list->MakeLine3d());
            Point3d s = line->StartPoint();
            Vector3d d = line->Vect();
            conversion_.ConvertPoint(s);
            conversion_.ConvertPoint(d);
            if (on && !(d.x() == 0.0 && d.y() == 0.0 && d.z() == 0.0)) chain.push_back({false, s, d, {}, 0, 0});
        } else {
            std::unique_ptr<Arc3d> arc(list->MakeArc3d());
            Point3d c = arc->Loc();
            Vector3d sv = arc->StartVect();
            conversion_.ConvertPoint(c);
            conversion_.ConvertPoint(sv);
            Vector3d n = arc->Normal();
            n.Normalize();
            double sweep = arc->Angle();
            if (sweep < 0.0) {
                n = -n;
                sweep = -sweep;
            }
            if (on) chain.push_back({true, c, n, sv, conversion_.Apply(arc->Radius()), sweep});
        }
        if (code == CHAIN_LAST || code == CHAIN_SINGLE) flush();
    }
    flush();
    return out;
}

std::string ImpOut::Write(int /*placeAtOrigin*/) {
    if (mode_ == kNone) return {};
    error_ = 0;
    records_ = 0;
    if (mode_ != kText) {
        // The binary import file is written by the 2-D writer.
        error_ = 3;
        return ImpError("ImpOut", error_).Text();
    }
    const std::string text = WriteText();
    std::error_code ec;
    const std::filesystem::path target(path_);
    // A file the user protected stays protected.
    if (std::filesystem::exists(target, ec) && ::access(target.c_str(), W_OK) != 0) error_ = 4;
    if (error_ == 0 && !plat::WriteFileAtomic(target, std::string_view(text))) error_ = 4;
    return error_ ? ImpError("ImpOut", error_).Text() : std::string();
}

}  // namespace imp
