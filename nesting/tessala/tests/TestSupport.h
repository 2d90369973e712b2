// Fixtures shared by the Tessala tests: a fresh system directory holding a
// copy of the installation files, a work directory, and file helpers.
#pragma once

#include <filesystem>
#include <string>

namespace tsltest {

// The shipped installation files (TESSALA_DATA_DIR, set by CTest).
std::filesystem::path DataDir();

// A temporary folder with sys/ (a copy of the installation files) and work/;
// removed with everything in it when the object goes.
class TempJob {
public:
    TempJob();
    ~TempJob();
    TempJob(const TempJob&) = delete;
    TempJob& operator=(const TempJob&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    const std::filesystem::path& Sys() const { return sys_; }
    const std::filesystem::path& Work() const { return work_; }
    // The folders as texts for NInitNest (with a trailing separator).
    std::string SysText() const { return sys_.string() + "/"; }
    std::string WorkText() const { return work_.string() + "/"; }

private:
    std::filesystem::path root_, sys_, work_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);
bool Exists(const std::filesystem::path& path);

}  // namespace tsltest
