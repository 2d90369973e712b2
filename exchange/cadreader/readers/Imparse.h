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

    Impfile* file_ = nullptr;
    int start_ = 0, end_ = -1;
    int recordLength_ = 0;
    char param_ = ',', record_ = ';';
    char copy_[kCopy + 1] = {};
    int status_ = kGood;
};

}  // namespace cadreader
