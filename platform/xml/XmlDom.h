// A small DOM in the manner of MSXML over pugixml: load a file by its
// (Windows or POSIX) path, walk child nodes by index, read node types, names,
// typed values and attributes by name. Texts are narrow UTF-8 strings.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
struct xml_node_struct;
class xml_document;
}  // namespace pugi

namespace plat::xml {

// The DOM node type numbers.
enum class NodeType {
    Invalid = 0,
    Element = 1,
    Text = 3,
    CData = 4,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    DocumentType = 10
};

class NodeList;

// A node of a loaded document; a default-made node is null. Nodes stay
// valid while their Document lives.
class Node {
public:
    Node() = default;
    explicit Node(pugi::xml_node_struct* node) : m_node(node) {}

    bool IsNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }

    NodeType GetNodeType() const;
    // The element's tag, "#text", "#cdata-section", "#comment", "#document",
    // the target of a processing instruction (the declaration is "xml").
    std::string GetNodeName() const;
    // The typed value of an untyped node: for an element the text of all its
    // descendants joined, with leading and trailing white space removed; for
    // text, comments and instructions their own text.
    std::string GetNodeTypedValue() const;
    // The children in document order, comments and instructions included.
    NodeList GetChildNodes() const;

    bool IsElement() const { return GetNodeType() == NodeType::Element; }

    // Attribute by name (names are case-sensitive): false when absent.
    bool GetAttribute(std::string_view name, std::string& value) const;

    // Writing. A new element appended as the last child (of an element, or
    // of the document when it has no root element yet); null when this node
    // cannot hold one or the name is empty or not an XML name.
    Node AppendElement(std::string_view name);
    // Sets (or replaces) an attribute of an element. False for a non-element
    // or a bad name. When an attribute of that name was there, *replaced
    // gets its old value and *hadOld true.
    bool SetAttribute(std::string_view name, std::string_view value, std::string* replaced = nullptr,
                      bool* hadOld = nullptr);
    // Replaces the children of an element by one text node.
    bool SetText(std::string_view text);

    pugi::xml_node_struct* Raw() const { return m_node; }

private:
    pugi::xml_node_struct* m_node = nullptr;
};

// The children of one node, fixed when the list was taken.
class NodeList {
public:
    NodeList() = default;
    explicit NodeList(std::vector<pugi::xml_node_struct*> nodes) : m_nodes(std::move(nodes)) {}

    long GetLength() const { return static_cast<long>(m_nodes.size()); }
    // A null node when the index lies outside 0 .. length-1.
    Node GetItem(long index) const;

private:
    std::vector<pugi::xml_node_struct*> m_nodes;
};

class Document {
public:
    Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document();

    // Elements nest at most this deep (the root is at depth 1).
    static constexpr int kMaxDepth = 256;

    // Reads and parses the file at `path` (mapped with plat::MapPath).
    // False when the file cannot be read, is not well-formed or nests
    // elements deeper than kMaxDepth; GetError then names the file, and the
    // line and column of a parse error or of the first element too deep.
    bool Load(std::string_view path);
    // The root element; null before a successful load or AppendElement.
    Node GetDocumentElement() const;
    const std::string& GetError() const { return m_error; }

    // The document node, parent of the declaration and the root element.
    Node AsNode() const;
    // Appends a processing instruction to the document; target "xml" makes
    // the declaration (data "version=... encoding=...").
    Node AppendProcessingInstruction(std::string_view target, std::string_view data);
    // Writes the document through a temporary that replaces the file when
    // complete, in the encoding its declaration names (UTF-8 unless it says
    // ISO-8859-1/Latin-1). False with GetError set on failure.
    bool Save(std::string_view path);
    // The document as the bytes Save writes.
    std::string ToString() const;
    // Validates against the XML schema file at schemaPath (no target
    // namespace), through libxml2; the network and external entities stay
    // off. False with GetError naming the first violation.
    bool ValidateSchema(std::string_view schemaPath);

private:
    std::unique_ptr<pugi::xml_document> m_document;
    bool m_loaded = false;
    std::string m_error;
};

}  // namespace plat::xml
