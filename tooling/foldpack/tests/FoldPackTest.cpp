// The pack module: members round trip under their own names, a member of
// the same name is replaced, and damaged packs are refused whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tooling/foldpack/FoldPack.h"

namespace {
namespace fs = std::filesystem;

class FoldPackTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "foldpack-test-XXXXXX").string();
        // mkdtemp writes the final name into pattern itself, which is why dir is taken from it
        // afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    // The stream is a temporary that closes at the end of the statement, so the bytes are on file
    // before the next call reads them.
    static void Write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Builds the full 255 buffers whatever the number of names, so callers may pass at most 255. A
    // name longer than 259 characters would be cut by snprintf.
    int Append(const fs::path& pack, const std::vector<std::string>& files) {
        std::vector<std::vector<char>> bufs(kFileListEntries, std::vector<char>(kFileNameChars, 0));
        std::vector<char*> names;
        for (auto& b : bufs) names.push_back(b.data());
        for (std::size_t i = 0; i < files.size(); ++i) std::snprintf(bufs[i].data(), kFileNameChars, "%s", files[i].c_str());
        FileList list{static_cast<std::int32_t>(files.size()), names.data()};
        return AppendFile(pack.c_str(), &list, 1);
    }
    fs::path dir;
};

TEST_F(FoldPackTest, RoundTripReplaceAndLayout) {
    Write(dir / "a.xml", "<a/>");
    // The explicit length is needed because the content starts with a zero byte, which would
    // otherwise end the string at once.
    Write(dir / "b.bin", std::string("\0\1\2", 3));
    const fs::path pack = dir / "p.pck";
    ASSERT_EQ(Append(pack, {(dir / "a.xml").string()}), 1);
    // magic, version 1, one member "a.xml" of 4 bytes
    const std::string bytes = Read(pack);
    // The sum spells out the layout: 8 magic, 4 version, 4 member count, 2 name length, 5 name, 4
    // data length and 4 data, 31 bytes in all.
    EXPECT_EQ(bytes, std::string("FOLDPACK\1\0\0\0\1\0\0\0\5\0a.xml\4\0\0\0<a/>", 8 + 4 + 4 + 2 + 5 + 4 + 4));
    ASSERT_EQ(Append(pack, {(dir / "b.bin").string()}), 1);
    Write(dir / "a.xml", "<changed/>");
    ASSERT_EQ(Append(pack, {(dir / "a.xml").string()}), 1);
    ASSERT_EQ(Extract(pack.c_str(), (dir / "out").c_str()), 1);
    EXPECT_EQ(Read(dir / "out" / "a.xml"), "<changed/>");
    EXPECT_EQ(Read(dir / "out" / "b.bin"), std::string("\0\1\2", 3));
    // Exactly two entries show that the second append of a.xml replaced the first instead of
    // adding a member.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 2);
}

TEST_F(FoldPackTest, DamagedPacksAndBadListsAreRefused) {
    Write(dir / "a.xml", "<a/>");
    const fs::path pack = dir / "p.pck";
    ASSERT_EQ(Append(pack, {(dir / "a.xml").string()}), 1);
    const std::string good = Read(pack);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string escape = good;
    // The name starts at 8 + 4 + 4 + 2 = 18. The new one also has five characters, so the length
    // field still matches and only the path itself is at fault.
    escape.replace(18, 5, "../xx");
    // Each case changes one thing in the good pack. The huge length overwrites the field at 18 + 5
    // = 23 with 0x7fffffff, while only four data bytes follow.
    const Case cases[] = {
        {"empty", ""},
        {"bad magic", "X" + good.substr(1)},
        {"cut", good.substr(0, good.size() - 1)},
        {"trailing bytes", good + "!"},
        {"name outside the folder", escape},
        {"huge length", good.substr(0, 23) + std::string("\xff\xff\xff\x7f", 4) + "<a/>"},
    };
    for (const Case& c : cases) {
        Write(dir / "bad.pck", c.bytes);
        EXPECT_EQ(Extract((dir / "bad.pck").c_str(), (dir / "out").c_str()), 0) << c.what;
        EXPECT_FALSE(fs::exists(dir / "out" / "a.xml")) << c.what;
        // From out, the member name ../xx would land here.
        EXPECT_FALSE(fs::exists(dir / "xx")) << c.what;
        // Appending to a damaged pack leaves it as it was.
        EXPECT_EQ(Append(dir / "bad.pck", {(dir / "a.xml").string()}), 0) << c.what;
        EXPECT_EQ(Read(dir / "bad.pck"), c.bytes) << c.what;
    }
    EXPECT_EQ(Append(pack, {(dir / "missing.xml").string()}), 0);
    // A source file that can't be read must leave the existing pack byte for byte the same.
    EXPECT_EQ(Read(pack), good);
    EXPECT_EQ(AppendFile(pack.c_str(), nullptr, 1), 0);
    FileList negative{-1, nullptr};
    EXPECT_EQ(AppendFile(pack.c_str(), &negative, 1), 0);
    EXPECT_EQ(Extract((dir / "none.pck").c_str(), dir.c_str()), 0);
    EXPECT_EQ(Extract(nullptr, dir.c_str()), 0);
}

}  // namespace
