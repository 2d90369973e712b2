// ImpError: the importer's error value (a module tag and a code) and the two
// guarded functions of its arithmetic. A report goes to the reporter the
// program installs (the importer shows its error box; the host and the
// tests record it). A report with the quit flag marks the running import
// fatal: the driver stops stepping, drops the partial result and shows the
// message. No call here ends the process.
#pragma once

#include <functional>
#include <string>

namespace imp {

class ImpError {
public:
    ImpError(const char* module, int code);
    ImpError(const ImpError& other);
    ImpError& operator=(const ImpError& other);
    ~ImpError();

    const char* Module() const { return module_; }
    int Code() const { return code_; }

    // The user text of the code as a new heap block (the caller frees it with
    // delete[]); code 0 and unknown codes read "Generic error".
    char* Message() const;
    std::string Text() const;
    // Nothing for code 0; otherwise hands the text to the reporter and, with
    // quit set, marks the import fatal.
    void Report(int quit) const;

    // The string-table id of a code's text.
    static int StringId(int code);

private:
    char* module_ = nullptr;
    int code_ = 0;
};

// Receives (module, code, text, quit) of every report.
using ErrorReporter = std::function<void(const char* module, int code, const std::string& text, bool quit)>;
// Installs the reporter; an empty one restores the default, which writes
// "Error! TEXT" to stderr.
void SetErrorReporter(ErrorReporter reporter);

// A warning in words of its own (code 0, never fatal): what a reader left
// out of a drawing and why, naming the file and the entity. The default
// reporter writes "Warning! TEXT" to stderr.
void ReportWarning(const char* module, const std::string& text);

// The fatal mark of the running import: set by a report with the quit flag,
// read and cleared by the driver.
bool ImportFatal();
void ClearImportFatal();
// Code of the first fatal report since the last clear (0 when none).
int FatalCode();

// The square root; a negative argument reports ("Math", 8) fatal and gives 0.0.
double CheckedSqrt(double x);
// atan2(y, x); both exactly 0 reports ("Math", 9) fatal and gives 0.0.
double CheckedAtan2(double y, double x);

}  // namespace imp
