// A fresh root folder per test: KORVEN_ROOT (the drives) and TMPDIR (the
// private work folders) point into it, so a test sees every file the
// library leaves behind and never touches the user's files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace sandbox {

class Sandbox : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tooling-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        std::filesystem::create_directories(root_ / "drives");
        std::filesystem::create_directories(root_ / "tmp");
        ::setenv("KORVEN_ROOT", (root_ / "drives").c_str(), 1);
        ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("KORVEN_ROOT");
        ::unsetenv("TMPDIR");
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    std::filesystem::path Drive(const std::string& rel) const { return root_ / "drives" / rel; }
    std::filesystem::path Tmp() const { return root_ / "tmp"; }
    std::filesystem::path Scratch(const std::string& name) const { return root_ / name; }

    // Every file under a folder, relative to it.
    static std::set<std::string> Files(const std::filesystem::path& dir) {
        std::set<std::string> out;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             it != std::filesystem::recursive_directory_iterator(); ++it)
            out.insert(std::filesystem::relative(it->path(), dir).string());
        return out;
    }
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
    std::filesystem::path root_;
};

}  // namespace sandbox
