/*
 * Holds the most recent error and the collected warnings in two file-level variables, which the
 * calling program reads and resets separately. Each report overwrites the module and code, while
 * the failed flag, the counts and the math code stay until ResetImpErrors, so a later report
 * without the end flag does not undo a failure. An ImpError owns a heap copy of its module tag, so
 * copying one duplicates the text.
 */
#include "exchange/cadreader/readers/ImpError.h"

#include <cstring>

#include "platform/core/Resources.h"

namespace cadreader {

namespace {
ImpErrorState g_state;
std::vector<std::string> g_warnings;

char* CopyText(const char* s) {
    const std::size_t n = std::strlen(s);
    char* r = new char[n + 1];
    std::memcpy(r, s, n + 1);
    return r;
}
}  // namespace

ImpError::ImpError(const char* module, int code) : module_(CopyText(module ? module : "")), code_(code) {}
ImpError::ImpError(const ImpError& other) : module_(CopyText(other.module_)), code_(other.code_) {}
ImpError& ImpError::operator=(const ImpError& other) {
    if (this != &other) {
        // The new text is made before the old one is freed, so an allocation that throws leaves
        // the object unchanged.
        char* m = CopyText(other.module_);
        delete[] module_;
        module_ = m;
        code_ = other.code_;
    }
    return *this;
}
ImpError::~ImpError() { delete[] module_; }

int ImpError::StringId(int code) {
    static const int ids[] = {0, 1842, 1843, 1847, 1844, 1845, 1846, 1848, 1849, 1850, 1851, 1852, 1853};
    // The table is indexed by code: 1 gives 1842, and 3 gives 1847, the id that codes outside 1 to
    // 12 share.
    if (code >= 1 && code <= 12) return ids[code];
    return 1847;
}

char* ImpError::Text() const {
    const char* s = plat::FindStringAnywhere(static_cast<std::uint32_t>(StringId(code_)));
    std::string t = s ? s : "";
    if (t.size() > 200) t.resize(200);
    return CopyText(t.c_str());
}

void ImpError::Report(bool end) const {
    if (code_ == 0) return;
    delete[] Text();
    g_state.module = module_;
    g_state.code = code_;
    ++g_state.reports;
    if (end) g_state.failed = true;
    // Kept apart from module and code, which the next report from another module overwrites.
    if (end && std::strcmp(module_, "Math") == 0) {
        ++g_state.mathEnds;
        g_state.mathCode = code_;
    }
}

void ReportGeometryError(const char* module, int code, bool end) { ImpError(module, code).Report(end); }

std::string DegenerateGeometry(int code) {
    char* text = ImpError("Math", code).Text();
    std::string said = "degenerate geometry";
    if (text && *text) said += std::string(" (") + text + ")";
    delete[] text;
    return said;
}

const ImpErrorState& LastImpError() { return g_state; }
void ResetImpErrors() { g_state = ImpErrorState(); }

void ReportImpWarning(std::string text) { g_warnings.push_back(std::move(text)); }
const std::vector<std::string>& ImpWarnings() { return g_warnings; }
void ResetImpWarnings() { g_warnings.clear(); }

}  // namespace cadreader
