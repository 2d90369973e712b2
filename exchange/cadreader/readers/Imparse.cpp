/*
 * Cuts the current line of an Impfile into tokens and turns them into numbers and texts. Init
 * comes first and ties the parser to a file; Refresh then holds a padded copy of the line, and
 * NextLine moves file and copy on together. The cursor is the pair start_ and end_: the token
 * readers go on from end_ + 1 and leave end_ where the next call has to resume. The outcome of a
 * call is in status_, since a returned 0 may also be a real value.
 */
#include "exchange/cadreader/readers/Imparse.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "exchange/cadreader/readers/ImpError.h"

namespace cadreader {

void Imparse::Init(Impfile* file, char parameterDelimiter, char recordDelimiter, int recordLength) {
    file_ = file;
    param_ = parameterDelimiter;
    record_ = recordDelimiter;
    recordLength_ = recordLength > 0 ? recordLength : (file ? file->MaxLength() : Impfile::kMaxLine);
    if (recordLength_ > kCopy) recordLength_ = kCopy;
    start_ = 0;
    end_ = -1;
    status_ = kGood;
    Refresh();
}

void Imparse::FindSection(const char* text, int column) {
    file_->FindLine(column, text);
    status_ = file_->Status() == Impfile::kGood ? kGood : kFileError;
    Refresh();
}

void Imparse::SetRecordLength(int n) {
    recordLength_ = n > kCopy ? kCopy : (n < 1 ? 1 : n);
    // ReadLine skips lines under the file's minimum, so a minimum above n would lose lines of n
    // characters.
    if (file_ && file_->MinLength() > n) file_->SetMinLength(n);
}

// The copy is the line padded with the record delimiter to its full size,
// so a scan always stops.
void Imparse::Refresh() {
    std::memset(copy_, record_, kCopy);
    copy_[kCopy] = '\0';
    if (!file_) return;
    const int n = file_->Length() < kCopy ? file_->Length() : kCopy;
    std::memcpy(copy_, file_->Line(), static_cast<std::size_t>(n));
}

bool Imparse::NextLine() {
    file_->ReadLine();
    if (file_->Status() != Impfile::kGood) {
        // The end of the file is an ordinary stop and is not reported; other failures are. Either
        // way the caller sees kFileError.
        if (file_->Status() != Impfile::kEndOfFile) ParseError();
        status_ = kFileError;
        Refresh();
        return false;
    }
    Refresh();
    return true;
}

void Imparse::ParseError() { ImpError("Imparse", 2).Report(true); }

void Imparse::SeekRecord(int n) {
    file_->SeekRecord(n);
    if (file_->Status() == Impfile::kGood) {
        Refresh();
        start_ = 0;
        end_ = -1;
    }
}

int Imparse::SkipBlanks(int p) const {
    while (p < kCopy && (copy_[p] == ' ' || copy_[p] == '\0')) ++p;
    return p;
}

int Imparse::TokenEnd(int p) const {
    while (p < kCopy && !IsDelimiter(copy_[p])) ++p;
    return p;
}

char Imparse::CharAt(int p) {
    Refresh();
    return (p >= 0 && p < kCopy) ? copy_[p] : record_;
}

// Reads the columns from `from` up to but without `to`. The limit is exclusive for both signs, so
// 256 admits -255 to 255; beyond it the status becomes kRange and the value 0. Blank columns give
// 0 with the status unchanged.
long Imparse::ParseLong(int from, int to, long limit) {
    std::string s(copy_ + from, copy_ + to);
    const char* b = s.c_str();
    while (*b == ' ') ++b;
    if (*b == '\0') return 0;
    char* e = nullptr;
    errno = 0;
    const long v = std::strtol(b, &e, 10);
    if (errno != 0 || v >= limit || v <= -limit) {
        status_ = kRange;
        return 0;
    }
    return v;
}

// Columns count from 0 and `last` is included: 0 and 7 read eight characters. The cursor stays
// where it is.
int Imparse::FixedInteger(int first, int last) {
    if (first < 0) first = 0;
    if (last >= kCopy) last = kCopy - 1;
    if (last < first) return 0;
    return static_cast<int>(ParseLong(first, last + 1, 65536));
}

// For "1,,3;" the first call gives start 0 and end 1, the second finds the comma at 2 and sets
// kEmpty, and the third gives start 3 and end 4, on the record delimiter. The fourth meets the
// padding at 5 right after it and reads the next line. When that fails, end_ is returned unmoved
// with kFileError.
int Imparse::NextToken() {
    int s = SkipBlanks(end_ + 1);
    if (s < kCopy && copy_[s] == record_ && end_ >= 0 && copy_[end_] == record_) {
        // The record ended with the previous token: the next line starts a new one.
        if (!NextLine()) return end_;
        s = SkipBlanks(0);
    } else if (s < kCopy && copy_[s] == record_ && s >= recordLength_) {
        if (!NextLine()) return end_;
        s = SkipBlanks(0);
    }
    int guard = 0;
    while (s >= recordLength_) {
        if (!NextLine() || ++guard > 1000000) return end_;
        s = SkipBlanks(0);
    }
    start_ = s;
    if (IsDelimiter(copy_[s])) {
        status_ = kEmpty;
        end_ = s;
    } else {
        end_ = TokenEnd(s + 1);
        if (end_ > recordLength_) end_ = recordLength_;
        status_ = kGood;
    }
    return end_;
}

// The count before H decides the length, so delimiters inside the text are plain characters:
// "3Ha,b,7" gives "a,b" and leaves end_ at 5. A text that reaches the record length goes on at the
// start of the next line.
std::string* Imparse::HollerithText() {
    NextToken();
    if (status_ != kGood) {
        status_ = kEmpty;
        return nullptr;
    }
    int p = start_;
    std::string digits;
    while (p < kCopy && copy_[p] >= '0' && copy_[p] <= '9') {
        if (digits.size() < 100) digits += copy_[p];
        ++p;
    }
    if (p >= kCopy || copy_[p] != 'H' || digits.empty()) {
        ParseError();
        return nullptr;
    }
    long count = std::strtol(digits.c_str(), nullptr, 10);
    // A count of more than nine digits is taken as 0 and gives an empty text.
    if (digits.size() > 9) count = 0;
    auto* text = new std::string();
    ++p;
    while (count > 0) {
        if (p >= recordLength_) {
            if (!NextLine()) break;
            p = 0;
        }
        *text += copy_[p++];
        --count;
    }
    end_ = TokenEnd(p);
    status_ = kGood;
    return text;
}

double Imparse::Real() {
    NextToken();
    if (status_ != kGood) return 0;
    std::string s(copy_ + start_, copy_ + end_);
    // strtod does not know the Fortran exponent letter D; 1.5D3 becomes 1.5E3, that is 1500.
    for (char& c : s)
        if (c == 'D' || c == 'd') c = 'E';
    const char* b = s.c_str();
    char* e = nullptr;
    errno = 0;
    const double v = std::strtod(b, &e);
    if (errno == ERANGE || e == b) {
        status_ = kRange;
        return 0;
    }
    return v;
}

int Imparse::SmallInteger() {
    NextToken();
    if (status_ != kGood) return 0;
    return static_cast<int>(ParseLong(start_, end_, 256));
}

int Imparse::Integer() {
    NextToken();
    if (status_ != kGood) return 0;
    return static_cast<int>(ParseLong(start_, end_, 65536));
}

int Imparse::SeekNonBlank(int p) {
    for (int lines = 0; lines < 1000000; ++lines) {
        while (p < kCopy && (copy_[p] == ' ' || copy_[p] == '\t' || copy_[p] == '\0')) ++p;
        if (p < recordLength_ && p < kCopy && copy_[p] != record_) return p;
        if (!NextLine()) return -1;
        p = 0;
    }
    return -1;
}

std::string Imparse::Word() {
    int p = SeekNonBlank(end_ + 1);
    if (p < 0) return "0";
    start_ = p;
    std::string w;
    while (p < recordLength_ && p < kCopy && copy_[p] != ' ' && copy_[p] != '\t' && copy_[p] != '[' &&
           copy_[p] != param_ && copy_[p] != record_)
        w += copy_[p++];
    // A "[" ends the word but stays to be read (a list or an index follows).
    end_ = copy_[p] == '[' ? p - 1 : p;
    status_ = w.empty() ? kEmpty : kGood;
    return w.empty() ? "0" : w;
}

std::string Imparse::QuotedText() {
    int p = SeekNonBlank(end_ + 1);
    std::string text;
    if (p < 0 || (copy_[p] != '`' && copy_[p] != '"')) {
        ParseError();
        if (p >= 0) end_ = p;
        return text;
    }
    const char quote = copy_[p++];
    start_ = p;
    // The file's own line length also stops the copying, so that the padding does not get into the
    // text.
    for (;;) {
        while (p < recordLength_ && p < kCopy && p < file_->Length() && copy_[p] != quote) text += copy_[p++];
        if (p < kCopy && copy_[p] == quote) break;
        // The text goes on on the next line.
        if (text.size() > 65536 || !NextLine()) {
            ParseError();
            return text;
        }
        text += '\n';
        p = 0;
    }
    end_ = p;
    status_ = kGood;
    return text;
}

// "[a][5]" stops at the first "]" with "[" behind it and returns 5; "[a,b]" stops at the comma and
// returns 1.
int Imparse::ListCount() {
    int p = SeekNonBlank(end_ + 1);
    if (p < 0 || copy_[p] != '[') {
        ParseError();
        return 1;
    }
    ++p;
    while (p < kCopy && copy_[p] != ',' && copy_[p] != ']' && copy_[p] != record_) ++p;
    if (p >= kCopy || copy_[p] != ']' || p + 1 >= kCopy || copy_[p + 1] != '[') {
        end_ = p;
        return 1;
    }
    // One item, and a second group: its integer, read up to "]".
    const char saved = param_;
    // Integer ends its token at a delimiter, so "]" stands in as one for this call and the real
    // one is put back.
    param_ = ']';
    end_ = p + 1;
    int n = Integer();
    param_ = saved;
    return n;
}

int Imparse::BracketInteger() {
    int p = SeekNonBlank(end_ + 1);
    if (p < 0 || copy_[p] != '[') {
        ParseError();
        return 0;
    }
    int q = p + 1;
    while (q < kCopy && copy_[q] != ']' && copy_[q] != record_) ++q;
    int v = static_cast<int>(ParseLong(p + 1, q, 65536));
    end_ = q;
    const char saved = param_;
    // For "[12]{" end_ goes from 3 to 4, the brace, so the next token starts behind it.
    param_ = '{';
    NextToken();
    param_ = saved;
    return v;
}

std::string Imparse::LineText() {
    std::string text;
    if (!NextLine()) return text;
    int p = 0;
    // A line that fills the record length goes on in the next one: at 80, lines of 80 and 10
    // characters without a delimiter give one text of 90.
    for (;;) {
        while (p < recordLength_ && p < file_->Length() && copy_[p] != param_) text += copy_[p++];
        if (p >= recordLength_ && p < Impfile::kMaxLine && file_->Length() >= recordLength_) {
            if (!NextLine()) break;
            p = 0;
            continue;
        }
        break;
    }
    start_ = 0;
    end_ = -1;
    status_ = kGood;
    return text;
}

double Imparse::LineReal() {
    if (!NextLine()) return 0;
    // Drops the old cursor, so that the scan starts at the first column of the new line.
    end_ = -1;
    return Real();
}

int Imparse::LineInteger() {
    if (!NextLine()) return 0;
    end_ = -1;
    return Integer();
}

void Imparse::SkipTokens(int n) {
    for (int i = 0; i < n; ++i) NextToken();
    status_ = kGood;
}

void Imparse::SkipTexts(int n) {
    for (int i = 0; i < n; ++i) delete HollerithText();
    status_ = kEmpty;
}

char* Imparse::StatusText() const {
    if (status_ == kGood || status_ == kEmpty) return nullptr;
    return ImpError("Impfile", status_).Text();
}

}  // namespace cadreader
