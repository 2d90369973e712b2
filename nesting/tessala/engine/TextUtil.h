// Small text helpers of the engine: case-blind comparison and search, the
// in-place blank trimming of the control-file readers, bounded copies.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace tsl {

bool EqualsNoCase(std::string_view a, std::string_view b);
bool ContainsNoCase(std::string_view text, std::string_view part);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
std::string UpperCase(std::string_view text);

// Remove all blanks and tabs; leading ones; trailing ones (in place).
void StripBlanks(std::string& text);
void TrimLeading(std::string& text);
void TrimTrailing(std::string& text);
// TrimTrailing that also drops the line end.
void TrimLineEnd(std::string& text);

// printf into a string of any length (the caller's thread locale; the
// exports run with the C locale).
std::string FormatText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void AppendFormatV(std::string& out, const char* fmt, std::va_list args);
void AppendFormat(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Copies text into a fixed field of `size` bytes, always NUL-terminated.
// False (and an empty field) when the text does not fit.
bool CopyBounded(char* field, std::size_t size, std::string_view text);
// Copies as much as fits (results handed back to the host).
void CopyCut(char* field, std::size_t size, std::string_view text);

}  // namespace tsl
