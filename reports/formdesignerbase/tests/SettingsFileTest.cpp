// The designer's settings file and the path helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "reports/formdesignerbase/FDConfigIOTool.h"

using fdb::CFDConfigIOTool;
using FileSystemTool::CFileSystemTool;
using fdb::LOGFONT;
using BYTE = std::uint8_t;

namespace {

// The stream is a temporary that closes at the end of its statement, so the bytes are on disk
// before the path is returned. An existing file of that name is overwritten.
std::string Write(const std::string& name, const std::string& bytes) {
    const auto p = std::filesystem::temp_directory_path() / ("fdsys-" + std::to_string(::getpid()) + name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
}

std::string Header(std::uint32_t version, std::uint32_t n) {
    // The explicit length keeps the zero after the word, which a plain C string would lose. With
    // the two numbers the header is 16 bytes.
    std::string s("Version\0", 8);
    s.append(reinterpret_cast<const char*>(&version), 4);
    s.append(reinterpret_cast<const char*>(&n), 4);
    return s;
}

TEST(SettingsFile, SaveAndLoadKeepTheFont) {
    CFDConfigIOTool tool;
    LOGFONT f = tool.InqFont();
    f.lfHeight = -20;
    f.lfWeight = 700;
    f.lfItalic = 1;
    std::strcpy(f.lfFaceName, "DejaVu Sans");
    tool.SetFont(f);
    const std::string path = Write("full.dat", "");
    ASSERT_TRUE(tool.SaveToPath(path));
    // 16 header bytes and a 60-byte LOGFONT: five 4-byte numbers, eight single bytes and a 32-byte
    // face name.
    EXPECT_EQ(std::filesystem::file_size(path), 76u);
    CFDConfigIOTool back;
    back.LoadFromPath(path);
    EXPECT_EQ(back.InqFont().lfHeight, -20);
    EXPECT_EQ(back.InqFont().lfWeight, 700);
    EXPECT_EQ(back.InqFont().lfItalic, 1);
    EXPECT_STREQ(back.InqFont().lfFaceName, "DejaVu Sans");
    std::filesystem::remove(path);
}

TEST(SettingsFile, BadFilesGiveTheDefaultFont) {
    // 28 bytes are a LOGFONT without its face name. The first four, E2 FF FF FF, read as a height
    // of -30, and byte 27 is lfPitchAndFamily.
    std::string block28(28, '\0');
    block28[0] = static_cast<char>(0xE2);
    block28[1] = block28[2] = block28[3] = static_cast<char>(0xFF);
    block28[27] = 0x22;
    const struct {
        const char* name;
        std::string bytes;
        LONG height;
        BYTE pitch;
    } cases[] = {
        {"empty", "", -12, 18},
        {"other word", std::string("Versions", 8) + std::string(8, '\0'), -12, 18},
        {"newer", Header(1103, 0), -12, 18},
        {"block past end", Header(1102, 60) + std::string(40, '\0'), -12, 18},
        {"28-byte block", Header(1102, 28) + block28, -30, 0x22},
        // A height of -1 (written by font dialogs that read the screen
        // as 0 dpi) would make every new label an empty box.
        {"one-pixel height", Header(1102, 28) + std::string("\xFF\xFF\xFF\xFF", 4) + block28.substr(4), -12, 0x22},
    };
    // The odd height of 99 is set before loading, so a refused file must bring the default back
    // and not just leave the font alone. The return value is 1 for refused files too, so a caller
    // cannot tell them by it.
    for (const auto& c : cases) {
        const std::string path = Write(c.name, c.bytes);
        CFDConfigIOTool tool;
        LOGFONT odd = tool.InqFont();
        odd.lfHeight = 99;
        tool.SetFont(odd);
        EXPECT_EQ(tool.LoadFromPath(path), 1);
        EXPECT_EQ(tool.InqFont().lfHeight, c.height) << c.name;
        EXPECT_EQ(tool.InqFont().lfPitchAndFamily, c.pitch) << c.name;
        EXPECT_STREQ(tool.InqFont().lfFaceName, "Times New Roman") << c.name;
        std::filesystem::remove(path);
    }
    CFDConfigIOTool tool;
    EXPECT_EQ(tool.LoadFromPath("/nonexistent/FDSysInfo.dat"), 1);
    EXPECT_EQ(tool.InqFont().lfHeight, -12);
}

TEST(FileSystemTool, FileNameAndProgramFolder) {
    EXPECT_EQ(CFileSystemTool::GetFileNameByPath("D:\\r\\a.rep"), "a.rep");
    EXPECT_EQ(CFileSystemTool::GetFileNameByPath("/tmp/r/a.rep"), "a.rep");
    EXPECT_EQ(CFileSystemTool::GetFileNameByPath("a.rep"), ".rep");
    const std::string dir = CFileSystemTool::GetCurAppDir();
    // The folder is recognised by the test program inside it, so this depends on the program's
    // file name. The result has no slash at the end; callers add their own.
    EXPECT_TRUE(std::filesystem::exists(dir + "/formdesignerbase_tests"));
    EXPECT_NE(dir.back(), '/');
}

}  // namespace
