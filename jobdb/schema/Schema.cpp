// The schema scripts and their statements.
#include "jobdb/schema/Schema.h"

namespace jobdb::schema {

// The extern keyword gives these const arrays external linkage; without it, a namespace-scope
// const would be private to one source file.
extern const char kScheduleSql[];
extern const char kDataSql[];

const char* ScheduleScript() { return kScheduleSql; }
const char* DataScript() { return kDataSql; }

std::vector<std::string> Statements(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        std::size_t b = cur.find_first_not_of(" \t\r\n");
        if (b != std::string::npos) out.push_back(cur.substr(b, cur.find_last_not_of(" \t\r\n") - b + 1));
        cur.clear();
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n') ++i;
            // The newline stands in for the comment and its line end, so the words on either side
            // stay apart.
            cur += '\n';
        } else if (c == '\'' || c == '[' || c == '"') {
            const char close = c == '[' ? ']' : c;
            const std::size_t e = s.find(close, i + 1);
            // A doubled quote needs no special case: 'it''s' is copied as two adjacent literals,
            // 'it' and 's'. An unclosed one takes the rest of the script.
            const std::size_t end = e == std::string::npos ? s.size() - 1 : e;
            cur.append(s, i, end - i + 1);
            i = end;
        } else if (c == ';') {
            flush();
        } else {
            cur += c;
        }
    }
    // Keeps a last statement that has no closing semicolon.
    flush();
    return out;
}

}  // namespace jobdb::schema
