// FlatPrtWriter: the binary CAD/CAM part file (.prt, version word 3) of a
// flat pattern: the header with the outer extent, one record per line and
// arc, one per hole it recognises as a standard figure (circle, rectangle,
// obround and curved slots, rounds with one or two flats), the zero end
// mark, and the record count with two weighted sums at byte 74. Positions
// are written relative to the origin (the lower-left corner of the extent).
//
// The writer works on a stream its caller opened in binary mode and seeks
// only to the counts; every write is checked and a short one fails the
// operation at once.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "apps/partbridge/FlatGeometry.h"

namespace partbridge {

// One closed loop of the flat pattern: its kind (0 outer contour, other
// values holes) and its segments in order.
struct FlatLoop {
    int kind = 0;
    FlatSegs segs;
};

class FlatPrtWriter {
public:
    FlatPrtWriter(double originX, double originY) : originX_(originX), originY_(originY) {}

    // Bytes 0 to 73. 1, or 0 for a missing file or a short write.
    int WriteHeader(std::FILE* f, double width, double height);
    // Record count, third sum and second sum (low 16 bits each) at byte 74.
    int WriteCounts(std::FILE* f);
    int WriteEnd(std::FILE* f);
    // Arcs as kind 5, lines as kind 4 (flag 0x0040 when construction). 0 on
    // a failed write or when the ring holds no line and no arc.
    int WriteRing(std::FILE* f, const FlatSegs& ring, bool construction);
    // Each loop (only holes when holesOnly) as a figure where it is one,
    // else segment by segment. 1 for none; 0 on a failed write.
    int WriteHoles(std::FILE* f, const std::vector<const FlatLoop*>& holes, FlatSegs& construction,
                   FlatSegs& boundary, bool holesOnly);
    // Arcs as kind 5; lines lying on a boundary line (joined into it when
    // they continue it) or on a construction line are left out. 1, or -1 on
    // a failed write.
    int WriteHoleSegments(std::FILE* f, const FlatLoop& loop, FlatSegs& construction, FlatSegs& boundary);
    // The record kind written for a loop of two or four segments, 0 when it
    // is no figure, -1 on a failed write.
    int MatchFigure(std::FILE* f, const FlatLoop& loop);
    // 1 when the line lies on a segment of the ring; with join, a parallel
    // ring line sharing an end point is extended over the line (1 too).
    static int LineInRing(FlatSegs& ring, const Line2d& line, bool join);

    std::uint32_t Count() const { return count_; }
    std::uint32_t SecondSum() const { return second_; }
    std::uint32_t ThirdSum() const { return third_; }

private:
    bool Record(std::FILE* f, int kind, std::uint16_t flags, std::initializer_list<double> values);
    void Weigh(std::uint32_t second, std::uint32_t third) {
        ++count_;
        second_ += second;
        third_ += third;
    }
    int WriteLine(std::FILE* f, const Line2d& l, bool construction);
    int WriteArc(std::FILE* f, const Arc2d& a);
    int WriteSingleFlat(std::FILE* f, const Arc2d& a, const Line2d& l);
    int WriteRectangle(std::FILE* f, const FlatLoop& loop);
    int WriteArcSlot(std::FILE* f, const FlatLoop& loop);
    int WriteSlot(std::FILE* f, const Arc2d& a1, const Line2d& l1, const Arc2d& a2, const Line2d& l2);

    std::uint32_t count_ = 0;
    std::uint32_t second_ = 0;
    std::uint32_t third_ = 0;
    double originX_;
    double originY_;
};

}  // namespace partbridge
