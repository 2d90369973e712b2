// CString: the class library's narrow string as the suite's code uses it.
// Indexes and counts are ints; out-of-range arguments are clamped the way the
// class library clamps them (Mid(100) of a short string is empty), never UB.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char* s) : s_(s ? s : "") {}  // NOLINT: implicit like the original
    CString(const char* s, int length);
    CString(std::string_view s) : s_(s) {}      // NOLINT
    CString(const std::string& s) : s_(s) {}    // NOLINT
    CString(std::string&& s) : s_(std::move(s)) {}  // NOLINT
    CString(char ch, int repeat = 1);

    // Length and access.
    int GetLength() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    char GetAt(int index) const;           // asserts 0 <= index < length
    void SetAt(int index, char ch);        // asserts 0 <= index < length
    char operator[](int index) const { return GetAt(index); }
    const char* GetString() const { return s_.c_str(); }
    operator const char*() const { return s_.c_str(); }  // NOLINT: the callers rely on it
    const std::string& str() const { return s_; }

    // Formatting (printf rules, C locale for numbers).
    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* fmt, std::va_list args);
    void AppendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    // Search: index of the first match at or after start, -1 when none.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* chars) const;

    // Extraction.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* chars) const;
    CString SpanExcluding(const char* chars) const;
    // Next token after `start` (updated; -1 when done). Empty runs of
    // delimiters are skipped.
    CString Tokenize(const char* delims, int& start) const;

    // Changes in place (ASCII case rules: the C locale's).
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& TrimLeft();                 // blanks (space, tab, CR, LF, VT, FF)
    CString& TrimLeft(char ch);
    CString& TrimLeft(const char* chars);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(const char* chars);
    CString& Trim() { return TrimRight().TrimLeft(); }
    CString& Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
    CString& Trim(const char* chars) { return TrimRight(chars).TrimLeft(chars); }
    int Replace(char from, char to);                   // number replaced
    int Replace(const char* from, const char* to);     // number replaced; empty `from` replaces nothing
    int Remove(char ch);                               // number removed
    int Insert(int index, char ch);                    // new length
    int Insert(int index, const char* s);              // new length
    int Delete(int index, int count = 1);              // new length

    // Comparison: <0, 0, >0 like strcmp; NoCase folds ASCII letters.
    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;
    int Collate(const char* s) const { return Compare(s); }

    // Direct buffer access: the string is at least minLength long (padded with
    // NULs) until ReleaseBuffer, which cuts it at newLength or at the first NUL.
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    // From the string tables (see platform/core/Resources.h): the current
    // resource module first, then every other module. False when missing
    // (the string is then empty).
    bool LoadString(std::uint32_t id);

    CString& operator=(const char* s) { s_ = s ? s : ""; return *this; }
    CString& operator=(char ch) { s_.assign(1, ch); return *this; }
    CString& operator=(std::string_view s) { s_ = s; return *this; }
    CString& operator+=(const CString& s) { s_ += s.s_; return *this; }
    CString& operator+=(const char* s) { if (s) s_ += s; return *this; }
    CString& operator+=(char ch) { s_ += ch; return *this; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
    friend CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
    friend CString operator+(const char* a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
    friend CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }

    friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return a.s_ != b.s_; }
    friend bool operator!=(const CString& a, const char* b) { return a.Compare(b) != 0; }
    friend bool operator!=(const char* a, const CString& b) { return b.Compare(a) != 0; }
    friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }
    friend bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
    friend bool operator>(const CString& a, const CString& b) { return a.s_ > b.s_; }
    friend bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
    friend bool operator<=(const CString& a, const CString& b) { return a.s_ <= b.s_; }
    friend bool operator<=(const CString& a, const char* b) { return a.Compare(b) <= 0; }
    friend bool operator>=(const CString& a, const CString& b) { return a.s_ >= b.s_; }
    friend bool operator>=(const CString& a, const char* b) { return a.Compare(b) >= 0; }

private:
    std::string s_;
    bool bufferOut_ = false;  // between GetBuffer and ReleaseBuffer
};

template <>
struct std::hash<CString> {
    std::size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};
