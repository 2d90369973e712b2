// The TSL replay file: a text replay of a job's settings and input. The
// reader performs, line by line, the same store operations as the NSet and
// NAdd/NEnd calls; the writer (for our tests and benchmarks) produces a file
// that replays the current stores.
//
// Format: the first line is a title and is ignored; every further line
// starts with an integer record code and its values, separated by white
// space, at most 198 characters a line. Records 6 tool, 7 part,
// 8 stock sheet, 9 clamp, 10 settings, 13 irregular stock, 14 cluster; the
// member lines 1 line, 2 arc, 5 tool location, 6 tool hit, 11/12 lead-in,
// 15/16 cluster member follow their record. Code 255 (or the end of the
// file) ends the reading.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tsl {

// Reads one line (at most length-1 characters) into buf and yields its
// code: 255 at the end of the file, -999 when the line does not begin with
// a number. Leading and trailing white space is removed.
void ReadTslLineCode(std::FILE* file, int32_t& code, char* buf, int length);

// Replays the file into the stores (adds to what they hold). ".tsl" is
// appended when the path lacks it. Fatal 140 when the file cannot be opened,
// 652 "Wrong TSL format ..." for malformed settings, cluster and member
// lines and for records missing their leading values. Returns 1.
int32_t ReadTslFile(const std::string& path);

// The replay text of the current stores (closed records only). False, with
// a reason, when the store holds what a TSL file cannot express (names with
// blanks, tool hits outside part outlines, lines over 198 characters).
bool WriteTslText(std::string& out, std::string* error = nullptr);
// WriteTslText into a file, through a temporary and a rename.
bool WriteTslFile(const std::string& path, std::string* error = nullptr);

}  // namespace tsl
