// The engine's control and message files: the first byte of an input picks
// the file, the rest replaces it in a fresh copy of the installation files;
// then a job is started on the bundled replay and ended.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "nesting/tessala/Tessala.h"

namespace {

const char* const kFiles[] = {"quill.sys", "quill.tol", "quill.ini", "quill.arg", "quill.aut",
                              "quill.ver", "error.msg", "filefmt.msg", "quillor.msg", "lang.tbl"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const std::filesystem::path root = fuzzsupport::Scratch();
    const std::filesystem::path sys = root / "sys", work = root / "work";
    fuzzsupport::CopyFolder(fuzzsupport::SourceDir() / "nesting/tessala/data", sys);
    std::filesystem::create_directories(work);
    std::error_code ec;
    std::filesystem::remove(sys / "quill.err", ec);
    const char* file = kFiles[data[0] % (sizeof kFiles / sizeof *kFiles)];
    fuzzsupport::WriteText(sys / file, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const std::string sysText = sys.string() + "/", workText = work.string() + "/";
    const std::string job = (fuzzsupport::SourceDir() / "samples/tessala/demo.tsl").string();
    if (NInitNest(sysText.c_str(), workText.c_str()) == -1 && NReadTsl(job.c_str()) == -1)
        NStartNest(nullptr, 0);
    NEndNest();
    return 0;
}
