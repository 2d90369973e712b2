// The DOM wrapper over pugixml.
#include "platform/xml/XmlDom.h"

#include <pugixml.hpp>

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/core/Paths.h"

namespace plat::xml {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trimmed(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b])) ++b;
    while (e > b && IsSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

// The text of every text node below `node`, in document order. Walked
// without recursion: how deep a document nests must not decide whether its
// text can be read.
void AppendText(const pugi::xml_node& node, std::string& out) {
    pugi::xml_node child = node.first_child();
    while (child) {
        switch (child.type()) {
            case pugi::node_pcdata:
            case pugi::node_cdata: out += child.value(); break;
            case pugi::node_element:
                if (child.first_child()) {
                    child = child.first_child();
                    continue;
                }
                break;
            default: break;
        }
        // The next node after `child`: its sibling, or that of the nearest
        // ancestor below `node` that has one.
        while (child != node && !child.next_sibling()) child = child.parent();
        if (child == node) break;
        child = child.next_sibling();
    }
}

// The first element nested deeper than `limit`, or null.
pugi::xml_node TooDeep(const pugi::xml_node& root, int limit) {
    pugi::xml_node n = root;
    int depth = 0;
    while (n) {
        if (n.type() == pugi::node_element && depth > limit) return n;
        if (n.first_child()) {
            n = n.first_child();
            ++depth;
            continue;
        }
        while (n && n != root && !n.next_sibling()) {
            n = n.parent();
            --depth;
        }
        if (!n || n == root) break;
        n = n.next_sibling();
    }
    return {};
}

// Line and column (both from 1) of a byte offset into the text.
void Position(const std::string& text, std::ptrdiff_t offset, long& line, long& column) {
    line = 1;
    column = 1;
    const auto end = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, offset));
    for (std::size_t i = 0; i < end && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

}  // namespace

NodeType Node::GetNodeType() const {
    switch (pugi::xml_node(m_node).type()) {
        case pugi::node_element: return NodeType::Element;
        case pugi::node_pcdata: return NodeType::Text;
        case pugi::node_cdata: return NodeType::CData;
        case pugi::node_pi:
        case pugi::node_declaration: return NodeType::ProcessingInstruction;
        case pugi::node_comment: return NodeType::Comment;
        case pugi::node_document: return NodeType::Document;
        case pugi::node_doctype: return NodeType::DocumentType;
        default: return NodeType::Invalid;
    }
}

std::string Node::GetNodeName() const {
    const pugi::xml_node node(m_node);
    switch (node.type()) {
        case pugi::node_element:
        case pugi::node_pi:
        case pugi::node_declaration: return node.name();
        case pugi::node_pcdata: return "#text";
        case pugi::node_cdata: return "#cdata-section";
        case pugi::node_comment: return "#comment";
        case pugi::node_document: return "#document";
        case pugi::node_doctype: return node.value();
        default: return {};
    }
}

std::string Node::GetNodeTypedValue() const {
    const pugi::xml_node node(m_node);
    switch (node.type()) {
        case pugi::node_element:
        case pugi::node_document: {
            std::string text;
            AppendText(node, text);
            return Trimmed(text);
        }
        case pugi::node_pcdata:
        case pugi::node_cdata:
        case pugi::node_comment:
        case pugi::node_pi: return node.value();
        default: return {};
    }
}

NodeList Node::GetChildNodes() const {
    std::vector<pugi::xml_node_struct*> children;
    for (pugi::xml_node child = pugi::xml_node(m_node).first_child(); child; child = child.next_sibling()) {
        children.push_back(child.internal_object());
    }
    return NodeList(std::move(children));
}

bool Node::GetAttribute(std::string_view name, std::string& value) const {
    const pugi::xml_node node(m_node);
    if (node.type() != pugi::node_element) return false;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (name == a.name()) {
            value = a.value();
            return true;
        }
    }
    return false;
}

Node NodeList::GetItem(long index) const {
    if (index < 0 || index >= GetLength()) return Node();
    return Node(m_nodes[static_cast<std::size_t>(index)]);
}

Document::Document() : m_document(std::make_unique<pugi::xml_document>()) {}
Document::~Document() = default;

bool Document::Load(std::string_view path) {
    m_document->reset();
    m_loaded = false;
    m_error.clear();
    const std::filesystem::path mapped = plat::MapPath(path);
    std::string shown(path);
    if (mapped.string() != shown) shown += " (" + mapped.string() + ")";

    std::ifstream in(mapped, std::ios::binary);
    if (path.empty() || !in) {
        m_error = shown + ": cannot open the file";
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        m_error = shown + ": cannot read the file";
        return false;
    }
    // Comments and instructions are kept as nodes, as a DOM shows them;
    // white-space-only text between elements is dropped.
    const unsigned options = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                             pugi::parse_doctype;
    const pugi::xml_parse_result result =
        m_document->load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
    if (!result) {
        long line, column;
        Position(bytes, result.offset, line, column);
        std::ostringstream message;
        message << shown << ": not well-formed XML at line " << line << ", column " << column << ": "
                << result.description();
        m_error = message.str();
        m_document->reset();
        return false;
    }
    if (const pugi::xml_node deep = TooDeep(*m_document, kMaxDepth)) {
        long line, column;
        Position(bytes, deep.offset_debug(), line, column);
        std::ostringstream message;
        message << shown << ": elements nested deeper than " << kMaxDepth << " at line " << line << ", column "
                << column;
        m_error = message.str();
        m_document->reset();
        return false;
    }
    if (!m_document->document_element()) {
        m_error = shown + ": the document has no root element";
        m_document->reset();
        return false;
    }
    m_loaded = true;
    return true;
}

Node Document::GetDocumentElement() const {
    return m_loaded ? Node(m_document->document_element().internal_object()) : Node();
}

}  // namespace plat::xml
