// The readers' error value: a module tag and a code. Reporting never ends
// the calling program's message loop: it records the error, and a report
// with the end flag marks the running import failed, so the export that
// drives it returns 0. The geometry's math guards report here too (every
// reader installs ReportGeometryError as their hook): a tripped guard
// refuses the drawing, naming the entity and the error's text.
#pragma once

#include <string>
#include <vector>

namespace cadreader {

class ImpError {
public:
    ImpError(const char* module, int code);
    ImpError(const ImpError& other);
    ImpError& operator=(const ImpError& other);
    ~ImpError();

    const char* Module() const { return module_; }
    int Code() const { return code_; }

    // A new text (the caller frees it with delete[]) of at most 200
    // characters from the calling program's string table; empty when the
    // program registered none under the code's id.
    char* Text() const;
    // Nothing for code 0; otherwise records the error and, with the end
    // flag, marks the import failed.
    void Report(bool end) const;

    static int StringId(int code);

private:
    char* module_ = nullptr;
    int code_ = 0;
};

// What the last reports left, read by the import driver.
struct ImpErrorState {
    std::string module;
    int code = 0;
    bool failed = false;  // a report with the end flag since the last reset
    int reports = 0;
    int mathEnds = 0;  // reports of the math guards ("Math", with the end flag)
    int mathCode = 0;  // the code of the last of them
};
const ImpErrorState& LastImpError();
void ResetImpErrors();

// The geometry's error reports (its math guards with the end flag, a bad
// arc without it) as the library's error values.
void ReportGeometryError(const char* module, int code, bool end);
// How a drawing refused for a tripped math guard of `code` is said:
// "degenerate geometry" and the error's text from the calling program's
// string table, when it has one.
std::string DegenerateGeometry(int code);

// What a reader left out of the drawing, or found nothing to draw in, for
// the calling program to say: one text a line, in the order met.
void ReportImpWarning(std::string text);
const std::vector<std::string>& ImpWarnings();
void ResetImpWarnings();

}  // namespace cadreader
