// ImpOut: the writer of imported geometry. In text mode it writes the
// drawing held in a reader's geometry list as the wireframe text file
// (.imp): one record per element, lines as start and displacement, arcs as
// centre, normal, start vector, radius and sweep, all lengths in inches.
// Chains are written 3/6 first, 4/7 inside, 5/8 last (1/2 for a lone
// element) among the elements actually written, so a chain whose end
// elements are skipped (layer off, zero length) stays well-formed. A full
// circle is two half arcs. In binary mode it writes the binary import file:
// single-precision records relative to the drawing's lowest corner, in
// inches, a flat drawing grouped into punching figures when asked. Either
// file is written to a temporary and renamed: a failed write keeps the old
// file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/import/readers/Imptask.h"
#include "apps/import/readers/UnitConv.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"

namespace imp {

class GeomList;

// The record formats every writer of wireframe text uses ("%d" and
// "%.6lf" fields, C locale, LF line end).
std::string FormatLineRecord(int type, const Point3d& start, const Vector3d& displacement);
std::string FormatArcRecord(int type, const Point3d& centre, const Vector3d& normal, const Vector3d& startVector,
                            double radius, double sweep);

class ImpOut {
public:
    static constexpr int kText = 0, kBinary = 1, kNone = 2;

    ImpOut(std::string path, int mode, int grouping);

    // Copies the five words; lengths convert from the units word to inches.
    void SetResult(const ImpResult& result);
    // Empty on success, else the message of the error (code 4: the file
    // cannot be written).
    std::string Write(int placeAtOrigin = 1);
    int ErrorCode() const { return error_; }
    long RecordsWritten() const { return records_; }
    // The points on shown layers that the last wireframe text file could
    // not hold (it has records for lines and arcs only); 0 for the binary
    // file, which keeps them.
    long PointsLeftOut() const { return pointsLeftOut_; }

    // The counts of the binary import file written last.
    std::uint32_t IndexATotal() const { return indexA_; }
    std::uint32_t IndexBTotal() const { return indexB_; }

private:
    std::string WriteText();
    // The binary import file's bytes; figures when grouping a flat drawing.
    std::vector<std::uint8_t> WriteBinary(int placeAtOrigin);
    static bool Has3dPatterns(GeomList& list);

    std::string path_;
    int mode_;
    int grouping_;
    ImpResult result_;
    UnitConv conversion_{1, 1};
    int error_ = 0;
    long records_ = 0;
    long pointsLeftOut_ = 0;
    std::uint32_t indexA_ = 0, indexB_ = 0;
};

}  // namespace imp
