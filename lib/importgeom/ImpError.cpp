// ImpError: message texts by code, the installable reporter and the fatal
// mark; the guarded square root and arc tangent.
#include "lib/importgeom/ImpError.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "lib/importgeom/ImpTypes.h"

namespace imp {

namespace {

// Turns numeric error codes into texts and string ids, hands reports to a replaceable reporter and
// remembers the first fatal one; it also keeps the importer's tolerances. A report looks its code
// up in the table, goes to the reporter or to stderr, and with quit set then marks the import
// fatal. The reporter, the mark and the tolerances are shared by the whole program and have no
// locking. The guarded math functions report through the same path and return 0.0, so their
// callers carry on until someone asks ImportFatal.
struct CodeText {
    int code;
    int id;
    const char* text;
};

// Ids are those of the importer's string table; 1847 serves code 3 and every
// unknown code.
constexpr CodeText kTexts[] = {
    {1, 1842, "Failed to access the input file"},
    {2, 1843, "File is in the wrong format."},
    {4, 1844,
     "The Quillport is unable to save your file or use temporary disk space. Your disk may be out of space or "
     "write-protected."},
    {5, 1845, "Number of patterns exceeds Morvalen limitation."},
    {6, 1846, "3-D patterns will be written into a 2-D file."},
    {7, 1848, "Incorrect value in Coordinate Tolerance. See your manual!"},
    {8, 1849, "Math Error: Negative square root! Cannot import the file."},
    {9, 1850, "Math Error: Wrong arc tangent data! Cannot import the file."},
    {10, 1851, "IGES parameters for Conic Arc are illegal! Entity ignored."},
    {11, 1852, "Program ran out of extended memory! Cannot import the file."},
    {12, 1853, "Cannot compute moving angle for an imported arc. Entity ignored!"},
};
constexpr const char* kGeneric = "Generic error";

const char* TextOf(int code) {
    for (const CodeText& t : kTexts)
        if (t.code == code) return t.text;
    return kGeneric;
}

char* CopyText(const char* s) {
    const std::size_t n = std::strlen(s);
    char* p = new char[n + 1];
    std::memcpy(p, s, n + 1);
    return p;
}

// A function-local static is built on first use, so a reporter can be installed even while other
// globals are being initialised.
ErrorReporter& Reporter() {
    static ErrorReporter reporter;
    return reporter;
}

int g_fatalCode = 0;
bool g_fatal = false;

double g_coord = kDefaultCoordTolerance;
double g_angle = kDefaultAngleTolerance;

}  // namespace

double CoordTolerance() { return g_coord; }
double AngleTolerance() { return g_angle; }

// The two values are judged separately: (0.01, -1) changes the distance tolerance and keeps the
// angle.
void SetTolerances(double coord, double angle) {
    if (std::isfinite(coord) && coord > 0.0) g_coord = coord;
    if (std::isfinite(angle) && angle > 0.0) g_angle = angle;
}

void ResetTolerances() {
    g_coord = kDefaultCoordTolerance;
    g_angle = kDefaultAngleTolerance;
}

// A null module is stored as an empty string, so CopyText, the copies and the reporter get a real
// string. The object owns this block.
ImpError::ImpError(const char* module, int code) : module_(CopyText(module ? module : "")), code_(code) {}

ImpError::ImpError(const ImpError& other) : module_(CopyText(other.module_)), code_(other.code_) {}

ImpError& ImpError::operator=(const ImpError& other) {
    if (this != &other) {
        // Copied before the old block is freed, so a failed allocation leaves this error as it
        // was.
        char* copy = CopyText(other.module_);
        delete[] module_;
        module_ = copy;
        code_ = other.code_;
    }
    return *this;
}

ImpError::~ImpError() { delete[] module_; }

int ImpError::StringId(int code) {
    for (const CodeText& t : kTexts)
        if (t.code == code) return t.id;
    return 1847;
}

char* ImpError::Message() const {
    // Two bytes beyond the text, as callers of the old interface expect.
    const char* text = TextOf(code_);
    const std::size_t n = std::strlen(text);
    // Room for the text and two terminators: "Generic error" has 13 characters and gets 15 bytes.
    char* p = new char[n + 2];
    std::memcpy(p, text, n + 1);
    p[n + 1] = '\0';
    return p;
}

std::string ImpError::Text() const { return TextOf(code_); }

void ImpError::Report(int quit) const {
    if (code_ == 0) return;
    const std::string text = Text();
    if (Reporter()) {
        Reporter()(module_, code_, text, quit != 0);
    } else {
        std::fprintf(stderr, "Error! %s\n", text.c_str());
    }
    // Comes after the reporter call, so a reporter that asks ImportFatal() during the first fatal
    // report still sees false. Later fatal reports leave the first code in place.
    if (quit && !g_fatal) {
        g_fatal = true;
        g_fatalCode = code_;
    }
}

void SetErrorReporter(ErrorReporter reporter) { Reporter() = std::move(reporter); }

void ReportWarning(const char* module, const std::string& text) {
    if (Reporter()) {
        // Calls the reporter directly, because ImpError::Report drops code 0.
        Reporter()(module ? module : "", 0, text, false);
    } else {
        std::fprintf(stderr, "Warning! %s\n", text.c_str());
    }
}

bool ImportFatal() { return g_fatal; }
void ClearImportFatal() {
    g_fatal = false;
    g_fatalCode = 0;
}
int FatalCode() { return g_fatalCode; }

double CheckedSqrt(double x) {
    // NaN fails the comparison with 0, so it needs a test of its own.
    if (x < 0.0 || std::isnan(x)) {
        ImpError("Math", 8).Report(1);
        return 0.0;
    }
    return std::sqrt(x);
}

double CheckedAtan2(double y, double x) {
    if ((y == 0.0 && x == 0.0) || std::isnan(x) || std::isnan(y)) {
        ImpError("Math", 9).Report(1);
        return 0.0;
    }
    return std::atan2(y, x);
}

}  // namespace imp
