// Bounded readers of the three check tables. Each reads the whole file into
// memory first and scans it the way the standard formatted reader would
// (blanks, tabs and line breaks separate numbers), but with every word and
// number bounded: a table that breaks a bound is refused as a whole with a
// message naming the file and the line, and nothing half-read is kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/sheetsolver/checking/ProcedureRow.h"
#include "apps/sheetsolver/checking/SituationRow.h"

namespace checking_detail {

// Longest caption and label word the tables may hold.
constexpr std::size_t kMaxWord = 11;
// Most rows a table may hold.
constexpr std::size_t kMaxRows = 8000;
// Longest path of a table file.
constexpr std::size_t kMaxPath = 4095;

// folder + separator + name; a trailing '/' or '\' on the folder is not
// doubled. Empty (with a message) when the result would be longer than
// kMaxPath or the folder is empty.
std::string JoinTablePath(const std::string& folder, const char* name, std::string* error);

// Reads a file into text (at most maxBytes). False when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* text, std::size_t maxBytes);

// The tables from their text; false with a message (and rows left empty)
// when the text is refused. name is used in the messages.
bool ParseSituationTable(const std::string& text, const std::string& name, std::vector<SituationRow>* rows,
                         std::string* error);
bool ParseProcedureTable(const std::string& text, const std::string& name, std::vector<ProcedureRow>* rows,
                         std::string* error);

// The record layout of pcerror.dat: 128-byte records for CR LF lines, 127
// for LF lines, taken from the first line; 0 when neither.
int ErrorRecordLength(const std::string& head);

// One pcerror.dat record: the header counts from record 0, or the fields of
// an issue record (after the unread first byte).
struct ErrorHeader {
    int n1 = 0, n2 = 0, n3 = 0;
};
bool ParseErrorHeader(const std::string& record, ErrorHeader* header);
struct ErrorRecord {
    int unused = 0, code = 0, messageId = 0;
    std::vector<int> resolutions;  // up to 16 numbers, the ending 0 not included
    bool ended = false;            // a 0 ended the list
};
bool ParseErrorRecord(const std::string& record, ErrorRecord* out);

}  // namespace checking_detail
