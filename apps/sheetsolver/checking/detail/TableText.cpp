/*
 * Turns the text of the check tables into rows and record fields, with a bound on each word and
 * number read. JoinTablePath and ReadWholeFile deal with the path and the bytes; a parser then
 * runs a Scanner of its own once over the text, so no state is shared between calls. The two table
 * parsers collect rows in a local vector and swap it into the caller's once the whole text has
 * passed, which leaves the caller's rows empty after a refusal. Their refusals go through Fail,
 * while the two record parsers for pcerror.dat answer with true or false alone.
 */
#include "apps/sheetsolver/checking/detail/TableText.h"

#include <cctype>
#include <cstdio>
#include <limits>

namespace checking_detail {

namespace {

// A cursor over the text that counts lines, with the formatted reader's
// conversions: numbers and words skip leading white space, characters do not.
class Scanner {
public:
    explicit Scanner(const std::string& text) : t_(text) {}

    // The line of the last word or number read (where a row that ends
    // early stopped).
    int Line() const { return tokenLine_; }
    int CurrentLine() const { return line_; }
    bool AtEnd() const { return pos_ >= t_.size(); }
    void SkipSpace() {
        while (pos_ < t_.size() && IsSpace(t_[pos_])) Advance();
    }
    // 1 a number in [lo, hi], 0 no number here, -1 a number out of range.
    int Int(long long lo, long long hi, std::int32_t* out) {
        SkipSpace();
        // Works on a copy of the position, so a sign without a digit after it is not consumed: the
        // result is 0 and the cursor stays on the sign, behind the blanks already skipped.
        std::size_t p = pos_;
        bool negative = false;
        if (p < t_.size() && (t_[p] == '+' || t_[p] == '-')) negative = t_[p++] == '-';
        if (p >= t_.size() || !std::isdigit(static_cast<unsigned char>(t_[p]))) return 0;
        tokenLine_ = line_;
        long long v = 0;
        bool big = false;
        while (p < t_.size() && std::isdigit(static_cast<unsigned char>(t_[p]))) {
            // Below 100000000000 one more digit keeps v under 10^12, so v cannot overflow. Further
            // digits set big but are still consumed, which leaves the cursor behind the number.
            if (v < 100000000000LL) v = v * 10 + (t_[p] - '0');
            else big = true;
            ++p;
        }
        // Sign and digits hold no line break, so the position may jump here without Advance and
        // the line count stays right.
        pos_ = p;
        if (negative) v = -v;
        // An out-of-range number leaves *out untouched, but it has been consumed and tokenLine_
        // points to it, so Line() names the right line in the message.
        if (big || v < lo || v > hi) return -1;
        *out = static_cast<std::int32_t>(v);
        return 1;
    }
    // The next word; false at the end. *tooLong when it has more than max characters.
    bool Word(std::size_t max, bool* tooLong) {
        SkipSpace();
        if (AtEnd()) return false;
        tokenLine_ = line_;
        // An over-long word is consumed whole and still returns true; the caller must look at
        // *tooLong.
        std::size_t n = 0;
        while (pos_ < t_.size() && !IsSpace(t_[pos_])) Advance(), ++n;
        *tooLong = n > max;
        return true;
    }
    bool Char(char* c) {
        if (AtEnd()) return false;
        *c = t_[pos_];
        Advance();
        return true;
    }
    bool Literal(char c) {
        // Skips no blanks and leaves the cursor in place on a mismatch. In "1.05" Int stops at the
        // point, Literal takes it, and the next Int reads 05 as 5.
        if (AtEnd() || t_[pos_] != c) return false;
        Advance();
        return true;
    }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    void Advance() {
        // The count rises when the line break itself is passed, so a break still belongs to the
        // line it ends.
        if (t_[pos_] == '\n') ++line_;
        ++pos_;
    }
    // A reference, not a copy: the text must outlive the scanner.
    const std::string& t_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int tokenLine_ = 1;
};

// Held as long long so that Int compares in the wide type before it narrows to 32 bits.
constexpr long long kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr long long kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr long long kI16Min = -32768, kI16Max = 32767;

// Returns false in each case, so a parser can refuse and leave in one statement; error may be
// null.
bool Fail(std::string* error, const std::string& name, int line, const char* what) {
    if (error) *error = name + " line " + std::to_string(line) + ": " + what;
    return false;
}

// Skips the caption words; false with a message for an over-long word.
bool Captions(Scanner& s, int count, const std::string& name, std::string* error) {
    for (int i = 0; i < count; ++i) {
        bool tooLong = false;
        // Text that ends within the captions is accepted; the caller's row loop then meets the end
        // at once and yields an empty table.
        if (!s.Word(kMaxWord, &tooLong)) return true;
        if (tooLong) return Fail(error, name, s.Line(), "caption word longer than 11 characters");
    }
    return true;
}

}  // namespace

std::string JoinTablePath(const std::string& folder, const char* name, std::string* error) {
    if (folder.empty()) {
        if (error) *error = "no check folder";
        return {};
    }
    std::string path = folder;
    if (path.back() != '/' && path.back() != '\\') path += '/';
    path += name;
    if (path.size() > kMaxPath) {
        if (error) *error = "path of " + std::string(name) + " is too long";
        return {};
    }
    return path;
}

bool ReadWholeFile(const std::string& path, std::string* text, std::size_t maxBytes) {
    // Binary mode keeps CR bytes as they stand in the file. If the open fails, text keeps its
    // former content; after a later failure it holds the part read so far, so the result has to be
    // checked.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    text->clear();
    char buf[8192];
    std::size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        // Tested before the append, so text does not grow beyond maxBytes; a file of exactly
        // maxBytes passes.
        if (text->size() + n > maxBytes) {
            ok = false;
            break;
        }
        text->append(buf, n);
    }
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    return ok;
}

bool ParseSituationTable(const std::string& text, const std::string& name, std::vector<SituationRow>* rows,
                         std::string* error) {
    rows->clear();
    std::vector<SituationRow> out;
    Scanner s(text);
    if (!Captions(s, 9, name, error)) return false;
    for (;;) {
        s.SkipSpace();
        if (s.AtEnd()) break;
        SituationRow row;
        // Taken after the blanks, so this is the line of the key. Faults of the row as a whole
        // name it, because Line() has moved on to the last continuation line by then.
        const int first = s.CurrentLine();
        const int k = s.Int(kI32Min, kI32Max, &row.key);
        if (k == 0) break;  // not a row: the table ends here
        if (k < 0) return Fail(error, name, s.Line(), "key outside 32 bits");
        for (int line = 0; line < SituationRow::kLines; ++line) {
            for (int c = 0; c < SituationRow::kColumns; ++c) {
                const int r = s.Int(kI32Min, kI32Max, &row.entries[line * SituationRow::kColumns + c]);
                if (r < 0) return Fail(error, name, s.Line(), "entry outside 32 bits");
                if (r == 0) return Fail(error, name, s.Line(), line == 0 ? "row ends early" : "continuation line ends early");
            }
            bool tooLong = false;
            if (!s.Word(kMaxWord, &tooLong)) return Fail(error, name, s.Line(), "label missing at the end of the table");
            if (tooLong) return Fail(error, name, s.Line(), "label word longer than 11 characters");
        }
        // Strictly ascending keys are what a binary search needs. The <= refuses duplicates as
        // well: 5 after 5 fails just as 3 after 5 does.
        if (!out.empty() && row.key <= out.back().key)
            return Fail(error, name, first, "row out of order (keys must ascend)");
        if (out.size() >= kMaxRows) return Fail(error, name, first, "more than 8000 rows");
        out.push_back(row);
    }
    rows->swap(out);
    return true;
}

bool ParseProcedureTable(const std::string& text, const std::string& name, std::vector<ProcedureRow>* rows,
                         std::string* error) {
    rows->clear();
    std::vector<ProcedureRow> out;
    Scanner s(text);
    if (!Captions(s, 8, name, error)) return false;
    auto i16 = [&](std::int32_t* v, const char* what) -> bool {
        const int r = s.Int(kI16Min, kI16Max, v);
        if (r < 0) return Fail(error, name, s.Line(), what);
        if (r == 0) return Fail(error, name, s.Line(), "row ends early");
        return true;
    };
    for (;;) {
        s.SkipSpace();
        if (s.AtEnd()) break;
        const int line = s.CurrentLine();
        std::int32_t rowNumber = 0, number = 0, aInt = 0, aFrac = 0, bInt = 0, bFrac = 0;
        if (!i16(&rowNumber, "row number outside 16 bits")) return false;
        char pad[4];
        // Exactly four characters follow the row number, blanks included, and the fourth is the
        // kind letter. In "40000   T" they are three blanks and the T.
        for (char& c : pad)
            if (!s.Char(&c)) return Fail(error, name, s.Line(), "row ends early");
        int kind;
        switch (pad[3]) {
        case 'T': kind = ProcedureRow::kTest; break;
        case 'R': kind = ProcedureRow::kResolution; break;
        case 'D': kind = ProcedureRow::kDo; break;
        case 'M': kind = ProcedureRow::kMacro; break;
        default: return Fail(error, name, line, "kind letter is not T, R, D or M");
        }
        if (!i16(&number, "number outside 16 bits")) return false;
        // The code is kind * 10000 + number, so a number of 12000 would spill into the kind.
        if (number < 0 || number > 9999) return Fail(error, name, line, "number outside 0-9999");
        if (!i16(&aInt, "operand outside 16 bits")) return false;
        if (!s.Literal('.')) return Fail(error, name, s.Line(), "operand without its fraction");
        if (!i16(&aFrac, "operand outside 16 bits")) return false;
        if (!i16(&bInt, "operand outside 16 bits")) return false;
        if (!s.Literal('.')) return Fail(error, name, s.Line(), "operand without its fraction");
        if (!i16(&bFrac, "operand outside 16 bits")) return false;
        // The fraction is an item number of two digits at most: a longer one
        // would run into the column.
        if (aFrac < 0 || aFrac > 99 || bFrac < 0 || bFrac > 99) return Fail(error, name, line, "operand item outside 0-99");
        ProcedureRow row;
        row.code = kind * 10000 + number;
        const bool call = kind == ProcedureRow::kMacro && number == 0;
        // The fraction takes the sign of the integer part: -3.07 gives -307, where plain addition
        // would give -293. "2.5" gives 205, since the fraction is read as the whole number 5. A
        // macro row with number 0 keeps the integer part alone, so "12.00" gives 12.
        row.operandA = call ? aInt : aInt * 100 + (aInt < 0 ? -aFrac : aFrac);
        row.operandB = call ? bInt : bInt * 100 + (bInt < 0 ? -bFrac : bFrac);
        std::int32_t* f[4] = {&row.thenAction, &row.thenNext, &row.elseAction, &row.elseNext};
        for (std::int32_t* v : f) {
            const int r = s.Int(kI32Min, kI32Max, v);
            if (r < 0) return Fail(error, name, s.Line(), "field outside 32 bits");
            if (r == 0) return Fail(error, name, s.Line(), "row ends early");
        }
        if (out.size() >= kMaxRows) return Fail(error, name, line, "more than 8000 rows");
        out.push_back(row);
    }
    rows->swap(out);
    return true;
}

int ErrorRecordLength(const std::string& head) {
    // Both forms carry 126 characters before the line end. Without a line break find returns npos,
    // which matches neither test, so head is not indexed beyond its size.
    const std::size_t nl = head.find('\n');
    if (nl == 127 && head[126] == '\r') return 128;
    if (nl == 126 && head[125] != '\r') return 127;
    return 0;
}

bool ParseErrorHeader(const std::string& record, ErrorHeader* header) {
    Scanner s(record);
    int* n[3] = {&header->n1, &header->n2, &header->n3};
    for (int* v : n) {
        bool tooLong = false;
        // Each count stands behind a word that is skipped. The limit is the record's own size, so
        // no word can be too long here.
        if (!s.Word(record.size(), &tooLong)) return false;
        std::int32_t x = 0;
        if (s.Int(0, kI16Max, &x) != 1) return false;
        *v = x;
    }
    return true;
}

bool ParseErrorRecord(const std::string& record, ErrorRecord* out) {
    Scanner s(record);
    std::int32_t a = 0, b = 0, c = 0;
    if (s.Int(kI32Min, kI32Max, &a) != 1 || s.Int(kI32Min, kI32Max, &b) != 1 || s.Int(kI16Min, kI16Max, &c) != 1)
        return false;
    out->unused = a;
    out->code = b;
    out->messageId = c;
    out->resolutions.clear();
    out->ended = false;
    // A list of 16 numbers without a closing 0 is accepted with ended left false. When false is
    // returned from within this loop, the three fields and the numbers read so far are already in
    // *out.
    for (int i = 0; i < 16; ++i) {
        std::int32_t number = 0;
        if (s.Int(kI32Min, kI32Max, &number) != 1) return false;
        if (number == 0) {
            out->ended = true;
            return true;
        }
        // A nonzero number must be followed by one more character, with or without blanks between;
        // a 0 needs none.
        s.SkipSpace();
        char ignored;
        if (!s.Char(&ignored)) return false;
        out->resolutions.push_back(number);
    }
    return true;
}

}  // namespace checking_detail
