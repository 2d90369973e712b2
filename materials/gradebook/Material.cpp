// The Material object, its material file reader and the bend-deduction
// lookups. Every lookup reads its file afresh; nothing is cached.
#include "materials/gradebook/Material.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "materials/gradebook/detail/MaterialPaths.h"
#include "materials/gradebook/detail/ResourceScope.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace {

constexpr double kPi = 3.141592653589793;

}  // namespace

namespace gradebook {

// Paths are built the Windows way, from an application folder such as
// "c:\Morvalen\". A folder given as a POSIX path keeps the whole path POSIX.
std::filesystem::path MaterialFilePath(const CString& path) {
    std::string s = path.str();
    // Only a leading slash marks a POSIX path: "/data\MaterialType" becomes "/data/MaterialType",
    // while "c:\Morvalen" keeps its backslashes.
    if (!s.empty() && s[0] == '/')
        for (char& c : s)
            if (c == '\\') c = '/';
    return plat::MapPath(s);
}

CString MaterialDatabasePath(const CString& appFolder) {
    // No separator is added here, so the folder must already end in one.
    CString p = appFolder + "VexTemp\\Material.mdb";
    if (p.GetLength() > 0 && p[0] == '/') p.Replace('\\', '/');
    return p;
}

}  // namespace gradebook

using gradebook::MaterialDatabasePath;
using gradebook::MaterialFilePath;

namespace {

// atof in the C locale: the leading number, 0 when there is none.
double Atof(const char* text) {
    double v = 0.0;
    return plat::ParseDouble(text, v) ? v : 0.0;
}

}  // namespace

// The parsed content of one material file. In values[block][row], column 0 holds the angle, column
// 1 the thickness, and column 2 + i the deduction for vWidth[i]. A cell of 0 means that there is
// no value, and the lookups depend on that.
struct Material::Table {
    int blockCount = 0;
    std::array<double, kMaxBlocks> angle{};
    std::array<int, kMaxBlocks> rowCount{};
    std::array<std::array<std::array<double, kMaxValues>, kMaxRows>, kMaxBlocks> values{};
    int vWidthCount = 0;
    std::array<int, kMaxVWidths> vWidth{};
};

// The table must exist before Initialize, which writes through the pointer. The database path is
// fixed here, whereas lookups ask for the application folder again on each call.
Material::Material() : m_table(std::make_unique<Table>()) {
    Initialize();
    m_dbPath = MaterialDatabasePath(GetFelFilePath());
}

// Copies the table itself and not the pointer, because a lookup refills the table of its own
// object and must not change the copy.
Material::Material(const Material& other)
    : m_dbPath(other.m_dbPath),
      m_typeTag(other.m_typeTag),
      m_materialType(other.m_materialType),
      m_unit(other.m_unit),
      m_tensile(other.m_tensile),
      m_table(std::make_unique<Table>(*other.m_table)) {}

Material& Material::operator=(const Material& other) {
    if (this == &other) return *this;
    m_dbPath = other.m_dbPath;
    m_typeTag = other.m_typeTag;
    m_materialType = other.m_materialType;
    m_unit = other.m_unit;
    m_tensile = other.m_tensile;
    *m_table = *other.m_table;
    return *this;
}

// Defined here because the owning pointer needs the complete Table type to delete it.
Material::~Material() = default;

void Material::EmptyTable() { *m_table = Table{}; }

// Clears the table and sets the unit to 1, with which GetUnitBendDeduction passes lengths through
// unscaled. The type names and the tensile strength are left alone.
void Material::Initialize() {
    EmptyTable();
    m_unit = 1;
}

int Material::BlockCount() const { return m_table->blockCount; }
double Material::BlockAngle(int b) const { return b >= 0 && b < m_table->blockCount ? m_table->angle[b] : 0.0; }
int Material::RowCount(int b) const { return b >= 0 && b < m_table->blockCount ? m_table->rowCount[b] : 0; }
// The bounds are the array capacities, not the current counts; a cell beyond the loaded rows reads
// 0 because EmptyTable zeroes the whole table.
double Material::Value(int b, int r, int c) const {
    if (b < 0 || b >= kMaxBlocks || r < 0 || r >= kMaxRows || c < 0 || c >= kMaxValues) return 0.0;
    return m_table->values[b][r][c];
}
int Material::VWidthCount() const { return m_table->vWidthCount; }
int Material::VWidth(int i) const { return i >= 0 && i < m_table->vWidthCount ? m_table->vWidth[i] : 0; }

CString Material::GetFelFilePath() const {
    // The buffer takes 255 characters and the terminator; a missing profile entry gives an empty
    // folder.
    char buf[256] = {};
    win::GetProfileString("Morvalen", "QXZ_DEFAULT_APP_PATH", "", buf, sizeof buf);
    return CString(buf);
}

// Rounds by printing six decimals and reading them back, so 1.23456789 becomes 1.234568.
double Material::RoundThickness(double thickness) const {
    return Atof(plat::FormatC("%#.6f", thickness).c_str());
}

CString Material::FormatThickness(double thickness) const {
    std::string s = plat::FormatC("%#.6f", thickness);
    // At most three zeros go, so at least three decimals stay: 1.5 gives "1.500" and 1.2345 gives
    // "1.2345".
    for (int i = 0; i < 3 && !s.empty() && s.back() == '0'; ++i) s.pop_back();
    return CString(s);
}

// Decides whether a name may become a folder and file name. Null, blank, separators, wildcards,
// control characters inside the name and ".." are refused. The trimming works on a local copy, so
// callers go on using the name as they passed it.
bool Material::IsPathSafeName(const char* name) {
    if (!name) return false;
    std::string s(name);
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
    std::size_t first = 0;
    while (first < s.size() && blank(static_cast<unsigned char>(s[first]))) ++first;
    if (first == s.size()) return false;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|", static_cast<char>(c))) return false;
    return s.find("..") == std::string::npos;
}

// ---- the material file reader -------------------------------------------------

int Material::ParseFile(CFile& file) {
    const std::uint64_t length = file.GetLength();
    std::vector<char> data(static_cast<std::size_t>(length));
    // An empty file skips the read and parses zero bytes; after a short read only the bytes that
    // arrived are parsed.
    const unsigned got = data.empty() ? 0 : file.Read(data.data(), static_cast<unsigned>(data.size()));
    return ParseBytes(data.data(), got);
}

// Splits a group into its first two words and returns the key length, or 0 when there is no key.
// "(TENSILE_STRENGTH 27)" yields "TENSILE_STRENGTH", "27" and 16. Both buffers must hold 64
// characters, since longer words are cut to 63 and terminated.
int Material::GetKey(const char* group, char* key, char* value) {
    key[0] = '\0';
    value[0] = '\0';
    const char* p = group;
    while (*p == ' ' || *p == '(' || *p == '\n' || *p == '\t' || *p == '\r') ++p;
    const char* k = p;
    while (*p && *p != ' ' && *p != ')') ++p;
    if (*p != ' ') return 0;  // ")" (or the end) before any blank: no key
    const int keyLength = static_cast<int>(std::min<std::ptrdiff_t>(p - k, 63));
    std::memcpy(key, k, static_cast<std::size_t>(keyLength));
    key[keyLength] = '\0';
    while (*p == ' ') ++p;
    const char* v = p;
    while (*p && *p != ' ' && *p != ')') ++p;
    const int valueLength = static_cast<int>(std::min<std::ptrdiff_t>(p - v, 63));
    std::memcpy(value, v, static_cast<std::size_t>(valueLength));
    value[valueLength] = '\0';
    return keyLength;
}

void Material::ReverseString(char* text) { std::reverse(text, text + std::strlen(text)); }

// Strips quotation marks in place, turning "6" in quotes into a bare 6. Source and target overlap,
// hence memmove.
void Material::MoveMark(char* token) {
    const char* p = token;
    while (*p == '"') ++p;
    const char* end = std::strchr(p, '"');
    const std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
    std::memmove(token, p, n);
    token[n] = '\0';
}

// Reads the widths from the first group after the keyword's own: "(COLUMNS )(A T 6 8)" adds 6 and
// 8, because words that do not start with a digit are skipped. Widths are appended in file order,
// and that order ties them to the value columns. Fractions are cut off by atoi.
int Material::ParseVWidth(const char* text) {
    if (!*text) return 1;
    // Starting one character in skips the bracket of the keyword group itself.
    const char* p = std::strchr(text + 1, '(');
    if (!p) return 1;
    ++p;
    const auto ends = [](const char* q) { return *q == '\0' || *q == ')' || static_cast<unsigned char>(*q) >= 128; };
    while (!ends(p)) {
        while (*p == ' ') ++p;
        if (ends(p)) break;
        char token[16] = {};
        std::size_t n = 0;
        while (!ends(p) && *p != ' ') {
            if (n < 15) token[n++] = *p;
            ++p;
        }
        token[n] = '\0';
        MoveMark(token);
        if (std::isdigit(static_cast<unsigned char>(token[0])) && m_table->vWidthCount < kMaxVWidths)
            m_table->vWidth[m_table->vWidthCount++] = std::atoi(token);
    }
    return 1;
}

// Passes each group after the keyword's own to ParseData as one row. ParseBytes joins the groups
// newest first, so the last row of the file is inserted first and, once a block is full, it is the
// earlier rows that are dropped.
int Material::ParseData1(const char* text) {
    if (!*text) return 0;
    const char* p = std::strchr(text + 1, ')');
    if (!p) return 0;
    ++p;
    for (;;) {
        p = std::strchr(p, '(');
        if (!p) break;
        const char* close = std::strchr(p, ')');
        const std::size_t length = close ? static_cast<std::size_t>(close - p) : std::strlen(p);
        char row[260];
        // The row is copied without its closing bracket and cut to 259 characters to fit the
        // buffer.
        const std::size_t n = std::min<std::size_t>(length, 259);
        std::memcpy(row, p, n);
        row[n] = '\0';
        ParseData(row);
        if (!close) break;
        p = close + 1;
    }
    return 1;
}

int Material::ParseData(const char* row) {
    const char* p = row;
    while (*p == '(' || *p == ' ') ++p;
    double values[kMaxValues] = {};
    int count = 0;
    if (*p == '\0') return 1;
    for (;;) {
        // Each single blank ends a column, so a second blank in a row would count as another
        // column holding 0.
        const char* end = std::strchr(p, ' ');
        const std::size_t length = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
        char token[20];
        const std::size_t n = std::min<std::size_t>(length, 19);
        std::memcpy(token, p, n);
        token[n] = '\0';
        // A quoted entry is stored as 0, which the lookups take as no value, and still keeps its
        // place so that later columns stay aligned with their widths.
        if (count < kMaxValues) values[count++] = std::strchr(token, '"') ? 0.0 : Atof(token);
        if (!end) break;
        p = end + 1;
    }
    InsertData(values, count);
    return 1;
}

// Appends a row to the block of its angle, opening a new block for an angle not seen before.
// Angles are compared exactly, so 90 and 90.001 form two blocks.
void Material::InsertData(const double* values, int count) {
    if (count <= 0) return;
    count = std::min(count, kMaxValues);
    Table& t = *m_table;
    int block = -1;
    for (int b = 0; b < t.blockCount; ++b)
        if (t.angle[b] == values[0]) {
            block = b;
            break;
        }
    if (block < 0) {
        if (t.blockCount >= kMaxBlocks) return;  // past the capacity: ignored
        block = t.blockCount++;
        t.angle[block] = values[0];
        t.rowCount[block] = 0;
    }
    if (t.rowCount[block] >= kMaxRows) return;
    auto& row = t.values[block][t.rowCount[block]++];
    row.fill(0.0);
    std::copy(values, values + count, row.begin());
}

// Collects characters on a stack and, at each closing bracket, cuts off the text from the last
// opening one, so inner groups finish before the group around them. With "(ENTRIES (90 1 2.1)(90 2
// 3.9))" the two rows go to pending; then "(ENTRIES )" closes and ParseData1 receives "(ENTRIES
// )(90 2 3.9)(90 1 2.1)".
int Material::ParseBytes(const char* data, std::size_t length) {
    // The group stack holds at most length - 1 characters; more are dropped.
    const std::size_t capacity = length > 0 ? length - 1 : 0;
    std::string stack;
    stack.reserve(capacity);
    // Groups with a key the reader does not know wait here, newest last;
    // the keyword group that closes next sees them newest first.
    std::vector<std::string> pending;
    const auto combined = [&](const std::string& group) {
        std::string text = group;
        for (auto it = pending.rbegin(); it != pending.rend(); ++it) text += *it;
        return text;
    };
    char key[64], value[64];
    for (std::size_t i = 0; i < length && data[i] != '\0'; ++i) {
        const char c = data[i];
        if (stack.size() < capacity) stack.push_back(c);
        if (c != ')') continue;
        const std::size_t open = stack.rfind('(');
        if (open == std::string::npos) {
            stack.clear();  // a ")" without "(": nothing to close
            continue;
        }
        std::string group = stack.substr(open);
        stack.erase(open);
        // A full stack has dropped the closing bracket: "(A 1)" has five characters and a capacity
        // of four, so the bracket is put back here.
        if (group.back() != ')') group.push_back(')');
        if (GetKey(group.c_str(), key, value) == 0) continue;
        // DEFINE encloses the other groups and therefore closes last; whatever follows it is not
        // read.
        if (std::strcmp(key, "DEFINE") == 0) return 1;
        if (std::strcmp(key, "TYPE") == 0) {
            m_typeTag = value;
            // Every known keyword empties the list, so groups gathered before it cannot end up in
            // a later table.
            pending.clear();
        } else if (std::strcmp(key, "MATERIAL_TYPE") == 0) {
            m_materialType = value;
            pending.clear();
        } else if (std::strcmp(key, "TENSILE_STRENGTH") == 0) {
            m_tensile = Atof(value);
            pending.clear();
        } else if (std::strcmp(key, "COLUMNS") == 0) {
            ParseVWidth(combined(group).c_str());
            pending.clear();
        } else if (std::strcmp(key, "ENTRIES") == 0) {
            ParseData1(combined(group).c_str());
            pending.clear();
        } else {
            pending.push_back(std::move(group));
        }
    }
    return 1;
}

// ---- bend deductions ------------------------------------------------------------

double Material::GetUnitBendDeduction(char* type, double angle, double t, double v, double r, int kind) {
    // With unit 0 the lengths are inches: they are converted to millimetres for the lookup, and
    // the result is converted back.
    if (m_unit == 0) return GetBendDeduction(type, angle, t * 25.4, v * 25.4, r * 25.4, kind) / 25.4;
    return GetBendDeduction(type, angle, t, v, r, kind);
}

double Material::GetBendDeduction(char* type, double angle, double t, double v, double r, int kind) {
    // An angle of 0 or 180 would make the tangent or the divisor below degenerate, and 180 is a
    // flat sheet without a bend.
    if (std::fabs(angle) < 0.00001 || std::fabs(angle - 180) < 0.00001 || std::fabs(t) < 0.00001) return 0.0;
    const double d = GetDeduction(type, angle, t, v, kind);
    if (std::fabs(d) < 0.00001) return 0.0;
    const double a = kPi * angle / 180;
    // The tabulated deduction is taken to hold for an inner radius equal to the thickness, so the
    // factor is solved with t as radius and then applied to the real r. For 90 degrees, t = 1 and
    // d = 2, k is about 0.273; r = 1 gives back 2, and r = 2 gives about 2.429.
    const double k = GetQuotiety(d, a, t, t);
    return 2 * (r + t) / std::tan(a / 2) - (k * t + r) * (kPi - a);
}

// Solves the formula at the end of GetBendDeduction for k. The angle a is in radians here, and the
// guards keep the tangent and both divisors away from zero.
double Material::GetQuotiety(double d, double a, double r, double t) {
    if (std::fabs(a) < 0.00001 || std::fabs(a - kPi) < 0.00001 || std::fabs(t) < 0.00001) return 0.0;
    return ((2 * (r + t) / std::tan(a / 2) - d) / (kPi - a) - r) / t;
}

// Loads the file for the type and kind, then finds the deduction at the angle, interpolating
// between the nearest smaller and larger angle if needed. It replaces the table of this object, so
// the accessors afterwards describe this file. A result of 0 means that no value was found.
double Material::GetDeduction(char* type, double angle, double t, double v, int kind) {
    if (!gradebook::ResourcesLoaded()) return 0.0;
    gradebook::ResourceScope scope;
    // A type name that is no plain folder name never becomes a path.
    if (!IsPathSafeName(type)) {
        gradebook::ShowMessage(234);
        return 0.0;
    }
    // Kind 4 and any number not named here fall through to the FR folder.
    const char* folder = kind == 1 ? "\\Coining\\" : kind == 2 ? "\\Air\\" : kind == 3 ? "\\RR\\"
                                                  : kind == 5 ? "\\Hemming\\" : "\\FR\\";
    const CString path = GetFelFilePath() + "\\MaterialType\\" + type + folder + type + ".fel";
    // Nothing is written here, so a write-protected file is read too.
    CFile file;
    if (!file.Open(MaterialFilePath(path).c_str(), CFile::modeRead | CFile::shareDenyNone)) {
        gradebook::ShowMessage(234);
        return 0.0;
    }
    // Parsing appends widths and rows, so without this the data of the previous lookup would mix
    // with the new file.
    EmptyTable();
    ParseFile(file);
    file.Close();

    const Table& tb = *m_table;
    int lower = -1, upper = -1;
    for (int b = 0; b < tb.blockCount; ++b) {
        const double ba = tb.angle[b];
        if (std::fabs(angle - ba) < 0.0001) return GetAnglebendDeduction(t, v, b);
        if (ba < angle) {
            if (lower < 0 || tb.angle[lower] == 0.0 || ba > tb.angle[lower]) lower = b;
        } else if (upper < 0 || tb.angle[upper] == 0.0 || ba < tb.angle[upper]) {
            upper = b;
        }
    }
    // Both neighbours are required, since nothing is extrapolated. An angle of 0 counts as unset
    // and cannot serve as a neighbour.
    if (lower < 0 || upper < 0 || tb.angle[lower] == 0.0 || tb.angle[upper] == 0.0) return 0.0;
    const double dLo = GetAnglebendDeduction(t, v, lower);
    const double dHi = GetAnglebendDeduction(t, v, upper);
    // A missing value on either side is no value, not a pull towards 0.
    if (dLo == 0.0 || dHi == 0.0) return 0.0;
    const double aLo = tb.angle[lower], aHi = tb.angle[upper];
    // With 2.0 at 90 degrees and 1.4 at 120, an angle of 100 gives -0.6 / 30 * 10 + 2.0 = 1.8.
    return (dHi - dLo) / (aHi - aLo) * (angle - aLo) + dLo;
}

// Returns the deduction for one angle block at width v. A listed width, or one below all listed
// widths, goes straight to the thickness lookup; others are interpolated between the nearest
// listed widths.
double Material::GetAnglebendDeduction(double t, double v, int block) {
    if (GetvwidthIndex(v) > 0) return GetVsizebendDeduction(t, v, block);
    const Table& tb = *m_table;
    // The start values 0 and 1000 mean not found, so a v above the widest listed width gives 0.
    int vLo = 0, vHi = 1000;
    for (int i = 0; i < tb.vWidthCount; ++i) {
        const int w = tb.vWidth[i];
        if (w < v && w > vLo) vLo = w;
        if (w > v && w < vHi) vHi = w;
    }
    if (vLo == 0 || vHi == 1000) return 0.0;
    const double dLo = GetVsizebendDeduction(t, vLo, block);
    const double dHi = GetVsizebendDeduction(t, vHi, block);
    if (dLo == 0.0 || dHi == 0.0) return 0.0;
    // With 2.0 at width 8 and 2.6 at width 12, a v of 10 gives 2.3.
    return (dHi - dLo) / (vHi - vLo) * (v - vLo) + dLo;
}

// Returns the row column that holds width v, or 0 when there is none. A v below all widths maps to
// column 2, which is the narrowest width only if the file lists that one first.
int Material::GetvwidthIndex(double v) {
    if (IsVsizeMin(v)) return 2;
    for (int i = 0; i < m_table->vWidthCount; ++i)
        if (std::fabs(v - m_table->vWidth[i]) < 0.1) return 2 + i;
    return 0;
}

bool Material::IsVsizeMin(double v) {
    // An empty list must answer false; otherwise column 2 would be chosen and
    // GetVsizebendDeduction would divide by a width of 0.
    if (m_table->vWidthCount == 0) return false;
    for (int i = 0; i < m_table->vWidthCount; ++i)
        if (!(m_table->vWidth[i] > v)) return false;
    return true;
}

double Material::GetVsizebendDeduction(double t, double v, int block) {
    const int c = GetvwidthIndex(v);
    if (c == 0 || c >= kMaxValues || block < 0 || block >= m_table->blockCount) return 0.0;
    const Table& tb = *m_table;
    double tLo = 0, tHi = 0, dLo = 0, dHi = 0, result = 0;
    bool exact = false;
    for (int r = 0; r < tb.rowCount[block]; ++r) {
        const auto& row = tb.values[block][r];
        const double rt = row[1];
        if (std::fabs(t - rt) < 0.01) {
            result = row[c];
            // Setting both bounds lets an exact match pass the check for missing neighbours after
            // the loop.
            tLo = tHi = rt;
            exact = true;
            break;
        }
        if (rt < t) {
            if (tLo == 0 || rt > tLo) {
                tLo = rt;
                dLo = row[c];
            }
        } else if (tHi == 0 || rt < tHi) {
            tHi = rt;
            dHi = row[c];
        }
    }
    if (tLo == 0 || tHi == 0) return 0.0;
    if (!exact) {
        if (std::fabs(tHi - tLo) < 0.000001) return 0.0;
        if (dLo == 0.0 || dHi == 0.0) return 0.0;
        result = (dHi - dLo) / (tHi - tLo) * (t - tLo) + dLo;
    }
    if (c > 2) return result;
    // Only the first width gets here, and its value is scaled in proportion to v: 1.8 listed for
    // width 6 becomes 1.2 at width 4.
    return result * v / tb.vWidth[0];
}

// ---- type folders and file copies ------------------------------------------------

namespace {

const char* const kKindFolders[] = {"Air", "Coining", "RR", "FR", "Hemming"};

bool ReadWhole(const std::filesystem::path& path, std::string& out) {
    // Binary mode keeps the line ends of the body byte for byte. When the file cannot be opened,
    // out is left as it was.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return true;
}

}  // namespace

// Writes the source file to the destination under a new three-line header with the given name and
// strength. A source that cannot be opened ends the call without touching the destination.
void Material::copyfile(CString source, CString destination, char* typeName, double tensile) {
    // The source is read whole before the destination is written (through a
    // temporary and a rename), so a copy onto itself keeps its body and a
    // failed write leaves the previous file.
    std::string body;
    if (!ReadWhole(MaterialFilePath(source), body)) return;
    std::size_t at = 0;
    // The old header is dropped by line count, not by content, so the source must have its tables
    // from the fourth line on. A shorter source yields the header alone.
    for (int line = 0; line < 3 && at < body.size(); ++line) {
        const std::size_t lf = body.find('\n', at);
        at = lf == std::string::npos ? body.size() : lf + 1;
    }
    // This line opens three groups and closes one; the copied body has to close the other two.
    std::string text = "(DEFINE ((TYPE MATERIAL_V1.0 )\r\n";
    text += plat::FormatC("\t(MATERIAL_TYPE \"%s\")\r\n", typeName ? typeName : "");
    // The strength is written as a whole number, so 27.6 is stored as 28.
    text += plat::FormatC("\t(TENSILE_STRENGTH %.0f)\r\n", tensile);
    text.append(body, at, std::string::npos);
    plat::WriteFileAtomic(MaterialFilePath(destination), std::string_view(text));
}

// Creates the folders of a new type and fills them with copies of the basic type's files under the
// new name. It returns 0 only for a refused name; 1 does not tell whether each folder and file was
// made.
int Material::CreateNewFile(const char* basicType, char* newName, double tensile) {
    if (!IsPathSafeName(basicType) || !IsPathSafeName(newName)) return 0;
    const CString root = GetFelFilePath() + "\\MaterialType\\";
    const CString folder = root + newName;
    std::error_code ec;
    const std::filesystem::path base = MaterialFilePath(folder);
    // Parent folders are created too, and a folder that already exists is no error. This has to
    // precede the copies, which write into the kind folders.
    std::filesystem::create_directories(base, ec);
    for (const char* kind : {"RR", "FR", "Hemming", "Coining", "Air"})
        std::filesystem::create_directory(MaterialFilePath(folder + "\\" + kind), ec);
    for (const char* kind : {"Air", "Coining", "RR", "FR", "Hemming"}) {
        const CString from = root + basicType + "\\" + kind + "\\" + basicType + ".FEL";
        const CString to = folder + "\\" + kind + "\\" + newName + ".FEL";
        copyfile(from, to, newName, tensile);
    }
    return 1;
}

// Rewrites the header of each kind's file with the given strength and leaves the tables as they
// are.
void Material::EditMaterailFile(CString typeName, double tensile) {
    if (!IsPathSafeName(typeName)) return;
    // copyfile reads its source whole before it writes, so each file is
    // rewritten in place; a kind without a file stays without one.
    const CString folder = GetFelFilePath() + "\\MaterialType\\" + typeName;
    for (const char* kind : {"Air", "Coining", "Hemming", "RR", "FR"}) {
        const CString file = folder + "\\" + kind + "\\" + typeName + ".fel";
        copyfile(file, file, typeName.GetBuffer(), tensile);
        // GetBuffer supplies the writable pointer that copyfile takes; it is released before
        // typeName is used again for the next path.
        typeName.ReleaseBuffer();
    }
}
