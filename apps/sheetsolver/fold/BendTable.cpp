/*
 * Loads a bend table from a text file into a header and a list of rows, then answers whether the
 * table fits a given bend. Reading is all or nothing: a line that is missing or does not fit its
 * fields discards both header and rows. Match compares the header with the request and hands the
 * angle to Seek, which leaves the row it hits in Current for the column getters. Values are stored
 * as text and converted to numbers when they are asked for.
 */
#include "apps/sheetsolver/fold/BendTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Longest line the format holds (a row of 102 characters); anything longer
// is cut off here and refused by the length checks.
constexpr std::size_t kMaxLine = 4096;

// One line without its line end (LF or CR LF). 0 at the end of the file.
int ReadLine(std::FILE* f, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        // Characters past the limit are still consumed, so the next call starts at the next line
        // and not in the middle of this one.
        if (line.size() <= kMaxLine) line.push_back(static_cast<char>(c));
    }
    // Separates the end of the file from an empty line: a lone LF returns 1 with empty text, and a
    // last line without LF still counts.
    if (!any) return 0;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return 1;
}

// Refuses text that does not fit instead of truncating it. The size includes the terminator, so a
// 12-byte field takes at most 11 characters. An embedded NUL is refused because string functions
// would stop at it.
bool Put(char* field, std::size_t size, const std::string& text) {
    if (text.size() >= size || text.find('\0') != std::string::npos) return false;
    std::memcpy(field, text.data(), text.size());
    field[text.size()] = '\0';
    return true;
}

bool SplitRow(const std::string& line, BendTableRow& row) {
    if (line.size() > 102) return false;
    std::size_t from = 0;
    for (int col = 0; col < BendTableRow::kColumns; ++col) {
        // The last column has no separator after it and runs to the end of the line; for the
        // others a missing '@' refuses the row.
        std::size_t to = col < BendTableRow::kColumns - 1 ? line.find('@', from) : line.size();
        if (to == std::string::npos) return false;
        if (!Put(row.Column[col], BendTableRow::kColumnSize, line.substr(from, to - from))) return false;
        from = to + 1;
    }
    return true;
}

}  // namespace

BendTableHeader::BendTableHeader() {
    Title[0] = PunchId[0] = OutsideRadius[0] = DieId[0] = '\0';
    VOpeningWidth[0] = VOpeningAngle[0] = MaterialName[0] = Thickness[0] = '\0';
}

void BendTableRow::Clear() {
    for (auto& c : Column) c[0] = '\0';
}

char* BendTableRow::ToText() const {
    // Seven columns of at most 12 characters, six separators and the NUL need 91 bytes, so the
    // buffer holds any row.
    char* out = new char[104];
    std::size_t n = 0;
    for (int col = 0; col < kColumns; ++col) {
        if (col) out[n++] = '@';
        const std::size_t len = strnlen(Column[col], kColumnSize - 1);
        std::memcpy(out + n, Column[col], len);
        n += len;
    }
    out[n] = '\0';
    return out;
}

// Rebuilt through a second list: the rows before n, the new row, the rest.
int BendRowList::InsertAt(const BendTableRow& row, int n) {
    const int count = Count();
    if (n < 1 || n > count + 1) return 0;
    BendRowList copy;
    BendTableRow item;
    // Runs one past the last row so that n = count + 1 appends at the end. With 3 rows and n = 2
    // the copy receives row 1, the new row, row 2, row 3.
    for (int i = 1; i <= count + 1; ++i) {
        if (i == n && !copy.Append(&row)) return 0;
        if (i <= count && (!Read(&item, i) || !copy.Append(&item))) return 0;
    }
    // Cleared only once the copy is complete, so a failure before this point removes no rows.
    Clear();
    for (int i = 1; i <= copy.Count(); ++i) {
        if (!copy.Read(&item, i) || !Append(&item)) return 0;
    }
    SetPosition(n);
    return 1;
}

int BendRowList::RemoveCurrent() {
    const int at = Position();
    const int count = Count();
    if (at < 1 || at > count) return 0;
    BendRowList copy;
    BendTableRow item;
    for (int i = 1; i <= count; ++i) {
        if (i != at && (!Read(&item, i) || !copy.Append(&item))) return 0;
    }
    Clear();
    for (int i = 1; i <= copy.Count(); ++i) {
        if (!copy.Read(&item, i) || !Append(&item)) return 0;
    }
    return 1;
}

double BendTableNumber(const char* text) {
    if (!text) return 0.0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    const char* start = p;
    const char* q = p;
    if (*q == '+' || *q == '-') ++q;
    bool digits = false;
    while (*q >= '0' && *q <= '9') ++q, digits = true;
    if (*q == '.') {
        ++q;
        while (*q >= '0' && *q <= '9') ++q, digits = true;
    }
    if (!digits) return 0.0;
    // An exponent counts only when a digit follows it: "1.5e" gives 1.5, "1.5e2" gives 150.
    if (*q == 'e' || *q == 'E') {
        const char* e = q + 1;
        if (*e == '+' || *e == '-') ++e;
        if (*e >= '0' && *e <= '9') {
            while (*e >= '0' && *e <= '9') ++e;
            q = e;
        }
    }
    // strtod on the prefix alone: it would also take hex, "inf" and "nan".
    const std::string number(start, q);
    return std::strtod(number.c_str(), nullptr);
}

BendTable::BendTable(const char* path, double tolerance) : Tolerance(tolerance) {
    if (path && *path) Read(path);
}

BendTable::~BendTable() = default;

void BendTable::Read(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return;
    // Consumes the leading '@', so the first ReadLine below returns the title alone.
    bool ok = std::fgetc(f) == '@';
    std::string line;
    struct Field {
        char* text;
        std::size_t size;
    } fields[] = {
        {Header.Title, sizeof Header.Title},
        {Header.PunchId, sizeof Header.PunchId},
        {Header.OutsideRadius, sizeof Header.OutsideRadius},
        {Header.DieId, sizeof Header.DieId},
        {Header.VOpeningWidth, sizeof Header.VOpeningWidth},
        {Header.VOpeningAngle, sizeof Header.VOpeningAngle},
        {Header.MaterialName, sizeof Header.MaterialName},
        {Header.Thickness, sizeof Header.Thickness},
    };
    for (const Field& field : fields) {
        if (!ok) break;
        ok = ReadLine(f, line) && Put(field.text, field.size, line);
    }
    BendTableRow row;
    while (ok && ReadLine(f, line)) {
        // A blank line (a trailing empty line of an editor) holds no row.
        if (line.empty()) continue;
        row.Clear();
        ok = SplitRow(line, row) && Rows.Append(&row);
    }
    std::fclose(f);
    if (!ok) {
        // Never half a table: what was read of it is dropped.
        Header = BendTableHeader();
        Rows.Clear();
        return;
    }
    usable_ = 1;
}

int BendTable::ReadRow(int n) {
    if (n < 1 || n > Rows.Count()) return 0;
    Rows.SetPosition(n);
    return Rows.Read(&Current, n);
}

double BendTable::ColumnValue(int column) const {
    if (column < 1 || column > BendTableRow::kColumns) return 0.0;
    return BendTableNumber(Current.Column[column - 1]);
}

// Binary search, which relies on rows in ascending order of angle. With 30, 60, 90, 120 and a
// request for 90, it probes row 2 (60), then row 3 and stops. A miss leaves Current unchanged.
int BendTable::Seek(double angle) {
    int lo = 1, hi = Rows.Count();
    BendTableRow row;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (!Rows.Read(&row, mid)) return 0;
        const double v = BendTableNumber(row.Column[0]);
        if (std::fabs(angle - v) < Tolerance) {
            Current = row;
            return 1;
        }
        if (angle > v)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return 0;
}

int BendTable::Match(double thickness, double outsideRadius, double angle, double vOpeningWidth,
                     double vOpeningAngle, double unitFactor, const char* material, const char* punch,
                     const char* die) {
    if (!usable_) return 0;
    // A null or empty name skips its check; otherwise the comparison is exact, including case.
    if (material && *material && std::strcmp(material, Header.MaterialName) != 0) return 0;
    if (punch && *punch && std::strcmp(punch, Header.PunchId) != 0) return 0;
    if (die && *die && std::strcmp(die, Header.DieId) != 0) return 0;
    // Written so that a NaN (a zero unit factor) fails.
    if (!(std::fabs(vOpeningWidth / unitFactor - VOpeningWidth()) < Tolerance)) return 0;
    if (!(std::fabs(vOpeningAngle - VOpeningAngle()) < Tolerance)) return 0;
    if (!(std::fabs(thickness - Thickness()) < Tolerance)) return 0;
    if (!(std::fabs(outsideRadius - OutsideRadius()) < Tolerance)) return 0;
    return Seek(angle);
}
