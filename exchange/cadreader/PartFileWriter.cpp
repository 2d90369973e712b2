/*
 * Writes an imported drawing as a binary part: write_file first settles the drawing's frame and
 * size, then streams a header, 93-byte element records and a trailer through Bytes into an atomic
 * file. The elements come from the pattern recogniser in the stores given to SetModel, which has
 * to be called before write_file; without a recogniser the writer makes one of its own. Failed
 * block writes are remembered in Bytes and looked at once, just before the commit. The frame
 * change reaches shared data too: the recogniser, the spline list and the dimension list are moved
 * in place.
 */
#include "exchange/cadreader/PartFileWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "exchange/cadreader/Converter.h"
#include "exchange/cadreader/DrawPortLink.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"

namespace cadreader {

using namespace pattern_space;

namespace {

// The bytes of the file, handed to the file a block at a time so that a
// large part never sits in memory whole. Little-endian fields, copied whole
// (this build runs on little-endian machines only; the static assertion
// below keeps it so).
class Bytes {
public:
    // The spare 256 bytes let a field or record overshoot the block limit before the flush without
    // the buffer having to grow.
    explicit Bytes(plat::AtomicFile& file) : file_(file) { b_.reserve(kBlock + 256); }
    void U8(uint8_t v) { Put(&v, 1); }
    void U16(uint16_t v) { Put(&v, 2); }
    void U32(uint32_t v) { Put(&v, 4); }
    void F32(float f) { Put(&f, 4); }
    void F64(double d) { Put(&d, 8); }
    // Long runs are cut at the block size, so the buffer stays bounded whatever n is; an n of 0
    // adds nothing.
    void Zeros(size_t n) {
        while (n > 0) {
            size_t k = std::min(n, kBlock);
            b_.insert(b_.end(), k, 0);
            n -= k;
            Check();
        }
    }
    void Put(const void* p, size_t n) {
        size_t at = b_.size();
        b_.resize(at + n);
        std::memcpy(b_.data() + at, p, n);
        Check();
    }
    // False when any block could not be written.
    bool Finish() {
        Flush();
        return ok_;
    }

private:
    static constexpr size_t kBlock = size_t(1) << 20;
    void Check() {
        if (b_.size() >= kBlock) Flush();
    }
    void Flush() {
        // A failed write is only remembered and the buffer is emptied all the same, so callers
        // need no check per field; Finish reports it.
        if (!b_.empty() && !file_.Write(b_.data(), b_.size())) ok_ = false;
        b_.clear();
    }
    plat::AtomicFile& file_;
    std::vector<uint8_t> b_;
    bool ok_ = true;
};
static_assert(std::endian::native == std::endian::little, "the part file is little-endian");

// One element record of 93 bytes, put together whole and added at once.
void Record(Bytes& o, uint8_t kind, uint32_t flags, const ComparablePoint2d& at, const float (&p)[9]) {
    // Bytes not set below stay zero: 1 to 4, 61 to 64 and 69 to 92. The fields sit at unaligned
    // offsets, hence the memcpy.
    uint8_t r[93] = {};
    auto put = [&r](size_t offset, const void* v, size_t n) { std::memcpy(r + offset, v, n); };
    const uint32_t nine = 9, none = 0xFFFFFFFFu, two = 2;
    r[0] = kind;
    put(5, &flags, 4);
    put(9, &at.x, 4), put(13, &at.y, 4);
    put(17, &nine, 4);
    put(21, p, 36);
    put(57, &none, 4);
    put(65, &two, 4);
    o.Put(r, sizeof r);
}

}  // namespace

PartFileWriter::PartFileWriter(std::string path, int32_t value1, int32_t value2, int32_t option)
    : path_(std::move(path)), values_{value1, value2, option} {}

void PartFileWriter::ComputeExtents() {
    if (!stores_.patterns) {
        ownPatterns_ = std::make_unique<PatternRecogniser>();
        stores_.patterns = ownPatterns_.get();
    }
    PatternRecogniser& rec = *stores_.patterns;
    if (stores_.geometry) stores_.geometry->AppendTo(rec);
    rec.JoinRectangleEdges();
    if (stores_.geometry) {
        // The corner is read before the move and reused for splines and dimensions, so all shift
        // alike: corners (10, -5) and (110, 45) become (0, 0) and (100, 50), which gives width 100
        // and height 50.
        ComparablePoint2d min = rec.MinCorner();
        rec.Translate(-min.x, -min.y);
        DrawPortLink& dp = DrawPort();
        CPatternCollectionList* splines = nullptr;
        if (dp.Loaded() && dp.getSplineList(&splines) && splines) {
            for (CPatternCollection& pc : *splines)
                for (DrawLine& l : pc.lines) {
                    l.x = static_cast<float>(l.x) - min.x;
                    l.y = static_cast<float>(l.y) - min.y;
                }
        }
        DimensionList().Transform(Vector2{-min.x, -min.y});
    }
    ComparablePoint2d max = rec.MaxCorner();
    width_ = max.x;
    height_ = max.y;
}

bool PartFileWriter::write_file() {
    // The move comes before the open, so a failed open still leaves the stores in the new frame.
    ComputeExtents();
    const PatternRecogniser& rec = *stores_.patterns;
    // The count goes out ahead of the records and later sizes a block of its own, so the six loops
    // have to write exactly n records.
    const uint32_t n = static_cast<uint32_t>(rec.Count());
    plat::AtomicFile file(plat::MapPath(path_));
    if (!file.Open()) return false;
    Bytes o(file);
    // The header takes 101 bytes, so record i, counted from 0, starts at byte 101 + 93 * i.
    o.U16(80);
    o.F32(width_), o.F32(height_);
    o.Zeros(63);
    o.U32(1), o.U32(1), o.F32(0), o.U32(11), o.U32(0xFFFFFFFFu), o.U32(1), o.U32(n);

    rec.Points().ForEach([&](const pattern_point& p) {
        float v[9] = {};
        Record(o, 17, p.kind == 1 ? 0x40u : 0u, p.point, v);
    });
    rec.Lines().ForEach([&](const pattern_line& l) {
        float v[9] = {l.dx, l.dy, 0, 0};
        uint32_t flags = l.kind == 1 ? 0x40u : 0u;
        // Attributes fill the five value slots that a plain line leaves at zero; the extra flag
        // bit tells the two apart.
        if (l.attributes.present) {
            flags |= 0x10000000u;
            v[4] = l.attributes.values[0], v[5] = l.attributes.values[1], v[6] = l.attributes.values[2];
            v[7] = static_cast<float>(l.attributes.number), v[8] = static_cast<float>(l.attributes.flag);
        }
        Record(o, 4, flags, l.start, v);
    });
    rec.Arcs().ForEach([&](const pattern_arc& a) {
        float v[9] = {a.radius, a.start, a.sweep, 0};
        Record(o, 5, a.kind == 1 ? 0x40u : 0u, a.centre, v);
    });
    rec.Circles().ForEach([&](const pattern_circle& c) {
        float v[9] = {c.radius};
        Record(o, 1, c.kind == 1 ? 0x40u : 0u, c.centre, v);
    });
    rec.Rectangles().ForEach([&](const pattern_rectangle& r) {
        float v[9] = {r.width, r.height, r.angle, 0};
        Record(o, 3, r.kind == 1 ? 0x40u : 0u, r.corner, v);
    });
    rec.Ellipses().ForEach([&](const pattern_ellipse& e) {
        float v[9] = {e.axis1, e.axis2, e.angle, static_cast<float>(e.segments)};
        Record(o, 25, e.kind == 1 ? 0x40u : 0u, e.centre, v);
    });

    o.U32(0);
    o.Zeros(256);
    o.U8(0), o.U8(1);
    o.Zeros(499);
    o.Zeros(12);
    o.U32(0), o.U32(1), o.U32(1);
    o.F32(0), o.F32(0);
    o.F32(0), o.F32(0), o.F32(1), o.F32(0);  // placement frame: origin, x direction
    o.Zeros(8);
    o.Zeros(12);
    o.U8(0);
    o.Zeros(20);
    o.Zeros(1045);
    o.U32(0xFFFFFFFFu), o.U32(2), o.U32(0);
    // Four zero bytes per element, the one part of the trailer whose length varies: 12 bytes for n
    // = 3.
    o.Zeros(4 * static_cast<size_t>(n));
    o.U32(0);
    o.F64(0);
    o.U32(1), o.U32(0);
    o.Zeros(256);

    // Nothing reaches the target unless every block was written.
    if (!o.Finish()) return false;
    return file.Commit();
}

}  // namespace cadreader
