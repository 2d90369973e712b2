// FormatBridge: converts one file per run from the command line.
//
//   FormatBridge INPUT OUTPUT OPTION      (pd, pdd, dp, id, di, sd; any case)
//   FormatBridge -help
//
// "dp" is CadReader's ConvertDXFToPart (linked); the others go to the
// converter library CadReaderWrapper, loaded by name. Exit code 0 when the
// conversion reported success, else 1.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "exchange/cadreader/CadReader.h"
#include "exchange/formatbridge/InputVerify.h"
#include "platform/core/Module.h"
#include "platform/win/Dialog.h"

namespace {

void Say(const char* text) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The pause lets a user read the outcome in a console window that closes
// with the program. Callers that start it from a batch wait for it the same
// way whatever its output is tied to, so every run ends after it.
int End(int code) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    return code;
}

// The drawing library says why it could not read a drawing; when it read
// it, the part file could not be written.
int ConvertDrawing(const char* in, const char* out) {
    if (ConvertDXFToPart(in, out, 0) == 1) return 1;
    std::string why = std::string("the part file '") + out + "' cannot be written";
    if (win::HMODULE dp = win::LoadLibrary("DrawPort.dll")) {
        auto reason = plat::GetProc<const char* (*)()>(dp, "DrawPortLastError");
        if (reason && reason() && *reason()) why = reason();
    }
    std::fprintf(stderr, "FormatBridge: %s: %s\n", in, why.c_str());
    return 0;
}

int Convert(const std::string& option, const char* in, const char* out, const char* typed) {
    if (option == "dp") return ConvertDrawing(in, out);
    win::HMODULE wrapper = win::LoadLibrary("CadReaderWrapper");
    if (!wrapper) {
        std::fprintf(stderr, "FormatBridge: the converter library CadReaderWrapper cannot be loaded\n");
        return 0;
    }
    if (option == "pd" || option == "pdd") {
        auto f = plat::GetProc<int (*)(const char*, const char*, const char*, const char*, int)>(wrapper,
                                                                                                 "ConvertPrtDxfDwg");
        return f ? f(in, out, typed, "ACAD2004", 0) : 0;
    }
    if (option == "id" || option == "di") {
        auto f = plat::GetProc<int (*)(const char*, const char*, const char*)>(wrapper, "ConvertDxfIga");
        return f ? f(in, out, typed) : 0;
    }
    auto f = plat::GetProc<int (*)(const char*, const char*, const char*)>(wrapper, "ConvertSheetDxfDwg");
    return f ? f(in, out, "ACAD2004") : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // No one can answer a message box of the libraries here: they go to stderr.
    win::SetUnattended(true);
    char input[256] = {}, output[256] = {}, option[256] = {};
    CInputVerify verify;
    if (!verify.CheckArguments(argc, argv, input, output, option)) return End(1);
    Say("Transformming file......");
    std::string lower = option;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const int result = Convert(lower, input, output, option);
    Say(result != 0 ? "Transformation is successful!" : "Transformation is unsuccessful!");
    return End(result != 0 ? 0 : 1);
}
