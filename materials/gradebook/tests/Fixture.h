// A throwaway root folder with WIN.INI pointing the application folder at
// c:\App\, and helpers to lay out material files under it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/tests/TempRoot.h"
#include "platform/win/Dialog.h"

namespace gbtest {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f << text;
}

// A material file as the table writer lays it out: CRLF lines, the last
// without a line end.
inline std::string Fel(const std::string& type, const std::string& strength, const std::vector<int>& vWidths,
                       const std::vector<std::string>& rows) {
    std::string s = "(DEFINE ((TYPE MATERIAL_V1.0 )\r\n\t(MATERIAL_TYPE \"" + type + "\")\r\n\t(TENSILE_STRENGTH " +
                    strength + ")\r\n\t(COLUMNS ( \"ANGLE\" \"THICKNESS\"";
    for (int v : vWidths) s += " \"" + std::to_string(v) + "\"";
    s += " ))\r\n\t(ENTRIES (\r\n";
    for (const auto& r : rows) s += r.empty() ? "\r\n" : "\t\t(" + r + ")\r\n";
    return s + "))))";
}

class RootFixture : public plat::test::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        if (HasFatalFailure()) return;
        if (const char* was = std::getenv("XDG_RUNTIME_DIR")) runtime_ = was;
        WriteFile(root_ / "win.ini", "[Morvalen]\nQXZ_DEFAULT_APP_PATH=c:\\App\\\n");
        app_ = root_ / "c" / "App";
        fs::create_directories(app_);
        messages_.clear();
        win::SetMessageBoxHook([this](win::HWND, const std::string& text, const std::string&, unsigned type) {
            messages_.push_back(text);
            return (type & 0xF) == win::MB_OKCANCEL || (type & 0xF) == win::MB_OK ? win::IDOK : win::IDYES;
        });
    }
    void TearDown() override {
        win::SetMessageBoxHook(nullptr);
        // The caller's runtime folder back before the root goes (tests point
        // it into the root): what the layer writes as the process ends would
        // make the removed root anew.
        if (runtime_) ::setenv("XDG_RUNTIME_DIR", runtime_->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        TempRoot::TearDown();
    }
    fs::path FelPath(const std::string& type, const std::string& kind) const {
        return app_ / "MaterialType" / type / kind / (type + ".FEL");
    }

    fs::path app_;
    std::vector<std::string> messages_;

private:
    std::optional<std::string> runtime_;
};

}  // namespace gbtest
