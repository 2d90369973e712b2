// The pairs of lines of an ASCII DXF: a group code, then its value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace drawport::detail {

struct Group {
    int32_t code = 0;
    std::string_view value;  // without the line end and trailing blanks
};

class GroupReader {
public:
    explicit GroupReader(std::string_view text);

    // False at the end of the text or on a malformed pair (then Failed()).
    bool Next(Group& group);
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    // Line number (1-based) of the last group code read.
    size_t Line() const { return codeLine_; }

private:
    bool NextLine(std::string_view& line);

    std::string_view text_;
    size_t pos_ = 0;
    size_t line_ = 0;
    size_t codeLine_ = 0;
    std::string error_;
};

// Values of a group. Both give false for text that is not a finite number.
bool ParseReal(std::string_view text, double& value);
bool ParseInteger(std::string_view text, int64_t& value);

}  // namespace drawport::detail
