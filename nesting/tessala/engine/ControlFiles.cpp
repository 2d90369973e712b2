// Control files, run status, path helpers and timing texts (see
// ControlFiles.h).
#include "nesting/tessala/engine/ControlFiles.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "nesting/tessala/engine/EngineFiles.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Language.h"
#include "nesting/tessala/engine/TextUtil.h"
#include "platform/core/Crt.h"

namespace tsl {
namespace {

// Gives an empty string when the folder cannot be read or its path does not fit the 4096-byte
// buffer.
std::string CurrentDirectory() {
    char buf[4096];
    if (!win::_getcwd(buf, sizeof buf)) return std::string();
    return buf;
}

bool EndsInSeparator(const std::string& s) {
    return !s.empty() && (s.back() == '\\' || s.back() == '/');
}

// The separator a path text uses: a POSIX path (the host's own, or the
// current folder) gets '/', anything Windows-like a backslash, so that the
// path mapping sees one style per path.
char SeparatorOf(const std::string& s) {
    // A colon in second place marks a drive, so "C:jobs" counts as Windows-like. The backslash
    // wins in a mixed path, and is also the choice for a text with no separator at all.
    if (s.find('\\') != std::string::npos || (s.size() >= 2 && s[1] == ':')) return '\\';
    return s.find('/') != std::string::npos ? '/' : '\\';
}

// The file language named by a header comment: the word after the first
// word that begins with V.
std::string CommentLanguage(const std::string& line) {
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        // The test is on the first letter alone: "# V6 GERMAN" yields GERMAN, while in "#V6
        // GERMAN" the word begins with '#' and the fallback applies.
        if (word[0] == 'V' || word[0] == 'v') {
            std::string next;
            if (words >> next) return next;
            return "OLD_ENGLISH";
        }
    }
    return "OLD_ENGLISH";
}

std::string FolderLine(const char* buf) {
    std::string s(buf);
    StripLineEnd(s);
    // An empty line must stop here, because MakeFullPath would turn it into the current folder.
    if (s.empty()) return s;
    s = MakeFullPath(s);
    AppendSeparator(s);
    return s;
}

}  // namespace

// Resolves only a leading "./" and the texts that stand for the folder itself. With cwd "/home/x",
// "./a" gives "/home/x/a" and "." gives "/home/x/". A lone separator also means cwd, not the root,
// and "jobs/a" comes back unchanged.
std::string MakeFullPathIn(const std::string& path, const std::string& cwd) {
    const std::string sep = EndsInSeparator(cwd) ? "" : std::string(1, SeparatorOf(cwd));
    if (path.size() >= 2 && path[0] == '.' && (path[1] == '\\' || path[1] == '/'))
        return cwd + sep + path.substr(2);
    if (path.empty() || path == "." || path == "\\" || path == "/") return cwd + sep;
    return path;
}

std::string MakeFullPath(const std::string& path) { return MakeFullPathIn(path, CurrentDirectory()); }

void AppendSeparator(std::string& path) {
    // A trailing colon counts as an ending, so "C:" stays as it is. An empty path does not return
    // here and becomes a single backslash.
    if (!path.empty() && (path.back() == '/' || path.back() == ':' || path.back() == '\\')) return;
    path += SeparatorOf(path);
}

std::string BaseName(const std::string& path) {
    std::size_t sep = path.find_last_of("\\/");
    if (sep == std::string::npos) sep = path.find_last_of(':');
    std::size_t dot = path.find_last_of('.');
    // A dot before the last separator belongs to a folder: "a.b/c" gives "c", not a cut at the
    // first dot.
    if (dot != std::string::npos && sep != std::string::npos && dot < sep) dot = std::string::npos;
    // A bare word with neither separator nor dot, such as "part", gives an empty name, whereas
    // "part.tsl" gives "part".
    if (sep == std::string::npos && dot == std::string::npos) return std::string();
    const std::size_t from = sep == std::string::npos ? 0 : sep + 1;
    const std::size_t to = dot == std::string::npos ? path.size() : dot;
    return path.substr(from, to - from);
}

// Compares whole components, so "a/../b" matches but "a..b" does not.
bool HasParentComponent(const std::string& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

// The tests run in order and the first hit decides. The result is an internal rank that callers
// compare with 4, the value for V6A; 0 means that no release was recognised.
int32_t FormatRelease(const std::string& line) {
    if (ContainsNoCase(line, "V9")) return 9;
    if (ContainsNoCase(line, "V8")) return 8;
    if (ContainsNoCase(line, "V6A")) return 4;
    if (ContainsNoCase(line, "V6B")) return 5;
    if (ContainsNoCase(line, "REL 3A")) return 1;
    if (ContainsNoCase(line, "REL 3D") || ContainsNoCase(line, "REL 4A")) return 2;
    if (ContainsNoCase(line, "REL 5A")) return 3;
    return 0;
}

// Reads the file twice, first for the language and then for the release. On return the caller's
// buffer holds the first line after the header, which ReadArgFile takes as its first data line.
ArgHeader ReadArgHeader(std::FILE* file, const std::string& path, char* line,
                        const SectionReader& sections) {
    EngineState& e = Engine();
    ArgHeader header;
    // The file language from the comment lines.
    std::string language;
    bool named = false;
    std::rewind(file);
    while (ReadTextLine(line, file) && line[0] == '#') {
        std::string text(line);
        if (ContainsNoCase(text, "V6") || ContainsNoCase(text, "V8")) {
            language = CommentLanguage(text);
            named = true;
        }
    }
    // With several matching comments the last one decides. This must be set before the option
    // lines, whose keywords are looked up in this language.
    e.fileLanguage = named ? language : "OLD_" + e.language;

    // The release: comment lines and the first line after them.
    std::rewind(file);
    header.haveLine = false;
    while (ReadTextLine(line, file)) {
        const int32_t r = FormatRelease(line);
        // A later line that names a release overrides an earlier one, and the first line after the
        // comments is tested too.
        if (r != 0) header.release = r;
        if (line[0] != '#') {
            header.haveLine = true;
            break;
        }
    }
    if (header.release == 0) ReportError(300, path);

    // Option lines.
    while (header.haveLine && line[0] == '@') {
        std::string text(line);
        // Hands the file over just past this line and ends the header. Below release 4 the line is
        // treated like any other option.
        if (ContainsNoCase(text, "SHP_APPROX") && header.release >= 4) {
            if (sections) sections(file, line);
            header.sectionsRead = true;
            return header;
        }
        StripLineEnd(text);
        if (LanguageNumberOld(0, e.fileLanguage, "VEC_COMP", text) == 1) e.vectorCompression = 1;
        header.haveLine = ReadTextLine(line, file);
    }
    // Keeps the caller from taking leftover text in the buffer for a data line.
    if (!header.haveLine) line[0] = '\0';
    return header;
}

void ReadArgFile() {
    EngineState& e = Engine();
    const std::string path = SystemFilePath("quill.arg");
    FilePtr f = OpenEngineFile(path, "r");
    if (!f) return;  // no argument file: the defaults stay
    char line[kLineBufferSize];
    const ArgHeader header = ReadArgHeader(f.get(), path, line);
    // REL 5A ranks 3 and is refused here; V6A ranks 4 and passes.
    if (header.release < 4 || !header.haveLine) ReportError(341, path);
    std::string lines[9];
    lines[0] = line;
    for (int i = 1; i < 9; ++i) {
        if (!ReadTextLine(line, f.get())) ReportError(341, path);
        lines[i] = line;
    }
    for (std::string& l : lines) StripLineEnd(l);
    // Lines 1 and 2, the folders, give way to the work directory of the
    // initialisation; lines 5 to 9 are required but not used further.
    (void)FolderLine(lines[0].c_str());
    (void)FolderLine(lines[1].c_str());
    e.unitType = LanguageNumberOld(0, e.fileLanguage, "UNIT_TYPE", lines[2]);
    int decimals = 0;
    // A line that does not start with a number leaves the current decimals in place.
    if (std::sscanf(lines[3].c_str(), "%d", &decimals) == 1) e.decimals = decimals;
    // The ninth line supplies the shape format.
    e.shapeFormat = LanguageNumberOld(2, e.fileLanguage, "SHP_FMT", lines[8]);
}

void ReadControlFiles(const std::string& systemDirectory, const std::string& workDirectory) {
    EngineState& e = Engine();
    // Comes first because WriteRunStatus writes nothing while this directory is empty.
    e.systemDirectory = MakeFullPath(systemDirectory);
    ReadLanguageSetting();
    DeleteEngineFile(SystemFilePath("quill.err"));
    ReadArgFile();
    e.workDirectory = MakeFullPath(workDirectory);
    e.jobName = "default";
    e.jobNameFallback = "default";
    e.statusText = "default";
}

void WriteRunStatus(int32_t code) {
    const EngineState& e = Engine();
    if (e.systemDirectory.empty()) return;
    // Success, -1, is stored as 1. Code 652 gives "652" and then the status text; code 0 gives a
    // single line.
    std::string text = std::to_string(code == -1 ? 1 : code) + "\n";
    if (code > 0) text += e.statusText + "\n";
    WriteEngineFileAtomic(SystemFilePath("_quill_.sts"), text);
}

void FinishNest(int32_t code) {
    WriteRunStatus(code);
    // The status is written before the throw, so a run ended by 0 still leaves its file. Other
    // codes return normally.
    if (code == 0) throw EngineAbort{0};
}

TimeStamp NowStamp() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return TimeStamp{ms / 1000, static_cast<int32_t>(ms % 1000)};
}

// From 10.900 s to 75.250 s the raw difference is 65 s and -650 ms; the borrow makes it 64 s and
// 350 ms, which reads 1 minute and 4.35. Milliseconds are cut to hundredths, not rounded.
ElapsedText FormatElapsed(const TimeStamp& later, const TimeStamp& earlier) {
    int64_t seconds = later.seconds - earlier.seconds;
    int32_t ms = later.milliseconds - earlier.milliseconds;
    if (ms < 0) {
        ms += 1000;
        // Borrow before splitting into minutes, so 60.0 s less 0.5 s reads
        // 0 minutes 59.50 and never a negative second count.
        --seconds;
    }
    // The stamps come from the system clock, which can be set back between them.
    if (seconds < 0) seconds = 0;
    const int e = ms / 10;
    char minutes[32];
    char secs[32];
    std::snprintf(minutes, sizeof minutes, "%3d", static_cast<int>(seconds / 60));
    // Hundredths below 10 need a leading zero: 50 ms is 5 and must read ".05", not ". 5".
    if (e > 9)
        std::snprintf(secs, sizeof secs, "%2d.%2d", static_cast<int>(seconds % 60), e);
    else
        std::snprintf(secs, sizeof secs, "%2d.0%1d", static_cast<int>(seconds % 60), e);
    return ElapsedText{minutes, secs};
}

void LogElapsed(const TimeStamp& later, const TimeStamp& earlier) {
    EngineState& e = Engine();
    // The table takes six entries; further timings are dropped silently.
    if (e.timingCount >= 6) return;
    const ElapsedText t = FormatElapsed(later, earlier);
    TimingEntry& entry = e.timing[e.timingCount++];
    CopyCut(entry.minutes, sizeof entry.minutes, t.minutes);
    CopyCut(entry.seconds, sizeof entry.seconds, t.seconds);
}

}  // namespace tsl
