/*
 * Flattens the records of a part file into line and arc segments. Load reads the bytes, has a
 * newer layout converted, checks the version and parses the records; DispatchRecord then turns
 * them into segments, and is entered again through ReadGroup and Repeat for nested ones. Shape
 * functions reach AddLine and AddArc through LoaderSink, and those two scale, check and store.
 * pos_ and remaining_ form a shared read cursor that repeats wind back, while fatal_ ends the
 * loops. ToGeomList, run after Load, passes the ring's segments to the target list.
 */
#include "exchange/outwriter/CamPartLoader.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "exchange/outwriter/CamPartShapes.h"
#include "lib/geometry/Arc2d.h"
#include "lib/geometry/Arc3d.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/Line2d.h"
#include "lib/prtfile/CamPartFile.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Crt.h"
#include "platform/core/Module.h"
#include "platform/core/Paths.h"

namespace outwriter {

namespace {

constexpr double kInch = 25.4;

bool IsGroupOrRepeat(int kind) { return kind == 7 || (kind >= 10 && kind <= 13); }

// The record number at which a damaged file stops making sense, for the
// message: the first record that does not fit or has no known kind.
std::string DamageAt(const std::vector<std::uint8_t>& bytes, std::uint32_t count) {
    // The walk follows the file layout: a head of fixed size whose first byte is the kind, then a
    // payload whose size follows from the kind. An unknown kind has a negative size, and the walk
    // must end there because the place of the next record can't be worked out.
    std::size_t at = prt::kHeaderSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at >= bytes.size()) return "damaged at record " + std::to_string(i + 1) + " (the file ends)";
        const int size = prt::PayloadSize(bytes[at]);
        if (size < 0)
            return "damaged at record " + std::to_string(i + 1) + " (unknown record kind " +
                   std::to_string(static_cast<int>(static_cast<std::int8_t>(bytes[at]))) + ")";
        if (at + prt::kHeadSize + static_cast<std::size_t>(size) > bytes.size())
            return "damaged at record " + std::to_string(i + 1) + " (the file ends)";
        at += prt::kHeadSize + static_cast<std::size_t>(size);
    }
    // The records the count names are all there: what follows them is wrong.
    const std::string after = "damaged after record " + std::to_string(count);
    if (at + 2 > bytes.size()) return after + " (the end marker, a 0 word after the last record, is missing)";
    if ((bytes[at] | bytes[at + 1]) != 0)
        return after + " (no end marker after the last record: the file holds more than the record count says)";
    return after + " (bytes after the end marker)";
}

}  // namespace

// Lets the shape functions reach the loader's private AddLine and AddArc, so that inch scaling,
// finite checks and the segment limit apply to their output too. Lines sent this way carry flag 0;
// only a loose line record can be marked. An arc through three points is offered to the segment
// store first, which may compute it in its own precision.
class LoaderSink : public SegmentSink {
public:
    explicit LoaderSink(CamPartLoader& l) : l_(l) {}
    bool Line(double x1, double y1, double x2, double y2) override { return l_.AddLine(x1, y1, x2, y2, 0); }
    bool Arc(double cx, double cy, double r, double start, double sweep) override {
        return l_.AddArc(cx, cy, r, start, sweep);
    }
    bool ArcThrough(float x1, float y1, float x2, float y2, float x3, float y3) override {
        double a[5];
        if (l_.store_ && l_.store_->ArcThrough(x1, y1, x2, y2, x3, y3, a)) return l_.AddArc(a[0], a[1], a[2], a[3], a[4]);
        return SegmentSink::ArcThrough(x1, y1, x2, y2, x3, y3);
    }

private:
    CamPartLoader& l_;
};

CamPartLoader::CamPartLoader(std::string path, imp::GeomList& target, int inch)
    : path_(std::move(path)), target_(target), inch_(inch), downgradeFolder_(plat::ExecutableFolder()) {}

CamPartLoader::~CamPartLoader() { ring_.RemoveAll(); }

// The first reason stays in the message, because callers further up may fail again while the load
// unwinds. The false result lets a check end with a plain return of this call.
bool CamPartLoader::Fail(const std::string& why) {
    if (message_.empty()) message_ = path_ + ": " + why;
    fatal_ = true;
    return false;
}

// For faults found before any record is handled. Unlike Fail, it replaces the message and leaves
// fatal_ alone; the 0 it returns becomes the result of Load.
int CamPartLoader::Refuse(int code, const std::string& why, int* out) {
    if (out) *out = code;
    message_ = path_ + ": " + why;
    return 0;
}

int CamPartLoader::ConvertNewLayout(const std::string& source, const std::string& destination) {
    // Never by bare name: the current folder is wherever a file dialog went.
    const std::filesystem::path lib = downgradeFolder_ / plat::LibraryFileName("PartDowngrade.dll");
    win::HMODULE h = win::LoadLibrary(lib.string());
    if (h == nullptr) {
        message_ = path_ + ": a part of the newer layout needs the part converter, which is missing (" + lib.string() + ")";
        return 0;
    }
    using Convert = std::int16_t (*)(const char*, const char*);
    auto convert = plat::GetProc<Convert>(h, "ConvertPartFrom52To51");
    if (convert == nullptr) {
        win::FreeLibrary(h);
        message_ = path_ + ": the part converter is damaged (it has no ConvertPartFrom52To51)";
        return 0;
    }
    const int result = convert(source.c_str(), destination.c_str());
    win::FreeLibrary(h);
    if (result == 0) message_ = path_ + ": not a part file, or a part of a newer layout that could not be converted";
    return result;
}

int CamPartLoader::Load(int* code) {
    if (code) *code = 0;
    message_.clear();
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!plat::ReadFileBytes(plat::MapPath(path_), bytes, &why, prt::kMaxPartFileBytes))
        return Refuse(kLoadUnreadable, "cannot be read (" + why + ")", code);
    if (bytes.size() < 2) return Refuse(0, "not a part file (too short)", code);
    // The version is the first word, low byte first and signed: bytes 0x34 0x00 give 52, while
    // 0xFF 0xFF gives -1 and ends as an unsupported version.
    auto versionOf = [](const std::vector<std::uint8_t>& b) {
        return static_cast<std::int16_t>(b[0] | (b[1] << 8));
    };
    int version = versionOf(bytes);
    if (version >= 52) {
        // The converted copy is made exclusively in the temporary folder and
        // removed as soon as it has been read.
        char temp[1024];
        const std::string folder = plat::TempFolder().string();
        if (win::GetTempFileName(folder.c_str(), "exporter.twu", 0, temp, sizeof temp) == 0)
            return Refuse(kLoadUnreadable, "no temporary file for the conversion in " + folder, code);
        const int ok = ConvertNewLayout(plat::MapPath(path_).string(), temp);
        bytes.clear();
        const bool read = ok != 0 && plat::ReadFileBytes(temp, bytes, &why, prt::kMaxPartFileBytes);
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        // ConvertNewLayout has already set the message, which Refuse would overwrite, so only the
        // code is filled in here.
        if (ok == 0) {
            if (code) *code = kLoadUnreadable;
            return 0;
        }
        if (!read) return Refuse(kLoadUnreadable, "the converted part cannot be read (" + why + ")",
                                 code);
        if (bytes.size() < 2) return Refuse(0, "the converted part is not a part file", code);
        version = versionOf(bytes);
    }
    if (version == 5) return Refuse(kLoadVersion5, "made by an unsupported version (5) of the part store", code);
    // The importer's 2-D save looks like a part file but is none; no writer
    // reads it, so the message says what it is and what to export instead.
    if (version == kImportFileKind)
        return Refuse(kLoadUnsupported,
                      "unsupported version 31: this is the importer's binary import file (its 2-D save, or "
                      "import-drawing --binary), not a CAD/CAM part; the exporters take the drawing's wireframe "
                      "(.imp: the importer's 3-D save, or import-drawing without --binary)",
                      code);
    if (version != 2 && version != 3)
        return Refuse(kLoadUnsupported, "unsupported version " + std::to_string(version), code);
    if (bytes.size() < prt::kHeaderSize) return Refuse(0, "not a part file (short header)", code);
    cut_ = false;
    if (rules_.loadCutFile) {
        const prt::RecordsEnd end = prt::ReadCamPartRecords(bytes, file_, &why);
        if (end == prt::RecordsEnd::UnknownKind || end == prt::RecordsEnd::ShortHeader)
            return Refuse(0, "damaged (" + why + ")", code);
        cut_ = end == prt::RecordsEnd::Cut;
    } else if (!prt::ReadCamPart(bytes, file_, &why)) {
        const std::uint32_t count = bytes[74] | (bytes[75] << 8);
        return Refuse(0, DamageAt(bytes, count), code);
    }
    remaining_ = static_cast<std::int32_t>(file_.header.recordCount);
    // Starts with room for four segments per record; AddLine extends the list when shapes need
    // more.
    flags_.assign(static_cast<std::size_t>(remaining_) * 4, 0);
    int status = 1;
    while (remaining_ >= 1 && status != 0 && !fatal_) {
        Rec r;
        if (!ReadPartRecord(r)) {
            if (CutReached() && !fatal_) return 1;
            if (!fatal_) message_ = path_ + ": damaged at record " + std::to_string(pos_ + 1);
            return 0;
        }
        // Members of a top-level group are placed by their own coordinates alone. Zeroing the
        // group's position makes ReadGroup add nothing to them.
        if (r.kind == 7) r.x = r.y = 0;
        status = DispatchRecord(r.kind, r.flags, r.x, r.y, r.p, false, 0.0f);
    }
    if (fatal_) return 0;
    // Only a read can fail without a fatal fault: past a cut, what was read counts.
    if (status == 0 && CutReached()) return 1;
    if (status == 0 && message_.empty()) message_ = path_ + ": damaged at record " + std::to_string(pos_);
    return status;
}

// Moves the cursor on by one record and counts it as work; remaining_ goes down even when the read
// fails. Since pos_ is raised here, it is afterwards the number, from 1, of the record just read,
// which the error messages print. Values the record lacks stay 0 from Rec, and those past the
// ninth are ignored.
bool CamPartLoader::ReadPartRecord(Rec& r) {
    --remaining_;
    if (!CountWork()) return false;
    if (pos_ >= file_.records.size()) return false;
    const prt::CamPartRecord& src = file_.records[pos_++];
    r.kind = static_cast<std::int8_t>(src.kind);
    r.flags = src.attr;
    r.x = src.x;
    r.y = src.y;
    for (std::size_t i = 0; i < src.values.size() && i < 9; ++i) r.p[i] = src.values[i];
    return true;
}

// Reading and dispatching cost one unit each. A linear repeat of 1000 circles costs 1003: two for
// the repeat record, one for reading the circle and 1000 for placing it.
bool CamPartLoader::CountWork() {
    // Repeats of repeats multiply: bounded, so that a part asking for
    // billions of copies of nothing is refused at once.
    if (++work_ <= mostWork_) return true;
    return Fail("its repeats would handle more than " + std::to_string(mostWork_) + " records");
}

// Guards the casts to integer that follow: NaN, infinity, negatives and counts above a million are
// refused. A fraction passes and is cut off by the cast, so 2.9 means 2 copies.
bool CamPartLoader::CheckCount(float value, const char* what) {
    if (std::isfinite(value) && value >= 0.0f && value <= kMostRepeatCount) return true;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(value));
    return Fail("wrong format: " + std::string(what) + " " + buf + " at record " + std::to_string(pos_) +
                " (0 to 1000000 allowed)");
}

// Scaling comes before the finite check, so the values tested are the ones stored; 2 inches become
// 50.8. The count is compared before adding, so a limit of N lets exactly N segments in.
bool CamPartLoader::AddLine(double x1, double y1, double x2, double y2, std::int32_t flag) {
    if (inch_) {
        x1 *= kInch, y1 *= kInch, x2 *= kInch, y2 *= kInch;
    }
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return Fail("wrong format: record " + std::to_string(pos_) + " gives a shape with no valid geometry");
    if (SegmentCount() >= mostSegments_)
        return Fail("too many segments (more than " + std::to_string(mostSegments_) + ")");
    if (store_) {
        store_->Line(x1, y1, x2, y2, flag);
        return true;
    }
    ring_.Append(Line2d(Point2d(x1, y1), Point2d(x2, y2)));
    // The index after the append is used as the new segment's number, counted from 1. Arcs take
    // numbers too but write no flag, so their entries stay 0 and each line's flag sits where
    // SegmentFlag looks for it.
    const auto n = static_cast<std::size_t>(ring_.GetIndex());
    if (flags_.size() < n) flags_.resize(n, 0);
    flags_[n - 1] = flag;
    return true;
}

bool CamPartLoader::AddArc(double cx, double cy, double r, double start, double sweep) {
    // Only an arc of no sweep is no curve: a short arc of a large circle
    // (a few millionths of a radian) is as long as a drawn line, and goes.
    if (sweep == 0.0) return true;
    if (inch_) {
        cx *= kInch, cy *= kInch, r *= kInch;
    }
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !std::isfinite(start) ||
        !std::isfinite(sweep))
        return Fail("wrong format: record " + std::to_string(pos_) + " gives a shape with no valid geometry");
    if (SegmentCount() >= mostSegments_)
        return Fail("too many segments (more than " + std::to_string(mostSegments_) + ")");
    if (store_) {
        store_->Arc(cx, cy, r, start, sweep);
        return true;
    }
    ring_.Append(Arc2d(Point2d(cx, cy), r, start, sweep));
    return true;
}

bool CamPartLoader::Skipped(std::uint16_t flags) const {
    if (!(flags & kFlagSkip)) return false;
    // 0x6000 is 0x2000 and 0x4000 together, and either one is enough. A word with 0x8000 alone is
    // passed over by default but handled under skipNeedsHideBits; 0xA000 is passed over under both
    // rules.
    return !rules_.skipNeedsHideBits || (flags & 0x6000) != 0;
}

// Returns 1 to go on and 0 to stop. x and y say where this copy goes, while p stays as the record
// holds it, so a repeat can place one child many times. rotate is set only by the circle and arc
// repeats, and it reaches just the shapes that take ShapeArgs, not loose lines, groups or nested
// repeats.
int CamPartLoader::DispatchRecord(int kind, std::uint16_t flags, float x, float y, const float* p, bool rotate,
                                  float angle) {
    if (fatal_ || !CountWork()) return 0;
    if (Skipped(flags)) return 1;
    LoaderSink sink(*this);
    const ShapeArgs a{x, y, p, flags, rotate, angle};
    bool ok = true;
    switch (kind) {
        case 0: return 1;
        case 1:
            // Counted for LeftOutNote once per placement, so three copies of an empty circle count
            // as 3. The record is still passed on and is no error.
            if (p[0] == 0.0f) ++leftOut_;
            ok = AddCircleRecord(sink, a);
            break;
        case 2: ok = AddArcSlot(sink, a); break;
        case 3: ok = AddRectangle(sink, a); break;
        case 4: ok = AddLine(x, y, x + p[0], y + p[1], (flags & kFlagMarkedLine) ? 1 : 0); break;
        case 5:
            if (p[0] == 0.0f || p[2] == 0.0f) ++leftOut_;
            ok = AddArcRecord(sink, a);
            break;
        case 6: ok = AddObround(sink, a); break;
        case 7:
            if (!CheckCount(p[1], "group member count")) return 0;
            return ReadGroup(x, y, p[1]);
        case 8: ok = AddCorner(sink, a); break;
        case 9: ok = AddVee(sink, a); break;
        case 10: RepeatLinear(x, y, p); break;
        case 11: RepeatGrid(x, y, p); break;
        case 12: RepeatOnCircle(x, y, p); break;
        case 13: RepeatOnArc(x, y, p); break;
        case 14: ok = AddCentredRectangle(sink, a); break;
        case 15: ok = AddSingleD(sink, a); break;
        case 16: ok = AddDoubleD(sink, a); break;
        case 17: ok = AddLine(x, y, x, y, 0); break;
        case 20: ok = AddRoundedRectangle(sink, a); break;
        case 21: ok = AddTriangle(sink, a); break;
        case 25:
            if (!IsEllipsePieceCount(p[3])) {
                // -1 is outside the range of CheckCount, so this call serves to set the failure
                // message and fatal_.
                CheckCount(-1.0f, "ellipse piece count");
                return 0;
            }
            ok = AddEllipse(sink, a);
            break;
        default: break;
    }
    return ok && !fatal_ ? 1 : 0;
}

int CamPartLoader::ReadGroup(float x, float y, float count) {
    // The count covers the records consumed, nested ones included, not just direct members. With
    // 10 records remaining and a count of 3, reading ends once remaining_ is down to 7; a repeat
    // and its child use up two of those three. A count that runs past the records ends in a failed
    // read.
    const std::int32_t stop = remaining_ - static_cast<std::int32_t>(count);
    int status = 1;
    while (status != 0 && remaining_ > stop && !fatal_) {
        Rec m;
        if (!ReadPartRecord(m)) return 0;
        if (m.kind == 17) continue;
        status = DispatchRecord(m.kind, m.flags, m.x + x, m.y + y, m.p, false, 0.0f);
    }
    return fatal_ ? 0 : status;
}

int CamPartLoader::RepeatLinear(float x, float y, const float* p) { return Repeat(10, x, y, p); }
int CamPartLoader::RepeatGrid(float x, float y, const float* p) { return Repeat(11, x, y, p); }
int CamPartLoader::RepeatOnCircle(float x, float y, const float* p) { return Repeat(12, x, y, p); }
int CamPartLoader::RepeatOnArc(float x, float y, const float* p) { return Repeat(13, x, y, p); }

int CamPartLoader::Repeat(int kind, float x, float y, const float* p) {
    // Counts first: a bad one refuses the part before anything is read.
    const int countIndex = kind == 13 ? 3 : 2;
    // The arc repeat holds its angle step in p[2] and its count in p[3]. The other three hold a
    // count in p[2], and the grid has a second one in p[3].
    if (!CheckCount(p[countIndex], "repeat count")) return 0;
    if (kind == 11 && !CheckCount(p[3], "repeat count")) return 0;
    Rec child;
    if (!ReadPartRecord(child)) return 0;
    if (child.kind == 17) return 1;
    const bool nested = IsGroupOrRepeat(child.kind);
    // A copy of a group or repeat reads the child's records again: back to
    // just after the child's own record, with the records it read given
    // back to the count.
    const std::size_t mark = pos_;
    const std::int32_t markRemaining = remaining_;
    auto rewind = [&] {
        pos_ = mark;
        remaining_ = markRemaining;
    };
    int status = 1;
    if (kind == 10) {
        const long copies = static_cast<long>(p[2]);
        for (long i = 0; i < copies && status != 0 && !fatal_; ++i) {
            const float fi = static_cast<float>(i);
            float px = x + fi * p[0], py = y + fi * p[1];
            // ReadGroup adds what it gets to the members' coordinates, so a group child needs a
            // shift and not a place. With x = 10 and a step of 5, copy 2 would stand at 20, so the
            // group is shifted by 10; copy 0 is not shifted.
            if (child.kind == 7) px -= x, py -= y;
            status = DispatchRecord(child.kind, child.flags, px, py, child.p, false, 0.0f);
            // No rewind after the last copy: the cursor then stands behind the child's records,
            // and reading goes on from there.
            if (nested && i + 1 < copies) rewind();
        }
    } else if (kind == 11) {
        const long cols = static_cast<long>(p[2]), rows = static_cast<long>(p[3]);
        const float a = p[4], c = std::cos(a), s = std::sin(a);
        for (long i = 0; i < cols && status != 0 && !fatal_; ++i) {
            for (long j = 0; j < rows && status == 1 && !fatal_; ++j) {
                const float fi = static_cast<float>(i), fj = static_cast<float>(j);
                // The grid's axes are turned by p[4] radians, but the children keep their
                // orientation. At angle 0, column i and row j land at x + i * p[0], y + j * p[1].
                float px = x + fi * p[0] * c - fj * p[1] * s, py = y + fi * p[0] * s + fj * p[1] * c;
                if (child.kind == 7) px -= x, py -= y;
                status = DispatchRecord(child.kind, child.flags, px, py, child.p, false, 0.0f);
                if (nested && !(i + 1 == cols && j + 1 == rows)) rewind();
            }
        }
    } else {
        const long copies = static_cast<long>(kind == 12 ? p[2] : p[3]);
        // The full circle is split evenly: 4 copies stand a quarter turn apart. For 0 copies the
        // division gives infinity, which goes unused because the loop doesn't run.
        const float step = kind == 12 ? 2.0f * kPiF / static_cast<float>(copies) : p[2];
        const bool turn = p[5] == 1.0f;
        for (long i = 0; i < copies && status != 0 && !fatal_; ++i) {
            const float ang = p[1] + static_cast<float>(i) * step;
            float px = x + p[0] * std::cos(ang), py = y + p[0] * std::sin(ang);
            // Here the shift is measured from the group's own position, so that this position
            // lands on the circle.
            if (child.kind == 7) px -= child.x, py -= child.y;
            bool rotate = false;
            float childAngle = 0.0f;
            if (turn) {
                // The child's own angle sits in p[1] for these two kinds and in p[2] for those
                // below. The turn leaves out the repeat's start angle p[1], so copy 0 keeps the
                // angle its record gives. Kinds in neither list are placed unturned.
                if (child.kind == 2 || child.kind == 5) {
                    rotate = true;
                    childAngle = static_cast<float>(i) * step + child.p[1];
                } else if (child.kind == 6 || child.kind == 14 || child.kind == 15 || child.kind == 16 ||
                           child.kind == 20 || child.kind == 21 || child.kind == 25) {
                    rotate = true;
                    childAngle = static_cast<float>(i) * step + child.p[2];
                }
            }
            status = DispatchRecord(child.kind, child.flags, px, py, child.p, rotate, childAngle);
            if (nested && i + 1 < copies) rewind();
        }
    }
    return status;
}

std::string CamPartLoader::LeftOutNote() const {
    if (leftOut_ == 0) return "";
    return path_ + ": " + std::to_string(leftOut_) + (leftOut_ == 1 ? " arc or circle" : " arcs or circles") +
           " of no radius or no sweep left out (nothing to draw)";
}

std::string CamPartLoader::CutNote() const {
    if (!cut_) return "";
    return path_ + ": the file is cut short: it ends inside its records (" + std::to_string(file_.records.size()) +
           " of " + std::to_string(file_.header.recordCount) + " records are there)";
}

std::int32_t CamPartLoader::SegmentFlag(int number) const {
    // Segment numbers start at 1. Arcs at the end can outgrow the list, as only AddLine extends
    // it, and 0 is the right answer for them.
    if (number < 1 || static_cast<std::size_t>(number) > flags_.size()) return 0;
    return flags_[static_cast<std::size_t>(number) - 1];
}

void CamPartLoader::ToGeomList() {
    if (ring_.Count() == 0) return;
    ring_.First();
    int number = 0;
    while (std::unique_ptr<Seg2d> seg{ring_.Next()}) {
        // Counted for each segment, also those that become points or are skipped, so that the
        // number stays in step with flags_.
        ++number;
        const int style = SegmentFlag(number) != 0 ? 2 : 1;
        if (seg->Type() == Seg2d::LineType) {
            const Point2d a = seg->StartPoint(), b = seg->EndPoint();
            // Only a line without length is a point: a short line of the part
            // (shorter than the kernel's tolerance) is still a line.
            if (a.x() == b.x() && a.y() == b.y()) {
                target_.AddPoint(Point3d(a.x(), a.y(), 0), 3, 1, 0);
                continue;
            }
            imp::GeomElem e(Point3d(a.x(), a.y(), 0), Point3d(b.x(), b.y(), 0));
            e.Set(0.0, style, 1, 1.0, nullptr);
            target_.AddLine(e, 3);
        } else if (seg->Type() == Seg2d::ArcType) {
            const auto* arc = static_cast<const Arc2d*>(seg.get());
            const Point2d c = arc->Loc(), s = arc->StartPoint();
            // An arc of no radius is no curve; a small one (a tenth of a
            // thousandth) is a hole of a drawing in small units.
            if (s.x() == c.x() && s.y() == c.y()) continue;
            const Arc3d a3(Point3d(c.x(), c.y(), 0), Vector3d(0, 0, 1), Vector3d(s.x() - c.x(), s.y() - c.y(), 0),
                           arc->Radius(), arc->MoveAng());
            // An arc takes three entries in this order: its start point, a vector whose z holds
            // the sweep, and its centre. The attributes go with the start point alone.
            const std::uint32_t attr = target_.SetAttributes(0.0, style, 1);
            target_.AddPoint(a3.StartPoint(), 0, 0, attr);
            target_.AddVector(Vector3d(0, 0, arc->MoveAng()), 0);
            target_.AddPoint(Point3d(c.x(), c.y(), 0), 2, 1, 0);
        }
    }
}

}  // namespace outwriter
