// Declared types, OLE dates and the server dialect.
#include <cmath>
#include <cstdio>

#include "jobdb/rowlink/detail/Backend.h"
#include "platform/core/Ascii.h"
#include "platform/core/Crt.h"

namespace rowlink::detail {

using namespace win;

VARTYPE TypeOfDeclared(const std::string& declared) {
    std::string t = plat::LowerAscii(plat::TrimBlanks(declared));
    const std::size_t paren = t.find('(');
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
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

bool TextColumn(Connection& db, const std::string& sql, const std::string& value, std::vector<std::string>& column,
                std::string& error) {
    Result r;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = plat::com::AllocBstr(std::string_view(value));
    const bool ok = db.Run(sql, {&v}, {}, &r, error);
    VariantClear(&v);
    column.clear();
    if (!ok) return false;
    for (auto& row : r.rows) column.push_back(plat::com::Utf8(row[0].get().bstrVal));
    return true;
}

namespace {

// Days from 1970-01-01 of a civil date, and back (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

const long long kOleEpoch = DaysFromCivil(1899, 12, 30);

}  // namespace

std::string DateText(double ole) {
    // The whole part is the day, the fraction the time of day, also before
    // 1899 (-1.25 is 29 December 1899, 06:00).
    double whole = std::trunc(ole);
    long long micros = std::llround(std::fabs(ole - whole) * 86400e6);
    if (micros >= 86400000000LL) {
        micros -= 86400000000LL;
        whole += ole < 0 ? -1 : 1;
    }
    long long y;
    unsigned m, d;
    CivilFromDays(kOleEpoch + (long long)whole, y, m, d);
    const long long secs = micros / 1000000, frac = micros % 1000000;
    return plat::FormatC("%04lld-%02u-%02u %02lld:%02lld:%02lld.%06lld", y, m, d, secs / 3600, (secs / 60) % 60,
                         secs % 60, frac);
}

bool ParseDateText(const std::string& text, double& ole) {
    long long y = 0;
    unsigned mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    int n = plat::SScanfC(text.c_str(), "%lld-%u-%u%*[ T]%u:%u:%lf", &y, &mo, &d, &h, &mi, &s);
    if (n < 3) return false;
    if (n < 6) {
        h = mi = 0;
        s = 0;
        if (n > 3) n = 3;
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s < 0 || s >= 61) return false;
    const long long days = DaysFromCivil(y, mo, d) - kOleEpoch;
    const double frac = (h * 3600.0 + mi * 60.0 + s) / 86400.0;
    ole = days < 0 ? double(days) - frac : double(days) + frac;
    return true;
}

std::string RewriteForServer(const std::string& sql) {
    // Type words of schema statements.
    std::string head = plat::LowerAscii(plat::TrimBlanks(sql).substr(0, 12));
    const bool ddl = head.rfind("create table", 0) == 0 || head.rfind("alter table", 0) == 0;
    std::string out;
    out.reserve(sql.size() + 16);
    std::size_t i = 0;
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == '\'') {  // a literal stays as written
            std::size_t j = i + 1;
            while (j < sql.size()) {
                if (sql[j] == '\'' && j + 1 < sql.size() && sql[j + 1] == '\'') j += 2;
                else if (sql[j] == '\'') break;
                else ++j;
            }
            out.append(sql, i, j + 1 - i);
            i = j + 1;
        } else if (c == '[' || c == '"') {
            const char close = c == '[' ? ']' : '"';
            std::size_t j = sql.find(close, i + 1);
            if (j == std::string::npos) j = sql.size();
            std::string name = plat::LowerAscii(std::string_view(sql).substr(i + 1, j - i - 1));
            out += '"';
            for (char ch : name) {
                if (ch == '"') out += '"';
                out += ch;
            }
            out += '"';
            i = j + 1;
        } else if (ddl && isWord(c) && (i == 0 || !isWord(sql[i - 1]))) {
            std::size_t j = i;
            while (j < sql.size() && isWord(sql[j])) ++j;
            const std::string word = plat::LowerAscii(std::string_view(sql).substr(i, j - i));
            if (word == "yesno") out += "yesno";  // a domain over smallint: -1/0
            else if (word == "single") out += "real";
            else if (word == "double") out += "double precision";
            else if (word == "datetime") out += "datetime";  // a domain over double precision
            else if (word == "integer") {
                // INTEGER PRIMARY KEY is the counter of the file back-end.
                std::size_t k = j;
                while (k < sql.size() && plat::IsBlank(sql[k])) ++k;
                std::string rest = plat::LowerAscii(std::string_view(sql).substr(k, 11));
                if (rest == "primary key") out += "integer generated by default as identity";
                else out += "integer";
            } else {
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
