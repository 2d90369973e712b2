// Imparse: splits the lines of an Impfile into fields and converts them.
// One parser serves the three formats through its settings: a field
// delimiter, a record delimiter and a record length (usable columns). The
// DXF reader reads one value per line (newline as both delimiters), the
// IGES reader comma-separated parameters with Hollerith strings, the CADL
// reader words, quoted strings and bracket indices. Fatal syntax problems
// go through Fail, which reports the wrong-format error as fatal.
#pragma once

#include <climits>
#include <string>

namespace imp {

class Impfile;

class Imparse {
public:
    static constexpr int kValue = 0, kEmpty = 1, kFileError = 2, kOutOfRange = 3;
    // Longest word or string accepted; longer ones are the wrong format.
    static constexpr std::size_t kMaxText = 65536;

    // recordLength 0: every column of a line is usable.
    Imparse(Impfile* file, char fieldDelimiter, char recordDelimiter, int recordLength);

    void SetDelimiters(char field, char record) {
        fieldDelimiter_ = field;
        recordDelimiter_ = record;
    }
    void SetField(int start, int end) {
        start_ = start;
        end_ = end;
    }
    void SetRecordLength(int n);
    void LoadLine();
    void NextLine();
    void FindLine(const std::string& text, int column);
    void GotoRecord(int n);
    void GotoRecordStart(int n);
    char CharAt(int column);
    std::string Error() const;
    void Fail();

    void NextField();
    void SkipFields(int n);
    long ReadInt();
    unsigned char ReadByte();
    double ReadReal();
    long ReadIntAt(int first, int last);
    // Hollerith "nHtext"; false (status 1) for an empty field or record end.
    bool ReadString(std::string& out);
    void SkipStrings(int n);
    bool ReadWord(std::string& out);
    bool ReadQuoted(std::string& out);
    long ReadIndexPair();
    long ReadBracketInt();
    // DXF: the next line's text, real or integer.
    std::string ReadTextNextLine();
    double ReadRealNextLine();
    long ReadIntNextLine();

    int Status() const { return status_; }
    void SetStatus(int s) { status_ = s; }
    int Start() const { return start_; }
    int End() const { return end_; }
    bool Failed() const { return failed_; }
    // The input ended while a field was sought.
    bool AtEnd() const { return atEnd_; }
    const std::string& Buffer() const { return buffer_; }

private:
    char At(int column) const;
    bool IsBlank(char c) const { return c == ' ' || c == '\0'; }
    bool IsDelimiter(char c) const { return c == fieldDelimiter_ || c == recordDelimiter_; }
    int FirstNonBlank(int from) const;
    bool AdvanceLine();  // reads and loads the next line; false at the end
    std::string FieldText() const;
    long IntOf(const std::string& text, long bound);

    Impfile* file_;
    int start_ = 0;
    int end_ = -1;
    int recordLength_;
    char fieldDelimiter_;
    char recordDelimiter_;
    std::string buffer_;
    int status_ = kValue;
    bool failed_ = false;
    bool atEnd_ = false;
};

}  // namespace imp
