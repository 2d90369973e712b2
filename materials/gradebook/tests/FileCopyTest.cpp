// Type folders and file copies: the first three lines are replaced, the
// body is copied byte for byte, a copy onto itself keeps its body.
#include <gtest/gtest.h>

#include <string>

#include "materials/gradebook/Material.h"
#include "materials/gradebook/tests/Fixture.h"

namespace {

namespace fs = std::filesystem;
using gbtest::ReadFile;
using gbtest::WriteFile;

// Checks copying and editing of material files by building the expected bytes and comparing whole
// files. Header gives the three lines the code under test writes, and BodyOf gives what must
// survive from the source; joined, they are the expected copy. The fixture lays out one type,
// SS-1, with a file for each of five kinds, and the tests create, overwrite or edit from there.
std::string Header(const std::string& type, const std::string& strength) {
    return "(DEFINE ((TYPE MATERIAL_V1.0 )\r\n\t(MATERIAL_TYPE \"" + type + "\")\r\n\t(TENSILE_STRENGTH " + strength +
           ")\r\n";
}

// Cuts after the third line feed, so the text must hold at least three.
std::string BodyOf(const std::string& file) {
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) at = file.find('\n', at) + 1;
    return file.substr(at);
}

class FileCopy : public gbtest::RootFixture {
protected:
    void SetUp() override {
        RootFixture::SetUp();
        // The kind's name goes into the last cell of the first row, so the five bodies differ and
        // a copy taken from the wrong kind is noticed.
        for (const char* kind : {"Air", "Coining", "RR", "FR", "Hemming"})
            WriteFile(FelPath("SS-1", kind),
                      gbtest::Fel("SS-1", "60.0000", {8, 10}, {std::string("90 1.0 1.6 ") + kind, "", "120 2.0 1 2"}));
    }
    Material m_;
};

TEST_F(FileCopy, CreateNewFileCopiesEveryKindWithTheNewHeader) {
    // A writable array, because CreateNewFile takes a char* and not a const one.
    char name[] = "XYZ";
    // The strength is written as a whole number, rounded to the nearest: 41.7 becomes 42 here and
    // 41.2 becomes 41 in the second call.
    EXPECT_EQ(m_.CreateNewFile("SS-1", name, 41.7), 1);
    for (const char* kind : {"Air", "Coining", "RR", "FR", "Hemming"}) {
        const std::string source = ReadFile(FelPath("SS-1", kind));
        const std::string copy = ReadFile(FelPath("XYZ", kind));
        EXPECT_EQ(copy, Header("XYZ", "42") + BodyOf(source)) << kind;
    }
    // Folders that exist already are reused and the files overwritten.
    EXPECT_EQ(m_.CreateNewFile("SS-1", name, 41.2), 1);
    EXPECT_EQ(ReadFile(FelPath("XYZ", "Air")).substr(0, Header("XYZ", "41").size()), Header("XYZ", "41"));
}

TEST_F(FileCopy, SameFileCopyKeepsTheBody) {
    const std::string before = ReadFile(FelPath("SS-1", "Air"));
    char name[] = "SS-1";
    // Source and target are the same path, so the body has to be read before the file is emptied
    // for writing.
    EXPECT_EQ(m_.CreateNewFile("SS-1", name, 70), 1);
    EXPECT_EQ(ReadFile(FelPath("SS-1", "Air")), Header("SS-1", "70") + BodyOf(before));
}

TEST_F(FileCopy, HeaderLinesAreCountedNotRead) {
    const fs::path src = app_ / "src.fel", dst = app_ / "dst.fel";
    struct Case {
        const char* what;
        std::string source, expected;
    };
    // Three lines are dropped whatever they hold. With the header on one line, x and y go with it
    // and z remains; with two lines nothing remains and the copy is the header alone. The new
    // header has CRLF ends even above an LF body.
    const Case cases[] = {
        {"two lines only", "a\r\nb", Header("T", "5")},
        {"header on one line", "(DEFINE ((TYPE MATERIAL_V1.0 ) (MATERIAL_TYPE \"A\") (TENSILE_STRENGTH 9))\r\nx\r\ny\r\nz",
         Header("T", "5") + "z"},
        {"LF lines stay LF", "1\n2\n3\nbody\nend", Header("T", "5") + "body\nend"},
    };
    for (const Case& c : cases) {
        WriteFile(src, c.source);
        char type[] = "T";
        m_.copyfile(src.string(), dst.string(), type, 5.0);
        EXPECT_EQ(ReadFile(dst), c.expected) << c.what;
    }
    // A missing source writes nothing.
    fs::remove(dst);
    char type[] = "T";
    m_.copyfile((app_ / "none.fel").string(), dst.string(), type, 5.0);
    EXPECT_FALSE(fs::exists(dst));
}

TEST_F(FileCopy, EditRewritesTheHeadersOfEveryKind) {
    // Removed so that the edit meets a type with one kind missing.
    fs::remove(FelPath("SS-1", "FR"));
    const std::string body = BodyOf(ReadFile(FelPath("SS-1", "RR")));
    m_.EditMaterailFile("SS-1", 45.4);
    EXPECT_EQ(ReadFile(FelPath("SS-1", "RR")), Header("SS-1", "45") + body);
    EXPECT_FALSE(fs::exists(FelPath("SS-1", "FR")));  // a missing kind is not made
    // The edit must leave no temporary file behind.
    EXPECT_FALSE(fs::exists(app_ / "MaterialType" / "SS-1temp.txt"));
}

TEST_F(FileCopy, NamesThatAreNoFolderNamesMakeNothing) {
    // Path separators, a colon, a quote, ".." and the empty name are refused with 0 before a
    // folder is made.
    for (const char* bad : {"../up", "a\\b", "x:y", "..", "", "q\"t"}) {
        std::string n = bad;
        EXPECT_EQ(m_.CreateNewFile("SS-1", n.data(), 40), 0) << bad;
    }
    char good[] = "NEW";
    // The source name is held to the same rule as the new one.
    EXPECT_EQ(m_.CreateNewFile("../SS-1", good, 40), 0);
    EXPECT_FALSE(fs::exists(app_ / "up"));
    EXPECT_FALSE(fs::exists(app_ / "MaterialType" / "NEW"));
}

}  // namespace
