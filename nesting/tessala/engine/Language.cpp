// lang.tbl lookups and length formatting (see Language.h).
#include "nesting/tessala/engine/Language.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "nesting/tessala/engine/EngineFiles.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/TextUtil.h"

namespace tsl {
namespace {

// Finds texts and numbers in lang.tbl by reading the file from the top, and turns lengths into
// text for the chosen unit type. Each lookup goes through ForEachEntry, which opens the file anew
// and calls back per entry, so the lookups differ in what their callback compares and stores.
// ReadLanguageSetting puts the current language into the shared engine state, but the lookups take
// theirs as an argument. FormatLength and SummaryDecimals read unitType and decimals from that
// state, so both must be set first.
constexpr int kLanguageNameMax = 51;

// Walks the entries of one group of one language, handing each entry's
// number and quoted text to `visit`. False when the language or the group
// is not in the file.
template <class Visit>
bool ForEachEntry(const std::string& language, const char* group, Visit visit) {
    const std::string path = SystemFilePath("lang.tbl");
    FilePtr f = OpenEngineFile(path, "r");
    if (!f) ReportError(141, path);
    char buf[kLineBufferSize];
    const std::string languageLine = "@" + language;
    const std::string groupLine = std::string("&") + group;
    bool inLanguage = false;
    while (ReadTextLine(buf, f.get())) {
        std::string line(buf);
        TrimLineEnd(line);
        if (EqualsNoCase(line, languageLine)) {
            inLanguage = true;
            break;
        }
    }
    if (!inLanguage) return false;
    bool inGroup = false;
    while (ReadTextLine(buf, f.get())) {
        std::string line(buf);
        TrimLineEnd(line);
        // The next language begins here; reading on could find a group of the same name under the
        // wrong language.
        if (!line.empty() && line[0] == '@') return false;
        if (EqualsNoCase(line, groupLine)) {
            inGroup = true;
            break;
        }
    }
    if (!inGroup) return false;
    while (ReadTextLine(buf, f.get())) {
        if (buf[0] == '&' || buf[0] == '@') break;
        int number = 0;
        if (std::sscanf(buf, "%d", &number) != 1) continue;
        const char* open = std::strchr(buf, '"');
        if (!open) continue;
        const char* close = std::strchr(open + 1, '"');
        // An entry without its closing quote runs to the line end.
        std::string text = close ? std::string(open + 1, close) : std::string(open + 1);
        if (!close) StripLineEnd(text);
        visit(number, text);
    }
    return true;
}

}  // namespace

// The callback overwrites text at each match and cannot stop the walk, which is why a later
// duplicate wins. An unknown language or group needs no check of its own: the callback then never
// runs and found stays false.
bool LanguageText(const std::string& language, const char* group, int32_t number, std::string& text) {
    bool found = false;
    ForEachEntry(language, group, [&](int n, const std::string& t) {
        if (n == number) {
            text = t;
            found = true;
        }
    });
    return found;
}

bool LanguageNumber(const std::string& language, const char* group, std::string text, int32_t& number) {
    StripLineEnd(text);
    bool found = false;
    ForEachEntry(language, group, [&](int n, const std::string& t) {
        if (EqualsNoCase(t, text)) {
            number = n;
            found = true;
        }
    });
    return found;
}

int32_t LanguageNumberOld(int32_t defaultNumber, const std::string& language, const char* group,
                          const std::string& text) {
    int32_t number = defaultNumber;
    if (LanguageNumber(language, group, text, number)) return number;
    // The failed first lookup left number at the default. OLD_ENGLISH is excluded because a second
    // walk would just repeat the first.
    if (StartsWithNoCase(language, "OLD_") && !EqualsNoCase(language, "OLD_ENGLISH") &&
        LanguageNumber("OLD_ENGLISH", group, text, number)) {
        return number;
    }
    return defaultNumber;
}

void ReadLanguageSetting() {
    EngineState& e = Engine();
    e.language = "ENGLISH";
    const std::string path = SystemFilePath("quill.ini");
    FilePtr f = OpenEngineFile(path, "r");
    if (!f) ReportError(141, path);
    char buf[kLineBufferSize];
    while (ReadTextLine(buf, f.get())) {
        if (buf[0] == '[') continue;
        char word[kLineBufferSize] = {};
        // The first word is read up to a blank, so the key needs a blank before its equals sign:
        // LANGUAGE=X is one word and is skipped.
        if (std::sscanf(buf, "%199s", word) != 1 || !EqualsNoCase(word, "LANGUAGE")) continue;
        char value[kLanguageNameMax + 1] = {};
        // The width 51 matches kLanguageNameMax and leaves room for the ending zero. A line
        // without a value keeps the language set so far.
        if (std::sscanf(buf, "%*s = %51s", value) == 1) e.language = value;
    }
}

std::string FormatLengthAs(double length, int32_t unitType, int32_t decimals) {
    constexpr char kFoot = '\'';
    constexpr char kInch = '"';
    constexpr double kTwelfth = 0.08333333333333333;
    char out[128];
    switch (unitType) {
        case 0:
            std::snprintf(out, sizeof out, "%.*lf", decimals, length);
            break;
        case 1:
            std::snprintf(out, sizeof out, "%.*lf%c", decimals, length, kInch);
            break;
        case 3: {
            const double total = length * kTwelfth;
            const double feet = std::trunc(total);
            const double inches = (total - feet) * 12.0;
            std::snprintf(out, sizeof out, "%.lf%c %.*lf%c", feet, kFoot, decimals, inches, kInch);
            break;
        }
        // Here decimals is the denominator of the fraction, not a count of places. With 16, a
        // length of 30.75 splits into 2 feet, 6 inches and f = 0.75, counts n = 12 steps of
        // 0.0625, reduces 12/16 to 3/4 and prints 2' 6-3/4".
        default: {
            const double f = length - std::trunc(length);
            double feet = std::trunc(length * kTwelfth);
            int inches = static_cast<int>(std::trunc(std::fmod(length, 12.0)));
            const int d = decimals;
            const double step = d > 0 ? 1.0 / d : 0.0;
            // Less than half a step rounds down to whole inches. Testing d first keeps a
            // denominator of zero or less out of the fraction code.
            if (d <= 0 || f < step / 2.0) {
                std::snprintf(out, sizeof out, "%.lf%c %d%c", feet, kFoot, inches, kInch);
                break;
            }
            // Whole steps in f by repeated subtraction, rounded up when the
            // last rest is at least half a step.
            int n = 0;
            double last = f;
            double rest = f - step;
            while (rest >= 0.0) {
                ++n;
                last = rest;
                rest -= step;
            }
            if (last >= step / 2.0) ++n;
            char fraction[32] = "";
            // A fraction rounded up to a full inch carries over: 23.99 in sixteenths gives n = 16,
            // so 11 inches become 12, and the test below turns 1 foot 12 into 2' 0".
            if (n == d) {
                ++inches;
            } else {
                int num = n;
                int den = d;
                while (num % 2 == 0 && num > 0) {
                    num /= 2;
                    den /= 2;
                }
                std::snprintf(fraction, sizeof fraction, "%d/%d", num, den);
            }
            if (inches == 12) {
                feet += 1.0;
                inches = 0;
            }
            char inchText[32];
            std::snprintf(inchText, sizeof inchText, fraction[0] ? "%d-" : "%d", inches);
            std::snprintf(out, sizeof out, "%.lf%c %s%s%c", feet, kFoot, inchText, fraction, kInch);
            break;
        }
    }
    std::string text(out);
    if (text.size() > 14) text.resize(14);
    return text;
}

std::string FormatLength(double length) {
    const EngineState& e = Engine();
    return FormatLengthAs(length, e.unitType, e.decimals);
}

// In unit type 2 decimals is a denominator, so it is translated into places: 2 gives 1, 16 gives
// 4. An unlisted denominator leaves summaryDecimals as it was, so the result is then the earlier
// value.
int32_t SummaryDecimals() {
    EngineState& e = Engine();
    if (e.unitType == 2) {
        switch (e.decimals) {
            case 1: e.summaryDecimals = 0; break;
            case 2: e.summaryDecimals = 1; break;
            case 4: e.summaryDecimals = 2; break;
            case 8: e.summaryDecimals = 3; break;
            case 16: e.summaryDecimals = 4; break;
            default: break;
        }
    } else {
        e.summaryDecimals = e.decimals;
    }
    return e.summaryDecimals;
}

}  // namespace tsl
