// XmlHelper: builders, converters, the 1252 texts and schema validation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lib/xmlhelper/XmlHelper.h"

using namespace xmlhelper;

namespace {

// The process id keeps test processes running at the same time from sharing a file.
std::filesystem::path Temp(const char* name) {
    return std::filesystem::temp_directory_path() / (std::string("xmlhelper-") + std::to_string(::getpid()) + name);
}

TEST(XmlHelper, BuildersRefuseEmptyNamesAndValues) {
    XmlDocument doc;
    XmlNode root;
    EXPECT_EQ(XmlCreateRoot(doc, "", root), 1);
    EXPECT_TRUE(doc.GetDocumentElement().IsNull());
    // The builders append in call order, so the declaration has to be added before the root.
    EXPECT_EQ(XmlAddDeclaration(doc), 0);
    ASSERT_EQ(XmlCreateRoot(doc, "Turret", root), 0);
    EXPECT_EQ(XmlCreateRoot(doc, "Second", root), 1);  // one root only
    XmlNode child;
    EXPECT_EQ(XmlAppendElement(doc, XmlNode(), "Station", child), 1);
    EXPECT_EQ(XmlAppendElement(doc, root, "", child), 1);
    ASSERT_EQ(XmlAppendElement(doc, root, "Station", child), 0);
    EXPECT_EQ(XmlSetAttribute(doc, child, "id", ""), 1);
    EXPECT_EQ(XmlSetAttribute(doc, child, "", "3"), 1);
    EXPECT_EQ(XmlSetText(doc, child, ""), 1);
    // The text of the whole document is compared, which shows that the refused call changed
    // nothing anywhere in it.
    const std::string before = doc.ToString();
    EXPECT_EQ(XmlSetText(doc, XmlNode(), "x"), 1);
    EXPECT_EQ(doc.ToString(), before);

    // Starts as true so that the first SetAttribute must clear it, there being no earlier value to
    // replace.
    bool had = true;
    XmlAttribute old;
    ASSERT_EQ(XmlSetAttribute(doc, child, "id", "3", &old, &had), 0);
    EXPECT_FALSE(had);
    ASSERT_EQ(XmlSetAttribute(doc, child, "id", "12ab", &old, &had), 0);
    EXPECT_TRUE(had);
    EXPECT_EQ(old.value, "3");
    int v = -1;
    EXPECT_TRUE(XmlGetIntAttribute(child, "id", &v));
    // Parsing stops at the first non-digit, so "12ab" reads as 12.
    EXPECT_EQ(v, 12);
    v = -1;
    EXPECT_FALSE(XmlGetIntAttribute(child, "ID", &v));  // names are case-sensitive
    EXPECT_EQ(v, -1);
    EXPECT_FALSE(XmlGetIntAttribute(child, "id", nullptr));
}

// A flag byte of 0x80 written as a character comes back after save and load.
TEST(XmlHelper, AnsiTextsSurviveSaveAndLoad) {
    XmlDocument doc;
    XmlAddDeclaration(doc);
    XmlNode root, flag;
    ASSERT_EQ(XmlCreateRoot(doc, "Turret", root), 0);
    ASSERT_EQ(XmlAppendElement(doc, root, "Flag", flag), 0);
    // Byte 0x80 becomes U+20AC, three bytes in the file, and has to come back as the single byte
    // 0x80.
    ASSERT_EQ(XmlSetText(doc, flag, XmlCharToText(static_cast<char>(0x80))), 0);
    // The text takes both conversion paths: E9 keeps its value as a code point, while 93 and 94 go
    // through the table to U+201C and U+201D.
    ASSERT_EQ(XmlSetAttribute(doc, root, "name", AnsiToUtf8("Caf\xE9 \x93x\x94")), 0);
    const auto path = Temp("ansi.xml");
    ASSERT_TRUE(doc.Save(path.string())) << doc.GetError();
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    XmlDocument back;
    ASSERT_TRUE(back.Load(path.string()));
    // The loaded document lives in memory, so the file can go before the checks that might end the
    // test.
    std::filesystem::remove(path);
    const XmlNode f = back.GetDocumentElement().GetChildNodes().GetItem(0);
    EXPECT_EQ(XmlTextToChar(f.GetNodeTypedValue()), static_cast<char>(0x80));
    std::string name;
    back.GetDocumentElement().GetAttribute("name", name);
    EXPECT_EQ(Utf8ToAnsi(name), "Caf\xE9 \x93x\x94");
    EXPECT_EQ(XmlTextToChar(""), 0);
}

TEST(XmlHelper, NumberTexts) {
    struct Case {
        const char* text;
        int capacity;
        std::vector<float> values;
    };
    const Case cases[] = {
        {"1.5,2,3,", 10, {1.5f, 2, 3}},
        {"1.5,2,3", 10, {1.5f, 2, 3}},
        {"1,2,3,", 2, {1, 2}},
        {"", 10, {}},
    };
    for (const Case& c : cases) {
        float out[10] = {};
        // Passed as the capacity and returned as the number stored; no case may ask for more than
        // the ten floats of out.
        int n = c.capacity;
        ASSERT_TRUE(XmlTextToFloatList(c.text, &n, out)) << c.text;
        EXPECT_EQ(std::vector<float>(out, out + n), c.values) << c.text;
    }
    int n = 3;
    EXPECT_FALSE(XmlTextToFloatList("1,", &n, nullptr));
    // A refused call must leave the capacity as it was and not set it to 0.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(XmlFloatListToText(nullptr, 0), "");
    const float tenth = 0.1f;
    // The float nearest to 0.1 is slightly larger, about 0.1000000015, and "%f" rounds that to six
    // decimals.
    EXPECT_EQ(XmlFloatListToText(&tenth, 1), "0.100000,");
    const float two[] = {1.0f, 2.5f};
    EXPECT_EQ(XmlFloatListToText(two, 2), "1.000000,2.500000,");
    EXPECT_EQ(XmlTextToInt("  -42x"), -42);
    EXPECT_EQ(XmlTextToInt("abc"), 0);
    EXPECT_FLOAT_EQ(XmlTextToFloat(" 2.25mm"), 2.25f);
    EXPECT_EQ(XmlTextToFloat("mm"), 0.0f);
    EXPECT_EQ(XmlIntToText(-7), "-7");
}

TEST(XmlHelper, ValidatesAgainstASchema) {
    const auto xsd = Temp("schema.xsd");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the validator reads it. The raw string starts with the XML declaration because
    // nothing may stand before it.
    std::ofstream(xsd) << R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="Unloader">
    <xs:complexType><xs:attribute name="arms" type="xs:int" use="required"/></xs:complexType>
  </xs:element>
</xs:schema>)";
    XmlDocument doc;
    XmlNode root;
    XmlAddDeclaration(doc);
    ASSERT_EQ(XmlCreateRoot(doc, "Unloader", root), 0);
    EXPECT_EQ(XmlValidateSchema(doc, xsd.string().c_str()), 0);  // attribute missing
    XmlSetAttribute(doc, root, "arms", "two");
    // The attribute is now present, but "two" is no xs:int, so the type is checked and not just
    // the presence.
    EXPECT_EQ(XmlValidateSchema(doc, xsd.string().c_str()), 0);
    XmlSetAttribute(doc, root, "arms", "2");
    EXPECT_EQ(XmlValidateSchema(doc, xsd.string().c_str()), 1) << doc.GetError();
    // A schema that cannot be read counts as not satisfied.
    EXPECT_EQ(XmlValidateSchema(doc, "/nonexistent/schema.xsd"), 0);
    std::filesystem::remove(xsd);
}

}  // namespace
