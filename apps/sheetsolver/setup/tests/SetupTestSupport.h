// Test helpers: a private root folder for the mapped drives and WIN.INI,
// profile lines, and the settings files' places.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Profile.h"

namespace setup_test {

namespace fs = std::filesystem;

class RootFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sheetsetup-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        const char* old = std::getenv("KORVEN_ROOT");
        hadRoot_ = old != nullptr;
        if (old) oldRoot_ = old;
        ::setenv("KORVEN_ROOT", root_.c_str(), 1);
    }
    void TearDown() override {
        if (hadRoot_)
            ::setenv("KORVEN_ROOT", oldRoot_.c_str(), 1);
        else
            ::unsetenv("KORVEN_ROOT");
        fs::remove_all(root_);
    }

    // The [Morvalen] key (nullptr removes it).
    static void Profile(const char* key, const char* value) {
        ASSERT_TRUE(win::WriteProfileString(plat::kMorvalenSection, key, value));
    }
    // The settings folder C:\cfg\ of these tests.
    void UseConfigFolder() { Profile("PCHECK_PATH", "C:\\cfg\\"); }
    fs::path ConfigFile(const char* name) const { return root_ / "c" / "cfg" / name; }

    static std::vector<std::uint8_t> Bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::string Text(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

    fs::path root_;

private:
    bool hadRoot_ = false;
    std::string oldRoot_;
};

}  // namespace setup_test
