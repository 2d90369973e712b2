// CArchive bytes as the class library writes them, and CFile basics.
#include "platform/core/CArchive.h"

#include <cstring>

#include "platform/core/tests/TempRoot.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// Pins the bytes CArchive stores through a CFile, then loads them again, along with CFile's own
// seeking, errors and file operations. Names such as c:\a.bin map to the folder "c" under the
// temporary root, which SetUp creates once the base set-up has run. Data goes from the archive to
// its CFile and from there to disk, so a storing archive is finished before its file, and the
// tests read the disk only after both are gone. The stream carries no type tags, so loads must
// repeat the stores in the same order and widths.
class CArchiveTest : public plat::test::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        std::filesystem::create_directories(Root() / "c");
    }
};

// Copies the characters into unsigned bytes so that values above 0x7F compare correctly with the
// expected tables.
Bytes FileBytes(const std::filesystem::path& p) {
    const std::string s = plat::test::TempRoot::ReadText(p);
    return Bytes(s.begin(), s.end());
}

TEST_F(CArchiveTest, NumbersAreLittleEndianAtWindowsWidths) {
    {
        CFile f("c:\\a.bin", CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        // The braces fix each value's width, since the overload picked decides how many bytes are
        // stored. The literal goes out as a counted string, 0x02 and then its two characters, and
        // the bool takes one byte.
        ar << std::uint8_t{1} << "ab" << std::int16_t{-2} << std::uint16_t{0x0304} << std::int32_t{-3}
           << std::uint32_t{0x05060708} << 1.0 << 2.0f << true << std::int64_t{-1};
        ar.Close();
        f.Close();
    }
    const Bytes want = {0x01, 0x02, 'a', 'b', 0xFE, 0xFF, 0x04, 0x03, 0xFD, 0xFF, 0xFF, 0xFF, 0x08, 0x07, 0x06, 0x05,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x01,
                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(FileBytes(Root() / "c" / "a.bin"), want);

    CFile f("c:\\a.bin", CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    std::uint8_t a;
    CString literal;
    std::int16_t b;
    std::uint16_t c;
    std::int32_t d;
    std::uint32_t e;
    double g;
    float h;
    bool i;
    std::int64_t j;
    ar >> a >> literal >> b >> c >> d >> e >> g >> h >> i >> j;
    EXPECT_EQ(a, 1);
    EXPECT_EQ(literal, "ab");
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, 0x0304);
    EXPECT_EQ(d, -3);
    EXPECT_EQ(e, 0x05060708u);
    EXPECT_EQ(g, 1.0);
    EXPECT_EQ(h, 2.0f);
    EXPECT_TRUE(i);
    EXPECT_EQ(j, -1);
    // Running out of data throws here, unlike ByteReader, which returns zero and sets a flag.
    EXPECT_THROW(ar >> a, CArchiveException);  // nothing left
}

TEST_F(CArchiveTest, StringLengthPrefixes) {
    struct Case {
        int length;
        Bytes prefix;
    };
    // Lengths up to 254 take one byte. 0xFF announces a 16-bit length, and 0xFF 0xFFFF a 32-bit
    // one. 0xFFFE cannot be stored as a 16-bit length because that value marks wide strings, so it
    // already moves to the long form. 70000 is 0x00011170, stored as 70 11 01 00.
    const Case cases[] = {
        {0, {0x00}},
        {3, {0x03}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        const CString s(std::string(static_cast<std::size_t>(c.length), 'q'));
        {
            CFile f("c:\\s.bin", CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&f, CArchive::store);
            ar << s;
            // Only the archive is closed by hand; the CFile completes its file when the scope
            // ends, before the bytes are read back.
            ar.Close();
        }
        const Bytes bytes = FileBytes(Root() / "c" / "s.bin");
        // An ASSERT, because the next check builds an iterator prefix.size() bytes into the data
        // and would run past the end of a shorter file.
        ASSERT_EQ(bytes.size(), c.prefix.size() + static_cast<std::size_t>(c.length)) << c.length;
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.prefix.size())), c.prefix)
            << c.length;
        CFile f("c:\\s.bin", CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        CString back;
        ar >> back;
        EXPECT_EQ(back, s) << c.length;
    }
}

TEST_F(CArchiveTest, WideStringsAreReadAsUtf8) {
    // Marker 0xFF 0xFFFE, then the length and UTF-16 units.
    WriteText(Root() / "w.bin", std::string("\xFF\xFE\xFF\x02" "A\x00\xE9\x00", 8));
    CFile f((Root() / "w.bin").c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    CString s;
    ar >> s;
    // The unit 0x00E9 becomes the two bytes C3 A9, so the string holds three bytes although the
    // stored length was two.
    EXPECT_EQ(s, "A\xC3\xA9");
}

TEST_F(CArchiveTest, CorruptLengthsAreErrorsNotHugeAllocations) {
    // The prefix claims 0x7FFFFFFF characters, about 2 GB, while three follow. The length must be
    // held against the data that exists before memory is taken for it.
    WriteText(Root() / "bad.bin", std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F" "abc", 10));
    CFile f((Root() / "bad.bin").c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    CString s;
    try {
        ar >> s;
        FAIL() << "no error";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        EXPECT_NE(std::string(e.what()).find("bad.bin"), std::string::npos);
    }
}

TEST_F(CArchiveTest, ArchiveDirectionIsChecked) {
    CFile f("c:\\d.bin", CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&f, CArchive::store);
    std::int32_t v;
    // The archive was opened for storing, so a load is an error rather than a read of whatever the
    // file holds.
    EXPECT_THROW(ar >> v, CArchiveException);
}

TEST_F(CArchiveTest, TextLines) {
    {
        CFile f("c:\\t.txt", CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        // WriteString puts out bare text with no length prefix. ReadString later drops both kinds
        // of line end and still returns the last line, which has none.
        ar.WriteString("first\r\n");
        ar.WriteString("second\n");
        ar.WriteString("last");
    }
    CFile f("c:\\t.txt", CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    CString line;
    std::vector<std::string> lines;
    while (ar.ReadString(line)) lines.push_back(line.str());
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "last"}));
}

TEST_F(CArchiveTest, CFileSeekLengthAndErrors) {
    {
        CFile f;
        ASSERT_TRUE(f.Open("c:\\rw.bin", CFile::modeCreate | CFile::modeReadWrite));
        f.Write("0123456789", 10);
        EXPECT_EQ(f.GetLength(), 10u);
        // Seek returns the new position counted from the start: 10 - 4 = 6.
        EXPECT_EQ(f.Seek(-4, CFile::end), 6u);
        char buf[4];
        EXPECT_EQ(f.Read(buf, 4), 4u);
        EXPECT_EQ(std::string(buf, 4), "6789");
        f.SeekToBegin();
        // Writing in the middle overwrites and does not insert: "0123456789" becomes "AB23456789",
        // which SetLength then cuts to "AB234".
        f.Write("AB", 2);
        f.SetLength(5);
        EXPECT_EQ(f.GetLength(), 5u);
        EXPECT_EQ(f.GetFileName(), "rw.bin");
    }
    EXPECT_EQ(ReadText(Root() / "c" / "rw.bin"), "AB234");

    CFile f;
    CFileException e(CFileException::none, "");
    // Open reports failure through its result and fills in e, while the constructor below throws
    // for the same path.
    EXPECT_FALSE(f.Open("c:\\no\\such.bin", CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_NE(std::string(e.what()).find("such.bin"), std::string::npos);
    EXPECT_THROW(CFile("c:\\no\\such.bin", CFile::modeRead), CFileException);
    EXPECT_TRUE(CFile::Exists("C:\\RW.BIN"));
    EXPECT_TRUE(CFile::Rename("c:\\rw.bin", "c:\\moved.bin"));
    EXPECT_TRUE(CFile::Remove("c:\\moved.bin"));
    // A second removal fails, which shows that the first one really deleted the file.
    EXPECT_FALSE(CFile::Remove("c:\\moved.bin"));
}

}  // namespace
