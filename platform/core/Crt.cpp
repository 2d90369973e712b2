// C-locale number formatting and parsing, Windows exponents, text-mode line
// reading and the Windows runtime's file helpers.
#include "platform/core/Crt.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/core/Paths.h"

namespace fs = std::filesystem;

namespace plat {
namespace {

// Gives the file one "C" locale object, built on first use and kept for the life of the process.
// The printf and scanf wrappers reach it through ScopedCLocale, which switches the calling thread
// over for one call, while ParseDouble and ParseLong pass it straight to the _l functions and
// leave the thread's locale alone. Line reading works on raw bytes and drops the CR itself. The
// win functions lean on MapPath for paths and turn POSIX results into the values Windows callers
// test for.
locale_t CLocale() {
    static locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

}  // namespace

// Keeps the locale uselocale hands back so the destructor can reinstate it; nested scopes
// therefore unwind correctly, provided each ends on the thread that began it.
ScopedCLocale::ScopedCLocale() : previous_(::uselocale(CLocale())) {}
ScopedCLocale::~ScopedCLocale() { ::uselocale(static_cast<locale_t>(previous_)); }

std::string VFormatC(const char* fmt, std::va_list args) {
    ScopedCLocale c;
    std::va_list copy;
    // vsnprintf uses up the list it is given, so the measuring pass runs on a copy and args stays
    // fresh for a second pass.
    va_copy(copy, args);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    // n leaves out the NUL: 255 characters still fit the 256-byte buffer, while 256 or more take
    // the second pass into a string of exactly the right size.
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string FormatC(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::string s = VFormatC(fmt, args);
    va_end(args);
    return s;
}

int FPrintfC(std::FILE* f, const char* fmt, ...) {
    ScopedCLocale c;
    std::va_list args;
    va_start(args, fmt);
    const int n = std::vfprintf(f, fmt, args);
    va_end(args);
    return n;
}

int SScanfC(const char* text, const char* fmt, ...) {
    ScopedCLocale c;
    std::va_list args;
    va_start(args, fmt);
    const int n = std::vsscanf(text, fmt, args);
    va_end(args);
    return n;
}

bool ParseDouble(std::string_view text, double& out, std::size_t* consumed) {
    const std::string s(text);  // strtod needs the terminator
    char* end = nullptr;
    errno = 0;
    const double v = ::strtod_l(s.c_str(), &end, CLocale());
    if (end == s.c_str()) return false;
    out = v;
    if (consumed) *consumed = static_cast<std::size_t>(end - s.c_str());
    return true;
}

bool ParseLong(std::string_view text, long& out, std::size_t* consumed) {
    const std::string s(text);
    char* end = nullptr;
    // strtol sets errno only on overflow, and its clamped result is also a legal long, so a
    // leftover ERANGE would reject good input. "12abc" succeeds with 12 and two characters
    // consumed; on failure out is untouched.
    errno = 0;
    const long v = ::strtol_l(s.c_str(), &end, 10, CLocale());
    if (end == s.c_str() || errno == ERANGE) return false;
    out = v;
    if (consumed) *consumed = static_cast<std::size_t>(end - s.c_str());
    return true;
}

std::string WidenExponents(std::string_view p) {
    // The bounds check lives in here, so the lookahead below may probe past the end of the text.
    auto digit = [&](std::size_t k) { return k < p.size() && p[k] >= '0' && p[k] <= '9'; };
    std::string out;
    out.reserve(p.size() + 4);
    for (std::size_t i = 0; i < p.size(); ++i) {
        out += p[i];
        // An exponent: 'e' after a digit or '.', a sign, then exactly two digits.
        const bool mark = (p[i] == 'e' || p[i] == 'E') && i > 0 && (digit(i - 1) || p[i - 1] == '.');
        // For "2e-07" the 'e' is already copied; this adds "-0" and skips the sign, and the loop
        // then copies "07", giving "2e-007". The last test leaves "1e+100" alone, as it already
        // has three digits.
        if (mark && i + 1 < p.size() && (p[i + 1] == '+' || p[i + 1] == '-') && digit(i + 2) && digit(i + 3) &&
            !digit(i + 4)) {
            out += p[i + 1];
            out += '0';
            ++i;
        }
    }
    return out;
}

std::string FormatWinExp(double value, int precision, bool upperCase) {
    return WidenExponents(FormatC(upperCase ? "%.*E" : "%.*e", precision, value));
}

std::FILE* FOpen(std::string_view path, const char* mode) {
    std::string m;
    // Removes 't' wherever it stands, so "rt" becomes "r" and "w+t" becomes "w+".
    for (const char* p = mode; p && *p; ++p)
        if (*p != 't') m += *p;
    const fs::path mapped = MapPath(path);
    return std::fopen(mapped.c_str(), m.c_str());
}

bool ReadLine(std::FILE* f, std::string& line) {
    line.clear();
    // An int, so that a 0xFF byte stays distinct from EOF.
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    // Tells an empty line, which has read its LF and returns true, from the end of the file.
    if (!any) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

char* FGets(char* buf, int size, std::FILE* f) {
    char* r = std::fgets(buf, size, f);
    if (!r) return r;
    std::size_t n = std::strlen(buf);
    // With room to spare "ab\r\n" becomes "ab\n" here. With size 4 fgets stops at "ab\r", and the
    // branch below fetches the LF, or pushes back whatever other byte it finds.
    if (n >= 2 && buf[n - 2] == '\r' && buf[n - 1] == '\n') {
        buf[n - 2] = '\n';
        buf[n - 1] = '\0';
    } else if (n >= 1 && buf[n - 1] == '\r') {
        // The line was cut right after its CR: take the LF that follows, so
        // the next call does not return an empty line.
        const int c = std::fgetc(f);
        if (c == '\n') buf[n - 1] = '\n';
        else if (c != EOF) std::ungetc(c, f);
    }
    return r;
}

LineReader::~LineReader() { Close(); }

bool LineReader::Open(const fs::path& path, std::string* error) {
    // Lets one reader be reused for several files. The path is stored before the open is tried, so
    // Path() names the file even after a failure.
    Close();
    path_ = path;
    line_ = 0;
    f_ = std::fopen(path.c_str(), "rb");
    if (!f_) {
        if (error) *error = "cannot open " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool LineReader::Next(std::string& line) {
    if (!f_ || !ReadLine(f_, line)) return false;
    // Counts only lines actually delivered, so at end of file the number still refers to the last
    // one.
    ++line_;
    return true;
}

void LineReader::Close() {
    if (f_) std::fclose(f_);
    // Clearing the pointer makes a repeated Close harmless, which the destructor and Open rely on.
    f_ = nullptr;
}

}  // namespace plat

namespace win {

int _access(const char* path, int mode) {
    if (!path) return -1;
    // F_OK is the plain existence test; the write and read bits are added to it, so mode 6 demands
    // both.
    int how = F_OK;
    if (mode & 2) how |= W_OK;
    if (mode & 4) how |= R_OK;
    return ::access(plat::MapPath(path).c_str(), how) == 0 ? 0 : -1;
}

int _chsize(int fd, long size) {
    if (size < 0) {
        errno = EINVAL;
        return -1;
    }
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : -1;
}

char* _mktemp(char* pathTemplate) {
    if (!pathTemplate) return nullptr;
    const std::size_t n = std::strlen(pathTemplate);
    if (n < 6 || std::strcmp(pathTemplate + n - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    std::mt19937 gen(rd());
    // The bounds are inclusive and sizeof counts the NUL: 36 characters give 37, so the last index
    // is 35.
    std::uniform_int_distribution<int> pick(0, sizeof kChars - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = n - 6; i < n; ++i) pathTemplate[i] = kChars[pick(gen)];
        struct stat st;
        // lstat does not follow links, so a dangling link still counts as a taken name. Only
        // ENOENT proves a name free; any other outcome uses up one of the 100 attempts.
        if (::lstat(plat::MapPath(pathTemplate).c_str(), &st) != 0 && errno == ENOENT) return pathTemplate;
    }
    // Puts the placeholder back, so the caller can pass the same template again.
    std::memcpy(pathTemplate + n - 6, "XXXXXX", 6);
    errno = EEXIST;
    return nullptr;
}

char* _getcwd(char* buf, int size) {
    // A null buffer is refused here because glibc's getcwd would allocate one instead.
    if (!buf || size <= 0) return nullptr;
    return ::getcwd(buf, static_cast<std::size_t>(size));
}

int _chdir(const char* path) {
    if (!path) return -1;
    return ::chdir(plat::MapPath(path).c_str()) == 0 ? 0 : -1;
}

int _unlink(const char* path) {
    if (!path) return -1;
    return ::unlink(plat::MapPath(path).c_str()) == 0 ? 0 : -1;
}

unsigned GetTempPath(unsigned size, char* buf) {
    std::string p = plat::TempFolder().string();
    if (p.empty() || p.back() != '/') p += '/';
    // For "/tmp/", size 6 copies the text and returns 5, while size 5 returns 6. A result below
    // size therefore means success.
    if (!buf || p.size() + 1 > size) return static_cast<unsigned>(p.size() + 1);
    std::memcpy(buf, p.c_str(), p.size() + 1);
    return static_cast<unsigned>(p.size());
}

unsigned GetTempFileName(const char* path, const char* prefix, unsigned unique, char* buf, unsigned size) {
    if (!path || !buf) return 0;
    std::string folder = plat::MapPath(path).string();
    if (folder.empty()) folder.assign(1, '.');
    const std::string pre = std::string(prefix ? prefix : "").substr(0, 3);
    auto nameFor = [&](unsigned n) { return folder + "/" + pre + plat::FormatC("%04X", n & 0xFFFFu) + ".TMP"; };
    auto give = [&](const std::string& name) {
        if (name.size() + 1 > size) return false;
        std::memcpy(buf, name.c_str(), name.size() + 1);
        return true;
    };
    if (unique != 0) return give(nameFor(unique)) ? (unique & 0xFFFFu) : 0;
    std::random_device rd;
    const unsigned start = rd() & 0xFFFFu;
    for (unsigned i = 0; i < 0x10000u; ++i) {
        // Zero is the failure result, so it is never used as a number: starting at 0xFFFF, the
        // next step wraps to 0 and becomes 1.
        const unsigned n = ((start + i) & 0xFFFFu) ? ((start + i) & 0xFFFFu) : 1;
        const std::string name = nameFor(n);
        // Checked before the file is created, so a buffer that is too small leaves no stray file
        // behind.
        if (name.size() + 1 > size) return 0;
        // O_EXCL makes the existence test and the creation one step, so a name that opens belongs
        // to this caller alone.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            give(name);
            return n;
        }
        // Only a name already in use is worth another number; an error such as a missing folder
        // would recur for all 65536.
        if (errno != EEXIST) return 0;
    }
    return 0;
}

}  // namespace win
