// Scratch folder and file helpers of the fuzz targets (see FuzzSupport.h).
#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace fuzzsupport {
namespace {

struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        // mkdtemp replaces the six X in place, so afterwards the string holds the name of the
        // folder it made.
        std::string pattern = (std::filesystem::temp_directory_path() / "korven-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
        std::filesystem::create_directories(path / "root");
        setenv("KORVEN_ROOT", (path / "root").c_str(), 1);
    }
    ~ScratchFolder() {
        // With an error code remove_all reports failure without throwing, as an exception leaving
        // a destructor would end the process.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

// The folder is made at the first call and removed at normal exit. std::abort runs no destructors,
// so after a failed check the folder stays, with the input that was written there.
const std::filesystem::path& Scratch() {
    static ScratchFolder folder;
    return folder.path;
}

std::filesystem::path SourceDir() {
    // The environment variable wins over the compiled-in path, even when it is set but empty.
    if (const char* dir = std::getenv("SUITE_SOURCE_DIR")) return dir;
    return SUITE_SOURCE_DIR;
}

// An input of the same name is overwritten, so a target that keeps one name holds only its latest
// input.
std::filesystem::path WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = Scratch() / name;
    WriteText(path, std::string_view(reinterpret_cast<const char*>(data), size));
    return path;
}

void WriteText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Only regular files directly in the folder are copied; subfolders are left out, and files of the
// same name in the target are replaced.
void CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(from))
        if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), to / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
}

}  // namespace fuzzsupport
