// Error and warning reports, the log quill.err and the message tables (see
// Errors.h).
#include "nesting/tessala/engine/Errors.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "nesting/tessala/engine/EngineFiles.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Language.h"
#include "nesting/tessala/engine/Pool.h"
#include "nesting/tessala/engine/TextUtil.h"
#include "nesting/tessala/interface/Progress.h"
#include "nesting/tessala/interface/Settings.h"

namespace tsl {
namespace {

// Bytes of one stored table text, terminator included; the heading line in LogErrorLine is built
// in a buffer of the same size.
constexpr int kTextBlockSize = 400;

// The log of the report in progress; opened by its first line, closed when
// the report ends (also when it ends by an exception).
FilePtr g_log;
// Set while a report is being logged: an error raised by the logging itself
// (an unwritable log, a missing label) ends the run without another attempt
// to log, so the logger never recurses.
bool g_reporting = false;

// Marks one report from start to end. ReportError and ReportWarning create it after finding
// g_reporting clear, so an error raised while logging opens no second scope and cannot clear the
// flag or close the log under the outer one.
struct ReportScope {
    ReportScope() { g_reporting = true; }
    ~ReportScope() {
        g_log.reset();
        g_reporting = false;
    }
};

struct MessageLine {
    int number = 0;
    char kind = 'L';
    std::string text;
};

// "<number><kind letter><blanks><text>"; false for any other line.
bool ParseMessageLine(const char* line, MessageLine& out) {
    // The sign is skipped just for the digit test; strtol starts again at the line's beginning, so
    // a negative number keeps its sign.
    const char* p = line;
    if (*p == '-' || *p == '+') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    char* end = nullptr;
    const long number = std::strtol(line, &end, 10);
    // The kind letter must touch the digits: "100 E text" is refused, "100E text" is taken.
    if (!std::isalpha(static_cast<unsigned char>(*end))) return false;
    const char kind = *end++;
    // At least one blank must follow the letter, so "100Extra" is not a message line, and neither
    // is a number and letter with nothing after them.
    if (*end != ' ' && *end != '\t') return false;
    while (*end == ' ' || *end == '\t') ++end;
    // "100E  No file" with its line feed becomes number 100, kind 'E' and text "No file".
    out.number = static_cast<int>(number);
    out.kind = kind;
    out.text = end;
    StripLineEnd(out.text);
    return true;
}

std::string LabelText(int32_t entry, bool& found) {
    std::string text;
    found = LanguageText(Engine().language, "ERR_MSG", entry, text);
    return text;
}

std::string RequiredLabel(int32_t entry) {
    bool found = false;
    std::string text = LabelText(entry, found);
    // ReportError throws, so a missing label never comes back as an empty text. When this happens
    // inside a report, the run ends with 153 in place of the number being reported.
    if (!found) ReportError(153, SystemFilePath("lang.tbl"));
    return text;
}

// Picks the ERR_MSG entry of the heading from the number's range: 153 takes entry 4, 341 takes
// entry 6, 1000 takes entry 9. The 400s prefer entry 13 but may do without it, so that one is
// looked up with LabelText, and entry 7 stands in when it is not found.
std::string HeadingLabel(int32_t number) {
    int32_t entry;
    if (number < 200) entry = 4;
    else if (number < 300) entry = 5;
    else if (number < 400) entry = 6;
    else if (number < 500) {
        bool found = false;
        std::string text = LabelText(13, found);
        if (found) return text;
        entry = 7;
    } else if (number < 600) entry = 7;
    else if (number < 1000) entry = 8;
    else entry = 9;
    return RequiredLabel(entry);
}

void WriteLogLine(const std::string& line) {
    // Needs g_log open; LogErrorLine sees to that before its first call.
    std::fputs(line.c_str(), g_log.get());
    std::fputc('\n', g_log.get());
}

bool LangTableReadable() {
    // The temporary FilePtr closes the file again at the end of the expression, before the labels
    // are looked up.
    return static_cast<bool>(OpenEngineFile(SystemFilePath("lang.tbl"), "r"));
}

// The log gets only this line when lang.tbl is missing: every label of a
// block comes from that file.
void WriteNoLangTableLog() {
    // Mode "w" replaces what quill.err held, whereas LogErrorLine appends to it.
    FilePtr f = OpenEngineFile(SystemFilePath("quill.err"), "w");
    if (f) std::fputs("Cannot open LANG.TBL file.\n", f.get());
}

// Logs the message of `number` from error.msg (steps shared by errors and
// warnings). False when error.msg cannot be opened.
bool LogMessage(int32_t number, const std::string& detail, bool fatal) {
    FilePtr msg = OpenEngineFile(SystemFilePath("error.msg"), "r");
    if (!msg) return false;
    // For a fatal 100 the detail goes on a plain line of its own after the whole message;
    // otherwise it is joined to the first message line with a blank.
    const bool detailLast = fatal && number == 100;
    char buf[kLineBufferSize];
    MessageLine line;
    char lastKind = 'L';
    bool found = false;
    while (ReadTextLine(buf, msg.get())) {
        if (!ParseMessageLine(buf, line)) continue;
        // Remembered for the case that the number is not found: the "No such error number" line
        // then takes the kind of the last message line in the file, or 'L' if no line could be
        // parsed.
        lastKind = line.kind;
        if (line.number == number) {
            found = true;
            break;
        }
    }
    if (!found) {
        LogErrorLine(lastKind, number, "No such error number - " + std::to_string(number));
    } else {
        LogErrorLine(line.kind, number, detailLast ? line.text : line.text + " " + detail);
        char previousKind = line.kind;
        while (ReadTextLine(buf, msg.get())) {
            MessageLine next;
            // The lines of one message must stand together in error.msg: the first line that has
            // another number or does not parse ends it.
            if (!ParseMessageLine(buf, next) || next.number != number) break;
            // A repeated kind is logged as plain text so its label appears once per run of lines.
            // Kinds E, E, D, D give a heading with text, a plain line, a labelled line and a plain
            // line.
            LogErrorLine(next.kind == previousKind ? 'L' : next.kind, number, next.text);
            previousKind = next.kind;
        }
    }
    if (detailLast) LogErrorLine('L', number, detail);
    return true;
}

// True while gridMode is set and no intermediate files are requested. ReportError then skips the
// log and just throws; ReportWarning does not ask and logs anyway.
bool OutsideNestingCoreWithoutLog() {
    const EngineState& e = Engine();
    return e.gridMode != 0 && !IntermediateFilesRequested();
}

// The text tables.
TextTable& Table(MessageTable t) { return Engine().tables[t]; }

int TableOfLetter(char letter) {
    switch (letter) {
        case 'A': return kTableA;
        case 'F': return kTableF;
        case 'I': return kTableI;
        case 'L': return kTableL;
        case 'S': return kTableS;
        case 'D': return kTableD;
        case 'V': return kTableV;
        case 'J': return kTableJ;
        // The tables of quillor.msg have no letter here; ReadEngineMessages fills them by their
        // two-letter codes.
        default: return -1;
    }
}

// The pointer array of a table is one pool block, so a table holds at most
// this many entries; a longer message file is refused by name.
constexpr int32_t kMaxTableEntries = kPoolMaxBlock / static_cast<int32_t>(sizeof(char*));

void AddMessageLine(TextTable& table, const char* line, const char* fileName) {
    // Tested before anything is allocated; ReportError throws, so a refused line leaves the table
    // as it was.
    if (table.count >= kMaxTableEntries)
        ReportError(342, Engine().systemDirectory + fileName + " (at most " +
                             std::to_string(kMaxTableEntries) + " lines a table)");
    // The capacity is not stored but follows from the count: a multiple of ten means the array is
    // full or does not exist yet. Count 0 allocates 10 slots, count 10 moves to 20, and counts 11
    // to 19 just fill slots.
    if (table.count % 10 == 0) {
        // Grow by ten entries; the old pointer array goes back to the pool.
        const int32_t oldBytes = table.count * static_cast<int32_t>(sizeof(char*));
        auto** grown = static_cast<char**>(PoolAlloc(oldBytes + 10 * static_cast<int32_t>(sizeof(char*))));
        for (int32_t i = 0; i < table.count; ++i) grown[i] = table.entries[i];
        // The pool is given the block's size on return. At this point the count equals the old
        // capacity, so oldBytes is the size that was allocated.
        if (table.entries) PoolFree(table.entries, oldBytes);
        table.entries = grown;
    }
    auto* block = static_cast<char*>(PoolAlloc(kTextBlockSize));
    // Lines read by ReadTextLine have at most 198 characters and MessageEntryText does not
    // lengthen them, so such an entry fits the block whole.
    CopyCut(block, kTextBlockSize, MessageEntryText(line));
    table.entries[table.count++] = block;
}

void CheckMessageTable(const TextTable& table, const char* fileName) {
    if (table.count == 0) ReportError(341, Engine().systemDirectory + fileName);
}

const char* TableText(MessageTable t, int n) {
    const TextTable& table = Table(t);
    // An index outside the table gives null rather than an error, so callers must be ready for a
    // null text.
    if (n < 0 || n >= table.count) return nullptr;
    return table.entries[n];
}

}  // namespace

void ReportError(int32_t number, const std::string& detail) {
    EngineState& e = Engine();
    // Set before logging starts: if the logging fails, the nested ReportError overwrites this with
    // its own number, and that exception is the one that leaves.
    e.resultCode = number;
    // Without a system directory there is no place for lang.tbl, error.msg or quill.err, so the
    // report is reduced to the exception.
    if (!g_reporting && !OutsideNestingCoreWithoutLog() && !e.systemDirectory.empty()) {
        ReportScope scope;
        if (!LangTableReadable()) {
            WriteNoLangTableLog();
        } else {
            LogMessage(number, detail, true);
        }
    }
    // Reached whether or not anything was logged; this function does not return to its caller.
    throw EngineAbort{number};
}

// Unlike ReportError this returns and the run goes on, unless the logging itself raises an error,
// such as 151 for a log that cannot be opened or 153 for a missing label.
void ReportWarning(int32_t number, const std::string& detail) {
    EngineState& e = Engine();
    if (!g_reporting && !e.systemDirectory.empty()) {
        ReportScope scope;
        if (!LangTableReadable()) {
            WriteNoLangTableLog();
            ShowEngineMessage("Cannot open LANG.TBL file.");
        } else if (!LogMessage(number, detail, false)) {
            LogErrorLine('L', number, "Cannot open ERROR.MSG.");
        }
    }
    // A warning becomes the result code just while gridMode is set; otherwise the code stays as it
    // was.
    if (e.gridMode != 0) e.resultCode = number;
}

void LogErrorLine(char kind, int32_t number, const std::string& text) {
    EngineState& e = Engine();
    if (!g_log) {
        // Both labels are fetched before the log is opened, so a missing one ends the run before a
        // header is begun.
        const std::string moduleLabel = RequiredLabel(3);
        const std::string jobLabel = RequiredLabel(2);
        const std::string path = SystemFilePath("quill.err");
        g_log = OpenEngineFile(path, "a");
        // During a report g_reporting is set, so this error is not logged in turn but goes
        // straight to its exception.
        if (!g_log) ReportError(151, path);
        // The conditional yields a temporary string, which the reference keeps alive to the end of
        // the block.
        const std::string& job = e.jobName.empty() ? std::string("default") : e.jobName;
        WriteLogLine("");
        WriteLogLine("");
        WriteLogLine(moduleLabel + e.engineFileName);
        WriteLogLine(jobLabel + job);
    }
    switch (kind) {
        case 'E': {
            const std::string label = HeadingLabel(number);
            char head[kTextBlockSize];
            // The number is padded to three places, so 41 gets one more blank before it than 141;
            // an overlong label is cut at the buffer's end.
            std::snprintf(head, sizeof head, "%s %3d", label.c_str(), number);
            WriteLogLine(head);
            WriteLogLine(text);
            break;
        }
        case 'D':
            WriteLogLine(RequiredLabel(10) + text);
            break;
        case 'S':
            WriteLogLine(RequiredLabel(11) + text);
            break;
        default:
            WriteLogLine(text);
            break;
    }
}

std::string MessageEntryText(const std::string& line) {
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::string expanded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The two characters backslash and n in the file become a blank and a line feed, so the
        // length stays the same. A backslash before another character, or at the end, is kept.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            expanded += " \n";
            ++i;
        } else {
            expanded += text[i];
        }
    }
    // Drops the first word, which is the line's key, and the blanks after it: "S12  Part\nname"
    // leaves "Part ", a line feed and "name". A line holding just a key gives an empty text.
    std::size_t i = 0;
    while (i < expanded.size() && expanded[i] != ' ' && expanded[i] != '\t') ++i;
    while (i < expanded.size() && (expanded[i] == ' ' || expanded[i] == '\t')) ++i;
    return expanded.substr(i);
}

void ReadFileFormatMessages(const char* letters) {
    const std::string path = SystemFilePath("filefmt.msg");
    FilePtr f = OpenEngineFile(path, "r");
    if (!f) ReportError(141, path);
    char buf[kLineBufferSize];
    while (ReadTextLine(buf, f.get())) {
        // The test for an empty buffer must come first, because strchr also finds the terminator
        // of `letters` and would accept a NUL.
        if (buf[0] == '\0' || !std::strchr(letters, buf[0])) continue;
        const int t = TableOfLetter(buf[0]);
        // A letter the caller asked for but that has no table is passed over without an error.
        if (t < 0) continue;
        AddMessageLine(Table(static_cast<MessageTable>(t)), buf, "filefmt.msg");
        CheckMessageTable(Table(static_cast<MessageTable>(t)), "filefmt.msg");
    }
}

void ReadEngineMessages(const char* engineCode) {
    const std::string path = SystemFilePath("quillor.msg");
    FilePtr f = OpenEngineFile(path, "r");
    if (!f) ReportError(141, path);
    char buf[kLineBufferSize];
    bool haveLine = ReadTextLine(buf, f.get());
    auto sameCode = [&](const char* code) {
        return buf[0] == code[0] && buf[0] != '\0' && buf[1] == code[1];
    };
    // One pass over the file: each section is sought from where the last one
    // stopped; the line that stopped it is examined again.
    auto readSection = [&](TextTable& table, const char* code) {
        while (haveLine && !sameCode(code)) haveLine = ReadTextLine(buf, f.get());
        while (haveLine && sameCode(code)) {
            AddMessageLine(table, buf, "quillor.msg");
            haveLine = ReadTextLine(buf, f.get());
        }
    };
    // Since the file is not rewound, its sections must stand in the order of these calls. A
    // section that is absent or comes too early sends the search to the end of the file, and the
    // next check of an empty table raises 341.
    readSection(Table(kTableCM), "CM");
    CheckMessageTable(Table(kTableCM), "quillor.msg");
    readSection(Table(kTableCS), "CS");
    CheckMessageTable(Table(kTableCS), "quillor.msg");
    // For JE and JR the JC lines go into the same table first, so the engine's own texts are
    // numbered on from them: after five JC lines, the first JE line has index 5.
    if (std::strcmp(engineCode, "JE") == 0 || std::strcmp(engineCode, "JR") == 0)
        readSection(Table(kTableEngine), "JC");
    readSection(Table(kTableEngine), engineCode);
    CheckMessageTable(Table(kTableEngine), "quillor.msg");
}

// The index counts from 0 in the order the lines were read; a number written in the line's key
// plays no part.
const char* FileFormatText(int n) { return TableText(kTableS, n); }
const char* SummaryText(int n) { return TableText(kTableD, n); }
const char* ProfileText(int n) { return TableText(kTableV, n); }
const char* TaskText(int n) { return TableText(kTableJ, n); }
const char* CaptionText(int n) { return TableText(kTableCS, n); }
const char* EngineSectionText(int n) { return TableText(kTableEngine, n); }
const char* CommonText(int n) { return TableText(kTableCM, n); }

int MessageTableCount(char letter) {
    // Gives 0 both for an unknown letter and for a table that has not been filled.
    const int t = TableOfLetter(letter);
    return t < 0 ? 0 : Table(static_cast<MessageTable>(t)).count;
}

void ClearMessageTables() {
    // Just forgets the pointers; the arrays and text blocks belong to the pool and are not
    // returned here.
    for (TextTable& t : Engine().tables) t = TextTable{};
}

}  // namespace tsl
