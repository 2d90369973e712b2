// Scratch files and parsing for the GcodeLexer tests.
#include "runtime/gcodelexer/tests/TestSupport.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

namespace gltest {
namespace {

struct Scratch {
    std::filesystem::path folder;
    Scratch() {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files.
        folder = std::filesystem::temp_directory_path() /
                 ("gcodelexer-tests-" + std::to_string(static_cast<long>(::getpid())));
        std::filesystem::create_directories(folder);
    }
    ~Scratch() {
        // With an error code, a failed removal is ignored; the throwing overload would end the
        // process from inside a destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

}  // namespace

std::filesystem::path ScratchFolder() {
    // Built on the first call and destroyed at normal exit, so files stay readable between tests.
    static Scratch scratch;
    return scratch.folder;
}

std::filesystem::path WriteProgram(const std::string& name, const std::vector<std::string>& lines) {
    static std::atomic<int> counter{0};
    // Two calls with "program.nc" give, say, 0-program.nc and 1-program.nc, so neither overwrites
    // the other.
    const auto path = ScratchFolder() / (std::to_string(counter++) + "-" + name);
    std::ofstream out(path, std::ios::binary);
    for (const std::string& l : lines) out << l << "\r\n";
    return path;
}

std::vector<std::string> Parsed::Codes() const {
    std::vector<std::string> out;
    for (IMachineAction* a : *actions) out.push_back(a->GetString("Cur_NC_Code"));
    return out;
}

Parsed ParseFile(const std::filesystem::path& file, int unitMode) {
    Parsed p;
    p.parser = std::make_unique<CGcodeLexerImpl>();
    p.parser->SetFile(file.string().c_str());
    p.parser->SetMode(unitMode);
    // A nonzero result is kept rather than asserted, since some tests expect 1 or 2.
    p.result = p.parser->GetActions(&p.actions);
    return p;
}

Parsed Parse(const std::vector<std::string>& lines, int unitMode) {
    return ParseFile(WriteProgram("program.nc", lines), unitMode);
}

}  // namespace gltest
