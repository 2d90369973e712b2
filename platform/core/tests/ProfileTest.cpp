// Profile files: Win32 lookup rules, buffer rules, and edits that keep the
// rest of the file.
#include "platform/core/Profile.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/core/tests/TempRoot.h"

namespace plat {
namespace {

namespace fs = std::filesystem;
using ProfileTest = test::TempRoot;

// Checks reading, listing and editing of INI files through the Win32 profile calls. Most tests
// write a file into a temporary root folder, call the API and compare either the returned text or
// the whole file afterwards. Calls without a file name work on win.ini in that root, the private
// ones on the file they are given. This sample mixes comments, blanks around '=', quotes, an empty
// value and a second section, so that an edit which disturbs its surroundings shows up in the
// text.
const char* const kWinIni =
    "; user settings\n"
    "[Morvalen]\n"
    "TMP=C:\\KORVEN3D\\TMP\\\n"
    "UNITS = 1\n"
    "; tolerances below\n"
    "CoordTolerance=0.001\n"
    "Quoted=\"  padded  \"\n"
    "Empty=\n"
    "\n"
    "[colors]\n"
    "Window=255 255 255\n";

TEST_F(ProfileTest, LookupsIgnoreCaseAndMissingKeysGiveTheDefault) {
    WriteText(Root() / "win.ini", kWinIni);
    EXPECT_EQ(win::GetProfileString("morvalen", "tmp", ""), "C:\\KORVEN3D\\TMP\\");
    EXPECT_EQ(win::GetProfileString("MORVALEN", "units", "x"), "1");
    // The quotes are taken off, but the blanks they protect are kept.
    EXPECT_EQ(win::GetProfileString("Morvalen", "Quoted", ""), "  padded  ");
    EXPECT_EQ(win::GetProfileString("Morvalen", "Empty", "dflt"), "");
    EXPECT_EQ(win::GetProfileString("Morvalen", "Missing", "dflt  "), "dflt");  // default loses trailing blanks
    EXPECT_EQ(win::GetProfileString("Nowhere", "TMP", "d"), "d");
    EXPECT_EQ(win::GetProfileString("COLORS", "window", ""), "255 255 255");
    EXPECT_EQ(win::GetProfileInt("Morvalen", "UNITS", 7), 1);
    EXPECT_EQ(win::GetProfileInt("Morvalen", "Missing", 7), 7);
    // An empty value counts as missing for the integer call, although the string call above
    // returns it as an empty string.
    EXPECT_EQ(win::GetProfileInt("Morvalen", "Empty", 7), 7);
    EXPECT_EQ(win::GetProfileInt("Morvalen", "TMP", 7), 0);  // not a number
    // Conversion stops at the '.', so 0.001 gives 0 and not the default.
    EXPECT_EQ(win::GetProfileInt("Morvalen", "CoordTolerance", 7), 0);
}

// A settings file past its bar (a 9 MB file of a runaway writer) is not
// read, and an edit does not replace it with the one key it writes; nor
// does an edit replace a file it cannot read.
TEST_F(ProfileTest, FilesTooLargeOrUnreadableAreNeitherReadNorReplaced) {
    const fs::path big = Root() / "win.ini";
    WriteText(big, kWinIni);
    // Growing the file keeps its start, so the UNITS line is still there; the default that comes
    // back shows that the size alone stops the read.
    fs::resize_file(big, std::uintmax_t{9} << 20);
    EXPECT_EQ(win::GetProfileString("Morvalen", "UNITS", "dflt"), "dflt");
    EXPECT_FALSE(win::WriteProfileString("Morvalen", "UNITS", "2"));
    EXPECT_EQ(fs::file_size(big), std::uintmax_t{9} << 20);
    fs::remove(big);
    fs::create_directories(big);  // a folder where the file should be
    EXPECT_FALSE(win::WriteProfileString("Morvalen", "UNITS", "2"));
    EXPECT_TRUE(fs::is_directory(big));
}

TEST_F(ProfileTest, MissingFileGivesDefaults) {
    char buf[16];
    // The default is copied under the same rules as a value, and the result is its length without
    // the NUL.
    EXPECT_EQ(win::GetProfileString("Morvalen", "TMP", "dflt", buf, sizeof buf), 4u);
    EXPECT_STREQ(buf, "dflt");
    EXPECT_EQ(win::GetPrivateProfileInt("NestConfig", "Grid", -3, "LayoutAid.ini"), -3);
}

TEST_F(ProfileTest, BufferSizeAndReturnedLength) {
    WriteText(Root() / "win.ini", kWinIni);
    char buf[8];
    // The filler makes a write past the stated size visible.
    std::memset(buf, 'x', sizeof buf);
    // Cut to size-1 with a NUL; the result is the length copied.
    EXPECT_EQ(win::GetProfileString("colors", "Window", "", buf, 5), 4u);
    EXPECT_STREQ(buf, "255 ");
    EXPECT_EQ(buf[5], 'x');  // nothing past the buffer
    // One byte has room for the NUL and nothing else.
    EXPECT_EQ(win::GetProfileString("colors", "Window", "", buf, 1), 0u);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(win::GetProfileString("colors", "Window", "", buf, 0), 0u);
    EXPECT_EQ(win::GetProfileString("colors", "Window", "", nullptr, 10), 0u);
    EXPECT_EQ(win::GetProfileString("Morvalen", "UNITS", "", buf, sizeof buf), 1u);
    EXPECT_STREQ(buf, "1");
}

TEST_F(ProfileTest, NullKeyListsKeysAndNullSectionListsSections) {
    WriteText(Root() / "win.ini", kWinIni);
    char buf[128];
    std::uint32_t n = win::GetProfileString("morvalen", nullptr, "", buf, sizeof buf);
    // The result leaves out the last NUL of the list, so one more byte is taken to compare both
    // closing NULs.
    const std::string keys(buf, n + 1);
    // The length is given because the literal would otherwise end at its first NUL. The five names
    // with their NULs take 4 + 6 + 15 + 7 + 6 = 38 bytes, and the closing NUL makes 39.
    EXPECT_EQ(keys, std::string("TMP\0UNITS\0CoordTolerance\0Quoted\0Empty\0\0", 39));
    EXPECT_EQ(n, 38u);

    n = win::GetProfileString(nullptr, nullptr, "", buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n + 1), std::string("Morvalen\0colors\0\0", 17));

    // A list that does not fit is cut, ends in two NULs and returns size-2.
    char small[8];
    std::memset(small, 'x', sizeof small);
    n = win::GetProfileString("Morvalen", nullptr, "", small, sizeof small);
    EXPECT_EQ(n, 6u);
    // Six bytes of the list fit, "TMP", a NUL and "UN", so a cut name can stand last; the final
    // two bytes are the NULs.
    EXPECT_EQ(std::string(small, 8), std::string("TMP\0UN\0\0", 8));

    // The default plays no part when keys are listed: an unknown section gives an empty list.
    n = win::GetProfileString("NoSuchSection", nullptr, "ignored", buf, sizeof buf);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buf[0], '\0');
}

TEST_F(ProfileTest, SectionListing) {
    WriteText(Root() / "LTypeCfg.INI", "[Types]\n; note\nDASHED=1\nDOT = 2\n");
    char buf[64];
    const std::uint32_t n = win::GetPrivateProfileSection("types", buf, sizeof buf, "ltypecfg.ini");
    // Entries come back tidied: the comment is left out and "DOT = 2" loses the blanks around its
    // '='.
    EXPECT_EQ(std::string(buf, n + 1), std::string("DASHED=1\0DOT=2\0\0", 16));
    EXPECT_EQ(ListProfileKeys(PrivateProfilePath("LTypeCfg.INI"), "TYPES"),
              (std::vector<std::string>{"DASHED", "DOT"}));
}

TEST_F(ProfileTest, WritesKeepCommentsAndOtherSections) {
    WriteText(Root() / "win.ini", kWinIni);
    ASSERT_TRUE(win::WriteProfileString("MORVALEN", "units", "2"));
    ASSERT_TRUE(win::WriteProfileString("Morvalen", "CurrentFile", "c:\\parts\\a.prt"));
    ASSERT_TRUE(win::WriteProfileString("NewSection", "Key", "v"));
    const std::string text = ReadText(Root() / "win.ini");
    // The changed line keeps the file's spelling of the key, UNITS, but loses the blanks around
    // '='. A new key goes after the last entry of its section, ahead of the blank line, and a new
    // section goes to the end behind a blank line of its own.
    EXPECT_EQ(text,
              "; user settings\n"
              "[Morvalen]\n"
              "TMP=C:\\KORVEN3D\\TMP\\\n"
              "UNITS=2\n"
              "; tolerances below\n"
              "CoordTolerance=0.001\n"
              "Quoted=\"  padded  \"\n"
              "Empty=\n"
              "CurrentFile=c:\\parts\\a.prt\n"
              "\n"
              "[colors]\n"
              "Window=255 255 255\n"
              "\n"
              "[NewSection]\n"
              "Key=v\n");
    EXPECT_EQ(win::GetProfileString("morvalen", "currentfile", ""), "c:\\parts\\a.prt");
}

TEST_F(ProfileTest, DeletingKeysAndSections) {
    WriteText(Root() / "win.ini", kWinIni);
    // A null value deletes the key; a null key, as in the next call, deletes the whole section.
    ASSERT_TRUE(win::WriteProfileString("Morvalen", "Quoted", nullptr));
    ASSERT_TRUE(win::WriteProfileString("colors", nullptr, nullptr));
    EXPECT_EQ(win::GetProfileString("Morvalen", "Quoted", "gone"), "gone");
    EXPECT_EQ(ListProfileSections(WinIniPath()), (std::vector<std::string>{"Morvalen"}));
    EXPECT_EQ(win::GetProfileString("Morvalen", "TMP", ""), "C:\\KORVEN3D\\TMP\\");
    // Deleting from a missing file creates nothing.
    EXPECT_TRUE(win::WritePrivateProfileString("S", "K", nullptr, "absent.ini"));
    EXPECT_FALSE(fs::exists(Root() / "absent.ini"));
}

TEST_F(ProfileTest, CrLfFilesAreReadAndStayCrLf) {
    WriteText(Root() / "win.ini", "[Morvalen]\r\nUNITS=1\r\n; c\r\n");
    EXPECT_EQ(win::GetProfileString("Morvalen", "UNITS", ""), "1");
    ASSERT_TRUE(win::WriteProfileString("Morvalen", "TMP", "x"));
    // The new key goes straight after the last key, before the trailing comment, and takes the
    // line ending the file already uses.
    EXPECT_EQ(ReadText(Root() / "win.ini"), "[Morvalen]\r\nUNITS=1\r\nTMP=x\r\n; c\r\n");
}

TEST_F(ProfileTest, FilesWithoutFinalNewlineOrWithBom) {
    WriteText(Root() / "a.ini", "[s]\nk=1");
    ASSERT_TRUE(win::WritePrivateProfileString("s", "k", "2", "a.ini"));
    EXPECT_EQ(ReadText(Root() / "a.ini"), "[s]\nk=2");  // changed in place, nothing added
    ASSERT_TRUE(win::WritePrivateProfileString("s", "j", "3", "a.ini"));
    // Adding a line first has to end the unfinished "k=2"; without that the two entries would run
    // together.
    EXPECT_EQ(ReadText(Root() / "a.ini"), "[s]\nk=2\nj=3\n");

    // The byte order mark stands before the '[', so it must be skipped for the header to be
    // recognised, and an edit has to put it back.
    WriteText(Root() / "bom.ini", "\xEF\xBB\xBF[Morvalen]\nUNITS=1\n");
    EXPECT_EQ(win::GetPrivateProfileInt("Morvalen", "UNITS", 0, "bom.ini"), 1);
    ASSERT_TRUE(win::WritePrivateProfileString("Morvalen", "UNITS", "2", "bom.ini"));
    EXPECT_EQ(ReadText(Root() / "bom.ini"), "\xEF\xBB\xBF[Morvalen]\nUNITS=2\n");
}

// A file cut off inside its last line: a section header without ']' or a key
// without '=' (and no line end) is no setting and is said to be cut; a value
// line without a line end is whole. An edit writes the file whole again.
TEST_F(ProfileTest, LastLineCutInsideAHeaderOrKeyIsReadAsNothing) {
    const struct {
        const char* text;
        const char* cut;
        std::vector<std::string> sections;
    } cases[] = {
        {"[s]\nk=1\n[Pref", "[Pref", {"s"}},
        {"[s]\nk=1\nThick", "Thick", {"s"}},
        {"[s]\r\nk=1\r\n[t]\r\nTurret_A/3", "Turret_A/3", {"s", "t"}},
        {"[s]\nk=1", "", {"s"}},
        {"[s]\nk=", "", {"s"}},
        {"[s]\nk=1\n[t]", "", {"s", "t"}},
        {"[s]\nk=1\n; a comment", "", {"s"}},
        {"[s]\nk=1\n[Pref\n", "", {"s", "Pref"}},  // a whole line: read as before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto file = Root() / "cut.ini";
        WriteText(file, c.text);
        EXPECT_EQ(plat::ProfileCutLine(file), c.cut);
        EXPECT_EQ(plat::ListProfileSections(file), c.sections);
        // In the "k=" case the key exists with an empty value, so the result is an empty string
        // and not "none".
        EXPECT_EQ(win::GetPrivateProfileString("s", "k", "none", file.string()),
                  std::string(c.text).find("k=1") != std::string::npos ? "1" : "");
        // The last section is the one a cut line would have fallen into, so its keys are searched
        // for the fragment.
        std::vector<std::string> keys = plat::ListProfileKeys(file, c.sections.back());
        for (const std::string& k : keys) EXPECT_NE(k, c.cut);
    }
    WriteText(Root() / "cut.ini", "[s]\nk=1\nThick");
    char entries[64];
    const std::uint32_t n = win::GetPrivateProfileSection("s", entries, sizeof entries, (Root() / "cut.ini").string().c_str());
    EXPECT_EQ(std::string(entries, n), std::string("k=1\0", 4)) << "the cut line is no entry";
    ASSERT_TRUE(win::WritePrivateProfileString("s", "j", "2", (Root() / "cut.ini").string().c_str()));
    // The edit drops the fragment "Thick", adds the new key and ends the last line.
    EXPECT_EQ(ReadText(Root() / "cut.ini"), "[s]\nk=1\nj=2\n");
    EXPECT_EQ(plat::ProfileCutLine(Root() / "cut.ini"), "");
}

TEST_F(ProfileTest, NewFilesUseLfAndTheirFolderIsMade) {
    ASSERT_TRUE(win::WritePrivateProfileString("NestConfig", "Grid", "5", "c:\\cfg\\LayoutAid.ini"));
    EXPECT_EQ(ReadText(Root() / "c" / "cfg" / "LayoutAid.ini"), "[NestConfig]\nGrid=5\n");
    // Drive, folder, file, section and key are all spelt differently from the write above and
    // still have to match.
    EXPECT_EQ(win::GetPrivateProfileInt("nestconfig", "GRID", 0, "C:/CFG/layoutaid.INI"), 5);
}

TEST_F(ProfileTest, IntegersFollowTheConversionRules) {
    WriteText(Root() / "p.ini", "[s]\na=-42\nb=+7\nc=12abc\nd=abc\ne=\"15\"\n");
    // Leading digits count and the rest is ignored, so "12abc" gives 12. Text without digits gives
    // 0, and only a missing key gives the default 99. Quotes are removed before converting, so
    // "15" in quotes gives 15.
    const struct {
        const char* key;
        int want;
    } cases[] = {{"a", -42}, {"b", 7}, {"c", 12}, {"d", 0}, {"e", 15}, {"missing", 99}};
    for (const auto& c : cases) EXPECT_EQ(win::GetPrivateProfileInt("s", c.key, 99, "p.ini"), c.want) << c.key;
}

TEST_F(ProfileTest, WritesThatWouldBreakOtherLinesAreRefused) {
    WriteText(Root() / "win.ini", kWinIni);
    const std::string before = ReadText(Root() / "win.ini");
    // Written as it stands, this value would add a second [colors] section. The next two calls
    // have a '=' in the key and a ']' in the section name, which would be read back as something
    // else.
    EXPECT_FALSE(win::WriteProfileString("Morvalen", "TMP", "x\n[colors]\nWindow=0"));
    EXPECT_FALSE(win::WriteProfileString("Morvalen", "A=B", "x"));
    EXPECT_FALSE(win::WriteProfileString("Mor]valen", "A", "x"));
    EXPECT_FALSE(win::WriteProfileString(nullptr, "A", "x"));
    EXPECT_EQ(ReadText(Root() / "win.ini"), before);
}

// Parent and child each add 40 keys of their own to one section. An edit rewrites a file that the
// other process may have just changed, so a write based on an old copy would drop the other's key
// and leave fewer than 80.
TEST_F(ProfileTest, TwoProcessesWritingAtOnceLoseNothing) {
    WriteText(Root() / "shared.ini", "; keep me\n[s]\n");
    constexpr int kKeys = 40;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    const char* who = child == 0 ? "child" : "parent";
    bool ok = true;
    for (int i = 0; i < kKeys; ++i) {
        const std::string key = std::string(who) + std::to_string(i);
        // The call stands before "&& ok" so that the remaining keys are still written after one
        // failure.
        ok = win::WritePrivateProfileString("s", key.c_str(), "1", "shared.ini") && ok;
    }
    // The child leaves here with its result as exit status; returning would run the rest of the
    // test and the fixture's teardown a second time.
    if (child == 0) ::_exit(ok ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ListProfileKeys(PrivateProfilePath("shared.ini"), "s").size(), 2u * kKeys);
    // Searching backwards from position 0 can match only at the very start, so the comment must
    // still be the first line.
    EXPECT_EQ(ReadText(Root() / "shared.ini").rfind("; keep me\n", 0), 0u);
}

}  // namespace
}  // namespace plat
