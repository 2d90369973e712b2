#include "exchange/cadreader/readers/Imptask.h"

#include "exchange/cadreader/readers/ImpError.h"

namespace cadreader {

void Imptask::SetError(const char* module, int code) {
    ImpError e(module, code);
    char* text = e.Text();
    error_ = text ? text : "";
    delete[] text;
    // A message table without the id still leaves a failed reader.
    if (error_.empty()) error_ = std::string(module) + " error " + std::to_string(code);
    hasError_ = true;
}

}  // namespace cadreader
