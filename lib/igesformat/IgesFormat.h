// The text rules of fixed-format IGES that every reader of the suite shares:
// the fixed columns of directory lines, the delimiter forms that open the
// Global section, free-format records split into fields with Hollerith
// strings, and the names of the entity types. Header only: each deliverable
// compiles its own copy and no reader's classes cross into another.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace igesformat {

// Columns first..last (1-based, inclusive) of a line as a decimal integer.
// Blank gives 0; a field that is not a number, or one outside the 32-bit
// range, gives `bad` (default 0) and sets *ok false when given.
inline long FixedField(std::string_view line, int first, int last, bool* ok = nullptr, long bad = 0) {
    std::size_t a = static_cast<std::size_t>(first - 1), b = static_cast<std::size_t>(last);
    if (a >= line.size()) return 0;
    if (b > line.size()) b = line.size();
    while (a < b && line[a] == ' ') ++a;
    while (b > a && line[b - 1] == ' ') --b;
    if (a == b) return 0;
    bool negative = false;
    if (line[a] == '+' || line[a] == '-') {
        negative = line[a] == '-';
        ++a;
    }
    if (a == b) {
        if (ok) *ok = false;
        return bad;
    }
    long long v = 0;
    for (std::size_t i = a; i < b; ++i) {
        const char c = line[i];
        if (c < '0' || c > '9' || v > 2147483647LL) {
            if (ok) *ok = false;
            return bad;
        }
        v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) {
        if (ok) *ok = false;
        return bad;
    }
    return static_cast<long>(v);
}

// The delimiters that open a Global section: ",," (defaults), "1Hp,1Hr,"
// (both given), "1Hp,," (the record delimiter defaults) and ",1Hr," (the
// parameter delimiter defaults). `next` is where the parameters go on.
struct Delimiters {
    bool ok = false;
    char field = ',';
    char record = ';';
    std::size_t next = 0;
};

inline Delimiters GlobalDelimiters(std::string_view text) {
    auto c = [&](std::size_t i) { return i < text.size() ? text[i] : ' '; };
    Delimiters d;
    if (c(0) == ',' && c(1) == ',') {
        d.next = 2;
    } else if (c(0) == '1' && c(4) == '1') {
        d.field = c(2);
        d.record = c(6);
        d.next = 8;
    } else if (c(0) == '1' && c(4) == c(2)) {
        d.field = c(2);
        d.next = 5;
    } else if (c(0) == ',' && c(1) == '1') {
        d.record = c(3);
        d.next = 5;
    } else {
        return d;
    }
    d.ok = d.field != d.record && d.field != ' ' && d.record != ' ';
    return d;
}

// One field of a record: its text (blanks trimmed, or a Hollerith string's
// characters) and whether it was written as a Hollerith string.
struct Field {
    std::string text;
    bool hollerith = false;
};

enum class SplitResult {
    kComplete,      // the record delimiter was reached
    kUnterminated,  // the text ended first: the fields read so far stand
    kHollerith,     // a Hollerith count runs past the text: a format error
};

// Splits `text` from `from` into fields up to the record delimiter. A
// Hollerith string (digits, H, that many characters) may hold either
// delimiter; its count must fit in what is left of the text.
inline SplitResult SplitRecord(std::string_view text, std::size_t from, char field, char record,
                               std::vector<Field>& out) {
    out.clear();
    std::size_t i = from;
    const std::size_t n = text.size();
    auto trim = [&](std::size_t a, std::size_t b) {
        while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
        while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
        return std::string(text.substr(a, b - a));
    };
    for (;;) {
        while (i < n && text[i] == ' ') ++i;
        if (i >= n) return SplitResult::kUnterminated;
        std::size_t j = i;
        while (j < n && text[j] >= '0' && text[j] <= '9') ++j;
        Field f;
        if (j > i && j < n && (text[j] == 'H' || text[j] == 'h')) {
            // Compare digit by digit: a count of a hundred digits must not wrap.
            const std::size_t left = n - j - 1;
            std::size_t count = 0;
            for (std::size_t k = i; k < j; ++k) {
                count = count * 10 + static_cast<std::size_t>(text[k] - '0');
                if (count > left) return SplitResult::kHollerith;
            }
            f.text = std::string(text.substr(j + 1, count));
            f.hollerith = true;
            i = j + 1 + count;
            // Anything between the string and its delimiter is dropped.
            while (i < n && text[i] != field && text[i] != record) ++i;
        } else {
            std::size_t k = i;
            while (k < n && text[k] != field && text[k] != record) ++k;
            f.text = trim(i, k);
            i = k;
        }
        out.push_back(std::move(f));
        if (i >= n) return SplitResult::kUnterminated;
        if (text[i] == record) return SplitResult::kComplete;
        ++i;
    }
}

// The name of an entity type ("ARC", "LINE", ...); empty for the others.
inline const char* EntityName(int type) {
    static const struct {
        int type;
        const char* name;
    } names[] = {{100, "ARC"},
                 {102, "COMPOSITE CURVE"},
                 {104, "CONIC ARC"},
                 {106, "COPIOUS DATA"},
                 {108, "PLANE"},
                 {110, "LINE"},
                 {112, "SPLINE"},
                 {114, "SPLINE SURF"},
                 {116, "POINT"},
                 {118, "RULED SURF"},
                 {120, "SURFACE REVOL"},
                 {122, "CYLINDER"},
                 {124, "MATRIX"},
                 {125, "FLASH"},
                 {126, "RAT BSPLINE"},
                 {128, "RAT BSPLINE SURF."},
                 {130, "OFFSET CURVE"},
                 {132, "CNCT POINT"},
                 {134, "NODE"},
                 {136, "FINITE ELM."},
                 {138, "NODAL DISP."},
                 {140, "OFFSET SUR"},
                 {142, "CURVE ON SUR"},
                 {144, "TRIMMED SUR."},
                 {146, "NODAL RESULT"},
                 {148, "ELEM RESULT."},
                 {150, "BLOCK"},
                 {152, "R ANG WEDGE"},
                 {154, "R CIR CYLIN"},
                 {156, "R CIR CONE"},
                 {158, "SPHERE"},
                 {160, "TORUS"},
                 {162, "SOLID REV."},
                 {164, "SOLID LIN."},
                 {168, "ELLIPSOID."},
                 {180, "BOOL. TREE"},
                 {184, "SOLID ASS."},
                 {202, "ANGULAR DIM."},
                 {206, "DIAMETER DIM."},
                 {208, "FLAG NOTE"},
                 {210, "GENERAL LABEL"},
                 {212, "GENERAL NOTE"},
                 {214, "LEADER LINE"},
                 {216, "LINEAR DIM."},
                 {218, "ORDINATE DIM."},
                 {220, "POINT DIM."},
                 {222, "RADIUS DIM."},
                 {228, "GEN. SYMBOL"},
                 {230, "SECTION AREA"},
                 {302, "ASSOCIATIVITY"},
                 {304, "LINE FONT"},
                 {306, "MACRO"},
                 {308, "SUBFIGURE"},
                 {310, "TEXT FONT"},
                 {312, "TEXT TEMP."},
                 {314, "COLOR"},
                 {320, "NETWORK SUBF."},
                 {322, "ATTR. TABLE"},
                 {402, "ASSOC. INSTANCE"},
                 {404, "DRAWING"},
                 {406, "PROPERTY"},
                 {408, "SINGULAR SUBF."},
                 {410, "VIEW"},
                 {412, "RECTANGLE SUBF."},
                 {414, "CIRCULAR SUBF."},
                 {416, "EXT. REF."},
                 {418, "NODAL CONST."},
                 {420, "NETWORK  SUBF."},
                 {422, "ATTR. TABLE"},
                 {430, "SOLID INST."}};
    for (const auto& n : names)
        if (n.type == type) return n.name;
    return "";
}

// Directory kinds of the readers: geometry, transformation matrix,
// associativity instance, annotation, subfigure definition, subfigure
// instance, not kept.
enum Kind { kGeometry = 0, kMatrix = 1, kAssociativity = 2, kAnnotation = 3, kDefinition = 4, kInstance = 5, kIgnored = 6 };

inline int KindOfType(int type) {
    switch (type) {
        case 100: case 102: case 104: case 106: case 110: case 112: case 116: case 120: case 122: case 126:
            return kGeometry;
        case 124: return kMatrix;
        case 402: return kAssociativity;
        case 202: case 206: case 208: case 210: case 212: case 214: case 216: case 218: case 220: case 222:
            return kAnnotation;
        case 308: return kDefinition;
        case 408: case 412: case 414: return kInstance;
        default: return kIgnored;
    }
}

}  // namespace igesformat
