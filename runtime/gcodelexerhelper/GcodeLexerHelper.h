// GcodeLexerHelper: the code matching and number reading that the NC code
// builder asks for, line by line. The builder loads this module by name and
// looks the four functions up by name, so their names and argument lists are
// the contract; nothing links against the library.
//
// Every function returns 0 for "not found". A line is split into its words
// once and the words are kept until a different line is asked about, so the
// many questions the builder asks about one line cost one tokenisation.
// A line longer than 65536 characters has no words: every question about it
// is answered 0.
#pragma once

#include <cstdint>

extern "C" {

// Whether `line` carries `pattern`. A pattern starting with '^' is a regular
// expression anchored at the line start (leading blanks skipped): "^/" block
// delete and "^\(.+\)" a comment line are recognised as such, any other is
// taken as a literal prefix. Any other pattern is a code word such as "G01" or
// "M104": it matches a word of the same address whose value is the same whole
// number, so "G1" and "G01" are one code and "G10" is not "G1". A pattern
// without digits ("MT/") matches any word of that address. Result 1 or 0.
int IsCodeType(const char* line, const char* pattern);

// The value of the first word of `address` ("X", "MT/"), when written with a
// decimal point ("X12.5", "X12."). 0 when absent or written without a point.
int ParseDouble(const char* line, const char* address, double* value);

// The value of the first word of `address` when written without a decimal
// point ("X12345" gives 12345). 0 when absent or written with a point.
int ParseDoubleNoDecimal(const char* line, const char* address, double* value);

// The value of the first word of `address` as a 32-bit integer (the whole
// part of a value written with a point). 0 when absent or out of range.
int ParseLong(const char* line, const char* address, std::int32_t* value);

}  // extern "C"

// The function types, for callers that look the functions up by name.
using IsCodeTypeFn = int (*)(const char*, const char*);
using ParseDoubleFn = int (*)(const char*, const char*, double*);
using ParseLongFn = int (*)(const char*, const char*, std::int32_t*);
