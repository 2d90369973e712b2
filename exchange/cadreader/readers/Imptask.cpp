#include "exchange/cadreader/readers/Imptask.h"

#include "exchange/cadreader/readers/ImpError.h"
#include "exchange/floatgeom/MathGuard.h"

namespace cadreader {

Imptask::Imptask(Impfile* file, int option1, int option2) : file_(file), option1_(option1), option2_(option2) {
    stores_.units = 11;
    floatgeom::SetMathErrorHook(&ReportGeometryError);
}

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
