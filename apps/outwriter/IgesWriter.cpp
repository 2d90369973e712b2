/*
 * Writes a list of lines, arcs and points as an IGES file in 80-column records. Open puts the
 * start and global sections into the output and creates a temporary file. Each entity then sends
 * its two directory lines straight to the output and its parameter lines to the temporary file,
 * because the parameter section must follow the whole directory. Close copies the parameters
 * behind the directory and adds the closing record with the section counts. The running counts
 * link the two sections, so entities must be written one at a time, between Open and Close.
 */
#include "apps/outwriter/IgesWriter.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "apps/outwriter/ElementWalk.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/importgeom/Space.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"

namespace outwriter {

namespace {

// A parameter record is 64 columns of data, 8 of directory number, the letter P and 7 of sequence:
// 80 in all.
constexpr int kDataColumns = 64;
const char* const kStartText = "  This IGES file was created by the QUORVELIN 3-D EXPORTER";

// Text longer than the width is returned uncut, so callers must keep their records short enough.
std::string Pad(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

}  // namespace

// Gives the directory number of a matrix already written for this normal; 0 can mean "none"
// because directory numbers start at 1.
int ExpIgesMatrList::Find(const Vector3d& normal) const {
    for (const auto& [n, seq] : items_)
        if (n == normal) return seq;
    return 0;
}

bool IgesDirEntry::WriteLine1(IgesWriter& w) const {
    const int seq = ++w.dirCount_;
    return w.Put(plat::FormatC("%8d%8d%8d%8d%8d%8d%8d%8d%08d%c%7d\r\n", type, parameter, 0, lineFont, 1, 0, matrix, 0,
                               0, 'D', seq));
}

// The label goes in unpadded, so it must be exactly eight characters or the columns after it
// shift. parameterLines must be known by now, which is why this line follows WriteParameters.
bool IgesDirEntry::WriteLine2(IgesWriter& w) const {
    const int seq = ++w.dirCount_;
    return w.Put(plat::FormatC("%8d%8d%8d%8d%8d%8d%8d%s%8d%c%7d\r\n", type, 1, 5, parameterLines, 0, 0, 0, label,
                               subscript, 'D', seq));
}

// Cleans up when Close was not reached; Close resets both members, so nothing is closed or
// unlinked twice.
IgesWriter::~IgesWriter() {
    if (params_) {
        std::fclose(params_);
        params_ = nullptr;
    }
    if (!paramPath_.empty()) ::unlink(paramPath_.c_str());
}

// Keeps the first reason, since later failures are usually its consequences, and returns false so
// that callers can return the call itself.
bool IgesWriter::Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    ok_ = false;
    return false;
}

// After a failure nothing more is written, so callers may go on calling without checking each
// time.
bool IgesWriter::Put(const std::string& s) {
    if (!ok_) return false;
    if (std::fwrite(s.data(), 1, s.size(), out_) != s.size()) return Fail("write failed");
    return true;
}

std::string IgesWriter::Real(double v) const { return plat::FormatC("%.*f", precision_, v); }

bool IgesWriter::Open(std::FILE* out, double scale, double coordTolerance, double /*angleTolerance*/,
                      const std::string& startText, const std::string& baseName, std::time_t when) {
    out_ = out;
    scale_ = scale;
    coordTolerance_ = coordTolerance;
    precision_ = PrecisionFor(coordTolerance);
    // The parameter section waits in a file of our own: made exclusively,
    // so no other file of that name is ever written or read.
    std::string tmpl = (plat::TempFolder() / "tmp.igsXXXXXX").string();
    // mkstemp replaces the X characters in place and needs a writable, null-terminated buffer.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return Fail("the temporary IGES parameter file cannot be created in " + plat::TempFolder().string());
    // Stored before fdopen is tried, so the destructor removes the file even if that fails.
    paramPath_ = name.data();
    params_ = ::fdopen(fd, "wb+");
    if (params_ == nullptr) {
        ::close(fd);
        return Fail("the temporary IGES parameter file cannot be opened");
    }
    startCount_ = globalCount_ = dirCount_ = paramCount_ = lineCount_ = arcCount_ = 0;
    if (!Put(Pad(startText, 72) + plat::FormatC("S%7d\r\n", ++startCount_))) return false;
    // With 21 characters of name the record reaches 70 of its 72 columns; 24 would push the
    // section letter out of place.
    const std::string name21 = baseName.substr(0, 21);
    std::string g1 = plat::FormatC("1H%c%c1H%c%c", paramDelim_, paramDelim_, recordDelim_, paramDelim_);
    // IGES strings carry their length in front: the name "plate" is written as 5Hplate.
    g1 += plat::FormatC("%c%dH%s", paramDelim_, static_cast<int>(name21.size()), name21.c_str());
    g1 += plat::FormatC("%c22HQuorvelin 3-D Exporter%c4HV1.0%c%d%c", paramDelim_, paramDelim_, paramDelim_, 32,
                        paramDelim_);
    if (!Put(Pad(g1, 72) + plat::FormatC("G%7d\r\n", ++globalCount_))) return false;
    // A scale of exactly 1 declares inches (flag 1, IN); any other scale declares millimetres
    // (flag 2, MM).
    const int unit = scale_ == 1.0 ? 1 : 2;
    std::tm t{};
    localtime_r(&when, &t);
    std::string g2 = plat::FormatC("%d%c%d%c%d%c%d%c%c1.0%c%d%c", 8, paramDelim_, 24, paramDelim_, 8, paramDelim_, 56,
                                   paramDelim_, paramDelim_, paramDelim_, unit, paramDelim_);
    g2 += plat::FormatC(unit == 1 ? "2HIN%c" : "2HMM%c", paramDelim_);
    g2 += plat::FormatC("%c%c", paramDelim_, paramDelim_);
    g2 += plat::FormatC("13H%02d%02d%02d.%02d%02d%02d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                        t.tm_sec);
    // The tolerance is scaled like the coordinates, so both are in the file's unit.
    g2 += plat::FormatC("%c%f%c", paramDelim_, coordTolerance_ * scale_, recordDelim_);
    return Put(Pad(g2, 72) + plat::FormatC("G%7d\r\n", ++globalCount_));
}

// Packs whole tokens into lines and never splits one: of four 20-character tokens three fill 60
// columns and the fourth starts a new line. Every line points back to the entity's first directory
// line, and *lines receives the number written.
bool IgesWriter::WriteParameters(const std::vector<std::string>& tokens, int directory, int* lines) {
    *lines = 0;
    std::string line;
    auto flush = [&] {
        // No line end is stored: Close relies on records of exactly 80 bytes.
        const std::string rec = Pad(line, kDataColumns) + plat::FormatC("%8d%c%7d", directory, 'P', ++paramCount_);
        ++*lines;
        line.clear();
        if (std::fwrite(rec.data(), 1, rec.size(), params_) != rec.size())
            return Fail("the temporary IGES parameter file cannot be written");
        return true;
    };
    for (const std::string& t : tokens) {
        if (t.size() > static_cast<std::size_t>(kDataColumns))
            return Fail("a value is too long for an IGES parameter line: " + t);
        if (line.size() + t.size() > static_cast<std::size_t>(kDataColumns) && !flush()) return false;
        line += t;
    }
    // The loop flushes only to make room, so the last line is still waiting here.
    return flush();
}

namespace {
// Puts the type before the first value and a delimiter after each: type 116 with 1.0, 2.0, 0.0 and
// delimiters "," and ";" gives "116,1.0,", "2.0," and "0.0;". A tail is added to the last token as
// one more value, as in "0.0,0;".
std::vector<std::string> Tokens(int type, const std::vector<std::string>& values, char pd, char rd,
                                const char* tail = nullptr) {
    std::vector<std::string> t;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool last = i + 1 == values.size();
        std::string s = i == 0 ? std::to_string(type) + pd + values[i] : values[i];
        if (last && tail) s += std::string(1, pd) + tail + rd;
        else s += last ? rd : pd;
        t.push_back(std::move(s));
    }
    return t;
}
}  // namespace

bool IgesWriter::WriteLine(const Point3d& a, const Point3d& b, bool solid) {
    IgesDirEntry d;
    d.type = 110;
    // Both numbers are taken before anything is written: the next parameter line is where this
    // entity's data starts, and the next directory line is what that data points back to.
    d.parameter = paramCount_ + 1;
    d.lineFont = solid ? 1 : 2;
    const int first = dirCount_ + 1;
    if (!d.WriteLine1(*this)) return false;
    const std::vector<std::string> v = {Real(a.x() * scale_), Real(a.y() * scale_), Real(a.z() * scale_),
                                        Real(b.x() * scale_), Real(b.y() * scale_), Real(b.z() * scale_)};
    if (!WriteParameters(Tokens(110, v, paramDelim_, recordDelim_), first, &d.parameterLines)) return false;
    d.label = "LINE    ";
    d.subscript = ++lineCount_;
    return d.WriteLine2(*this);
}

bool IgesWriter::WritePoint(const Point3d& p) {
    IgesDirEntry d;
    d.type = 116;
    d.parameter = paramCount_ + 1;
    const int first = dirCount_ + 1;
    if (!d.WriteLine1(*this)) return false;
    const std::vector<std::string> v = {Real(p.x() * scale_), Real(p.y() * scale_), Real(p.z() * scale_)};
    if (!WriteParameters(Tokens(116, v, paramDelim_, recordDelim_), first, &d.parameterLines)) return false;
    d.label = "POINT   ";
    d.subscript = ++lineCount_;
    return d.WriteLine2(*this);
}

// An arc is written in the coordinates of its own plane, with a matrix entity that turns it into
// space. Arcs with the same normal share one matrix.
bool IgesWriter::WriteArc(const Point3d& start, const Point3d& centre, const Point3d& end, const Vector3d& normal) {
    Vector3d n = normal;
    n.Normalize();
    const Point3d origin(0, 0, 0);
    // The space sits at the origin, so the matrix depends on the normal alone; the arc's height
    // above the origin goes into its own z value.
    const imp::Space space(origin, n);
    int matrix = matrices_.Find(n);
    if (matrix == 0) {
        // The matrix must be complete before the arc's first directory line, or its lines would
        // fall between the arc's two.
        IgesDirEntry m;
        m.type = 124;
        m.parameter = paramCount_ + 1;
        matrix = dirCount_ + 1;
        if (!m.WriteLine1(*this)) return false;
        double r[12];
        // The last three values of Get go to places 3, 7 and 11, the end of each row of four,
        // where entity 124 has its translation.
        space.Return().Get(&r[0], &r[1], &r[2], &r[4], &r[5], &r[6], &r[8], &r[9], &r[10], &r[3], &r[7], &r[11]);
        std::vector<std::string> v;
        for (double x : r) v.push_back(Real(x));
        if (!WriteParameters(Tokens(124, v, paramDelim_, recordDelim_, "0"), matrix, &m.parameterLines)) return false;
        m.label = "MATRIX  ";
        m.subscript = 0;
        if (!m.WriteLine2(*this)) return false;
        matrices_.Add(n, matrix);
    }
    const Point3d s = space.ToLocal(start), c = space.ToLocal(centre), e = space.ToLocal(end);
    IgesDirEntry d;
    d.type = 100;
    d.parameter = paramCount_ + 1;
    d.matrix = matrix;
    const int first = dirCount_ + 1;
    if (!d.WriteLine1(*this)) return false;
    // The order is fixed by entity 100: height of the plane, then centre, start and end as x and
    // y.
    const std::vector<std::string> v = {Real(c.z() * scale_), Real(c.x() * scale_), Real(c.y() * scale_),
                                        Real(s.x() * scale_), Real(s.y() * scale_), Real(e.x() * scale_),
                                        Real(e.y() * scale_)};
    if (!WriteParameters(Tokens(100, v, paramDelim_, recordDelim_), first, &d.parameterLines)) return false;
    d.label = "CIRCLE  ";
    d.subscript = ++arcCount_;
    return d.WriteLine2(*this);
}

// Also runs after a failure, to release the temporary file; a second call only returns the state.
// The output stays open for the caller.
bool IgesWriter::Close() {
    if (params_ == nullptr) return ok_;
    // A stream must be flushed and repositioned between writing and reading.
    bool copied = std::fflush(params_) == 0 && std::fseek(params_, 0, SEEK_SET) == 0;
    char buf[81];
    while (copied && ok_) {
        const std::size_t n = std::fread(buf, 1, 80, params_);
        if (n == 0) break;
        if (!Put(std::string(buf, n) + "\r\n")) break;
    }
    // A short read ends the loop at the end of the file and on an error alike; ferror tells them
    // apart.
    if (!copied || std::ferror(params_)) Fail("the temporary IGES parameter file cannot be read back");
    std::fclose(params_);
    params_ = nullptr;
    ::unlink(paramPath_.c_str());
    paramPath_.clear();
    Put(plat::FormatC("S%7dG%7dD%7dP%7d%40sT%7d\r\n", startCount_, globalCount_, dirCount_, paramCount_, "", 1));
    // Buffered output can fail as late as this flush, so success is decided only here.
    if (ok_ && (std::fflush(out_) != 0 || std::ferror(out_))) Fail("write failed");
    return ok_;
}

// Returns 1 for a finished export and also for an interrupted one, whose file is closed properly
// with the entities written so far; only a finished one sets ctx.exported. Returns 0 with
// ctx.error set on failure.
int WriteIges(imp::GeomList& list, std::FILE* out, const std::string& baseName, int start, int count,
              ExportContext& ctx) {
    ctx.entities = 0;
    ctx.interrupted = false;
    ctx.error.clear();
    IgesWriter w;
    const std::time_t when = ctx.clock ? ctx.clock() : std::time(nullptr);
    if (!w.Open(out, ctx.Scale(), ctx.coordTolerance, ctx.angleTolerance, kStartText, baseName, when)) {
        ctx.error = w.Error();
        w.Close();
        return 0;
    }
    bool ok = true;
    WalkElements(list, start, count, [&](int kind) {
        if (kind == imp::GLINE) {
            ok = w.WriteLine(list.GetPoint(), list.GetSecondPoint(), list.GetS() == 1);
        } else if (kind == imp::GARC) {
            // The calls depend on their order: GetSecondPoint gives the centre here, and the end
            // point when called again after ArcAxis.
            const Point3d s = list.GetPoint(), c = list.GetSecondPoint();
            const Vector3d n = list.ArcAxis();
            ok = w.WriteArc(s, c, list.GetSecondPoint(), n);
        } else {
            ok = w.WritePoint(list.GetPoint());
        }
        if (!ok) return false;
        ++ctx.entities;
        // Asked after the entity is written and counted, so an interruption never leaves half an
        // entity.
        if (ctx.stop && ctx.stop()) {
            ctx.interrupted = true;
            return false;
        }
        if (ctx.progress) ctx.progress(ctx.entities);
        return true;
    });
    const bool closed = w.Close();
    if (!ok || !closed) {
        ctx.error = w.Error().empty() ? "write failed" : w.Error();
        return 0;
    }
    if (!ctx.interrupted) ctx.exported = 1;
    return 1;
}

}  // namespace outwriter
