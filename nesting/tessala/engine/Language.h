// The language table lang.tbl, the current language, and the printing of
// lengths in the unit that quill.arg chooses (plain decimals, decimal inches,
// feet and inches with fractions, feet and decimal inches).
//
// lang.tbl: "@LANGUAGE" lines begin a language's section, "&GROUP" lines a
// group inside it, and every line after a group line is an entry: a number
// and a text between double quotes. Names compare without regard to case.
#pragma once

#include <cstdint>
#include <string>

namespace tsl {

// Entry `number` of `group` in `language`. False when not found (the output
// is then unchanged). A missing lang.tbl is fatal 141. When several entries
// match, the last one wins.
bool LanguageText(const std::string& language, const char* group, int32_t number, std::string& text);
// The number of the entry whose text equals `text` (line end removed, case
// ignored). False when none; `number` is then unchanged.
bool LanguageNumber(const std::string& language, const char* group, std::string text, int32_t& number);
// As LanguageNumber with a default; a language "OLD_x" other than
// "OLD_ENGLISH" falls back to "OLD_ENGLISH".
int32_t LanguageNumberOld(int32_t defaultNumber, const std::string& language, const char* group,
                          const std::string& text);
// Current language := "ENGLISH", then the LANGUAGE line of quill.ini
// (fatal 141 when quill.ini is missing).
void ReadLanguageSetting();

// A length as printed in the current unit type, at most 14 characters.
std::string FormatLength(double length);
// The same with the unit type and decimal places given (FormatLength's core).
std::string FormatLengthAs(double length, int32_t unitType, int32_t decimals);
// The decimal places of the summary's area rows.
int32_t SummaryDecimals();

}  // namespace tsl
