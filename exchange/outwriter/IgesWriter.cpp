#include "exchange/outwriter/IgesWriter.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "exchange/outwriter/detail/TextOut.h"

#include "exchange/outwriter/ElementWalk.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/importgeom/Space.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"

namespace outwriter {

namespace {

// Columns of a parameter record open to data; the other 16 hold the directory number, the letter P
// and the sequence number.
constexpr int kDataColumns = 64;
const char* const kStartText = "  This IGES file was created by the QUORVELIN 3-D EXPORTER";

// Only lengthens: a string already at or over the width comes back whole, so callers must keep
// their text within 72 columns for the section letter to land in column 73.
std::string Pad(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

}  // namespace

// Scans in the order of adding and returns the first match. 0 can mean "none" because directory
// numbers start at 1.
int ExpIgesMatrList::Find(const Vector3d& normal) const {
    for (const auto& [n, seq] : items_)
        if (n == normal) return seq;
    return 0;
}

namespace {

// v right-aligned in `width` columns at `at`, as "%*d" writes it; false
// when it needs more columns (the caller then lets printf widen the field).
bool Field(char* at, int width, long v) {
    // A 64-bit long needs at most 20 characters with its sign, so to_chars cannot run out of room
    // here.
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, v);
    const int n = static_cast<int>(r.ptr - digits);
    if (n > width) return false;
    std::memset(at, ' ', static_cast<std::size_t>(width - n));
    std::memcpy(at + width - n, digits, static_cast<std::size_t>(n));
    return true;
}

}  // namespace

bool IgesDirEntry::WriteLine1(IgesWriter& w) const {
    const int seq = ++w.dirCount_;
    char b[82];
    const long f[8] = {type, parameter, 0, lineFont, 1, 0, matrix, 0};
    bool fits = Field(b + 73, 7, seq);
    // Stops at the first number wider than 8 columns; the buffer is then dropped and the whole
    // line is formatted anew with the same sequence number.
    for (int i = 0; i < 8 && fits; ++i) fits = Field(b + 8 * i, 8, f[i]);
    if (!fits)
        return w.Put(plat::FormatC("%8d%8d%8d%8d%8d%8d%8d%8d%08d%c%7d\r\n", type, parameter, 0, lineFont, 1, 0,
                                   matrix, 0, 0, 'D', seq));
    std::memcpy(b + 64, "00000000D", 9);
    b[80] = '\r';
    b[81] = '\n';
    return w.Put(std::string_view(b, sizeof b));
}

bool IgesDirEntry::WriteLine2(IgesWriter& w) const {
    const int seq = ++w.dirCount_;
    char b[82];
    const long f[7] = {type, 1, 5, parameterLines, 0, 0, 0};
    // The length test comes first because the label is copied below as exactly 8 bytes; a label of
    // another length goes through printf instead.
    bool fits = std::strlen(label) == 8 && Field(b + 64, 8, subscript) && Field(b + 73, 7, seq);
    for (int i = 0; i < 7 && fits; ++i) fits = Field(b + 8 * i, 8, f[i]);
    if (!fits)
        return w.Put(plat::FormatC("%8d%8d%8d%8d%8d%8d%8d%s%8d%c%7d\r\n", type, 1, 5, parameterLines, 0, 0, 0, label,
                                   subscript, 'D', seq));
    std::memcpy(b + 56, label, 8);
    b[72] = 'D';
    b[80] = '\r';
    b[81] = '\n';
    return w.Put(std::string_view(b, sizeof b));
}

// Cleans up when Close was not reached. After Close both members are empty and nothing is done;
// the output stream stays open, as it belongs to the caller.
IgesWriter::~IgesWriter() {
    if (params_) {
        std::fclose(params_);
        params_ = nullptr;
    }
    if (!paramPath_.empty()) ::unlink(paramPath_.c_str());
}

bool IgesWriter::Fail(const std::string& why) {
    // Keeps the first reason, since later failures tend to follow from it. The return value is
    // false so that callers can fail and return in one statement.
    if (error_.empty()) error_ = why;
    ok_ = false;
    return false;
}

bool IgesWriter::Put(std::string_view s) {
    // Once a failure is recorded nothing more reaches the output, so callers need not test before
    // each write.
    if (!ok_) return false;
    if (std::fwrite(s.data(), 1, s.size(), out_) != s.size()) return Fail("write failed");
    return true;
}


bool IgesWriter::Open(std::FILE* out, double scale, double coordTolerance, double angleTolerance,
                      const std::string& startText, const std::string& baseName, std::time_t when) {
    out_ = out;
    scale_ = scale;
    coordTolerance_ = coordTolerance;
    // A tolerance that is no number or not above 0 still finds the exact turn.
    angleTolerance_ = angleTolerance > 0.0 ? angleTolerance : 1e-9;
    precision_ = PrecisionFor(coordTolerance);
    // The parameter section waits in a file of our own: made exclusively,
    // so no other file of that name is ever written or read.
    std::string tmpl = (plat::TempFolder() / "tmp.igsXXXXXX").string();
    // mkstemp replaces the X characters in place, so it needs a writable copy ending in a null.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return Fail("the temporary IGES parameter file cannot be created in " + plat::TempFolder().string());
    // Recorded before fdopen, so the destructor still removes the file if no stream can be made
    // for it.
    paramPath_ = name.data();
    params_ = ::fdopen(fd, "wb+");
    if (params_ == nullptr) {
        ::close(fd);
        return Fail("the temporary IGES parameter file cannot be opened");
    }
    startCount_ = globalCount_ = dirCount_ = paramCount_ = lineCount_ = arcCount_ = 0;
    if (!Put(Pad(startText, 72) + plat::FormatC("S%7d\r\n", ++startCount_))) return false;
    // The cut to 21 characters keeps the first global line within its 72 columns: with a full name
    // it is 8 + 25 + 37 = 70 characters long.
    const std::string name21 = baseName.substr(0, 21);
    std::string g1 = plat::FormatC("1H%c%c1H%c%c", paramDelim_, paramDelim_, recordDelim_, paramDelim_);
    g1 += plat::FormatC("%c%dH%s", paramDelim_, static_cast<int>(name21.size()), name21.c_str());
    g1 += plat::FormatC("%c22HQuorvelin 3-D Exporter%c4HV1.0%c%d%c", paramDelim_, paramDelim_, paramDelim_, 32,
                        paramDelim_);
    if (!Put(Pad(g1, 72) + plat::FormatC("G%7d\r\n", ++globalCount_))) return false;
    // Unit flag 1 is inches and 2 is millimetres: a scale of exactly 1.0 means inches, and each
    // other scale is declared as millimetres.
    const int unit = scale_ == 1.0 ? 1 : 2;
    std::tm t{};
    localtime_r(&when, &t);
    std::string g2 = plat::FormatC("%d%c%d%c%d%c%d%c%c1.0%c%d%c", 8, paramDelim_, 24, paramDelim_, 8, paramDelim_, 56,
                                   paramDelim_, paramDelim_, paramDelim_, unit, paramDelim_);
    g2 += plat::FormatC(unit == 1 ? "2HIN%c" : "2HMM%c", paramDelim_);
    g2 += plat::FormatC("%c%c", paramDelim_, paramDelim_);
    // The 13 counts the characters that follow, YYMMDD.HHMMSS: 6 + 1 + 6. Changing the format
    // means changing the count.
    const std::string date = plat::FormatC("13H%02d%02d%02d.%02d%02d%02d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday,
                                           t.tm_hour, t.tm_min, t.tm_sec);
    g2 += date;
    g2 += plat::FormatC("%c%f%c", paramDelim_, coordTolerance_ * scale_, paramDelim_);
    if (!Put(Pad(g2, 72) + plat::FormatC("G%7d\r\n", ++globalCount_))) return false;
    // The parameters after the resolution, which readers of the full
    // section require: no known maximum coordinate (0.0), no author and no
    // organisation, version flag 11 (the entities written are those of
    // IGES 5.3), no drafting standard, and the time of writing again as
    // the time the model was last changed.
    std::string g3 = plat::FormatC("0.0%c%c%c11%c0%c", paramDelim_, paramDelim_, paramDelim_, paramDelim_, paramDelim_);
    g3 += date;
    g3 += recordDelim_;
    return Put(Pad(g3, 72) + plat::FormatC("G%7d\r\n", ++globalCount_));
}

// The sign is dropped, so both senses count. With a tolerance of 0.001 a sweep of -6.2831 is a
// full turn, as it is about 0.000085 short of 2 pi; a sweep of two turns is not.
bool IgesWriter::IsFullTurn(double sweep) const {
    return std::fabs(std::fabs(sweep) - 2.0 * M_PI) < angleTolerance_;
}

// Packs the values into records of 80 columns without line ends, which Close adds. `directory` is
// the entity's first directory line, repeated on every record to point back to it. Expects at
// least one value, since the type and the closing delimiter are written along with the values.
bool IgesWriter::WriteParameters(int type, const double* values, int count, const char* tail, int directory,
                                 int* lines, bool rotation) {
    *lines = 0;
    char line[80];
    int used = 0;
    // Ends the current record: pads the data columns with blanks, counts the line for the entity
    // and for the section, and starts again at column 0.
    auto flush = [&] {
        std::memset(line + used, ' ', static_cast<std::size_t>(kDataColumns - used));
        ++*lines;
        used = 0;
        const int seq = ++paramCount_;
        std::string_view rec;
        std::string wide;
        if (Field(line + 64, 8, directory) && Field(line + 73, 7, seq)) {
            line[72] = 'P';
            rec = std::string_view(line, sizeof line);
        } else {
            wide = std::string(line, kDataColumns) + plat::FormatC("%8d%c%7d", directory, 'P', seq);
            rec = wide;
        }
        if (std::fwrite(rec.data(), 1, rec.size(), params_) != rec.size())
            return Fail("the temporary IGES parameter file cannot be written");
        return true;
    };
    // A token is never split: one that would pass column 64 starts a line.
    char token[detail::TextOut::kNumMax + 64];
    for (int i = 0; i < count; ++i) {
        int n = 0;
        // The type shares a token with the first value, so the two stay on one line.
        if (i == 0) {
            n = static_cast<int>(std::to_chars(token, token + 24, type).ptr - token);
            token[n++] = paramDelim_;
        }
        // Matrix values get their own digit count, because rounding them to the coordinate
        // precision would turn into an error that grows with the distance from the origin.
        const int digits = rotation ? detail::TextOut::RotationPrecision(values[i], precision_) : precision_;
        n += static_cast<int>(detail::TextOut::Num(token + n, values[i], digits));
        if (i + 1 < count) {
            token[n++] = paramDelim_;
        } else {
            if (tail) {
                token[n++] = paramDelim_;
                // Bounds the copy to the room reserved in the token buffer; a longer tail is cut
                // at 32 characters.
                const std::size_t t = std::min<std::size_t>(std::strlen(tail), 32);
                std::memcpy(token + n, tail, t);
                n += static_cast<int>(t);
            }
            token[n++] = recordDelim_;
        }
        // Such a token would not fit even on an empty line, so the write fails rather than
        // splitting the number.
        if (n > kDataColumns)
            return Fail("a value is too long for an IGES parameter line: " + std::string(token, static_cast<std::size_t>(n)));
        // With 55 columns used, a token of 12 would reach 67, so the line is padded and written
        // first and the token starts the next one.
        if (used + n > kDataColumns && !flush()) return false;
        std::memcpy(line + used, token, static_cast<std::size_t>(n));
        used += n;
    }
    // The last token is always still waiting in the line at this point.
    return flush();
}

bool IgesWriter::WriteLine(const Point3d& a, const Point3d& b, bool solid) {
    IgesDirEntry d;
    d.type = 110;
    // Taken before the parameters are written: the next free parameter line is the one this entity
    // will start on.
    d.parameter = paramCount_ + 1;
    d.lineFont = solid ? 1 : 2;
    // Read before WriteLine1 moves the counter, so it names the first of the entity's two lines.
    const int first = dirCount_ + 1;
    if (!d.WriteLine1(*this)) return false;
    // Values that already are in file units must not be scaled a second time.
    const double k = valuesScaled_ ? 1.0 : scale_;
    const double v[6] = {a.x() * k, a.y() * k, a.z() * k, b.x() * k, b.y() * k, b.z() * k};
    if (!WriteParameters(110, v, 6, nullptr, first, &d.parameterLines)) return false;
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
    const double k = valuesScaled_ ? 1.0 : scale_;
    const double v[3] = {p.x() * k, p.y() * k, p.z() * k};
    if (!WriteParameters(116, v, 3, nullptr, first, &d.parameterLines)) return false;
    d.label = "POINT   ";
    d.subscript = ++lineCount_;
    return d.WriteLine2(*this);
}

bool IgesWriter::WriteArc(const Point3d& start, const Point3d& centre, const Point3d& end, const Vector3d& normal,
                          bool full) {
    Vector3d n = normal;
    n.Normalize();
    // Compares the components exactly, so a stored space is reused only for an identical unit
    // normal; the search for a written matrix further on is tolerant.
    if (!space_ || !(n.x() == spaceNormal_.x() && n.y() == spaceNormal_.y() && n.z() == spaceNormal_.z())) {
        // The space sits at the origin, not at the arc, so it depends on the normal alone. That is
        // what lets arcs at different heights share one matrix.
        space_ = std::make_unique<imp::Space>(Point3d(0, 0, 0), n);
        spaceNormal_ = n;
    }
    const imp::Space& space = *space_;
    double r[12];
    // Fills three rows of four: the rotation goes to places 0-2, 4-6 and 8-10, the translation to
    // 3, 7 and 11.
    space.Return().Get(&r[0], &r[1], &r[2], &r[4], &r[5], &r[6], &r[8], &r[9], &r[10], &r[3], &r[7], &r[11]);
    const Point3d s = space.ToLocal(start), c = space.ToLocal(centre), e = space.ToLocal(end);
    const double k = valuesScaled_ ? 1.0 : scale_;
    // The order entity 100 asks for: height first, then x and y of centre, start and end. The
    // height is taken from the centre.
    const double local[7] = {c.z() * k, c.x() * k, c.y() * k, s.x() * k, s.y() * k, e.x() * k, e.y() * k};
    return WriteArcInPlane(n, r, local, full);
}

bool IgesWriter::WriteArcInPlane(const Vector3d& n, const double r[12], const double given[7], bool full) {
    double local[7];
    std::copy(given, given + 7, local);
    // Works on the copy, so the caller's array keeps its computed end.
    if (full) local[5] = local[3], local[6] = local[4];
    int matrix = matrices_.Find(n);
    if (matrix == 0) {
        IgesDirEntry m;
        m.type = 124;
        m.parameter = paramCount_ + 1;
        matrix = dirCount_ + 1;
        if (!m.WriteLine1(*this)) return false;
        if (!WriteParameters(124, r, 12, "0", matrix, &m.parameterLines, true)) return false;
        m.label = "MATRIX  ";
        m.subscript = 0;
        if (!m.WriteLine2(*this)) return false;
        // Recorded only once fully written, so no arc can refer to an incomplete entity.
        matrices_.Add(n, matrix);
    }
    IgesDirEntry d;
    d.type = 100;
    // Read only now, because writing a new matrix has moved both counters.
    d.parameter = paramCount_ + 1;
    d.matrix = matrix;
    const int first = dirCount_ + 1;
    if (!d.WriteLine1(*this)) return false;
    if (!WriteParameters(100, local, 7, nullptr, first, &d.parameterLines)) return false;
    d.label = "CIRCLE  ";
    d.subscript = ++arcCount_;
    return d.WriteLine2(*this);
}

bool IgesWriter::Close() {
    // A second call, or one after Open got no stream, only reports the state.
    if (params_ == nullptr) return ok_;
    // C requires a flush or a reposition between writing and reading the same stream.
    bool copied = std::fflush(params_) == 0 && std::fseek(params_, 0, SEEK_SET) == 0;
    // Records of 80 columns, each given its line end, many at a time.
    constexpr std::size_t kRecords = 1024;
    std::vector<char> in(80 * kRecords), out;
    out.reserve(82 * kRecords);
    while (copied && ok_) {
        // The buffer holds whole records, so each full read ends on a record boundary.
        const std::size_t n = std::fread(in.data(), 1, in.size(), params_);
        if (n == 0) break;
        out.clear();
        for (std::size_t at = 0; at < n; at += 80) {
            const std::size_t piece = std::min<std::size_t>(80, n - at);
            out.insert(out.end(), in.data() + at, in.data() + at + piece);
            out.push_back('\r');
            out.push_back('\n');
        }
        if (!Put(std::string_view(out.data(), out.size()))) break;
    }
    if (!copied || std::ferror(params_)) Fail("the temporary IGES parameter file cannot be read back");
    std::fclose(params_);
    params_ = nullptr;
    ::unlink(paramPath_.c_str());
    paramPath_.clear();
    // Four counts of 8 columns, 40 blanks and the T field of 8 make up the 80 columns.
    Put(plat::FormatC("S%7dG%7dD%7dP%7d%40sT%7d\r\n", startCount_, globalCount_, dirCount_, paramCount_, "", 1));
    // Buffered output may fail only when flushed, so success is not reported before this.
    if (ok_ && (std::fflush(out_) != 0 || std::ferror(out_))) Fail("write failed");
    return ok_;
}

int WriteIges(imp::GeomList& list, std::FILE* out, const std::string& baseName, int start, int count,
              ExportContext& ctx) {
    ctx.entities = 0;
    ctx.interrupted = false;
    ctx.error.clear();
    IgesWriter w;
    const std::time_t when = ctx.clock ? ctx.clock() : std::time(nullptr);
    if (!w.Open(out, ctx.Scale(), ctx.coordTolerance, ctx.angleTolerance, kStartText, baseName, when)) {
        ctx.error = w.Error();
        // Nothing is copied after a failure; this closes and removes the temporary file if it was
        // opened. The error is taken first.
        w.Close();
        return 0;
    }
    bool ok = true;
    WalkElements(list, start, count, [&](int kind) {
        if (kind == imp::GLINE) {
            ok = w.WriteLine(list.GetPoint(), list.GetSecondPoint(), list.GetS() == 1);
        } else if (kind == imp::GARC) {
            const Point3d s = list.GetPoint(), c = list.GetSecondPoint();
            const Vector3d n = list.ArcAxis();  // its length is the sweep
            ok = w.WriteArc(s, c, list.GetSecondPoint(), n, w.IsFullTurn(n.Length()));
        } else {
            ok = w.WritePoint(list.GetPoint());
        }
        // Both a failed write and a stop end the walk with false; `ok` tells them apart
        // afterwards.
        if (!ok) return false;
        ++ctx.entities;
        // Asked after the entity is complete and counted, so a stopped file still holds whole
        // entities and is closed normally.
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
    // A stopped export returns 1 but is not marked as exported.
    if (!ctx.interrupted) ctx.exported = 1;
    return 1;
}

}  // namespace outwriter
