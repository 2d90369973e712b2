// Numbered errors and warnings of the engine, their log quill.err, and the
// text tables of the message files filefmt.msg and quillor.msg.
//
// A fatal error never returns: ReportError logs the message and throws
// EngineAbort, which unwinds every engine frame to the export boundary. There
// the abort path (AbortNest) writes the status files, frees the pool and
// resets the engine, and the export returns the number. Nothing runs on
// after the pool is gone, and the host's process is never ended.
#pragma once

#include <cstdint>
#include <string>

namespace tsl {

// Thrown by ReportError and by a user's stop (code 0); caught only at the
// export boundary.
struct EngineAbort {
    int32_t code;
};

// Fatal: the number becomes the run's result, the message is logged, the run
// ends by EngineAbort{number}.
[[noreturn]] void ReportError(int32_t number, const std::string& detail);
// Logs and returns. Outside the nesting core the number becomes the run's
// result. A failure to write the log is fatal (151, 153, 141).
void ReportWarning(int32_t number, const std::string& detail);
// Writes one message line to quill.err, opening the log (with its block
// header) first when it is not open in the current report.
void LogErrorLine(char kind, int32_t number, const std::string& text);

// Text tables (entries numbered from 0 in file order).
void ReadFileFormatMessages(const char* letters);
void ReadEngineMessages(const char* engineCode);
// nullptr when the entry does not exist.
const char* FileFormatText(int n);   // S table of filefmt.msg
const char* SummaryText(int n);      // D table
const char* ProfileText(int n);      // V table
const char* TaskText(int n);         // J table
const char* CaptionText(int n);      // CS table of quillor.msg
const char* EngineSectionText(int n);  // the engine's own section
const char* CommonText(int n);       // CM table
int MessageTableCount(char letter);  // S, D, V, J, A, F, I, L
void ClearMessageTables();

// The message text of one table line as the readers store it: the line end
// dropped, every backslash-n turned into a blank and a line break, the first
// word and the blanks after it removed.
std::string MessageEntryText(const std::string& line);

// The engine's two-letter section code in quillor.msg.
inline constexpr const char* kEngineCode = "NE";
// The module name the log and the layout files print.
inline constexpr const char* kEngineFileName = "TESSALA.DLL";

}  // namespace tsl
