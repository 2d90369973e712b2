// The DOM over pugixml: loading by Windows or POSIX path, node kinds and
// names, typed values, attributes, child lists, and load errors that name
// the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/tests/TempRoot.h"
#include "platform/xml/XmlDom.h"

namespace {

using plat::xml::Document;
using plat::xml::Node;
using plat::xml::NodeType;

// Each test writes its own files below the fixture's root and loads them from there.
class XmlDom : public plat::test::TempRoot {
protected:
    // Returns the full path as a string, ready for Load and for comparing with the start of an
    // error message.
    std::string Write(const std::string& relative, const std::string& text) {
        const auto path = Root() / relative;
        WriteText(path, text);
        return path.string();
    }
};

TEST_F(XmlDom, NodesInDocumentOrderWithTheirKindsAndNames) {
    const std::string path = Write("a.xml",
                                   "<?xml version=\"1.0\"?>\n"
                                   "<Root Kind=\"x\" kind=\"y\">\n"
                                   "  <!-- note -->\n"
                                   "  <First>  one <b>two</b> <![CDATA[<three>]]>  </First>\n"
                                   "  <?target data?>\n"
                                   "  <Empty/>\n"
                                   "</Root>\n");
    Document doc;
    ASSERT_TRUE(doc.Load(path)) << doc.GetError();
    Node root = doc.GetDocumentElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(root.GetNodeName(), "Root");
    std::string value;
    ASSERT_TRUE(root.GetAttribute("Kind", value));
    EXPECT_EQ(value, "x");
    ASSERT_TRUE(root.GetAttribute("kind", value));
    EXPECT_EQ(value, "y") << "attribute names are case-sensitive";
    EXPECT_FALSE(root.GetAttribute("KIND", value));

    const auto children = root.GetChildNodes();
    // Comment, First, instruction and Empty: the line breaks and indents between them are
    // white-space-only text and make no nodes.
    ASSERT_EQ(children.GetLength(), 4);
    EXPECT_EQ(children.GetItem(0).GetNodeType(), NodeType::Comment);
    EXPECT_EQ(children.GetItem(0).GetNodeName(), "#comment");
    // The blanks around the word stay, because only the joined text of elements and documents is
    // trimmed.
    EXPECT_EQ(children.GetItem(0).GetNodeTypedValue(), " note ");
    Node first = children.GetItem(1);
    EXPECT_TRUE(first.IsElement());
    // The blank between </b> and the CDATA section is a white-space-only node: dropped.
    EXPECT_EQ(first.GetNodeTypedValue(), "one two<three>") << "descendant text joined, outer blanks dropped";
    EXPECT_EQ(first.GetChildNodes().GetItem(0).GetNodeType(), NodeType::Text);
    EXPECT_EQ(first.GetChildNodes().GetItem(0).GetNodeName(), "#text");
    // Index 2 follows from the dropped blank: the text is 0, the element b is 1 and the CDATA
    // section comes next.
    EXPECT_EQ(first.GetChildNodes().GetItem(2).GetNodeType(), NodeType::CData);
    EXPECT_EQ(children.GetItem(2).GetNodeType(), NodeType::ProcessingInstruction);
    EXPECT_EQ(children.GetItem(2).GetNodeName(), "target");
    EXPECT_EQ(children.GetItem(3).GetNodeTypedValue(), "");
    EXPECT_FALSE(children.GetItem(4)) << "outside the list: a null node";
    EXPECT_FALSE(children.GetItem(-1));
    EXPECT_FALSE(children.GetItem(0).GetAttribute("Kind", value)) << "only elements have attributes";
}

TEST_F(XmlDom, WindowsPathsAreMappedAndUtf16IsConverted) {
    // "<R a=\"é\"/>" in UTF-16 LE with its byte order mark.
    std::string bytes = "\xFF\xFE";
    // Low byte first: U+00E9 becomes E9 00. The mark in front tells the parser the byte order, as
    // there is no declaration to go by.
    for (char16_t c : std::u16string(u"<R a=\"\u00e9\">\u00e9t\u00e9</R>")) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    Write("c/Specs/Wide.xml", bytes);
    Document doc;
    // The file was written as c/Specs/Wide.xml below the root. Drive letter, backslashes and
    // different case must all be resolved by the mapping for this to load.
    ASSERT_TRUE(doc.Load("C:\\specs\\wide.XML")) << doc.GetError();
    std::string value;
    ASSERT_TRUE(doc.GetDocumentElement().GetAttribute("a", value));
    // U+00E9 is the two bytes C3 A9 in UTF-8, whatever encoding the file had.
    EXPECT_EQ(value, "\xC3\xA9");
    EXPECT_EQ(doc.GetDocumentElement().GetNodeTypedValue(), "\xC3\xA9t\xC3\xA9");
}

TEST_F(XmlDom, LoadErrorsNameTheFile) {
    Document doc;
    const std::string bad = Write("bad.xml", "<Root>\n  <A>\n</Root>\n");
    EXPECT_FALSE(doc.Load(bad));
    EXPECT_EQ(doc.GetError().rfind(bad + ": not well-formed XML at line 3", 0), 0u) << doc.GetError();
    EXPECT_FALSE(doc.GetDocumentElement());

    const std::string empty = Write("empty.xml", "<!-- nothing -->\n");
    EXPECT_FALSE(doc.Load(empty));
    // Only the file name is asked for, so the test does not depend on which check refuses a
    // document without elements.
    EXPECT_NE(doc.GetError().find(empty), std::string::npos) << doc.GetError();

    EXPECT_FALSE(doc.Load("c:\\absent\\spec.xml"));
    // The path must appear as the caller wrote it, even though a mapped one is what gets opened.
    EXPECT_NE(doc.GetError().find("c:\\absent\\spec.xml"), std::string::npos) << doc.GetError();
    EXPECT_NE(doc.GetError().find("cannot open"), std::string::npos) << doc.GetError();

    // A document has one root element: a second one is refused, where it stands.
    EXPECT_FALSE(doc.Load(Write("fragment.xml", "<A/>\n<B/>")));
    EXPECT_NE(doc.GetError().find("not well-formed XML at line 2"), std::string::npos) << doc.GetError();
    EXPECT_NE(doc.GetError().find("a second root element"), std::string::npos) << doc.GetError();
    // The counterpart of the case above: a declaration and comments around the single element are
    // not further roots.
    EXPECT_TRUE(doc.Load(Write("framed.xml", "<?xml version=\"1.0\"?>\n<!-- c -->\n<A/>\n<!-- d -->\n")));

    // A folder of that name: refused with a message, not an exception of the read.
    const auto folder = Root() / "folder.xml";
    std::filesystem::create_directories(folder);
    EXPECT_FALSE(doc.Load(folder.string()));
    EXPECT_NE(doc.GetError().find("a folder, not a file"), std::string::npos) << doc.GetError();

    EXPECT_FALSE(doc.Load(""));
    ASSERT_TRUE(doc.Load(Write("ok.xml", "<Ok/>"))) << "a document loads again after a failure";
    EXPECT_EQ(doc.GetDocumentElement().GetNodeName(), "Ok");
}

TEST_F(XmlDom, NestingIsBoundedAndTextIsReadWithoutRecursion) {
    // V is level 1 and the loop adds depth - 1 elements inside it, so nested(256) ends exactly on
    // the limit.
    auto nested = [](int depth) {
        std::string text = "<V>\n";
        for (int i = 1; i < depth; ++i) text += "<a>";
        text += "x";
        for (int i = 1; i < depth; ++i) text += "</a>";
        return text + "</V>";
    };
    Document doc;
    ASSERT_TRUE(doc.Load(Write("deep-ok.xml", nested(Document::kMaxDepth)))) << doc.GetError();
    EXPECT_EQ(doc.GetDocumentElement().GetNodeTypedValue(), "x");
    // 40,000 levels once overflowed the stack while the text was read.
    const std::string deep = Write("deep.xml", nested(40000));
    EXPECT_FALSE(doc.Load(deep));
    // V is level 1, so the 256th inner element is the first at level 257. The 255 before it take 3
    // characters each, 765 in all, which puts its bracket in column 766 and its name, where the
    // offset points, in 767.
    EXPECT_EQ(doc.GetError(), deep + ": elements nested deeper than 256 at line 2, column 767") << doc.GetError();
    EXPECT_FALSE(doc.GetDocumentElement());
    // Covers the ways the text walk moves on: into a child, past the empty d, and from the end of
    // b up to its sibling e. A wrong climb would lose or repeat letters.
    ASSERT_TRUE(doc.Load(Write("mixed.xml", "<R>a<b>b<c>c</c><d/>d</b><e>e</e>f</R>")));
    EXPECT_EQ(doc.GetDocumentElement().GetNodeTypedValue(), "abcdef");
}

}  // namespace
