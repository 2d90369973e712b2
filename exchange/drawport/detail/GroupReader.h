// The pairs of lines of an ASCII DXF: a group code, then its value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace drawport::detail {

// Which kind of number the values of a group code are (the format fixes it
// by code range); texts and handles are neither.
enum class NumberKind : uint8_t { None, Real, Integer };
NumberKind KindOfCode(int32_t code);

struct Group {
    int32_t code = 0;
    uint32_t size = 0;           // of the value
    const char* data = nullptr;  // into the text: without the line end and trailing blanks
    // The value as a number, for the codes of real and integer values: the
    // record reader checks and converts each such value once.
    union {
        double real;
        int64_t integer = 0;
    };

    std::string_view value() const { return {data, size}; }
};

class GroupReader {
public:
    explicit GroupReader(std::string_view text);

    // False at the end of the text or on a malformed pair (then Failed()).
    // The number of the group is not filled in.
    bool Next(Group& group);
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    // Line number (1-based) of the last group code read.
    size_t Line() const { return codeLine_; }

private:
    bool NextLine(std::string_view& line);
    bool NextPlain(Group& group);

    std::string_view text_;
    size_t pos_ = 0;
    size_t line_ = 0;
    size_t codeLine_ = 0;
    std::string error_;
};

// Values of a group. Both give false for text that is not a finite number.
bool ParseReal(std::string_view text, double& value);
bool ParseInteger(std::string_view text, int64_t& value);
// Converts the value of `g` by its code's kind into its number; false for a
// value that is no number of that kind (codes of texts always succeed).
bool ParseNumber(Group& g);

}  // namespace drawport::detail
