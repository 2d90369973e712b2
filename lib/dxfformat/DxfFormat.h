// Text rules of ASCII DXF shared by the drawing readers (the importer's in
// double precision, the import library's in single precision): the group
// code line test that tells a DXF file from anything else, the group code
// and real value syntax, and the DXF arbitrary axis algorithm.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace dxfformat {

// The first line of an ASCII DXF file: after leading blanks a '0' or a '9'
// (a group code 0 or a 999 comment), then only '0', '9', blanks and line
// end characters ("  0" and "999" pass, "SECTION" and "" do not).
inline bool IsFirstGroupLine(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size() || (line[i] != '0' && line[i] != '9')) return false;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c != '0' && c != '9' && c != ' ' && c != '\r' && c != '\n') return false;
    }
    return true;
}

inline std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// A group code line as a decimal integer; false when it is none.
inline bool ParseGroupCode(std::string_view line, std::int64_t& code) {
    std::string_view s = TrimBlanks(line);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), code);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A real value: decimal or scientific, a 'D' exponent read as 'E'; 0 for
// text that is no number (or no finite one).
template <class T>
T ParseReal(std::string_view line) {
    std::string_view s = TrimBlanks(line);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    char buf[64];
    if (s.empty() || s.size() >= sizeof buf) return T(0);
    for (std::size_t i = 0; i < s.size(); ++i) buf[i] = (s[i] == 'D' || s[i] == 'd') ? 'E' : s[i];
    double v = 0;
    const auto r = std::from_chars(buf, buf + s.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(v)) return T(0);
    return static_cast<T>(v);
}

// An integer value; 0 for text that is none or lies outside 32 bits.
inline std::int32_t ParseInteger(std::string_view line) {
    std::string_view s = TrimBlanks(line);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || v > INT32_MAX || v < INT32_MIN) return 0;
    return static_cast<std::int32_t>(v);
}

// The object axes of an extrusion direction n (arbitrary axis algorithm):
// false (identity) when every component is below 1e-6; otherwise ax, ay
// and the normalised n, rows of the object-to-world rotation's columns.
template <class T>
bool ArbitraryAxes(T nx, T ny, T nz, T ax[3], T ay[3], T az[3]) {
    if (std::fabs(nx) < T(1e-6) && std::fabs(ny) < T(1e-6) && std::fabs(nz) < T(1e-6)) return false;
    const T nl = std::sqrt(nx * nx + ny * ny + nz * nz);
    az[0] = nx / nl, az[1] = ny / nl, az[2] = nz / nl;
    // Near the z axis (both |nx| and |ny| below 1/64, on the direction as
    // given) the world y axis crossed with n, else the world z axis.
    T x[3];
    if (std::fabs(nx) < T(1) / 64 && std::fabs(ny) < T(1) / 64)
        x[0] = az[2], x[1] = 0, x[2] = -az[0];
    else
        x[0] = -az[1], x[1] = az[0], x[2] = 0;
    const T xl = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    ax[0] = x[0] / xl, ax[1] = x[1] / xl, ax[2] = x[2] / xl;
    T y[3] = {az[1] * ax[2] - az[2] * ax[1], az[2] * ax[0] - az[0] * ax[2], az[0] * ax[1] - az[1] * ax[0]};
    const T yl = std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]);
    ay[0] = y[0] / yl, ay[1] = y[1] / yl, ay[2] = y[2] / yl;
    return true;
}

// The counter-clockwise sweep of an ARC from its angles (degrees), in
// (0, 360]: angles a whole number of turns apart, equal ones included
// (0 to 0, 0 to 360, 180 to -180), sweep a full turn, as CAD programs draw
// them. A closed circle is told from a short arc by this, never by how
// near the ends lie: 10 to 10.0005 is an arc of 0.0005 degrees.
inline double ArcSweepDegrees(double start, double end) {
    constexpr double kTol = 1e-12;
    start = std::fmod(start, 360.0);
    if (start < 0) start += 360.0;
    double e = std::fmod(end, 360.0);
    if (e < 0) e += 360.0;
    if (std::fabs(start - e) <= kTol) return 360.0;
    if (std::fabs(end - 360.0) > kTol) end = e;
    if (end < start) end += 360.0;
    return end - start;
}

}  // namespace dxfformat
