// Test helpers: a private root folder for the mapped drives and WIN.INI
// (the platform tests' own), profile lines, and the settings files' places.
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

}  // namespace setup_test
