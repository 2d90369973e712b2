// Test helpers: a private root folder for the mapped drives and WIN.INI
// (the platform tests' own), profile lines, the settings files' places, and
// the dialog tests' caught message boxes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Profile.h"
#include "platform/core/tests/TempRoot.h"
#include "platform/win/Dialog.h"

namespace setup_test {

namespace fs = std::filesystem;

class RootFolder : public plat::test::TempRoot {
protected:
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
    static std::string Text(const fs::path& p) { return ReadText(p); }
    static void Write(const fs::path& p, const std::string& bytes) { WriteText(p, bytes); }
};

// The root with the settings folder C:\cfg\, every message box caught in
// `boxes` (answered OK) and no modal hook left behind: the dialog tests'
// setting.
class DialogRoot : public RootFolder {
protected:
    void SetUp() override {
        RootFolder::SetUp();
        UseConfigFolder();
        win::SetMessageBoxHook([this](win::HWND, const std::string& text, const std::string& caption, unsigned) {
            boxes.push_back(caption + ": " + text);
            return win::IDOK;
        });
    }
    void TearDown() override {
        win::SetMessageBoxHook(nullptr);
        win::SetModalHook(nullptr);
        RootFolder::TearDown();
    }
    std::vector<std::string> boxes;
};

}  // namespace setup_test
