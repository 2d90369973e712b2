// The directory file in a private folder: record bytes, short names and
// their collisions, add / look up / remove, and hostile files refused with
// the file left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "lib/geometry/VirtualDirFile.h"
#include "lib/geometry/tests/Kernel2TestSupport.h"
#include "platform/core/Ascii.h"

namespace fs = std::filesystem;

namespace {

// Reads the file in binary so that NULs and line ends come back exactly as stored. A file that
// can't be opened gives an empty string, not an error.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& p, const std::string& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << b;
}

// Builds the bytes of one record through ToBytes, so tests can write directory files without going
// through AddEntry. The explicit length in the returned string matters: the bytes contain NULs,
// and a plain C string would end at the first one.
std::string Record(const std::string& name, const std::string& file) {
    unsigned char rec[VirtualDirRecord::Size];
    VirtualDirRecord(name.c_str(), file.c_str()).ToBytes(rec);
    return std::string(reinterpret_cast<char*>(rec), sizeof rec);
}

class VirtualDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder carries the name of the running test alone, without its suite, so two tests
        // of the same name under one root would share it. Emptying it first keeps files left by an
        // earlier run from claiming short names.
        folder = k2test::Root() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        dir = (folder / "virtual.dir").string();
    }
    fs::path folder;
    std::string dir;
};

TEST(VirtualDirRecordTest, RecordBytes) {
    // A record is 34 bytes: 21 for the name and 13 for the file name, each text ended by a NUL and
    // then padded with blanks. Here that is 4 + 17 and 8 + 5. The expected strings are given
    // lengths because a literal would otherwise stop at its NUL.
    EXPECT_EQ(Record("ABC", "ABC.TAB"), std::string("ABC\0", 4) + std::string(17, ' ') + std::string("ABC.TAB\0", 8) +
                                            std::string(5, ' '));
    EXPECT_EQ(Record("", ""), std::string("\0", 1) + std::string(20, ' ') + std::string("\0", 1) + std::string(12, ' '));
    // A long name keeps its first 20 characters and its NUL.
    EXPECT_EQ(Record("abcdefghijklmnopqrstuvwxyz", "X").substr(0, 21), std::string("abcdefghijklmnopqrst\0", 21));
}

TEST(ShortNameTest, CharactersAndShortNames) {
    for (int c : {'A', 'z', '5', '!', '#', ')', '-', '@', '^', '_', '`', '{', '}', '~'}) EXPECT_EQ(IsFileNameChar(c), 1) << c;
    for (int c : {int(' '), int('.'), int('/'), int('\\'), int(':'), int('"'), int('*'), int('+'), int('|'), int('?'), 0, 200}) EXPECT_EQ(IsFileNameChar(c), 0) << c;
    // The rows cover one limit each: nine characters before the dot, nothing before the dot, two
    // dots, thirteen characters without a dot, and characters that may not stand in a file name.
    // NOEXT shows that an extension is not required.
    const struct {
        const char* text;
        int isShort;
    } table[] = {{"TABLE1.DAT", 1}, {"ABCDEFGH.TXT", 1}, {"ABCDEFGHI.TX", 0}, {".DAT", 0}, {"A.B.C", 0},
                 {"ABCDEFGHIJKLM", 0}, {"a b", 0}, {"..", 0}, {"a/b", 0}, {"c:x", 0}, {"NOEXT", 1}};
    for (const auto& row : table) EXPECT_EQ(IsShortFileName(row.text), row.isShort) << row.text;

    std::string t = " \t Steel 2mm \n";
    TrimBlanks(t);
    EXPECT_EQ(t, "Steel 2mm");
    t = "ABCDEFGHIJKLMN";
    // The dot goes in after the eighth character and four more characters are kept, which makes 13
    // in all. GenerateShortName ends with at most three after the dot, as the next test shows. A
    // text that has a dot already stays as it is.
    InsertExtensionDot(t);
    EXPECT_EQ(t, "ABCDEFGH.IJKL");
    t = "ABCD.EFGHIJ";
    InsertExtensionDot(t);
    EXPECT_EQ(t, "ABCD.EFGHIJ");
}

TEST_F(VirtualDirTest, GenerateShortNames) {
    std::string out;
    // The blanks drop out first, giving Steel2mm90deg. The first eight characters then form the
    // base and the next three the extension.
    GenerateShortName(" Steel 2mm 90deg ", out);
    EXPECT_EQ(out, "Steel2mm.90d");
    GenerateShortName("TABLE1.DAT", out);
    EXPECT_EQ(out, "TABLE1.DAT");
    // A dot-less name of 9-12 file-name characters passes the
    // short-name test and still gets the 8.3 dot.
    for (auto [name, expected] : {std::pair{"ABCDEFGHIJK", "ABCDEFGH.IJK"}, std::pair{"ABCDEFGHI", "ABCDEFGH.I"},
                                  std::pair{"ABCDEFGHIJKL", "ABCDEFGH.IJK"}, std::pair{"ABCDEFGH", "ABCDEFGH"}}) {
        GenerateShortName(name, out);
        EXPECT_EQ(out, expected) << name;
    }
    // Neither text leaves a character to build a name from, so a made-up name of eight characters
    // starting with cv is expected. The cast gives both list elements the same type, without which
    // the braced list would not compile.
    for (const char* none : {"...", static_cast<const char*>(nullptr)}) {
        GenerateShortName(none, out);
        ASSERT_EQ(out.size(), 8u);
        EXPECT_EQ(out.substr(0, 2), "cv");
        EXPECT_EQ(IsShortFileName(out), 1);
    }
}

TEST_F(VirtualDirTest, MakeUniqueFileNamePutsDigitsFromTheEnd) {
    std::ofstream(folder / "TABLE1.DAT") << "x";
    std::string name = "TABLE1.DAT";
    EXPECT_NE(MakeUniqueFileName(folder.string(), name), 0);
    EXPECT_EQ(name, "TABLE1.DA0");
    // Each stream is a temporary that closes at the end of its statement, so all ten files exist
    // before the next call. With DA0 to DA9 taken, the last character stays at 9 and the one
    // before it starts at 0, giving D09.
    for (char d = '0'; d <= '9'; ++d) std::ofstream(folder / (std::string("TABLE1.DA") + d)) << "x";
    name = "TABLE1.DAT";
    MakeUniqueFileName(folder.string(), name);
    EXPECT_EQ(name, "TABLE1.D09") << "after 9 the character before runs";
    name = "FREE.DAT";
    EXPECT_NE(MakeUniqueFileName(folder.string(), name), 0);
    EXPECT_EQ(name, "FREE.DAT");
    // Everything from index 2 on taken: a temporary name from the first two characters.
    std::ofstream(folder / "AB") << "x";
    // A two-character name has no character from index 2 on to replace. The return value 0 reports
    // this, yet the name is still filled with a free one of eight characters, so 0 does not mean
    // that there is no name.
    name = "AB";
    EXPECT_EQ(MakeUniqueFileName(folder.string(), name), 0);
    EXPECT_EQ(name.substr(0, 2), "AB");
    EXPECT_EQ(name.size(), 8u);
    EXPECT_FALSE(fs::exists(folder / name));
}

TEST_F(VirtualDirTest, AddLookUpRemoveWithCollidingShortNames) {
    VirtualDirFile d(dir.c_str());
    std::string a, b, c, again;
    ASSERT_EQ(d.AddEntry("Steel 2mm 90deg", &a), 1);
    EXPECT_EQ(a, "Steel2mm.90d");
    // Same short name, no data file written yet: the record already claims it.
    ASSERT_EQ(d.AddEntry("Steel 2mm 90deg B", &b), 1);
    EXPECT_NE(b, a);
    EXPECT_EQ(b, "Steel2mm.900");
    // A data file of that name already in the folder (any letter case) claims it too.
    std::ofstream(folder / "alu3mm.dat") << "x";
    ASSERT_EQ(d.AddEntry("ALU3MM.DAT", &c), 1);
    EXPECT_EQ(c, "ALU3MM.DA0");
    EXPECT_EQ(fs::file_size(dir), 3u * 34u);

    const std::string before = Bytes(dir);
    // A listed name is found, not refused: success with the file
    // its data lives in, and no second record.
    EXPECT_EQ(d.AddEntry("Steel 2mm 90deg B", &again), 1);
    EXPECT_EQ(again, b);
    EXPECT_EQ(Bytes(dir), before) << "a listed name changes nothing";

    std::string found;
    EXPECT_EQ(d.Lookup("Steel 2mm 90deg", &found), 1);
    EXPECT_EQ(found, a);
    EXPECT_EQ(d.Lookup("STEEL 2MM 90DEG", &found), 0) << "names compare exactly";
    EXPECT_EQ(d.Lookup("", &found), 0);

    // Listing walks the records.
    ASSERT_EQ(d.Open(), 1);
    std::string n, f;
    int records = 0;
    while (d.ReadRecord(&n, &f) == 1) ++records;
    EXPECT_EQ(records, 3);
    d.Close();

    // Remove the first of three: 68 bytes with the former second and third.
    ASSERT_EQ(d.RemoveEntry("Steel 2mm 90deg", &found), 1);
    EXPECT_EQ(found, a);
    // Later records move down by one record length and keep their order and bytes, so the file
    // equals the old content from byte 34 on.
    EXPECT_EQ(Bytes(dir), before.substr(34));
    EXPECT_EQ(d.RemoveEntry("Steel 2mm 90deg", &found), 0);
    ASSERT_EQ(d.RemoveEntry("ALU3MM.DAT", &found), 1);
    ASSERT_EQ(d.RemoveEntry("Steel 2mm 90deg B", &found), 1);
    EXPECT_FALSE(fs::exists(dir)) << "the last record takes the file with it";
}

TEST_F(VirtualDirTest, WindowsPathsMapUnderTheRoot) {
    fs::create_directories(k2test::Root() / "c" / "tables");
    // The drive letter becomes a folder below the test root and the backslashes become separators.
    // This folder is not the one SetUp empties; a record left there by an earlier run would still
    // pass, since adding a listed name succeeds and returns its file.
    VirtualDirFile d("c:\\tables\\VIRTUAL.DIR");
    std::string f;
    ASSERT_EQ(d.AddEntry("Mild steel", &f), 1);
    EXPECT_EQ(f, "Mildstee.l");
    EXPECT_TRUE(fs::exists(k2test::Root() / "c" / "tables" / "VIRTUAL.DIR"));
    EXPECT_EQ(d.Lookup("Mild steel", &f), 1);
}

TEST_F(VirtualDirTest, LongNamesAreRefusedNotCut) {
    VirtualDirFile d(dir.c_str());
    std::string f;
    ASSERT_EQ(d.AddEntry("exactly twenty chars", &f), 1);
    const std::string before = Bytes(dir);
    // This name has 21 characters, one more than the field can hold beside its NUL. The record
    // class itself cuts silently, so AddEntry has to refuse beforehand, or a different name would
    // be stored from the one the caller gave.
    EXPECT_EQ(d.AddEntry("twenty-one characters", &f), 0);
    EXPECT_NE(d.LastError().find("longer than 20"), std::string::npos) << d.LastError();
    EXPECT_EQ(Bytes(dir), before);
    EXPECT_EQ(d.Lookup("twenty-one characters", &f), 0);
    EXPECT_EQ(d.Lookup("exactly twenty chars", &f), 1);
}

TEST_F(VirtualDirTest, HostileFilesAreRefusedAndLeftAsTheyWere) {
    const std::string good = Record("good", "GOOD.DAT");
    std::string noNameNul = Record("x", "X.DAT");
    // Bytes 0 to 20 are the name field and 21 to 33 the file name field. Filling one completely
    // removes both its NUL and its padding, while the record keeps its length of 34, so only the
    // missing NUL can be the reason for the refusal.
    for (int i = 0; i < 21; ++i) noNameNul[static_cast<std::size_t>(i)] = 'n';
    std::string noFileNul = Record("x", "X.DAT");
    for (int i = 21; i < 34; ++i) noFileNul[static_cast<std::size_t>(i)] = 'F';
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"cut-off record", good + good.substr(0, 20), "whole number"},
        {"name without NUL", good + noNameNul, "name has no terminating NUL"},
        {"file name without NUL", good + noFileNul, "file name has no terminating NUL"},
        {"parent folder", good + Record("up", "../../passwd"), "not a short file name"},
        {"separator", good + Record("sep", "a/b"), "not a short file name"},
        {"drive", good + Record("drv", "c:x.dat"), "not a short file name"},
        {"empty file name", good + Record("empty", ""), "not a short file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(dir, c.bytes);
        // A new object for each case keeps an error text from an earlier case from satisfying the
        // checks.
        VirtualDirFile d(dir.c_str());
        std::string f;
        EXPECT_EQ(d.AddEntry("new one", &f), 0);
        EXPECT_NE(d.LastError().find(c.message), std::string::npos) << d.LastError();
        EXPECT_NE(d.LastError().find(dir), std::string::npos) << "the message names the file";
        // Removing is refused even though the wanted record comes before the bad one: changing the
        // file needs every record to be sound. Lookup only reads, so it may answer from the
        // records ahead of the damage.
        EXPECT_EQ(d.RemoveEntry("good", &f), 0);
        EXPECT_EQ(Bytes(dir), c.bytes);
        // The good record before the bad one is still found.
        EXPECT_EQ(d.Lookup("good", &f), 1);
        EXPECT_EQ(f, "GOOD.DAT");
    }
    WriteBytes(dir, good + Record("up", "../x"));
    VirtualDirFile d(dir.c_str());
    ASSERT_EQ(d.Open(), 1);
    std::string n, f;
    EXPECT_EQ(d.ReadRecord(&n, &f), 1);
    // The result -1 tells a bad record from the 0 that marks the end of the file, so a caller can
    // tell a damaged list from a short one.
    EXPECT_EQ(d.ReadRecord(&n, &f), -1);
    d.Close();
    std::string out;
    EXPECT_EQ(d.Lookup("up", &out), 0) << "a name behind a bad record is not handed out";
}

TEST_F(VirtualDirTest, ContradictingRecordsArePassedOverAndTheFirstStands) {
    // Written by hand or by another program: a second record of a name, a
    // file name that is an earlier one's but for case (one data file on a
    // case-insensitive folder), an empty name, a name with a control byte.
    const std::string bytes = Record("a", "A.DAT") + Record("a", "A2.DAT") + Record("b", "a.dat") +
                              Record("", "E.DAT") + Record("c\x01", "C.DAT") + Record("d", "D.DAT");
    WriteBytes(dir, bytes);
    VirtualDirFile d(dir.c_str());
    ASSERT_EQ(d.Open(), 1);
    std::string n, f;
    std::vector<std::string> listed;
    while (d.ReadRecord(&n, &f) == 1) listed.push_back(n + "=" + f);
    EXPECT_EQ(listed, (std::vector<std::string>{"a=A.DAT", "d=D.DAT"}));
    ASSERT_EQ(d.Skipped().size(), 4u);
    EXPECT_NE(d.Skipped()[0].find("record at byte 34 passed over: the name \"a\" is listed before"),
              std::string::npos) << d.Skipped()[0];
    EXPECT_NE(d.Skipped()[1].find("names the data file of an earlier record"), std::string::npos) << d.Skipped()[1];
    EXPECT_NE(d.Skipped()[2].find("the name is empty"), std::string::npos);
    EXPECT_NE(d.Skipped()[3].find("control character"), std::string::npos);
    d.Close();
    EXPECT_EQ(d.Lookup("a", &f), 1);
    EXPECT_EQ(f, "A.DAT");
    // "b" would share a's data file: it is not listed, so adding it makes a
    // record of its own; the file is kept as it was besides.
    EXPECT_EQ(d.Lookup("b", &f), 0);
    // Records that are merely passed over do not block adding, unlike the malformed ones in the
    // test before. The new record goes behind the existing bytes.
    ASSERT_EQ(d.AddEntry("b", &f), 1);
    EXPECT_NE(plat::LowerAscii(f), "a.dat");
    EXPECT_EQ(Bytes(dir).substr(0, bytes.size()), bytes);
    for (const char* bad : {"", "tab\there", "bell\x07"}) {
        EXPECT_EQ(d.AddEntry(bad, &f), 0) << bad;
        EXPECT_FALSE(d.LastError().empty()) << bad;
    }
}

TEST_F(VirtualDirTest, OpenAndTruncate) {
    VirtualDirFile missing((folder / "no" / "such" / "virtual.dir").string().c_str());
    EXPECT_EQ(missing.Open(), 0);
    // TruncateFile returns 0 for success and nonzero for failure, the reverse of what Open
    // returns.
    EXPECT_NE(TruncateFile((folder / "none").string().c_str(), 0), 0);
    WriteBytes(folder / "t.bin", std::string(100, 'x'));
    EXPECT_EQ(TruncateFile((folder / "t.bin").string().c_str(), 34), 0);
    EXPECT_EQ(fs::file_size(folder / "t.bin"), 34u);
    VirtualDirFile d(dir.c_str());
    ASSERT_EQ(d.Open(), 1);
    EXPECT_TRUE(fs::exists(dir)) << "Open creates a missing directory file";
    std::string n;
    // A new directory file has no records, so the first read reports the end at once. The file
    // name pointer may be null when only the name is wanted.
    EXPECT_EQ(d.ReadRecord(&n, nullptr), 0);
    EXPECT_EQ(d.FindRecord("x", nullptr), -1);
}

}  // namespace
