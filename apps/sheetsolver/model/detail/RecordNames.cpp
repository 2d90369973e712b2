// Names the record dumps print.
#include "apps/sheetsolver/model/detail/RecordNames.h"

#include "lib/geometry/DebugFile.h"

namespace model_detail {

// The position in the table is the type code, so entries must keep their order. Code 7 prints
// FIGURE and one blank; a code out of range takes the empty name, which keeps the dump's columns
// aligned.
void PrintEntityTypeName(std::FILE* f, int type) {
    static const char* const kNames[] = {"DONE",   "POINT",  "LINE",   "ARC_LP", "ARC_GP", "ARC_EP", "CIRCLE",
                                         "FIGURE", "SUBFIG", "FLANGE", "SUBFLN", "BEND",   "SUBBND", "WIDTH",
                                         "BOR_OT", "BOR_IN", "CUT_OT", "CUT_IN", "CONTUR", "TEXT",   "POLY_E",
                                         "POLY_L", "POLY_A", "",       "SING_D", "DOUB_D", "OB_SLT", "RD_SLT"};
    const char* name = (type >= 0 && type <= 27) ? kNames[type] : "";
    std::fprintf(f, "%-7s", name);
}

void PrintElementTypeName(std::FILE* f, int type) {
    static const char* const kNames[] = {"DONE", "PNT", "LINE", "ARCL", "ARCG", "ARCE", "CRCL"};
    if (type >= 0 && type <= 6) std::fprintf(f, "%-5s", kNames[type]);
}

void PrintLineStyleName(std::FILE* f, int style) {
    static const char* const kNames[] = {"EMPTY", "SOLID", "DASHD", "PHANT", "C. LN", "DOTTD"};
    if (style >= 0 && style <= 5) std::fprintf(f, "%-6s", kNames[style]);
}

// own_ becomes true only when the debug file really opened. If opening fails, File() is null, so a
// dump must check it before printing.
DumpTarget::DumpTarget(std::FILE* given) : f_(given), own_(false) {
    if (!f_) {
        f_ = OpenDebugFile();
        own_ = f_ != nullptr;
    }
}

DumpTarget::~DumpTarget() {
    // A file given by the caller stays open, and a failed open leaves nothing to close.
    if (own_) std::fclose(f_);
}

}  // namespace model_detail
