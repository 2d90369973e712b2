// Test fixtures (see TestSupport.h).
#include "nesting/tessala/tests/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace tsltest {

// Gives each test its own job folder and file access. A TempJob makes a uniquely named root,
// copies the files of DataDir into its sys folder and deletes the root again when it is destroyed.
// ReadFile and WriteFile work in binary mode, so tests can compare exact bytes.
std::filesystem::path DataDir() {
    if (const char* dir = std::getenv("TESSALA_DATA_DIR")) return dir;
    if (const char* src = std::getenv("SUITE_SOURCE_DIR"))
        return std::filesystem::path(src) / "nesting/tessala/data";
    // Run by hand: the data folder beside this file's folder.
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
}

TempJob::TempJob() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessala-test-XXXXXX").string();
    // mkdtemp fills in the trailing X characters in place, so it needs the string's own writable
    // buffer.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    sys_ = root_ / "sys";
    work_ = root_ / "work";
    std::filesystem::create_directories(sys_);
    std::filesystem::create_directories(work_);
    for (const auto& entry : std::filesystem::directory_iterator(DataDir()))
        std::filesystem::copy_file(entry.path(), sys_ / entry.path().filename());
}

TempJob::~TempJob() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace tsltest
