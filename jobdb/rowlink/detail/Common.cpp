// Declared types, OLE dates and the server dialect.
#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdio>

#include "jobdb/rowlink/detail/Backend.h"
#include "platform/core/Ascii.h"
#include "platform/core/Crt.h"
#include "platform/core/Profile.h"

namespace rowlink::detail {

using namespace win;

// Matches without regard to case and without a length: "VARCHAR(50)" is cut at the parenthesis to
// "varchar" and gives VT_BSTR. A type not listed gives VT_EMPTY, which Column takes to mean that
// values keep the type they are stored with.
VARTYPE TypeOfDeclared(const std::string& declared) {
    std::string t = plat::LowerAscii(plat::TrimBlanks(declared));
    const std::size_t paren = t.find('(');
    // Trimmed a second time because "varchar (50)" leaves a blank before the parenthesis.
    if (paren != std::string::npos) t = std::string(plat::TrimBlanks(t.substr(0, paren)));
    if (t == "varchar" || t == "text" || t == "char" || t == "memo" || t == "character varying") return VT_BSTR;
    if (t == "integer" || t == "int" || t == "long" || t == "int4" || t == "counter") return VT_I4;
    if (t == "smallint" || t == "short" || t == "int2") return VT_I2;
    if (t == "yesno" || t == "bit" || t == "boolean" || t == "bool") return VT_BOOL;
    if (t == "single" || t == "real" || t == "float4") return VT_R4;
    if (t == "double" || t == "float" || t == "float8" || t == "double precision" || t == "numeric") return VT_R8;
    if (t == "datetime" || t == "date" || t == "timestamp") return VT_DATE;
    return VT_EMPTY;
}

std::string QuoteIdentifier(const std::string& id) {
    std::string q = "\"";
    for (char c : id) {
        // An inner quote is written twice so that it cannot end the name: a"b becomes "a""b".
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

Limits LimitsFromSettings() {
    Limits l;
    // The default 0 stands for a missing entry, so the tests below keep the values of Limits for a
    // missing, zero or negative setting alike.
    const int rows = win::GetProfileInt("JobStore", "MaxResultRows", 0);
    const int mb = win::GetProfileInt("JobStore", "MaxResultMB", 0);
    const int seconds = win::GetProfileInt("JobStore", "MaxQuerySeconds", 0);
    const int total = win::GetProfileInt("JobStore", "MaxTotalResultMB", 0);
    if (rows > 0) l.rows = std::size_t(rows);
    // Widened to size_t before the shift, because 2048 MB is already 2^31 bytes and would not fit
    // an int.
    if (mb > 0) l.bytes = std::size_t(mb) << 20;
    if (seconds > 0) l.seconds = seconds;
    if (total > 0) l.total = std::size_t(total) << 20;
    return l;
}

std::size_t ValueBytes(const VARIANT& v) {
    // Each value costs a whole VARIANT, even a null. A text adds its UTF-16 bytes and 6 more, so
    // "abc" adds 6 + 6 = 12. Postgres::Run counts texts by a matching rule while they are still
    // UTF-8.
    std::size_t n = sizeof(VARIANT);
    if (v.vt == VT_BSTR && v.bstrVal) n += SysStringByteLen(v.bstrVal) + 6;
    return n;
}

std::string RowBoundText(const Limits& l) {
    return "the result has more than " + std::to_string(l.rows) +
           " rows, the most one query may return (setting MaxResultRows of [JobStore]); narrow the query";
}

std::string ByteBoundText(const Limits& l) {
    return "the result is larger than " + std::to_string(l.bytes >> 20) +
           " MB, the most one query may return (setting MaxResultMB of [JobStore]); narrow the query";
}

std::string TimeBoundText(const Limits& l) {
    return "the statement ran longer than " + std::to_string(l.seconds) +
           " seconds, the most one statement may take (setting MaxQuerySeconds of [JobStore]); it was stopped";
}

std::string TotalBoundText(const Limits& l) {
    return "the results held open by every client would pass " + std::to_string(l.total >> 20) +
           " MB, the most the server holds at once (setting MaxTotalResultMB of [JobStore]); close record sets "
           "or narrow the query";
}

namespace {
// The bytes held by the results of the whole process, on whatever thread. Take adds to it and
// Release subtracts, so it stays the sum of the bytes_ of the living Held objects.
std::atomic<std::size_t> gHeld{0};
// What results gave back since the allocator last returned free memory.
std::atomic<std::size_t> gReleased{0};
}  // namespace

bool Held::Take(std::size_t n, std::size_t total) {
    // The loop reserves without a lock: when another thread changes gHeld between the load and the
    // exchange, the exchange fails, puts the current value into now, and the bound is tested again
    // against it.
    std::size_t now = gHeld.load();
    do {
        // Testing now > total first keeps the unsigned subtraction from wrapping, and comparing n
        // with what is left avoids an overflow of now + n. With total 100 and now 90, a request
        // for 20 fails because 10 are left.
        if (now > total || n > total - now) return false;
    } while (!gHeld.compare_exchange_weak(now, now + n));
    // Added only after the process total has accepted n, so Release later gives back exactly what
    // was taken.
    bytes_ += n;
    return true;
}

void Held::Release() {
    // Setting bytes_ to 0 at the end makes a repeated call harmless: the destructor after an
    // explicit Release subtracts nothing.
    gHeld -= bytes_;
    gReleased += bytes_;
    bytes_ = 0;
}

void GiveBackMemory() {
    // Each client's calls run on a thread of their own, and the allocator
    // keeps what a thread freed for that thread's later use: a large result
    // freed on an idle connection stayed with the process for as long as the
    // connection lived. Once results have given back a fair amount, the free
    // memory of every thread's pool goes back to the system.
    constexpr std::size_t kEnough = std::size_t(16) << 20;
    // The plain load keeps the common case cheap. When several threads pass it together, the
    // exchange hands the counted amount to one of them; the others get what is left, normally too
    // little, and return without trimming again.
    if (gReleased.load() < kEnough || gReleased.exchange(0) < kEnough) return;
    ::malloc_trim(0);
}

std::size_t Held::Total() { return gHeld.load(); }

// The statement must return at least one column, and its first one must come back as text, because
// bstrVal of row[0] is read without a look at the value's type.
bool TextColumn(Connection& db, const std::string& sql, const std::string& value, std::vector<std::string>& column,
                std::string& error) {
    Result r;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = plat::com::AllocBstr(std::string_view(value));
    // The outcome is kept in ok so that the BSTR made above is freed on success and on failure
    // alike.
    const bool ok = db.Run(sql, {&v}, {}, &r, error);
    VariantClear(&v);
    // Emptied before the failure return, so a caller never sees names left from an earlier call.
    column.clear();
    if (!ok) return false;
    for (auto& row : r.rows) column.push_back(plat::com::Utf8(row[0].get().bstrVal));
    return true;
}

namespace {

// Days from 1970-01-01 of a civil date, and back (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from 1 March, so January and February belong to the year before and a leap
    // day is the last day of its year.
    y -= m <= 2;
    // The calendar repeats every 400 years. Taking 399 off a negative year turns C++'s division
    // toward zero into rounding down: year -1 gives -400 / 400 = -1.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Months run from March = 0 to February = 11, and (153 * month + 2) / 5 gives the days before
    // each: 0 for March, 31 for April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and 719468 days lie between 1 March of year 0 and
    // 1970-01-01. That date has era 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + (long long)doe - 719468;
}

// The inverse of DaysFromCivil, with the same March-based year and 400-year eras; the two must be
// changed together.
void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes the leap days out of the day count before dividing by 365. The last term covers day
    // 146096, the extra leap day that ends an era, which would otherwise give year 400 instead of
    // 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Reverses the month formula: day 306 gives (5 * 306 + 2) / 153 = 10, which is January, and
    // the next line makes it day 1.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February go back to the calendar year they were taken from.
    y += m <= 2;
}

// Comes to -25569. OLE day 36526 is therefore day 10957 after 1970-01-01, which is 2000-01-01.
const long long kOleEpoch = DaysFromCivil(1899, 12, 30);

}  // namespace

std::string DateText(double ole) {
    // The whole part is the day, the fraction the time of day, also before
    // 1899 (-1.25 is 29 December 1899, 06:00).
    double whole = std::trunc(ole);
    // The distance from the whole day is taken as positive, since the time runs forward from
    // midnight on both sides of the epoch: -1.25 leaves 0.25, or 21600000000 microseconds, which
    // is 06:00.
    long long micros = std::llround(std::fabs(ole - whole) * 86400e6);
    if (micros >= 86400000000LL) {
        micros -= 86400000000LL;
        whole += ole < 0 ? -1 : 1;
    }
    long long y;
    unsigned m, d;
    CivilFromDays(kOleEpoch + (long long)whole, y, m, d);
    const long long secs = micros / 1000000, frac = micros % 1000000;
    // Six fraction digits are written even when they are zero: 36526.5 gives "2000-01-01
    // 12:00:00.000000".
    return plat::FormatC("%04lld-%02u-%02u %02lld:%02lld:%02lld.%06lld", y, m, d, secs / 3600, (secs / 60) % 60,
                         secs % 60, frac);
}

bool ParseDateText(const std::string& text, double& ole) {
    long long y = 0;
    unsigned mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    // n counts the fields that were read; the separator, a blank or a T, is matched but not
    // counted. A bare date gives 3 and a full date and time gives 6.
    int n = plat::SScanfC(text.c_str(), "%lld-%u-%u%*[ T]%u:%u:%lf", &y, &mo, &d, &h, &mi, &s);
    if (n < 3) return false;
    // Unless hour, minute and second were all read, the time counts as midnight.
    if (n < 6) {
        h = mi = 0;
        s = 0;
        if (n > 3) n = 3;
    }
    // Checked before the day count, whose month formula holds for months 1 to 12. Seconds may
    // reach 60 and a fraction, so a leap second is accepted.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s < 0 || s >= 61) return false;
    const long long days = DaysFromCivil(y, mo, d) - kOleEpoch;
    const double frac = (h * 3600.0 + mi * 60.0 + s) / 86400.0;
    // Before the epoch the time is subtracted, the counterpart of what DateText does: 1899-12-29
    // 06:00 is day -1 with 0.25, giving -1.25 and not -0.75.
    ole = days < 0 ? double(days) - frac : double(days) + frac;
    return true;
}

namespace {

// Bytes with the high bit set belong to UTF-8 letters and count as part of a word, so a name with
// accents is not split. The cast is needed because isalnum is undefined for negative values.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); }

// Where the text that starts at i ends (one past it) when it is a literal or
// a comment as the server's lexer reads it; i itself when it is neither.
std::size_t SkipLiteralOrComment(const std::string& s, std::size_t i) {
    const std::size_t n = s.size();
    // A prefix letter or a $ opens a literal only at the start of a word. In name'x' the e ends a
    // word, so the literal starts at the quote and backslashes in it are ordinary characters.
    const bool wordBefore = i > 0 && (IsWordChar(s[i - 1]) || s[i - 1] == '$');
    const char c = s[i];
    // Takes the position of the opening quote and returns one past the closing one. A doubled
    // quote stays inside, as in 'it''s'. The backslash test comes first, so that \' in an E'..'
    // literal does not close it.
    auto quoted = [&](std::size_t open, bool backslash) {
        std::size_t j = open + 1;
        while (j < n) {
            if (backslash && s[j] == '\\') j += 2;
            else if (s[j] == '\'' && j + 1 < n && s[j + 1] == '\'') j += 2;
            else if (s[j] == '\'') return j + 1;
            else ++j;
        }
        return n;  // unterminated: the rest is the literal
    };
    if (c == '\'') return quoted(i, false);
    if (!wordBefore && (c == 'e' || c == 'E') && i + 1 < n && s[i + 1] == '\'') return quoted(i + 1, true);
    if (!wordBefore && (c == 'u' || c == 'U') && i + 2 < n && s[i + 1] == '&' && s[i + 2] == '\'')
        return quoted(i + 2, false);
    if (!wordBefore && (c == 'b' || c == 'B' || c == 'x' || c == 'X' || c == 'n' || c == 'N') && i + 1 < n &&
        s[i + 1] == '\'')
        return quoted(i + 1, false);
    if (c == '-' && i + 1 < n && s[i + 1] == '-') {
        // The line break is not part of the comment; the caller meets it next and copies it as an
        // ordinary character.
        const std::size_t e = s.find('\n', i);
        return e == std::string::npos ? n : e;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
        int depth = 0;  // the server's block comments nest
        std::size_t j = i;
        while (j < n) {
            if (s[j] == '/' && j + 1 < n && s[j + 1] == '*') ++depth, j += 2;
            else if (s[j] == '*' && j + 1 < n && s[j + 1] == '/') {
                j += 2;
                if (--depth == 0) return j;
            } else {
                ++j;
            }
        }
        return n;
    }
    if (c == '$' && !wordBefore) {
        // $tag$ ... $tag$ with an empty tag or one of letters, digits and _
        // that does not begin with a digit ($1 is a parameter).
        std::size_t j = i + 1;
        if (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) return i;
        while (j < n && IsWordChar(s[j])) ++j;
        // Without a second $ after the tag this is no dollar quote, and the caller copies the $ by
        // itself.
        if (j >= n || s[j] != '$') return i;
        // The tag keeps both of its $ signs and the end must match it exactly, so a $$ inside $fn$
        // .. $fn$ does not end the literal.
        const std::string tag = s.substr(i, j + 1 - i);
        const std::size_t e = s.find(tag, j + 1);
        return e == std::string::npos ? n : e + tag.size();
    }
    // Returning i tells the callers that nothing was skipped; the branches that recognise
    // something return a larger position, so the callers' loops advance.
    return i;
}

}  // namespace

std::string RewriteForServer(const std::string& sql) {
    // Type words of schema statements; the first word after any comments.
    std::size_t first = 0;
    // Passes over blanks and leading comments, so a CREATE TABLE that follows a comment line is
    // still recognised as a schema statement.
    while (first < sql.size()) {
        if (plat::IsBlank(sql[first])) {
            ++first;
            continue;
        }
        const bool comment = sql.compare(first, 2, "--") == 0 || sql.compare(first, 2, "/*") == 0;
        if (!comment) break;
        first = SkipLiteralOrComment(sql, first);
    }
    // 12 characters are the length of "create table". Type words are replaced only in statements
    // that begin this way, so a column called single in a SELECT is left alone.
    const std::string head = plat::LowerAscii(std::string_view(sql).substr(first, 12));
    const bool ddl = head.rfind("create table", 0) == 0 || head.rfind("alter table", 0) == 0;
    std::string out;
    out.reserve(sql.size() + 16);
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        // Tested before names and type words, so a bracket, a double quote or the word "double"
        // inside a literal or a comment is not rewritten.
        const std::size_t skip = SkipLiteralOrComment(sql, i);
        if (skip != i) {  // a literal or a comment stays as written
            out.append(sql, i, skip - i);
            i = skip;
        } else if (c == '[' || c == '"') {
            // A name: up to ']', or up to the '"' that is not doubled.
            std::string name;
            std::size_t j = i + 1;
            if (c == '[') {
                // A bracketed name has no escape and ends at the first ']'; without one, the rest
                // of the text is the name.
                const std::size_t e = sql.find(']', j);
                name = sql.substr(j, (e == std::string::npos ? sql.size() : e) - j);
                j = e == std::string::npos ? sql.size() : e + 1;
            } else {
                while (j < sql.size()) {
                    // The doubled quote is reduced to one here and doubled again on output, so
                    // name holds the real characters whichever way it was quoted.
                    if (sql[j] == '"' && j + 1 < sql.size() && sql[j + 1] == '"') name += '"', j += 2;
                    else if (sql[j] == '"') break;
                    else name += sql[j++];
                }
                j = j < sql.size() ? j + 1 : j;
            }
            // PostgreSQL folds unquoted names to lower case, so [Parts], "PARTS" and a bare Parts
            // all reach the same table.
            out += '"';
            for (char ch : plat::LowerAscii(name)) {
                if (ch == '"') out += '"';
                out += ch;
            }
            out += '"';
            i = j;
        } else if (ddl && IsWordChar(c) && (i == 0 || !IsWordChar(sql[i - 1]))) {
            std::size_t j = i;
            while (j < sql.size() && IsWordChar(sql[j])) ++j;
            const std::string word = plat::LowerAscii(std::string_view(sql).substr(i, j - i));
            if (word == "yesno") out += "yesno";  // a domain over smallint: -1/0
            else if (word == "single") out += "real";
            else if (word == "double") out += "double precision";
            else if (word == "datetime") out += "datetime";  // a domain over double precision
            else if (word == "integer") {
                // INTEGER PRIMARY KEY is the counter of the file back-end.
                std::size_t k = j;
                while (k < sql.size() && plat::IsBlank(sql[k])) ++k;
                // 11 characters are the length of "primary key". They are only looked at: i moves
                // to the end of "integer", and the words are copied later, giving "integer
                // generated by default as identity PRIMARY KEY".
                std::string rest = plat::LowerAscii(std::string_view(sql).substr(k, 11));
                if (rest == "primary key") out += "integer generated by default as identity";
                else out += "integer";
            } else {
                // Other words are copied from the source text and not from the lower-case copy, so
                // they keep their spelling.
                out.append(sql, i, j - i);
            }
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace rowlink::detail
