// The .imp record reader: a locale-free tokenizer over the whole text, the
// record checks, and the two ways of turning records into list elements.
#include "lib/importgeom/WireframeReader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "platform/core/AtomicFile.h"

namespace imp {

namespace {

// The most a wireframe file read whole may hold: a real part's is a few MB.
constexpr std::uint64_t kMaxWireframeBytes = std::uint64_t{128} << 20;

class Tokens {
public:
    explicit Tokens(std::string_view t) : text_(t) {}
    // The next word; empty at the end of the text.
    std::string_view Next() {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !IsBlank(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
    std::string_view text_;
    std::size_t pos_ = 0;
};

bool ParseInt(std::string_view w, long long& out) {
    if (!w.empty() && w.front() == '+') w.remove_prefix(1);
    const auto r = std::from_chars(w.data(), w.data() + w.size(), out);
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

// Nothing drawn reaches past kMostReal: a number beyond it is a damaged
// record, and let through it overflows every writer's fields downstream.
constexpr double kMostReal = 1e12;

bool ParseReal(std::string_view w, double& out) {
    if (!w.empty() && w.front() == '+') w.remove_prefix(1);
    if (w.empty()) return false;
    const auto r = std::from_chars(w.data(), w.data() + w.size(), out, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == w.data() + w.size() && std::isfinite(out) && std::fabs(out) <= kMostReal;
}

Vector3d Sub(const Point3d& a, const Point3d& b) { return {a.x() - b.x(), a.y() - b.y(), a.z() - b.z()}; }

Point3d TurnAbout(const Point3d& a, const Point3d& c, const Vector3d& n, double angle) {
    const Vector3d x = Sub(a, c);
    const Vector3d y = Cross3d(n, x);
    const double ca = std::cos(angle), sa = std::sin(angle);
    return {c.x() + ca * x.x() + sa * y.x(), c.y() + ca * x.y() + sa * y.y(), c.z() + ca * x.z() + sa * y.z()};
}

}  // namespace

const char* WireframeFormatMessage(WireframeRule rule) {
    return rule == WireframeRule::Importer ? "Loaded file is in wrong format. File cannot be loaded!"
                                           : "File is in the wrong format.";
}

bool LoadWireframeText(std::string_view text, GeomList& list, WireframeRule rule, WireframeLoad* result,
                       const WireframeProgress& progress) {
    WireframeLoad local;
    WireframeLoad& res = result ? *result : local;
    res = WireframeLoad{};
    const double tol = CoordTolerance();
    Tokens tokens(text);
    bool open = false;  // importer rule: a chain is being built
    Point3d lastEnd;
    const std::uint32_t attribute = list.SetAttributes(0.0, 1, 1);
    auto fail = [&](const std::string& why) {
        res.failedRecord = res.records + 1;
        res.error = std::string(WireframeFormatMessage(rule)) + " (record " + std::to_string(res.failedRecord) +
                    ": " + why + ")";
        list.Rewind();
        list.DeleteChain(0);
        return false;
    };
    for (;;) {
        const std::string_view word = tokens.Next();
        if (word.empty()) break;
        long long raw = 0;
        int kind;
        if (!ParseInt(word, raw)) {
            if (rule == WireframeRule::Exporter) return fail("kind 0");
            return fail("not a number");
        }
        if (rule == WireframeRule::Importer) {
            kind = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned long long>(raw) & 0xFFFFu));
        } else {
            kind = (raw < -1000000 || raw > 1000000) ? 0 : static_cast<int>(raw);
        }
        const bool line = kind == 1 || kind == 3 || kind == 4 || kind == 5;
        const bool arc = kind == 2 || kind == 6 || kind == 7 || kind == 8;
        if (!line && !arc) return fail("unknown kind " + std::to_string(kind));
        double v[11];
        const int need = line ? 6 : 11;
        for (int i = 0; i < need; ++i) {
            const std::string_view w = tokens.Next();
            if (w.empty()) return fail("short record");
            if (!ParseReal(w, v[i])) return fail("not a number");
        }
        Point3d start, end, centre;
        Vector3d axis;
        bool isArc = arc;
        if (line) {
            start = Point3d(v[0], v[1], v[2]);
            end = Point3d(v[0] + v[3], v[1] + v[4], v[2] + v[5]);
        } else {
            centre = Point3d(v[0], v[1], v[2]);
            Vector3d normal(v[3], v[4], v[5]);
            const Vector3d sv(v[6], v[7], v[8]);
            const double sweep = v[10];
            // Writers keep sweeps within a turn (a full circle is two half
            // arcs); more than a turn and a rounding margin is not an arc.
            if (std::fabs(sweep) > 2.0 * 3.14159265358979323846 + 0.01) return fail("sweep beyond a full turn");
            start = Point3d(centre.x() + sv.x(), centre.y() + sv.y(), centre.z() + sv.z());
            const double nl = normal.Length();
            if (nl == 0.0 || sv.Length() == 0.0 || sweep == 0.0) {
                // Nothing to turn: the arc is its start point.
                isArc = false;
                end = start;
            } else {
                normal = normal / nl;
                axis = normal * sweep;  // a negative sweep reverses the sense
                end = TurnAbout(start, centre, normal, sweep);
            }
        }
        int mode = CHAIN_SINGLE;
        if (rule == WireframeRule::Importer) {
            switch (kind) {
                case 3: case 6: mode = CHAIN_FIRST; break;
                case 4: case 7: mode = CHAIN_INTERIOR; break;
                case 5: case 8: mode = CHAIN_LAST; break;
                case 2: mode = open ? CHAIN_INTERIOR : CHAIN_SINGLE; break;
                default: mode = CHAIN_SINGLE; break;
            }
            if ((mode == CHAIN_INTERIOR || mode == CHAIN_LAST) && (!open || Distance3d(start, lastEnd) >= tol)) {
                // A chain that is not there, or a gap in it: a new chain.
                list.EndChain();
                mode = mode == CHAIN_INTERIOR ? CHAIN_FIRST : CHAIN_SINGLE;
            }
        }
        const int ok = isArc ? list.AddArcAxis(start, axis, centre, mode, attribute)
                             : list.AddLinePoints(start, end, mode, attribute);
        if (!ok) return fail("cannot store");
        open = mode == CHAIN_FIRST || mode == CHAIN_INTERIOR;
        lastEnd = end;
        ++res.records;
        if (progress && !progress(res.records, line ? "Line" : "Arc")) {
            res.stopped = true;
            res.error = "stopped";
            list.Rewind();
            list.DeleteChain(0);
            return false;
        }
    }
    list.EndChain();
    return true;
}

bool LoadWireframeFile(const std::string& path, GeomList& list, WireframeRule rule, WireframeLoad* result,
                       const WireframeProgress& progress) {
    // Read whole under a bar, into one string (no second copy): a wireframe
    // of any real part is a few megabytes.
    std::string text;
    std::string why;
    if (!plat::ReadFileText(path, text, &why, kMaxWireframeBytes)) {
        if (result) {
            *result = WireframeLoad{};
            // The caller names the file; the bar's message says the rest.
            const std::size_t at = why.find("file too large");
            result->error = at != std::string::npos ? why.substr(at) : "Failed to access the input file";
        }
        return false;
    }
    return LoadWireframeText(text, list, rule, result, progress);
}

}  // namespace imp
