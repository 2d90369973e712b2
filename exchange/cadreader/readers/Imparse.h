// The token reader of the drawing formats: parameters separated by a
// parameter delimiter, records ended by a record delimiter, continued over
// lines past the record length (IGES, CADL), and the DXF line values.
#pragma once

#include <string>

#include "exchange/cadreader/readers/Impfile.h"

namespace cadreader {

class Imparse {
public:
    enum Status { kGood = 0, kEmpty = 1, kFileError = 2, kRange = 3 };
    static constexpr int kCopy = 299;

    void Init(Impfile* file, char parameterDelimiter, char recordDelimiter, int recordLength);
    void FindSection(const char* text, int column);
    void SetDelimiters(char parameter, char record) {
        param_ = parameter;
        record_ = record;
    }
    void SetRecordLength(int n);
    void SetCursor(int start, int end) {
        start_ = start;
        end_ = end;
    }
    void SeekRecord(int n);
    int SkipBlanks(int p) const;
    int TokenEnd(int p) const;
    char CharAt(int p);
    int FixedInteger(int first, int last);
    int NextToken();
    // IGES nHccc; a new text (the caller owns it), null when none.
    std::string* HollerithText();
    double Real();
    int SmallInteger();
    int Integer();
    // CADL: a word up to a blank, a tab, "[" or the parameter delimiter
    // (across lines); "0" for an empty one.
    std::string Word();
    // CADL: a text between back quotes or double quotes, across lines (a
    // line end gives a newline); another opening character is a parse error.
    std::string QuotedText();
    // CADL list [...][n]: n when the first group holds one item and a
    // second group follows, else 1; a missing "[" is a parse error.
    int ListCount();
    // CADL [n]: the integer, then on to the next parameter as delimited by
    // "{"; a missing "[" is a parse error.
    int BracketInteger();
    std::string LineText();
    double LineReal();
    int LineInteger();
    void SkipTokens(int n);
    void SkipTexts(int n);
    char* StatusText() const;

    int Status() const { return status_; }
    void SetStatus(int s) { status_ = s; }
    int Start() const { return start_; }
    int End() const { return end_; }
    const char* Copy() const { return copy_; }

private:
    void Refresh();
    bool NextLine();
    void ParseError();
    bool IsDelimiter(char c) const { return c == param_ || c == record_; }
    long ParseLong(int from, int to, long limit);
    // The first character from p that is no blank or tab, reading on over
    // line ends; -1 at the end of the input.
    int SeekNonBlank(int p);

    Impfile* file_ = nullptr;
    int start_ = 0, end_ = -1;
    int recordLength_ = 0;
    char param_ = ',', record_ = ';';
    char copy_[kCopy + 1] = {};
    int status_ = kGood;
};

}  // namespace cadreader
