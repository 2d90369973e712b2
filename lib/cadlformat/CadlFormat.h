// Text rules of CADL drawings shared by the drawing readers (the
// importer's in double precision, the import library's in single
// precision): the statement keywords, the comma line that frames each
// statement in the work file, and the fields of the framed statements
// (comma-separated, running on over line ends, quoted texts, bracketed
// array dimensions).
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace cadlformat {

// Statement classes of the keyword table.
enum Kind { kNoStatement = 0, kGeometry = 1, kAnnotation = 2, kIgnored = 3 };

// Thirty commas: written before every statement (and at the end), so that
// a statement with fewer fields than its reader asks for meets empty fields.
inline constexpr char kCommaLine[] = ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\n";

// The keyword at the start of `text` (ignoring case, over the keyword's own
// length, so LINE also matches LINES): its statement code (0 none) and
// class; the first match of the table's order wins.
inline int Classify(const std::string& text, int& kind) {
    struct Keyword {
        const char* text;
        int kind;
        int code;
    };
    static constexpr Keyword kKeywords[] = {
        {"ARC", 1, 102},    {"CIRCLE", 1, 103}, {"LINE", 1, 100},   {"VLINE", 1, 101},    {"SPLINE", 1, 107},
        {"CONIC", 1, 104},  {"POINT", 1, 109},  {"VPOINT", 1, 108}, {"POLYLINE", 1, 105}, {"POLYGON", 1, 106},
        {"GENDIM", 2, 82},  {"NOTE", 2, 71},    {"TEXT", 2, 71},    {"LABEL", 2, 70},     {"LEADER", 2, 72},
        {"WITNESS", 2, 73}, {"VIEW", 2, 81},    {"ARRAY", 2, 80},   {"GROUP", 2, 83},     {"CROSS", 3, 0},
        {"FILE", 3, 0},     {"int TXTINFO", 3, 0},
    };
    for (const Keyword& k : kKeywords) {
        const std::size_t n = std::strlen(k.text);
        if (text.size() < n) continue;
        bool same = true;
        for (std::size_t i = 0; i < n && same; ++i) {
            char a = text[i], b = k.text[i];
            if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
            if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
            same = a == b;
        }
        if (same) {
            kind = k.kind;
            return k.code;
        }
    }
    kind = kNoStatement;
    return 0;
}

class CadlFields {
public:
    explicit CadlFields(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    // Moves to the start of the next line; false at the end.
    bool NextLine();
    bool AtEnd() const { return line_ >= lines_.size(); }
    // The first word of the line: blanks skipped, ended by a blank, tab,
    // '[', ',' or the line end. Empty when none.
    std::string Word();
    // The next field's text; empty (and Empty() true) for an empty field.
    std::string Field();
    bool Empty() const { return empty_; }
    void Skip(int n = 1) {
        for (int i = 0; i < n; ++i) Field();
    }
    long Int();
    double Real();
    // A text in double quotes or backquotes, which may run over lines. False
    // for an empty field; a field that does not begin with a quote, or a
    // quote left open at the end of the file, sets Failed().
    bool Quoted(std::string& out);
    // After a word: [a][b] or [b] (a = 1), then the rest of the line up to
    // the first '{'. False (Failed) when no '[' follows.
    bool Brackets(long& a, long& b);
    bool Failed() const { return failed_; }

private:
    bool Advance();  // to the next line's start; false at the end
    bool Start();    // to where the next field starts; false at the end
    std::vector<std::string> lines_;
    std::size_t line_ = 0;
    std::size_t pos_ = 0;
    bool started_ = false;
    bool fresh_ = true;  // the next field starts here, no delimiter to pass
    bool empty_ = false;
    bool failed_ = false;
};

inline bool CadlFields::NextLine() {
    if (started_) ++line_;
    started_ = true;
    pos_ = 0;
    fresh_ = true;
    return line_ < lines_.size();
}

inline bool CadlFields::Start() {
    // Past the delimiter of the field before; a field never starts at a line
    // end: the line break runs it on to the next line.
    if (!fresh_ && pos_ < lines_[line_].size() && lines_[line_][pos_] == ',') ++pos_;
    fresh_ = false;
    while (pos_ >= lines_[line_].size())
        if (!Advance()) return false;
    return true;
}

inline bool CadlFields::Advance() {
    ++line_;
    pos_ = 0;
    return line_ < lines_.size();
}

inline std::string CadlFields::Word() {
    if (AtEnd()) return {};
    const std::string& l = lines_[line_];
    if (!fresh_ && pos_ < l.size() && l[pos_] == ',') ++pos_;
    while (pos_ < l.size() && (l[pos_] == ' ' || l[pos_] == '\t')) ++pos_;
    const std::size_t a = pos_;
    while (pos_ < l.size() && l[pos_] != ' ' && l[pos_] != '\t' && l[pos_] != '[' && l[pos_] != ',') ++pos_;
    fresh_ = false;
    return l.substr(a, pos_ - a);
}

inline std::string CadlFields::Field() {
    empty_ = true;
    if (AtEnd() || !Start()) return {};
    const std::string& l = lines_[line_];
    while (pos_ < l.size() && (l[pos_] == ' ' || l[pos_] == '\t')) ++pos_;
    const std::size_t a = pos_;
    while (pos_ < l.size() && l[pos_] != ',') ++pos_;
    std::size_t b = pos_;
    while (b > a && (l[b - 1] == ' ' || l[b - 1] == '\t' || l[b - 1] == '\r')) --b;
    empty_ = b == a;
    return l.substr(a, b - a);
}

inline long CadlFields::Int() {
    const std::string s = Field();
    if (empty_) return 0;
    const char* b = s.c_str();
    if (*b == '+') ++b;
    long long v = 0;
    const auto r = std::from_chars(b, s.c_str() + s.size(), v);
    if (r.ec != std::errc() || v > 2147483647LL || v < -2147483648LL) return 0;
    return static_cast<long>(v);
}

inline double CadlFields::Real() {
    std::string s = Field();
    if (empty_) return 0.0;
    for (char& c : s)
        if (c == 'D' || c == 'd') c = 'E';
    const char* b = s.c_str();
    if (*b == '+') ++b;
    double v = 0.0;
    const auto r = std::from_chars(b, s.c_str() + s.size(), v, std::chars_format::general);
    return (r.ec == std::errc() && std::isfinite(v)) ? v : 0.0;
}

inline bool CadlFields::Quoted(std::string& out) {
    out.clear();
    empty_ = true;
    if (AtEnd() || !Start()) return false;
    const std::string* l = &lines_[line_];
    while (pos_ < l->size() && ((*l)[pos_] == ' ' || (*l)[pos_] == '\t')) ++pos_;
    if (pos_ >= l->size() || (*l)[pos_] == ',') return false;
    const char quote = (*l)[pos_];
    if (quote != '"' && quote != '`') {
        failed_ = true;
        return false;
    }
    ++pos_;
    for (;;) {
        const std::size_t close = l->find(quote, pos_);
        if (close != std::string::npos) {
            out += l->substr(pos_, close - pos_);
            pos_ = close + 1;
            break;
        }
        out += l->substr(pos_);
        if (out.size() > 65536 || !Advance()) {
            // A text still open at the end of the file.
            failed_ = true;
            return false;
        }
        out.push_back('\n');
        l = &lines_[line_];
    }
    // Whatever stands between the closing quote and the next comma is passed over.
    while (pos_ < l->size() && (*l)[pos_] != ',') ++pos_;
    empty_ = out.empty();
    return !out.empty();
}

inline bool CadlFields::Brackets(long& a, long& b) {
    a = 1;
    b = 0;
    if (AtEnd()) return false;
    const std::string& l = lines_[line_];
    auto number = [&](long& v) {
        if (pos_ >= l.size() || l[pos_] != '[') return false;
        const std::size_t close = l.find(']', pos_);
        if (close == std::string::npos) return false;
        const std::string s = l.substr(pos_ + 1, close - pos_ - 1);
        long long x = 0;
        std::from_chars(s.data(), s.data() + s.size(), x);
        v = static_cast<long>(std::clamp<long long>(x, -2147483647LL, 2147483647LL));
        pos_ = close + 1;
        return true;
    };
    long first = 0;
    if (!number(first)) {
        failed_ = true;
        return false;
    }
    long second = 0;
    if (number(second)) {
        a = first;
        b = second;
    } else {
        b = first;
    }
    const std::size_t brace = l.find('{', pos_);
    pos_ = brace == std::string::npos ? l.size() : brace + 1;
    fresh_ = brace != std::string::npos;
    return true;
}

// Whether the statement `text` (its lines joined by '\n', the keyword line
// first) is whole as it stands at the end of a file that has no last line
// end: its keyword is known, it has every field that carries what its
// keyword draws (the view and attribute fields after them may be left off:
// they read as empty), and it does not stop inside a token: after a
// separator, inside a quoted text, or in a number that has only its sign,
// point or exponent mark so far. A number cut between its digits cannot be
// told from a whole one; the field count is what decides.
inline bool StatementIsWhole(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    int kind = kNoStatement;
    const int code = Classify(text, kind);
    if (kind == kNoStatement) return false;
    // The fields after the keyword's word: separated by commas, and by line
    // ends that do not follow a comma; commas inside quotes do not count.
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t' && text[pos] != '[' && text[pos] != ',' &&
           text[pos] != '\n')
        ++pos;
    // The separator after the keyword's word (a comma or its line end).
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos < text.size() && (text[pos] == ',' || text[pos] == '\n')) ++pos;
    long fields = 0;
    bool inField = false;   // the current field has text
    bool digits = false;    // ... and a digit in it
    bool afterSep = false;  // the last thing read was a separator
    char quote = 0;
    std::string last;  // the last field's text, blanks left out
    bool braceOpen = false, braceClosed = false;
    long values = 0;  // ARRAY: values after '{'
    for (std::size_t i = pos; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
            last.push_back(c);
            continue;
        }
        const bool sep = c == ',' || (c == '\n' && !(i > 0 && text[i - 1] == ','));
        if (c == '\n' && !sep) continue;
        if (sep) {
            ++fields;
            if (braceOpen && !braceClosed && digits) ++values;
            inField = digits = false;
            afterSep = true;
            last.clear();
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') continue;
        if (c == '"' || c == '`') quote = c;
        if (c == '{') braceOpen = true, digits = false;
        if (c == '}') braceClosed = true;
        if (c >= '0' && c <= '9') digits = true;
        inField = true;
        afterSep = false;
        last.push_back(c);
    }
    if (quote) return false;     // a quoted text left open
    if (afterSep) return false;  // a separator with nothing after it
    if (inField) {
        ++fields;
        if (braceOpen && !braceClosed && digits) ++values;
    }
    // A number stopped in its sign, its point with no digit yet, or its
    // exponent mark.
    if (!last.empty() && last.find_first_not_of("+-.0123456789eE{") == std::string::npos) {
        const char e = last.back();
        if (e == '+' || e == '-' || e == 'e' || e == 'E') return false;
        if (e == '.' && last.find_first_of("0123456789") == std::string::npos) return false;
    }
    // Fields that carry each keyword's content: coordinates, radii, angles,
    // array names and counts, the note's place and text.
    long needed = 0;
    switch (code) {
        case 100: case 101: case 102: needed = 6; break;  // LINE, VLINE, ARC
        case 103: needed = 4; break;                      // CIRCLE
        case 104: needed = 11; break;                     // CONIC
        case 107: needed = 3; break;                      // SPLINE
        case 108: case 109: needed = 3; break;            // VPOINT, POINT
        case 105: needed = 2; break;                      // POLYLINE
        case 106: needed = 4; break;                      // POLYGON
        case 71: needed = 3; break;                       // NOTE, TEXT
        case 70: needed = 10; break;                      // LABEL
        case 72: needed = 5; break;                       // LEADER
        case 73: needed = 4; break;                       // WITNESS
        case 81: needed = 10; break;                      // VIEW
        case 82: needed = 9; break;                       // GENDIM
        case 83: needed = 2; break;                       // GROUP
        case 80: {                                        // ARRAY name[a][b] { values }
            if (braceClosed) return true;
            const std::size_t open = text.find('[', pos);
            if (open == std::string::npos) return false;
            long dims[2] = {1, 0};
            int n = 0;
            std::size_t i = open;
            while (n < 2 && i < text.size() && text[i] == '[') {
                long v = 0;
                ++i;
                while (i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 100000000) v = v * 10 + (text[i++] - '0');
                if (i >= text.size() || text[i] != ']') return false;
                ++i;
                dims[n++] = v;
            }
            const long count = n == 2 ? dims[0] * dims[1] : dims[0];
            return count == 0 || values >= count;
        }
        default: needed = 0; break;  // recognised and skipped
    }
    return fields >= needed;
}

}  // namespace cadlformat
