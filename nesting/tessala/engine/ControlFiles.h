// The start and end of a run's bookkeeping: the directories, the control
// files quill.ini and quill.arg with their common header, the run status
// file _quill_.sts, path helpers and the timing texts of the layout files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace tsl {

// Sets both directories (made full paths), reads the language of quill.ini,
// deletes quill.err, reads quill.arg, and sets the job name, its fallback
// and the status text to "default".
void ReadControlFiles(const std::string& systemDirectory, const std::string& workDirectory);

// Reads the header of a control file (comment lines, then option lines).
// Returns the release (error 300 when no comment line names one). `line`
// (kLineBufferSize bytes) receives the first line after the header; the
// result `haveLine` is false at the end of the file. An option line naming
// SHP_APPROX in a file of release 4 or above is handed to `sections`, which
// reads the rest of the file; the header then ends.
struct ArgHeader {
    int32_t release = 0;
    bool haveLine = false;
    bool sectionsRead = false;
};
using SectionReader = std::function<void(std::FILE* file, char* line)>;
ArgHeader ReadArgHeader(std::FILE* file, const std::string& path, char* line,
                        const SectionReader& sections = {});
// Release mark of a header comment line: "V9" 9, "V8" 8, "V6A" 4, "V6B" 5,
// "REL 3A" 1, "REL 3D"/"REL 4A" 2, "REL 5A" 3, else 0 (case ignored).
int32_t FormatRelease(const std::string& line);
void ReadArgFile();

// ".\x" -> <cwd>\x; "", ".", "\", "/" -> <cwd>\ ; anything else unchanged.
// The separator added follows the style of the folder: '/' for a POSIX one.
std::string MakeFullPath(const std::string& path);
std::string MakeFullPathIn(const std::string& path, const std::string& currentDirectory);
// Appends a separator unless the text ends in '/', ':' or a backslash: a
// backslash, or '/' for a POSIX path.
void AppendSeparator(std::string& path);
// File name without folder and extension; empty when the path has neither.
// Both separators count (the host may pass POSIX paths).
std::string BaseName(const std::string& path);
// True when some component of the path is "..".
bool HasParentComponent(const std::string& path);

// Ends a run: writes _quill_.sts; a code of 0 continues into the abort path.
void FinishNest(int32_t code);
void WriteRunStatus(int32_t code);

// Wall-clock stamp in whole seconds and milliseconds.
struct TimeStamp {
    int64_t seconds = 0;
    int32_t milliseconds = 0;
};
TimeStamp NowStamp();
// Elapsed time from `earlier` to `later` as minutes ("%3d") and seconds
// ("%2d.%2d" tenths-and-hundredths style, see the layout files).
struct ElapsedText {
    std::string minutes;
    std::string seconds;
};
ElapsedText FormatElapsed(const TimeStamp& later, const TimeStamp& earlier);
// Stores the elapsed texts as the next of the six timing entries.
void LogElapsed(const TimeStamp& later, const TimeStamp& earlier);

}  // namespace tsl
