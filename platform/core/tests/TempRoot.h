// A fresh root folder per test: KORVEN_ROOT points into a temporary folder
// that is removed afterwards (and KORVEN_ROOT put back as it was), so tests
// never touch the user's files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace plat::test {

class TempRoot : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "korven-test-XXXXXX").string();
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
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    const std::filesystem::path& Root() const { return root_; }

    std::filesystem::path root_;

public:
    static void WriteText(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string ReadText(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    bool hadRoot_ = false;
    std::string oldRoot_;
};

}  // namespace plat::test
