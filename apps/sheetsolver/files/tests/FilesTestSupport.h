// Test helpers of the part files: a private root for the mapped drives and
// WIN.INI, the tolerance set, the message boxes caught, a part window and a
// checker block of the tests' own.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/sheetsolver/files/PartFileWindow.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/core/Profile.h"
#include "platform/core/tests/TempRoot.h"
#include "platform/win/Dialog.h"

namespace files_test {

namespace fs = std::filesystem;

class FakeWindow : public PartFileWindow {
public:
    win::CWnd* Owner() override { return nullptr; }
    std::uint32_t Reference(int kind) override { return refs[kind & 1]; }
    void SetReference(int kind, std::uint32_t id) override { refs[kind & 1] = id; }
    void SetReferencesRestored(int r) override { restored = r; }
    std::string WindowName() override { return name; }
    std::uint32_t refs[2] = {0, 0};
    int restored = 0;
    std::string name = "Main Graphics Window";
};

// A block of a magic word and one value; Load refuses another magic.
class FakeChecker : public PartCheckState {
public:
    int SaveState(std::FILE* f, int) override {
        if (failSave) return 0;
        const std::uint32_t words[2] = {0xC4EC4u, value};
        return std::fwrite(words, 4, 2, f) == 2 ? 1 : 0;
    }
    int LoadState(std::FILE* f, int) override {
        std::uint32_t words[2];
        if (std::fread(words, 4, 2, f) != 2 || words[0] != 0xC4EC4u) return 0;
        value = words[1];
        return 1;
    }
    std::uint32_t value = 0;
    bool failSave = false;
};

class FilesTest : public plat::test::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        if (HasFatalFailure()) return;
        previous_ = GlobalToleranceSet;
        SetToleranceSet(&tolerances_);
        Profile("PCHECK_PATH", "C:\\cfg\\");
        fs::create_directories(root_ / "c" / "cfg");
        win::SetMessageBoxHook([this](win::HWND, const std::string& text, const std::string& caption, unsigned) {
            boxes.push_back(caption + ": " + text);
            return answer;
        });
    }
    void TearDown() override {
        win::SetMessageBoxHook(nullptr);
        SetToleranceSet(previous_);
        TempRoot::TearDown();
    }

    static void Profile(const char* key, const char* value) {
        ASSERT_TRUE(win::WriteProfileString(plat::kMorvalenSection, key, value));
    }
    // A file under the mapped C: drive, by its Windows name's tail.
    fs::path OnC(const std::string& tail) const { return root_ / "c" / tail; }
    static void Write(const fs::path& p, const std::string& bytes) { WriteText(p, bytes); }
    static std::string Read(const fs::path& p) { return ReadText(p); }

    std::vector<std::string> boxes;
    int answer = 1;

private:
    ToleranceSet tolerances_{0.001, 0.001047, 1e-6, 1e-6, 0.05};
    ToleranceSet* previous_ = nullptr;
};

}  // namespace files_test
