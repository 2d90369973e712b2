// sy2: an SY2 job file written through JobCardOut's IJPExportFile and our
// SY2 server (registered first when the class registry does not have it).
//
//   sy2 OUT.sy2 CALLS.txt
//
// Each line of CALLS names an Add method followed by its arguments,
// separated by blanks; a final text argument takes the rest of the line.
// Blank lines and lines starting with '#' are passed over. Every line is
// checked before the file is begun, so a bad list writes nothing.
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/jobcardout/IJPExportFile.h"
#include "exchange/sy2server/Sy2Writer.h"
#include "platform/com/Com.h"
#include "platform/com/Registry.h"
#include "tools/host/Command.h"

namespace {

using namespace win;

// Argument kinds: i integer, f real, c character, s text (the last takes the
// rest of the line).
const std::map<std::string, std::string>& Methods() {
    // The letters give both the number and the types of the arguments: "iiiff" is three integers,
    // then two reals. ParseLine checks a line against them and Apply picks arguments by the same
    // positions, so the two must change together. A method listed here without a branch in Apply
    // would pass the check and then write nothing.
    static const std::map<std::string, std::string> m = {
        {"AddHeaderToSY2", "s"}, {"AddStringToSY2", "s"}, {"AddMJCToSY2", "i"}, {"AddIJPToSY2", "i"},
        {"AddTKToSY2", "i"}, {"AddJOINTToSY2", "i"}, {"AddSTYPEToSY2", "i"}, {"AddVERToSY2", "s"},
        {"AddTkInfoToSY2", "ss"}, {"AddPDNUMToSY2", "i"}, {"AddHSZXToSY2", "f"}, {"AddHSZYToSY2", "f"},
        {"AddNHOToSY2", "i"}, {"AddP98DTToSY2file", "iiiff"}, {"AddBMPTInfoTOSY2File", "iffii"},
        {"AddPBXToSY2", "f"}, {"AddPBYToSY2", "f"}, {"AddISTRToSY2File", "is"}, {"AddCNUMToSY2File", "i"},
        {"AddIDTNToSY2File", "icffiiffff"},
    };
    return m;
}

// One checked line of the list. The arguments stay text, one for each letter of the method's entry
// in Methods, and Apply converts them when it makes the call.
struct Call {
    std::string method;
    std::vector<std::string> args;
};

// Reads the line from left to right with one cursor, at, which the word lambda and the loop share.
// On false, why holds the reason and call may be partly filled, so the caller has to drop it.
bool ParseLine(const std::string& line, Call& call, std::string& why) {
    std::size_t at = 0;
    // Returns the next run of non-blanks, or an empty string at the end of the line; the checks
    // below use the empty result to detect missing arguments. Only the space separates words, so a
    // tab is part of a word.
    auto word = [&]() {
        while (at < line.size() && line[at] == ' ') ++at;
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ') ++at;
        return line.substr(start, at - start);
    };
    call.method = word();
    const auto it = Methods().find(call.method);
    if (it == Methods().end()) {
        why = "unknown method \"" + call.method + "\"";
        return false;
    }
    const std::string& kinds = it->second;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        std::string a;
        // Only a text in the last place takes the rest of the line. The first text of "ss" is read
        // as a single word, so it cannot hold blanks.
        if (kinds[k] == 's' && k + 1 == kinds.size()) {
            // Just one separating blank is dropped and any further ones belong to the text:
            // "AddISTRToSY2File 3  AB", with two blanks after the 3, gives "3" and " AB". At the
            // end of the line the text is empty, and that is accepted.
            if (at < line.size() && line[at] == ' ') ++at;
            a = line.substr(at);
            at = line.size();
        } else {
            a = word();
            if (a.empty()) {
                why = call.method + " needs " + std::to_string(kinds.size()) + " arguments";
                return false;
            }
            char* end = nullptr;
            if (kinds[k] == 'i') {
                int v = 0;
                if (!host::ParseIntArg(a, v)) {
                    why = "\"" + a + "\" is not an integer";
                    return false;
                }
            } else if (kinds[k] == 'f') {
                // Only the end pointer matters here; Apply converts the text again. It must have
                // moved and must stand on the terminating zero, so "abc" and "1.5x" are both
                // refused.
                std::strtof(a.c_str(), &end);
                if (end == a.c_str() || *end != '\0') {
                    why = "\"" + a + "\" is not a number";
                    return false;
                }
            } else if (kinds[k] == 'c' && a.size() != 1) {
                why = "\"" + a + "\" is not one character";
                return false;
            }
        }
        call.args.push_back(a);
    }
    // A word left over means too many arguments: "AddMJCToSY2 5 6" stops here at the 6. Trailing
    // blanks give an empty word and pass, and after a final text the cursor is already at the end.
    if (!word().empty()) {
        why = call.method + " takes " + std::to_string(kinds.size()) + " arguments";
        return false;
    }
    return true;
}

// Makes the one call that matches the method name. It checks nothing itself and indexes the
// arguments directly, so it must be given only calls that ParseLine accepted.
void Apply(IJPExportFile& f, const Call& c) {
    const auto& a = c.args;
    auto i = [&](std::size_t k) { return std::atoi(a[k].c_str()); };
    auto r = [&](std::size_t k) { return std::strtof(a[k].c_str(), nullptr); };
    const std::string& m = c.method;
    if (m == "AddHeaderToSY2") f.AddHeaderToSY2(a[0].c_str());
    else if (m == "AddStringToSY2") f.AddStringToSY2(a[0].c_str());
    else if (m == "AddMJCToSY2") f.AddMJCToSY2(i(0));
    else if (m == "AddIJPToSY2") f.AddIJPToSY2(i(0));
    else if (m == "AddTKToSY2") f.AddTKToSY2(i(0));
    else if (m == "AddJOINTToSY2") f.AddJOINTToSY2(i(0));
    else if (m == "AddSTYPEToSY2") f.AddSTYPEToSY2(i(0));
    else if (m == "AddVERToSY2") f.AddVERToSY2(a[0].c_str());
    else if (m == "AddTkInfoToSY2") f.AddTkInfoToSY2(a[0].c_str(), a[1].c_str());
    else if (m == "AddPDNUMToSY2") f.AddPDNUMToSY2(i(0));
    else if (m == "AddHSZXToSY2") f.AddHSZXToSY2(r(0));
    else if (m == "AddHSZYToSY2") f.AddHSZYToSY2(r(0));
    else if (m == "AddNHOToSY2") f.AddNHOToSY2(i(0));
    else if (m == "AddP98DTToSY2file") f.AddP98DTToSY2file(i(0), i(1), i(2), r(3), r(4));
    else if (m == "AddBMPTInfoTOSY2File") f.AddBMPTInfoTOSY2File(i(0), r(1), r(2), i(3), i(4));
    else if (m == "AddPBXToSY2") f.AddPBXToSY2(r(0));
    else if (m == "AddPBYToSY2") f.AddPBYToSY2(r(0));
    else if (m == "AddISTRToSY2File") f.AddISTRToSY2File(i(0), a[1].c_str());
    else if (m == "AddCNUMToSY2File") f.AddCNUMToSY2File(i(0));
    else if (m == "AddIDTNToSY2File")
        f.AddIDTNToSY2File(i(0), a[1][0], r(2), r(3), i(4), i(5), r(6), r(7), r(8), r(9));
}

// Parses the complete list first, then makes sure the server is registered, and only then opens
// the output and replays the calls in file order.
int Run(host::Context& ctx, const host::Args& args) {
    std::ifstream in(args[1]);
    if (!in) {
        ctx.err << "error: cannot read " << args[1] << "\n";
        return host::kFailed;
    }
    std::vector<Call> calls;
    std::string line;
    // The counter is advanced in the loop header, so lines passed over by continue count too and
    // an error names the line as an editor shows it.
    for (int number = 1; std::getline(in, line); ++number) {
        // getline leaves the carriage return of a CRLF file on the line, where it would become
        // part of the last argument.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A '#' counts as the start of a comment also after leading blanks.
        if (line.find_first_not_of(' ') == std::string::npos || line[line.find_first_not_of(' ')] == '#') continue;
        Call c;
        std::string why;
        if (!ParseLine(line, c, why)) {
            ctx.err << args[1] << ":" << number << ": error: " << why << "\n";
            return host::kFailed;
        }
        calls.push_back(std::move(c));
    }
    // The static makes CoInitialize run once per process, even if the command is run several
    // times, as a script can do. The comma expression only gives the static a value.
    static const bool initialised = (CoInitialize(nullptr), true);
    (void)initialised;
    // Separates two failures that both arrive as E_FAIL: a library that did not load ends the
    // command without a further message here, while a failed registration is reported below.
    bool loaded = true;
    const HRESULT registered = plat::com::RegisterUnlessPresent(
        "CLSID\\" + plat::com::GuidText(sy2server::CLSID_Sy2Writer) + "\\InprocServer32", [&]() -> HRESULT {
            win::HMODULE h = ctx.Library("Sy2Server");
            if (h == nullptr) return loaded = false, E_FAIL;
            auto reg = plat::GetProc<HRESULT (*)()>(h, "DllRegisterServer");
            return reg ? reg() : E_FAIL;
        });
    if (!loaded) return host::kFailed;
    if (FAILED(registered)) {
        ctx.err << "error: the SY2 server could not be registered\n";
        return host::kFailed;
    }
    {
        // The block ends the life of file before the success line is printed, so its destructor
        // has run by then.
        IJPExportFile file(args[0].c_str());
        if (file.IsServerFailed()) {
            ctx.err << "error: the SY2 server refused " << args[0] << "\n";
            return host::kFailed;
        }
        for (const Call& c : calls) Apply(file, c);
    }
    // The number counts the calls replayed; blank and comment lines are not in it.
    ctx.out << "written: " << args[0] << " (" << calls.size() << " lines)\n";
    return host::kOk;
}

const host::CommandRegistrar reg({"sy2", "OUT.sy2 CALLS.txt",
                                  "writes an SY2 job file from a list of Add calls (JobCardOut, SY2 server)", 2, 2,
                                  Run});

}  // namespace
