// Line-preserving .ini parsing and editing.
#include "platform/core/detail/IniDocument.h"

#include "platform/core/Ascii.h"

namespace plat::detail {

namespace {
// Holds .ini text as a list of lines, each with its original text beside the kind, name and value
// read from it. Parse splits and classifies the text, the queries look only at the classified
// parts, and Serialize joins the original texts again. An edit swaps, inserts or erases whole
// lines, and new lines go through Classify too, so later queries see them. Section lookups go
// through FindSection and SectionEnd, which bound the lines that belong to a header.
constexpr std::size_t npos = std::string::npos;
constexpr std::string_view kBom = "\xEF\xBB\xBF";
}  // namespace

// The order of the tests decides mixed cases: ";a=b" is a comment and "[a=b]" a section, since the
// first character is looked at before any '='. " Width = 10" becomes a key named "Width" with
// value "10", while its text keeps the blanks.
IniDocument::Line IniDocument::Classify(std::string text) {
    Line line;
    std::string_view t = TrimBlanks(text);
    // A byte order mark before the first header would hide its '['. It is skipped for reading only
    // and stays in the text that is written back.
    if (t.starts_with(kBom)) t = TrimBlanks(t.substr(kBom.size()));
    if (t.empty()) {
        line.kind = Kind::Blank;
    } else if (t.front() == ';') {
        line.kind = Kind::Comment;
    } else if (t.front() == '[') {
        line.kind = Kind::Section;
        const std::size_t close = t.find(']');
        // For "[colors] x", close is 7, so 6 characters from index 1 give "colors" and the rest is
        // ignored. Without a ']' the name runs to the end of the line.
        line.name = std::string(TrimBlanks(t.substr(1, close == npos ? npos : close - 1)));
    } else if (const std::size_t eq = t.find('='); eq != npos) {
        line.kind = Kind::Key;
        line.name = std::string(TrimBlanks(t.substr(0, eq)));
        line.value = std::string(TrimBlanks(t.substr(eq + 1)));
    } else {
        line.kind = Kind::Other;
        line.name = std::string(t);
    }
    // Moved last because t is a view into text; name and value are already copies by now.
    line.text = std::move(text);
    return line;
}

IniDocument IniDocument::Parse(std::string_view text) {
    IniDocument doc;
    // A single CRLF anywhere makes Serialize end every line that way, also in a file with mixed
    // line ends.
    doc.crlf_ = text.find("\r\n") != npos;
    doc.finalNewline_ = text.empty() || text.back() == '\n';
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == npos) end = text.size();
        std::string_view raw = text.substr(start, end - start);
        // The line end is left out of the stored text because Serialize adds it again; a '\r' kept
        // here would be doubled.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        doc.lines_.push_back(Classify(std::string(raw)));
        start = end + 1;
    }
    if (!doc.finalNewline_ && !doc.lines_.empty()) {
        Line& last = doc.lines_.back();
        // Only these two forms can be told to be incomplete. "Width=1" without a line end may be
        // whole, so it stays a key. The Cut kind matches none of the queries, which hides the line
        // from them.
        const bool openHeader = last.kind == Kind::Section && last.text.find(']') == npos;
        if (openHeader || last.kind == Kind::Other) {
            last.kind = Kind::Cut;
            doc.cutLine_ = std::string(TrimBlanks(last.text));
        }
    }
    return doc;
}

std::string IniDocument::Serialize() const {
    const char* eol = crlf_ ? "\r\n" : "\n";
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].text;
        if (i + 1 < lines_.size() || finalNewline_) out += eol;
    }
    return out;
}

std::size_t IniDocument::FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && EqualsNoCase(lines_[i].name, section)) return i;
    return npos;
}

// For the last section this is lines_.size(), so it serves as the end of a loop or an erase but is
// not always a valid index.
std::size_t IniDocument::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Section) ++i;
    return i;
}

bool IniDocument::HasSection(std::string_view section) const { return FindSection(section) != npos; }

// Nothing is returned for a missing section or key, but "Width=" gives an empty string. Only the
// first section of that name is searched, even if a later one has the key.
std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
    const std::size_t h = FindSection(section);
    if (h == npos) return std::nullopt;
    for (std::size_t i = h + 1, end = SectionEnd(h); i < end; ++i)
        if (lines_[i].kind == Kind::Key && EqualsNoCase(lines_[i].name, key)) return lines_[i].value;
    return std::nullopt;
}

std::vector<std::string> IniDocument::Sections() const {
    std::vector<std::string> out;
    for (const Line& l : lines_)
        if (l.kind == Kind::Section) out.push_back(l.name);
    return out;
}

std::vector<std::string> IniDocument::Keys(std::string_view section) const {
    std::vector<std::string> out;
    const std::size_t h = FindSection(section);
    if (h == npos) return out;
    for (std::size_t i = h + 1, end = SectionEnd(h); i < end; ++i)
        if (lines_[i].kind == Kind::Key) out.push_back(lines_[i].name);
    return out;
}

std::vector<std::string> IniDocument::Entries(std::string_view section) const {
    std::vector<std::string> out;
    const std::size_t h = FindSection(section);
    if (h == npos) return out;
    for (std::size_t i = h + 1, end = SectionEnd(h); i < end; ++i) {
        const Line& l = lines_[i];
        // Built from the trimmed parts, so "Width = 10" is listed as "Width=10".
        if (l.kind == Kind::Key) out.push_back(l.name + "=" + l.value);
        else if (l.kind == Kind::Other) out.push_back(l.name);
    }
    return out;
}

// Section, key and value must hold no line breaks: each is stored within one line and would come
// back as several when the written file is parsed.
void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    // This comes before the section search, so that the indices found below stay valid and no new
    // line lands behind the cut one.
    if (!cutLine_.empty()) {
        // What was cut off is no setting: the file written is whole.
        lines_.pop_back();
        cutLine_.clear();
        finalNewline_ = true;
    }
    std::size_t h = FindSection(section);
    if (h == npos) {
        // A new section goes at the end, apart from the text before it.
        if (!lines_.empty() && lines_.back().kind != Kind::Blank) lines_.push_back(Classify(""));
        std::string header(1, '[');
        header += section;
        header += ']';
        lines_.push_back(Classify(std::move(header)));
        lines_.push_back(Classify(std::string(key) + "=" + std::string(value)));
        finalNewline_ = true;
        return;
    }
    const std::size_t end = SectionEnd(h);
    // Right below the header is the place for a section without entries. In "[a]", "x=1", "",
    // "[b]" the entry at index 1 moves it to 2, so a new key goes before the blank line.
    std::size_t insertAt = h + 1;
    for (std::size_t i = h + 1; i < end; ++i) {
        Line& l = lines_[i];
        if (l.kind == Kind::Key && EqualsNoCase(l.name, key)) {
            // The key keeps the spelling it has in the file.
            l = Classify(l.name + "=" + std::string(value));
            return;
        }
        // New keys follow the section's last entry, so comments and blank
        // lines that lead into the next section stay with it.
        if (l.kind == Kind::Key || l.kind == Kind::Other) insertAt = i + 1;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  Classify(std::string(key) + "=" + std::string(value)));
    // The list has grown by one, so this tests whether the new line is now the last; if so, it
    // gets a line end even when the old last line had none.
    if (insertAt == lines_.size() - 1) finalNewline_ = true;
}

bool IniDocument::RemoveKey(std::string_view section, std::string_view key) {
    const std::size_t h = FindSection(section);
    if (h == npos) return false;
    for (std::size_t i = h + 1, end = SectionEnd(h); i < end; ++i) {
        if (lines_[i].kind == Kind::Key && EqualsNoCase(lines_[i].name, key)) {
            // Returning right after the erase matters, as i and end no longer fit the list. A
            // later duplicate of the key stays and is then the one Get finds.
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

bool IniDocument::RemoveSection(std::string_view section) {
    const std::size_t h = FindSection(section);
    if (h == npos) return false;
    // Everything up to the next header goes, including comments and blank lines just above that
    // header.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(h),
                 lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(h)));
    return true;
}

}  // namespace plat::detail
