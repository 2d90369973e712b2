// The two record kinds of a geometry list. A P record holds a point and a
// packed word: bit 0 T (1: a segment starts here, or nothing; 0: an arc),
// bits 1-2 S (0 first, 1 interior, 2 last point of a chain, 3 isolated
// point) and bits 3-31 the attribute number. A V record holds an arc's axis
// vector (its length is the swept angle) and a code in bits 0-7. Records
// live only in memory, so the attribute number keeps all 29 bits: a drawing
// with more than 8,191 attribute changes keeps every width, style and layer.
#pragma once

#include <cstdint>

#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"
#include "lib/importgeom/ImpTypes.h"

namespace imp {

struct GeomRecord {
    Real x = 0.0, y = 0.0, z = 0.0;
    std::uint32_t word = 0;

    static constexpr std::uint32_t kMaxAttribute = 0x1FFFFFFFu;

    int T() const { return static_cast<int>(word & 1u); }
    int S() const { return static_cast<int>((word >> 1) & 3u); }
    std::uint32_t Attribute() const { return word >> 3; }
    int Code() const { return static_cast<int>(word & 0xFFu); }

    void SetT(int t) { word = (word & ~1u) | (static_cast<std::uint32_t>(t) & 1u); }
    void SetS(int s) { word = (word & ~6u) | ((static_cast<std::uint32_t>(s) & 3u) << 1); }
    void SetAttribute(std::uint32_t n) { word = (word & 7u) | ((n & kMaxAttribute) << 3); }

    Point3d Point() const { return {x, y, z}; }
    Vector3d Vector() const { return {x, y, z}; }
    void SetPoint(const RealTriple& p) {
        x = p.x();
        y = p.y();
        z = p.z();
    }

    // P record of a point with S, T and an attribute number.
    void AssignP(const RealTriple& p, int s, int t, std::uint32_t attribute) {
        SetPoint(p);
        word = (static_cast<std::uint32_t>(t) & 1u) | ((static_cast<std::uint32_t>(s) & 3u) << 1) |
               ((attribute & kMaxAttribute) << 3);
    }
    // V record of a vector with a code byte.
    void AssignV(const RealTriple& v, int code) {
        SetPoint(v);
        word = static_cast<std::uint32_t>(code) & 0xFFu;
    }

    bool operator==(const GeomRecord& o) const { return x == o.x && y == o.y && z == o.z && word == o.word; }
};

struct GeomAttributes {
    Real width = 0.0;
    std::int32_t S = 1;
    std::int32_t L = 1;
};

}  // namespace imp
