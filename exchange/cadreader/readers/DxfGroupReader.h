// The group code / value line pairs of an ASCII DXF file, read through a
// large buffer straight from the input file. A value line is returned up
// to its line end (a carriage return dropped); only its first 4096
// characters are kept. A group code that is no integer or whose magnitude
// is 65536 or more, and a read error, leave the input in status 3: the
// import fails rather than stepping on without end. So does a real value
// that is a number but no finite one, or one of a magnitude past
// kMostReal: nothing drawn reaches that far, and the geometry's
// arithmetic would overflow on it. Problem() names its line. A number
// written with a decimal comma does not fail the input: BadNumber() names
// it, for the entity's reader to leave that entity out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/cadreader/readers/Impfile.h"

namespace cadreader {

class DxfGroupReader {
public:
    static constexpr std::size_t kKeep = 4096;
    static constexpr double kMostReal = 1e12;

    explicit DxfGroupReader(Impfile* file);

    // The next group code; 0 at the end of the file or after a failure.
    int ReadCode();
    // The next value line; empty at the end of the file.
    std::string_view ReadValue();
    float ReadReal();
    double ReadDouble();
    int ReadInteger();
    void SkipValue() { ReadLine(); }

    bool AtEnd() const { return end_; }
    // Lines read so far, and the file, for messages.
    long Line() const { return lines_; }
    const std::string& Path() const { return file_->Path(); }
    bool Failed() const { return failed_; }
    // Why the reading failed, when a value said it ("line 12: a number
    // out of range ..."); empty otherwise.
    const std::string& Problem() const { return problem_; }
    // The first number written with a decimal comma ("2,5") since the last
    // ClearBadNumber, with its line and group ("line 12: group 11: number
    // expected, not \"2,5\" (a decimal comma)"); empty when there was none.
    // Such a value reads as 0 and does not fail the input.
    const std::string& BadNumber() const { return badNumber_; }
    void ClearBadNumber() { badNumber_.clear(); }

private:
    bool ReadLine();
    bool Fill();
    void Fail();
    double CheckedReal();

    Impfile* file_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, size_ = 0;
    std::string line_;
    bool end_ = false, failed_ = false;
    long lines_ = 0;  // lines read so far
    int code_ = 0;    // the last group code
    std::string problem_;
    std::string badNumber_;
};

}  // namespace cadreader
