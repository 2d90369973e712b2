// The tokenizer and the field readers.
#include "apps/import/readers/Imparse.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "apps/import/readers/Impfile.h"
#include "lib/importgeom/ImpError.h"

namespace imp {

// Cuts the lines of an Impfile into fields by moving a window over buffer_, a copy of the current
// line: start_ is a field's first column, end_ the column just past it, normally its delimiter.
// NextField finds the next window from end_ + 1, and ReadInt, ReadByte and ReadReal convert the
// text in it. Strings, words and quoted texts are scanned separately but leave end_ where the next
// read goes on. status_ tells a value of 0 from an empty field, and once Fail has set failed_,
// NextField reads nothing more.
Imparse::Imparse(Impfile* file, char fieldDelimiter, char recordDelimiter, int recordLength)
    : file_(file),
      recordLength_(recordLength > 0 ? recordLength : INT_MAX / 2),
      fieldDelimiter_(fieldDelimiter),
      recordDelimiter_(recordDelimiter) {}

void Imparse::SetRecordLength(int n) {
    recordLength_ = n > 0 ? n : INT_MAX / 2;
    // Impfile passes over lines shorter than its minimum, so the minimum comes down with the
    // record length; otherwise lines that just fill the usable columns would be lost. It is not
    // raised here.
    if (n > 0 && n < file_->MinLength()) file_->SetMinLength(n);
}

// Gives a character for any column, so scans may run past the line. For "12,5" columns 0 to 3 are
// the text, 4 is the zero, and 5 onwards reads as the record delimiter.
char Imparse::At(int column) const {
    if (column < 0) return recordDelimiter_;
    const std::size_t c = static_cast<std::size_t>(column);
    if (c < buffer_.size()) return buffer_[c];
    // Past the line: its terminating zero, then record delimiters.
    return c == buffer_.size() ? '\0' : recordDelimiter_;
}

void Imparse::LoadLine() { buffer_ = file_->Line(); }

// Moves the file only: buffer_ keeps the old line until LoadLine, and the window stays where it
// was.
void Imparse::NextLine() { file_->ReadLine(); }

void Imparse::FindLine(const std::string& text, int column) {
    file_->FindLine(column, text);
    status_ = file_->Error().empty() ? kValue : kFileError;
}

void Imparse::GotoRecord(int n) {
    file_->ReadRecord(n);
    if (file_->Error().empty()) LoadLine();
}

void Imparse::GotoRecordStart(int n) {
    GotoRecord(n);
    // With end_ at -1 the next NextField starts its search at column 0.
    start_ = 0;
    end_ = -1;
}

char Imparse::CharAt(int column) {
    LoadLine();
    return At(column);
}

std::string Imparse::Error() const {
    if (status_ == kValue || status_ == kEmpty) return {};
    return ImpError("Impfile", status_).Text();
}

// Reports once, however many reads fail afterwards. SetStatus can change status_ but not failed_.
void Imparse::Fail() {
    if (!failed_) ImpError("Imparse", 2).Report(1);
    failed_ = true;
    status_ = kFileError;
}

int Imparse::FirstNonBlank(int from) const {
    int c = from < 0 ? 0 : from;
    // One column past the terminating zero, where At gives the record delimiter. A search starting
    // beyond it returns recordLength_, which makes NextField fetch the next line.
    const int limit = static_cast<int>(buffer_.size()) + 1;
    while (c < recordLength_ && c <= limit && IsBlank(At(c))) ++c;
    return c <= limit ? c : recordLength_;
}

bool Imparse::AdvanceLine() {
    file_->Seek(file_->Position());
    file_->ReadLine();
    if (file_->Status() == Impfile::kEndOfFile) {
        // The end of the input is no failure: it only sets atEnd_. Other file errors, such as
        // running past the end of the record list, go through Fail.
        atEnd_ = true;
        return false;
    }
    if (!file_->Error().empty()) {
        Fail();
        return false;
    }
    LoadLine();
    return true;
}

// Leading blanks are skipped, trailing ones stay in the field. With ',' and ';' as delimiters,
// "12, 7;" gives the window 0 to 2, then 4 to 5; the third call meets the record delimiter past
// the line and reads on in the next one.
void Imparse::NextField() {
    if (failed_) {
        status_ = kFileError;
        return;
    }
    start_ = FirstNonBlank(end_ + 1);
    if (start_ < recordLength_ && At(start_) == recordDelimiter_) {
        start_ = end_ = -1;
        if (!AdvanceLine()) {
            // The same status as for an empty field; AtEnd tells the two apart.
            status_ = kEmpty;
            start_ = end_ = 0;
            return;
        }
        start_ = FirstNonBlank(0);
    }
    // Reached when the usable columns are used up, for instance when the previous field ended at
    // recordLength_. A field is not joined across lines here.
    while (start_ >= recordLength_) {
        if (!AdvanceLine()) {
            status_ = kEmpty;
            start_ = end_ = 0;
            return;
        }
        start_ = FirstNonBlank(0);
    }
    if (!IsDelimiter(At(start_))) {
        int e = start_ + 1;
        while (e < recordLength_ && !IsDelimiter(At(e))) ++e;
        end_ = e;
        status_ = kValue;
    } else {
        end_ = start_;
        status_ = kEmpty;
    }
}

void Imparse::SkipFields(int n) {
    for (int i = 0; i < n; ++i) NextField();
    // Set whatever the skipped fields held; Failed and AtEnd still tell of a failure or the end of
    // the input.
    status_ = kValue;
}

std::string Imparse::FieldText() const {
    std::string s;
    for (int c = start_; c < end_; ++c) s.push_back(At(c));
    return s;
}

long Imparse::IntOf(const std::string& text, long bound) {
    // "%ld": blanks, a sign and digits; what follows is ignored.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\0')) ++i;
    const char* begin = text.c_str() + i;
    const char* last = text.c_str() + text.size();
    // from_chars does not accept a leading plus sign.
    if (begin < last && *begin == '+') ++begin;
    long long v = 0;
    const auto r = std::from_chars(begin, last, v);
    // The bound is exclusive on both sides: 256 lets through -255 to 255. Text without digits is
    // no error and gives 0 with kValue, and "12.7" gives 12.
    if (r.ec == std::errc::result_out_of_range || (r.ec == std::errc() && (v >= bound || v <= -bound))) {
        status_ = kOutOfRange;
        return 0;
    }
    status_ = kValue;
    return r.ec == std::errc() ? static_cast<long>(v) : 0;
}

long Imparse::ReadInt() {
    NextField();
    if (status_ != kValue) return 0;
    // 32-bit fields: DXF counts of group 90 and other large values.
    return IntOf(FieldText(), 2147483648L);
}

unsigned char Imparse::ReadByte() {
    NextField();
    if (status_ != kValue) return 0;
    // Negative values wrap: "-1" becomes 255, while "300" gives 0 with kOutOfRange.
    return static_cast<unsigned char>(IntOf(FieldText(), 256));
}

namespace {

// "%lf" over a text: the longest decimal prefix; only finite decimal
// numbers count (no nan, inf or hexadecimal).
double RealOf(std::string text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\0')) ++i;
    const char* begin = text.c_str() + i;
    const char* last = text.c_str() + text.size();
    if (begin < last && *begin == '+') ++begin;
    double v = 0.0;
    const auto r = std::from_chars(begin, last, v, std::chars_format::general);
    // An overflowing number such as "1E999" also gives 0.0, and ReadReal still reports kValue for
    // it.
    if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
    // "0x..." reads as its leading zero in from_chars; as a number it is none.
    return v;
}

}  // namespace

double Imparse::ReadReal() {
    NextField();
    if (status_ != kValue) return 0.0;
    // from_chars knows no 'D' exponent, so "1.5D3" is turned into "1.5E3" and reads as 1500. Only
    // buffer_ changes; the next LoadLine brings the file's own text back. The size test is needed
    // because the window may reach past the line.
    for (int c = start_; c < end_; ++c)
        if (static_cast<std::size_t>(c) < buffer_.size() && buffer_[static_cast<std::size_t>(c)] == 'D')
            buffer_[static_cast<std::size_t>(c)] = 'E';
    status_ = kValue;
    return RealOf(FieldText());
}

// Reads fixed columns, both ends included, without moving the window. An all-blank range returns 0
// and leaves status_ as it was.
long Imparse::ReadIntAt(int first, int last) {
    LoadLine();
    int c = first;
    while (c < last && At(c) == ' ') ++c;
    if (At(c) == ' ') return 0;
    std::string text;
    for (int k = first; k <= last; ++k) text.push_back(At(k));
    return IntOf(text, 2147483648L);
}

bool Imparse::ReadString(std::string& out) {
    out.clear();
    LoadLine();
    // The previous field closed the record, so the window stays put and further calls keep
    // returning false until something else moves it.
    if (end_ > 0 && At(end_) == recordDelimiter_) {
        status_ = kEmpty;
        return false;
    }
    start_ = end_ + 1;
    if (IsDelimiter(At(start_))) {
        end_ = start_;
        status_ = kEmpty;
        return false;
    }
    // The count may itself run over the line end, so its digits are gathered before they are
    // converted.
    std::string count;
    int c = start_;
    for (;;) {
        const char ch = At(c);
        if (ch == 'H' || IsDelimiter(ch)) break;
        if (count.size() < 100) count.push_back(ch);
        ++c;
        if (c >= recordLength_) {
            if (!AdvanceLine()) {
                Fail();
                return false;
            }
            c = 0;
        }
    }
    // A delimiter before any 'H' means the field holds no string; it is passed over as empty.
    if (IsDelimiter(At(c))) {
        end_ = c;
        status_ = kEmpty;
        return false;
    }
    std::size_t p = 0;
    while (p < count.size() && count[p] == ' ') ++p;
    if (p == count.size()) {
        Fail();
        return false;
    }
    long n = 0;
    const auto r = std::from_chars(count.data() + p, count.data() + count.size(), n);
    if (r.ec != std::errc() || n < 0 || static_cast<std::size_t>(n) > kMaxText) {
        Fail();
        return false;
    }
    c += 1;
    // Takes exactly n characters, delimiters included: in "3Ha,b,7;" the text is "a,b" and c stops
    // at column 5, the comma, so the next read starts at the 7.
    while (static_cast<long>(out.size()) < n) {
        if (c >= recordLength_ || c >= static_cast<int>(buffer_.size())) {
            if (c < recordLength_ && c >= static_cast<int>(buffer_.size())) {
                // The line ended before its usable columns: blanks stand in.
                out.push_back(' ');
                ++c;
                if (c < recordLength_) continue;
            }
            if (!AdvanceLine()) {
                Fail();
                return false;
            }
            c = 0;
            continue;
        }
        out.push_back(At(c++));
    }
    start_ = end_ = c;
    status_ = kValue;
    return true;
}

void Imparse::SkipStrings(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) ReadString(s);
    // Unlike SkipFields this ends with kEmpty, even when strings were read.
    status_ = kEmpty;
}

bool Imparse::ReadWord(std::string& out) {
    out.clear();
    LoadLine();
    if (end_ > 0 && At(end_) == recordDelimiter_) {
        status_ = kEmpty;
        return false;
    }
    start_ = end_ + 1;
    if (At(start_) == fieldDelimiter_ || At(start_) == '\n') {
        end_ = start_;
        status_ = kEmpty;
        return false;
    }
    int c = start_;
    while (At(c) == ' ' || At(c) == '\t') ++c;
    for (;;) {
        const char ch = At(c);
        // '[' ends a word without being consumed, so that ReadIndexPair can find it.
        if (ch == '\n' || ch == ' ' || ch == '\t' || ch == '[' || ch == fieldDelimiter_ || ch == '\0' ||
            ch == recordDelimiter_)
            break;
        if (out.size() >= kMaxText) {
            Fail();
            return false;
        }
        out.push_back(ch);
        ++c;
        if (c >= recordLength_ - 1) {
            if (!AdvanceLine()) break;
            c = 0;
        }
    }
    // A word of no characters counts as the number 0, not as an empty field.
    if (out.empty()) out = "0";
    start_ = FirstNonBlank(c);
    // A delimiter after the word is consumed; otherwise end_ stops one short of the next
    // character. "AB ,C" leaves end_ at 3, on the comma, while "AB[3]" leaves it at 1, just before
    // the bracket.
    end_ = At(start_) == fieldDelimiter_ ? start_ : start_ - 1;
    status_ = kValue;
    return true;
}

bool Imparse::ReadQuoted(std::string& out) {
    out.clear();
    LoadLine();
    if (end_ > 0 && At(end_) == recordDelimiter_) {
        status_ = kEmpty;
        return false;
    }
    start_ = end_ + 1;
    if (At(start_) == fieldDelimiter_) {
        end_ = start_;
        status_ = kEmpty;
        return false;
    }
    int c = start_;
    while (At(c) == ' ' || At(c) == '\t') ++c;
    const char quote = At(c);
    if (quote != '`' && quote != '"') {
        Fail();
        return false;
    }
    ++c;
    for (;;) {
        if (c >= static_cast<int>(buffer_.size()) || c >= recordLength_ - 1) {
            // The line ends inside the string: one newline, then the next line.
            if (c >= static_cast<int>(buffer_.size())) out.push_back('\n');
            if (!AdvanceLine()) {
                Fail();
                return false;
            }
            c = 0;
            continue;
        }
        const char ch = At(c);
        // Only the quote that opened the string closes it, so the other kind may stand inside.
        if (ch == quote) break;
        if (out.size() >= kMaxText) {
            Fail();
            return false;
        }
        out.push_back(ch);
        ++c;
    }
    start_ = end_ = c;
    // Steps over the delimiter after the closing quote. That normally yields an empty field, hence
    // the status set back to kValue.
    NextField();
    status_ = kValue;
    return true;
}

// Reads the first of two bracket indices and leaves end_ on the '[' of the last one, where
// ReadBracketInt expects it. After the word in "AB[2][3]" it returns 2 with end_ at 5; for "AB[3]"
// it returns 1 with end_ at 2.
long Imparse::ReadIndexPair() {
    LoadLine();
    if (end_ > 0 && At(end_ + 1) != '[') {
        Fail();
        return 0;
    }
    ++end_;
    int c = end_ + 1;
    while (At(c) != ',' && At(c) != ']' && c < static_cast<int>(buffer_.size())) ++c;
    if (At(c) != ']' || At(c + 1) != '[') return 1;
    const char saved = fieldDelimiter_;
    fieldDelimiter_ = ']';
    const long v = ReadInt();
    fieldDelimiter_ = saved;
    ++end_;
    return v;
}

long Imparse::ReadBracketInt() {
    LoadLine();
    if (end_ > 0 && At(end_) != '[') {
        Fail();
        return 0;
    }
    const char saved = fieldDelimiter_;
    fieldDelimiter_ = ']';
    const long v = ReadInt();
    // After the index, everything up to the opening brace is passed over as one field, so reading
    // goes on behind the '{'.
    fieldDelimiter_ = '{';
    NextField();
    fieldDelimiter_ = saved;
    return v;
}

std::string Imparse::ReadTextNextLine() {
    start_ = end_ = -1;
    if (!AdvanceLine()) return {};
    std::string text;
    int c = 0;
    while (c < static_cast<int>(buffer_.size()) && At(c) != fieldDelimiter_) {
        if (text.size() >= kMaxText) {
            Fail();
            return {};
        }
        text.push_back(At(c++));
    }
    // Empty text leaves status_ untouched, so callers must look at the text itself.
    if (!text.empty()) {
        start_ = FirstNonBlank(c);
        end_ = At(start_) == fieldDelimiter_ ? start_ : start_ - 1;
        status_ = kValue;
    }
    return text;
}

// Moves on one line first, even if the current one has unread fields, then reads from column 0.
double Imparse::ReadRealNextLine() {
    start_ = end_ = -1;
    if (!AdvanceLine()) {
        status_ = kEmpty;
        return 0.0;
    }
    end_ = -1;
    return ReadReal();
}

long Imparse::ReadIntNextLine() {
    start_ = end_ = -1;
    if (!AdvanceLine()) {
        status_ = kEmpty;
        return 0;
    }
    end_ = -1;
    return ReadInt();
}

}  // namespace imp
