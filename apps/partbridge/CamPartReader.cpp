/*
 * Reads a part file into a ring of 2D lines and arcs, with a parallel list that marks dashed
 * lines. Read loads the bytes, converts newer layouts through a temporary file, then takes the
 * records in turn: ReadRecord decodes one, and AddRecord draws it or hands it to Group or Pattern,
 * which read the records that follow and call AddRecord again. They share the position pos_ and
 * the count remaining_, and must leave both just behind what they used. A failure travels up as 0
 * or false, and Read then empties the picture.
 */
#include "apps/partbridge/CamPartReader.h"

#include <cmath>
#include <cstring>

#include "exchange/outwriter/CamPartLoader.h"
#include "exchange/outwriter/CamPartShapes.h"
#include "lib/geometry/Arc2d.h"
#include "lib/geometry/Line2d.h"
#include "lib/importgeom/GeomList.h"
#include "lib/prtfile/CamPartFile.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"

namespace partbridge {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Bytes that follow the 17-byte record head, a multiple of 4 because ReadRecord takes them as
// floats: kind 5 has 20, so p[0] to p[4]. Kind 7 needs the most, nine floats. An unlisted kind has
// none, so the next head is expected directly behind it.
int PayloadBytes(int kind) {
    switch (kind) {
        case 1: return 4;
        case 2: case 4: case 9: case 20: case 25: return 16;
        case 3: case 6: case 10: case 14: case 15: case 16: case 21: return 12;
        case 5: case 11: return 20;
        case 7: return 36;
        case 8: return 28;
        case 12: case 13: return 24;
        default: return 0;
    }
}

std::int16_t I16(const std::uint8_t* b) { return static_cast<std::int16_t>(b[0] | (b[1] << 8)); }

// Builds the bits from little-endian bytes, so alignment and host byte order do not matter: 00 00
// 80 3F gives 1.0.
float F32(const std::uint8_t* b) {
    std::uint32_t u = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                      (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Kinds that read further records while being drawn; Pattern must rewind before placing one again.
bool IsPatternOrGroup(int kind) { return kind == 7 || (kind >= 10 && kind <= 13); }

}  // namespace

// Figures go through the shared shape handlers; their lines are never dashed.
class RingSink : public outwriter::SegmentSink {
public:
    explicit RingSink(CamPartReader& r) : r_(r) {}
    bool Line(double x1, double y1, double x2, double y2) override { return r_.AddLine(x1, y1, x2, y2, 0); }
    bool Arc(double cx, double cy, double r, double start, double sweep) override {
        return r_.AddArc(cx, cy, r, start, sweep);
    }

private:
    CamPartReader& r_;
};

CamPartReader::CamPartReader(viewkit::Seg2dRing& ring) : ring_(ring), downgradeFolder_(plat::ExecutableFolder()) {}

// Positions count from 1. One outside the list gives 0, the same as a line that is not dashed.
int CamPartReader::LineType(std::int32_t position) const {
    if (position < 1 || static_cast<std::size_t>(position) > lineTypes_.size()) return 0;
    return lineTypes_[static_cast<std::size_t>(position) - 1];
}

int CamPartReader::ToggleLineType(std::int32_t position) {
    if (position < 1 || static_cast<std::size_t>(position) > lineTypes_.size()) return 0;
    std::int32_t& e = lineTypes_[static_cast<std::size_t>(position) - 1];
    e = e == 0 ? 1 : 0;
    return e;
}

// Keeps the first reason and always returns false, so callers can return its result directly.
bool CamPartReader::Damaged(const std::string& why) {
    if (!damaged_) why_ = path_ + ": damaged (" + why + ")";
    damaged_ = true;
    return false;
}

// Tested before a count is cast to an integer, because casting NaN or a value too large for the
// type is undefined in C++. Zero passes.
bool CamPartReader::CountOk(float v, const char* what) {
    if (std::isfinite(v) && v >= 0.0f && v <= kMostCount) return true;
    return Damaged(std::string(what) + " out of range at byte " + std::to_string(pos_));
}

// The limit is tested before anything changes, and the list then grows to the ring's count, so
// entry i - 1 belongs to ring position i.
bool CamPartReader::AddLine(double x1, double y1, double x2, double y2, int dashed) {
    if (ring_.Count() >= most_) return Damaged("more than " + std::to_string(most_) + " segments");
    ring_.Append(Line2d(Point2d(x1, y1), Point2d(x2, y2)));
    lineTypes_.resize(static_cast<std::size_t>(ring_.Count()), 0);
    lineTypes_.back() = dashed;
    return true;
}

bool CamPartReader::AddArc(double cx, double cy, double r, double start, double sweep) {
    if (ring_.Count() >= most_) return Damaged("more than " + std::to_string(most_) + " segments");
    ring_.Append(Arc2d(Point2d(cx, cy), r, start, sweep));
    lineTypes_.resize(static_cast<std::size_t>(ring_.Count()), 0);
    return true;
}

// Returns 1 with the picture in the ring, or 0 with the ring empty. code is set when the file or
// its conversion fails, the version is not accepted or the part is damaged; for a file that is too
// short or ends early it keeps the caller's value and why_ tells the reason.
int CamPartReader::Read(int& code) {
    ring_.RemoveAll();
    lineTypes_.clear();
    bytes_.clear();
    pos_ = 0;
    reads_ = 0;
    placements_ = 0;
    damaged_ = false;
    why_.clear();
    std::string err;
    if (!plat::ReadFileBytes(plat::MapPath(path_), bytes_, &err, prt::kMaxPartFileBytes)) {
        code = kCannotOpen;
        why_ = path_ + ": cannot be opened (" + err + ")";
        return 0;
    }
    if (bytes_.size() < 2) {
        why_ = path_ + ": too short";
        return 0;
    }
    int version = I16(bytes_.data());
    if (version >= 52) {
        char temp[1100];
        const std::string folder = plat::TempFolder().string();
        if (win::GetTempFileName(folder.c_str(), "partfetch.twu", 0, temp, sizeof temp) == 0) {
            code = kCannotOpen;
            why_ = path_ + ": no temporary file in " + folder;
            return 0;
        }
        imp::GeomList unused;
        outwriter::CamPartLoader downgrade(path_, unused, 0);
        downgrade.SetDowngradeFolder(downgradeFolder_);
        const int ok = downgrade.ConvertNewLayout(plat::MapPath(path_).string(), temp);
        bytes_.clear();
        const bool read = ok != 0 && plat::ReadFileBytes(temp, bytes_, &err, prt::kMaxPartFileBytes);
        // The temporary file is removed before the result is judged, so it goes on failure too;
        // with ec given, a failed removal does not throw.
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        if (!read) {
            code = kCannotOpen;
            why_ = ok == 0 ? downgrade.Message() : path_ + ": the converted part cannot be read";
            return 0;
        }
        if (bytes_.size() < 2) {
            why_ = path_ + ": the converted part is too short";
            return 0;
        }
        version = I16(bytes_.data());
    }
    if (version != 2 && version != 3) {
        code = kWrongVersion;
        why_ = path_ + ": version " + std::to_string(version);
        return 0;
    }
    if (bytes_.size() < 80) {
        why_ = path_ + ": short header";
        return 0;
    }
    // The header takes 80 bytes, with the signed record count at 74. A count of zero or less reads
    // nothing and succeeds with an empty ring.
    remaining_ = I16(bytes_.data() + 74);
    pos_ = 80;
    int result = 1;
    while (remaining_ > 0) {
        Rec r;
        if (!ReadRecord(r)) {
            result = 0;
            break;
        }
        if (r.kind == 17) continue;
        // A top-level group adds no offset, so its members keep their own coordinates.
        if (r.kind == 7) r.x = r.y = 0;
        result = AddRecord(r, r.x, r.y, false, 0);
        if (result == 0) break;
    }
    if (damaged_) code = kCannotOpen;
    if (result == 0) {
        if (why_.empty()) why_ = path_ + ": ends inside its records";
        ring_.RemoveAll();
        lineTypes_.clear();
    }
    return result;
}

bool CamPartReader::ReadRecord(Rec& r) {
    --remaining_;
    // Patterns read their elements again: the records read are bounded like
    // the segments, so a part of repeats of repeats is refused at once.
    if (++reads_ > most_) return Damaged("more than " + std::to_string(most_) + " records to read");
    // pos_ never passes the end, so the subtraction cannot wrap. Running out here sets no reason;
    // Read supplies it.
    if (bytes_.size() - pos_ < 17) return false;
    const std::uint8_t* b = bytes_.data() + pos_;
    r.kind = b[0];
    r.flags = static_cast<std::uint16_t>(b[7] | (b[8] << 8));
    r.x = F32(b + 9);
    r.y = F32(b + 13);
    pos_ += 17;
    if (r.kind == 17) return true;
    // A cut payload is read as zeros; the next record's read finds the end.
    const std::size_t n = static_cast<std::size_t>(PayloadBytes(r.kind));
    for (std::size_t i = 0; i < n / 4; ++i) {
        if (bytes_.size() - pos_ >= 4) {
            r.p[i] = F32(bytes_.data() + pos_);
            pos_ += 4;
        } else {
            pos_ = bytes_.size();
        }
    }
    return true;
}

// x and y stand in for the record's own position, so that groups and patterns can place it
// elsewhere. Returns 1 to go on and 0 to stop; a record with the skip flag or an unknown kind
// draws nothing and gives 1.
int CamPartReader::AddRecord(const Rec& r, float x, float y, bool turn, float angle) {
    if (r.flags & outwriter::kFlagSkip) return 1;
    RingSink sink(*this);
    const outwriter::ShapeArgs a{x, y, r.p, r.flags, turn, angle};
    bool ok = true;
    switch (r.kind) {
        case 1: ok = outwriter::AddCircleRecord(sink, a); break;
        case 2: ok = outwriter::AddArcSlot(sink, a); break;
        case 3: ok = outwriter::AddRectangle(sink, a); break;
        // p[0] and p[1] are offsets from the start point. This goes straight to AddLine because
        // RingSink would lose the dashed mark.
        case 4: ok = AddLine(x, y, x + r.p[0], y + r.p[1], (r.flags & outwriter::kFlagMarkedLine) ? 1 : 0); break;
        case 5: ok = outwriter::AddArcRecord(sink, a); break;
        case 6: ok = outwriter::AddObround(sink, a); break;
        case 7:
            if (!CountOk(r.p[1], "group count")) return 0;
            return Group(x, y, r.p[1]);
        case 8: ok = outwriter::AddCorner(sink, a); break;
        case 9: ok = outwriter::AddVee(sink, a); break;
        case 10: case 11: case 12: case 13: {
            // A copy moved to the given place, so a pattern inside a group or another pattern
            // starts from there.
            Rec pat = r;
            pat.x = x;
            pat.y = y;
            return Pattern(pat);
        }
        case 14: ok = outwriter::AddCentredRectangle(sink, a); break;
        case 15: ok = outwriter::AddSingleD(sink, a); break;
        case 16: ok = outwriter::AddDoubleD(sink, a); break;
        case 20: ok = outwriter::AddRoundedRectangle(sink, a); break;
        case 21: ok = outwriter::AddTriangle(sink, a); break;
        case 25:
            if (!CountOk(r.p[3], "ellipse piece count")) return 0;
            if (r.p[3] < 1.0f) return 1;
            ok = outwriter::AddEllipse(sink, a);
            break;
        default: break;
    }
    // damaged_ is tested as well, so a refused segment stops the read whatever the shape handler
    // returned.
    return ok && !damaged_ ? 1 : 0;
}

// count covers the records read, including those used by nested groups and patterns. With
// remaining_ at 10 and a count of 3 it stops at 7; a pattern and its element use up two of the
// three.
int CamPartReader::Group(float gx, float gy, float count) {
    const std::int32_t stop = remaining_ - static_cast<std::int32_t>(count);
    int result = 1;
    while (result != 0 && remaining_ > stop) {
        Rec e;
        if (!ReadRecord(e)) return 0;
        if (e.kind == 17) continue;
        result = AddRecord(e, e.x + gx, e.y + gy, false, 0);
    }
    return result;
}

// Reads the one element behind the pattern record and places it repeatedly: in a row (10), a
// turned grid (11), around a full circle (12) or along an arc with a given step (13).
int CamPartReader::Pattern(const Rec& pat) {
    const float* p = pat.p;
    const int kind = pat.kind;
    Rec e;
    if (!ReadRecord(e)) return 0;
    if (e.kind == 17) return 1;
    const bool nested = IsPatternOrGroup(e.kind);
    const std::size_t back = pos_;
    const std::int32_t remainingBack = remaining_;
    const float x = pat.x, y = pat.y;

    const float countValue = kind == 13 ? p[3] : p[2];
    if (!CountOk(countValue, "pattern count")) return 0;
    if (kind == 11 && !CountOk(p[3], "pattern count")) return 0;
    const int n = static_cast<int>(countValue);
    const int ny = kind == 11 ? static_cast<int>(p[3]) : 1;
    const bool turnable = (kind == 12 || kind == 13) && p[5] == 1.0f;
    // Kind 12 divides the full turn by the count: 4 gives steps of about 1.5708. A count of zero
    // is allowed, hence the guard against dividing by it.
    const double step = kind == 12 ? (n > 0 ? kTwoPi / n : 0.0) : kind == 13 ? p[2] : 0.0;

    // Every placement but the last reads a nested element's records again.
    const long total = static_cast<long>(n) * ny;
    long done = 0;
    auto place = [&](float px, float py, int i) {
        ++done;
        // Counted over the whole part. An element that draws nothing adds no segments, so the
        // segment limit alone would not bound these loops.
        if (++placements_ > kMostPlacements)
            return static_cast<int>(
                Damaged("more than " + std::to_string(kMostPlacements) + " pattern placements"));
        bool turn = false;
        float angle = 0;
        // The element's own angle is p[1] or p[2] by kind, and the step is added to it: own angle
        // 0.5 at i = 1 with step 1.5708 gives 2.0708. At i = 0 it is unchanged.
        if (turnable) {
            if (e.kind == 2 || e.kind == 5) {
                turn = true;
                angle = static_cast<float>(i * step + e.p[1]);
            } else if (e.kind == 6 || e.kind == 14 || e.kind == 15 || e.kind == 16 || e.kind == 20 ||
                       e.kind == 21 || e.kind == 25) {
                turn = true;
                angle = static_cast<float>(i * step + e.p[2]);
            }
        }
        int res;
        // Group adds an offset to its members, so the position is turned into one: from the
        // pattern's origin for rows and grids, from the group's own point on circles. With px 5
        // and e.x 2, a member at 3 lands at 6.
        if (e.kind == 7) {
            float gx = px, gy = py;
            if (kind == 11) gx -= x, gy -= y;
            if (kind == 12 || kind == 13) gx -= e.x, gy -= e.y;
            if (kind == 10) gx = px - x, gy = py - y;
            res = AddRecord(e, gx, gy, false, 0);
        } else {
            res = AddRecord(e, px, py, turn, angle);
        }
        // Rewinds to just behind the element's head for the next placement. The last one does not,
        // so its records are passed and leave remaining_ once; reads_ still counts each repeat.
        if (nested && done < total && res != 0) {
            pos_ = back;
            remaining_ = remainingBack;
        }
        return res;
    };

    int result = 1;
    if (kind == 10) {
        for (int i = 0; i < n && result != 0; ++i) result = place(x + i * p[0], y + i * p[1], i);
    } else if (kind == 11) {
        // The grid is turned by p[4] about the pattern's position: with spacings 2 and 1 and a
        // quarter turn, i = 1, j = 1 lands at x - 1, y + 2.
        const double c = std::cos(p[4]), s = std::sin(p[4]);
        for (int i = 0; i < n && result != 0; ++i)
            for (int j = 0; j < ny && result == 1; ++j) {
                const double u = i * p[0], v = j * p[1];
                result = place(static_cast<float>(x + u * c - v * s), static_cast<float>(y + u * s + v * c), i);
            }
    } else {
        // p[0] is the radius and p[1] the start angle: radius 10, start 0 and four placements put
        // i = 1 at x, y + 10.
        for (int i = 0; i < n && result != 0; ++i) {
            const double t = p[1] + i * step;
            result = place(static_cast<float>(x + p[0] * std::cos(t)), static_cast<float>(y + p[0] * std::sin(t)), i);
        }
    }
    return damaged_ ? 0 : result;
}

}  // namespace partbridge
