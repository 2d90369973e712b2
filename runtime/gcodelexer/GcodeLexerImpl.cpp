// The NC program parser and the library's two exported functions.
#include "runtime/gcodelexer/GcodeLexerImpl.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/core/Crt.h"
#include "runtime/gcodelexer/MachineAction.h"
#include "runtime/gcodelexer/MachineActionBuilder.h"
#include "runtime/gcodelexer/NCCodeBuilder.h"

CGcodeLexerImpl::~CGcodeLexerImpl() { Reset(); }

long CGcodeLexerImpl::SetFile(const char* path) {
    m_fileName = path != nullptr ? path : "";
    return 0;
}

long CGcodeLexerImpl::SetMode(int unitMode) {
    m_unitMode = unitMode;
    return 0;
}

long CGcodeLexerImpl::GetActions(std::vector<IMachineAction*>** actions) {
    if (actions != nullptr) *actions = &m_actions;
    return ParseProgram();
}

void CGcodeLexerImpl::Reset() {
    m_lines.clear();
    for (INCCode* c : m_codes) delete c;
    m_codes.clear();
    for (IMachineAction* a : m_actions) delete a;
    m_actions.clear();
    m_errors.clear();
    m_cutShort = false;
}

long CGcodeLexerImpl::ParseProgram() {
    if (ReadFile() != 0) return 1;
    RecogniseCodes();
    BuildActions();
    // Cut short with nothing read before the cut: no program to estimate.
    return m_cutShort && m_codes.empty() ? 2 : 0;
}

namespace {

// True when a line that was cut off (no line end after it) stops inside a
// word: an address letter with no value yet, a sign with no digits, or a
// comment that is not closed. A complete word ends in a digit, a decimal
// point or a closing parenthesis; text after ';' is a comment to its end.
bool EndsInsideAWord(const std::string& line) {
    bool comment = false;
    char last = 0;
    for (const char c : line) {
        if (comment) {
            if (c == ')') comment = false;
            last = c;
            continue;
        }
        if (c == ';') return false;
        if (c == '(') comment = true;
        if (c != ' ' && c != '\t') last = c;
        else last = ' ';
    }
    if (comment) return true;
    const auto u = static_cast<unsigned char>(last);
    return (u < 0x80 && std::isalpha(u)) || last == '+' || last == '-';
}

}  // namespace

// The file is opened for reading only: a read-only program is read. A file
// that cannot be opened or read is an error the caller sees. Lines end at LF
// with a CR before it dropped; a program that ends with a line end has a
// last, empty line, and an empty file is one empty line. A line longer than
// any NC control takes is an error for that line and is read as empty, so
// the lines after it keep their numbers; it is never held in memory.
int CGcodeLexerImpl::ReadFile() {
    std::FILE* f = m_fileName.empty() ? nullptr : plat::FOpen(m_fileName, "rb");
    if (f == nullptr) {
        const int err = errno;
        m_errors.push_back("cannot open NC program '" + m_fileName + "'" +
                           (m_fileName.empty() || err == 0 ? "" : std::string(": ") + std::strerror(err)));
        return 1;
    }
    std::string line;
    bool tooLong = false;
    auto endLine = [&] {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (tooLong || line.size() > kMaxLineLength) {
            m_errors.push_back(m_fileName + ": line " + std::to_string(m_lines.size() + 1) + ": longer than " +
                               std::to_string(kMaxLineLength) + " characters; line skipped");
            line.clear();
        }
        m_lines.push_back(std::move(line));
        line.clear();
        tooLong = false;
    };
    char buf[65536];
    std::size_t got;
    m_lastLineEnded = true;
    m_anyText = false;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) {
        m_lastLineEnded = buf[got - 1] == '\n';
        m_anyText = true;
        const char* p = buf;
        const char* end = buf + got;
        for (;;) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const char* stop = nl != nullptr ? nl : end;
            // Room for the limit and a CR; what goes beyond is not kept.
            if (!tooLong && line.size() + static_cast<std::size_t>(stop - p) > kMaxLineLength + 1) {
                tooLong = true;
                line.clear();
            }
            if (!tooLong) line.append(p, stop);
            if (nl == nullptr) break;
            endLine();
            p = nl + 1;
        }
    }
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (failed) {
        m_lines.clear();
        m_errors.push_back("cannot read NC program '" + m_fileName + "': " + std::strerror(err));
        return 1;
    }
    endLine();
    return 0;
}

int CGcodeLexerImpl::RecogniseCodes() {
    CNCCodeBuilder builder(m_helperModule.c_str());
    builder.UnitMode() = m_unitMode;
    bool ended = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (builder.IsProgramEnd(m_lines[i].c_str()) == 1) {
            m_lines.resize(i + 1);
            ended = true;
            break;
        }
    }
    // A program that has not reached its end code and whose last line stops
    // inside a word without a line end was cut short there: that block is
    // left out (its missing values would read as zeros), the ones before
    // it stay.
    if (!ended && !m_lastLineEnded && !m_lines.empty() && EndsInsideAWord(m_lines.back())) {
        m_cutShort = true;
        m_errors.push_back(m_fileName + ": line " + std::to_string(m_lines.size()) + ": the program ends inside a word (\"" +
                           m_lines.back().substr(0, 40) +
                           "\") before its end code (M02, M30, G10 or G50): it is cut short; the line is left out");
        m_lines.back().clear();
    }
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        INCCode* code = nullptr;
        if (builder.BuildCode(m_lines[i].c_str(), &code) == 0 && code != nullptr) {
            if (auto* impl = dynamic_cast<INCCodeImpl*>(code)) impl->SetSourceLine(static_cast<int>(i + 1));
            m_codes.push_back(code);
        }
    }
    // Text with neither a block nor an end code (a start line, a comment, a
    // few blank lines) is what is left of a program cut before its first
    // block: there is nothing to run.
    if (!ended && !m_cutShort && m_anyText && m_codes.empty() && builder.HelperLoaded()) {
        m_cutShort = true;
        m_errors.push_back(m_fileName +
                           ": the program holds no NC block and no end code (M02, M30, G10 or G50): it is cut short");
    }
    return 0;
}

int CGcodeLexerImpl::BuildActions() {
    MachineActionBuilder builder;
    builder.SetActionList(&m_actions);
    builder.SetCodeList(&m_codes);
    builder.Build();
    for (const std::string& e : builder.Errors()) m_errors.push_back(m_fileName + ": " + e);
    return 0;
}

extern "C" {

long CreateParser(IGcodeLexer** parser) {
    if (parser == nullptr) return 0;
    *parser = new (std::nothrow) CGcodeLexerImpl;
    return 0;
}

long DeleteParser(IGcodeLexer* parser) {
    delete parser;
    return 0;
}

}  // extern "C"
