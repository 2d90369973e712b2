// The C runtime as the suite's Windows code saw it: numbers always read and
// printed in the C locale, Windows-style three-digit exponents for "%e",
// text-mode line reading (CRLF read as LF), and the _access/_chsize/_mktemp/
// _getcwd/_chdir family taking Windows paths.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace plat {

// Makes printf/scanf/strtod on this thread use the C locale while it lives,
// whatever the process locale is (uselocale; other threads are unaffected).
class ScopedCLocale {
public:
    ScopedCLocale();
    ~ScopedCLocale();
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    void* previous_;
};

// snprintf in the C locale into a std::string.
std::string FormatC(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatC(const char* fmt, std::va_list args);
// fprintf in the C locale; returns what fprintf returns.
int FPrintfC(std::FILE* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// sscanf in the C locale.
int SScanfC(const char* text, const char* fmt, ...) __attribute__((format(scanf, 2, 3)));

// strtod in the C locale over the whole view (leading blanks allowed).
// False when no number starts the text; *consumed gets the characters used.
bool ParseDouble(std::string_view text, double& out, std::size_t* consumed = nullptr);
// strtol base 10 in the C locale, same rules; out of range fails.
bool ParseLong(std::string_view text, long& out, std::size_t* consumed = nullptr);

// "%.*e" as the Windows runtime prints it: at least three exponent digits
// ("1.500000e+003"). Peers that read our files expect that width.
std::string FormatWinExp(double value, int precision = 6, bool upperCase = false);
// Widens every two-digit exponent that follows a mantissa in printf output
// ("1.5e+03" -> "1.5e+003"), for formats that mix %e with other fields.
std::string WidenExponents(std::string_view printed);

// fopen of a Windows or POSIX path (through MapPath). The mode's 't' is
// dropped; 'b' is accepted and ignored (Linux has no text mode: read text
// with ReadLine/FGets below). Writes go straight to the file: a whole output
// file is written with AtomicFile instead.
std::FILE* FOpen(std::string_view path, const char* mode);

// Reads one line without its LF or CRLF. False at end of file with nothing
// read. A final line without a newline is still returned.
bool ReadLine(std::FILE* f, std::string& line);
// fgets in text mode: a CR before the LF is dropped, so the line ends "\n"
// as on Windows. Same return rule as fgets.
char* FGets(char* buf, int size, std::FILE* f);

// Line reader over a whole file with line numbers for error messages.
class LineReader {
public:
    LineReader() = default;
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool Open(const std::filesystem::path& path, std::string* error = nullptr);
    bool Next(std::string& line);   // see ReadLine
    int LineNumber() const { return line_; }  // of the last line returned
    const std::filesystem::path& Path() const { return path_; }
    void Close();

private:
    std::FILE* f_ = nullptr;
    std::filesystem::path path_;
    int line_ = 0;
};

}  // namespace plat

namespace win {

// Same names, arguments and results as the Windows runtime, paths mapped.
// mode: 0 exists, 2 write, 4 read, 6 both. 0 when allowed, -1 otherwise.
int _access(const char* path, int mode);
// Sets the size of an open file (grows with zeros). 0 or -1.
int _chsize(int fd, long size);
// Template ending in "XXXXXX"; replaces them with a name not yet present in
// the (mapped) folder and returns the template, or nullptr when none is free.
char* _mktemp(char* pathTemplate);
// Current folder as a POSIX path; nullptr when it does not fit.
char* _getcwd(char* buf, int size);
// 0 or -1.
int _chdir(const char* path);
// Deletes a file; 0 or -1.
int _unlink(const char* path);

// The temporary folder (plat::TempFolder) with a trailing '/'. Returns its
// length; when it does not fit, the size needed (with the NUL) and buf untouched.
unsigned GetTempPath(unsigned size, char* buf);
// "<path>/<first 3 chars of prefix><4 hex digits>.TMP". With unique == 0 a
// free number is picked and the empty file is created (so the name stays
// ours); otherwise the name is only formed. Returns the number, 0 on failure.
unsigned GetTempFileName(const char* path, const char* prefix, unsigned unique, char* buf,
                         unsigned size = 260);

}  // namespace win
