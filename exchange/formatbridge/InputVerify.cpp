/*
 * Checks the command line in a fixed order: argument count, input file, output folder, option,
 * then the two file types. The first check that fails prints its line and ends the call with
 * false. The caller's buffers are written after the last check, so a refused call leaves them
 * unchanged.
 */
#include "exchange/formatbridge/InputVerify.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/core/Paths.h"

namespace {

// Size of the caller's buffers. Lengths are refused from 256 up, which leaves room for 255
// characters and the terminating zero.
constexpr std::size_t kBuffer = 256;

std::string Lower(std::string s) {
    // tolower is undefined for negative values, which a plain char above 127 can be; hence the
    // cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void Say(std::FILE* out, const char* text) {
    std::fputs(text, out);
    std::fputc('\n', out);
    std::fflush(out);
}

// The file or folder is there: its full path can be formed, it is shorter
// than 260 characters and a search finds it.
bool Exists(const std::string& path) {
    if (path.empty() || path.size() >= 260) return false;
    // With an error code the search answers false on failure instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(plat::MapPath(path), ec);
}

struct Option {
    const char* name;
    const char* input;
    const char* output;
};
// Names and extensions must be lower case here, since they are compared with lowered arguments.
constexpr Option kOptions[] = {{"pd", ".prt", ".dxf"}, {"pdd", ".prt", ".dxf"}, {"dp", ".dxf", ".prt"},
                               {"id", ".iga", ".dxf"}, {"di", ".dxf", ".iga"}, {"sd", ".sht", ".dxf"}};

}  // namespace

bool CInputVerify::CheckArguments(int argc, char** argv, char* input, char* output, char* option, std::FILE* out) {
    if (argc == 2) {
        if (Lower(argv[1]) == "-help") {
            Say(out, "Usage: FormatBridge [param1] [param2] [param3].");
            Say(out, "         param 1: the full path and the file name of the input file.");
            Say(out, "         param 2: the full path and the file name of the output file.");
            Say(out, "         param 3: the option of the transformation.");
            Say(out, "                     \"PD\": convert prt file to dxf file.");
            Say(out, "                     \"DP\": convert dxf file to prt file.");
            Say(out, "                     \"ID\": convert iga file to dxf file.");
            Say(out, "                     \"DI\": convert dxf file to iga file.");
            Say(out, "                     \"SD\": convert sht file to dxf file.");
            // Help also returns false: there is nothing to convert.
            return false;
        }
        Say(out, "The number of param is wrong! Please retry!");
        return false;
    }
    // Arguments after the third are ignored.
    if (argc < 4) {
        Say(out, "The number of param is wrong! Please retry!");
        return false;
    }
    // Always the three arguments after the program's own name, whatever the
    // program file is called.
    const std::string in = argv[1], to = argv[2], opt = argv[3];
    if (in.size() >= kBuffer || !Exists(in)) {
        Say(out, "The input file name is invalid! Please retry!");
        return false;
    }
    const std::size_t cut = to.find_last_of("/\\");
    const std::string folder = cut == std::string::npos ? std::string() : to.substr(0, cut);
    // A folder part of up to three characters is not looked up: "a.dxf" has none, and "C:\a.dxf"
    // gives "C:".
    if (to.size() >= kBuffer || (folder.size() > 3 && !Exists(folder))) {
        Say(out, "The folder of the output file is invalid! Please retry!");
        return false;
    }
    const Option* chosen = nullptr;
    if (opt.size() < kBuffer)
        for (const Option& o : kOptions)
            if (Lower(opt) == o.name) chosen = &o;
    if (!chosen) {
        Say(out, "The transform option is invalid! Please retry!");
        return false;
    }
    // The extension may stand anywhere in the path, so "old.dxf.bak" passes as a .dxf input.
    if (Lower(in).find(chosen->input) == std::string::npos) {
        Say(out, "The input file type is wrong! Please retry!");
        return false;
    }
    if (Lower(to).find(chosen->output) == std::string::npos) {
        Say(out, "The output file type is wrong! Please retry!");
        return false;
    }
    // The extra byte copies the terminating zero. The option is handed over as typed, not lowered.
    std::memcpy(input, in.c_str(), in.size() + 1);
    std::memcpy(output, to.c_str(), to.size() + 1);
    std::memcpy(option, opt.c_str(), opt.size() + 1);
    return true;
}
