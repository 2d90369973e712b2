// Names of the macro codes.
#include "runtime/gcodelexer/NCCodes.h"

namespace {

// `letter` is both the name's prefix and the address whose stored value is read.
std::string MacroName(INCCode* code, const char* letter) {
    std::string name(letter);
    // Appends one character, not decimal text: 3 gives "W3", 10 gives "W:".
    name.push_back(static_cast<char>('0' + CodeLong(code, letter)));
    return name;
}

}  // namespace

std::string U_Code::GetName() { return MacroName(this, "U"); }
std::string V_Code::GetName() { return MacroName(this, "V"); }
std::string W_Code::GetName() { return MacroName(this, "W"); }
