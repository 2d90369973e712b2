// An .ini file held as its lines, so edits rewrite only the lines they touch.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::detail {

class IniDocument {
public:
    static IniDocument Parse(std::string_view text);
    std::string Serialize() const;

    bool UsesCrLf() const { return crlf_; }
    // The last line when the text was cut off inside it: no line end after
    // it and it is neither whole section header (no ']') nor a key (no
    // '='). That line is read as nothing; an edit drops it. Empty when the
    // text ends whole (a value line without a line end is whole).
    const std::string& CutLine() const { return cutLine_; }

    // First section of that name (any case), and its first key.
    bool HasSection(std::string_view section) const;
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(std::string_view section) const;
    // Lines of the section other than comments and blanks, as "key=value".
    std::vector<std::string> Entries(std::string_view section) const;

    void Set(std::string_view section, std::string_view key, std::string_view value);
    // True when something was removed.
    bool RemoveKey(std::string_view section, std::string_view key);
    bool RemoveSection(std::string_view section);

private:
    enum class Kind { Blank, Comment, Section, Key, Other, Cut };
    struct Line {
        std::string text;
        Kind kind = Kind::Other;
        std::string name;   // section or key name, trimmed
        std::string value;  // key value, trimmed, quotes kept
    };
    static Line Classify(std::string text);
    // Index of the section's header line, or npos.
    std::size_t FindSection(std::string_view section) const;
    // One past the section's last line.
    std::size_t SectionEnd(std::size_t header) const;

    std::vector<Line> lines_;
    bool crlf_ = false;
    bool finalNewline_ = true;
    std::string cutLine_;
};

}  // namespace plat::detail
