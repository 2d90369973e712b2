// The DOM wrapper over pugixml.
#include "platform/xml/XmlDom.h"

#include <pugixml.hpp>

#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"
#include "platform/xml/detail/SchemaCheck.h"

namespace plat::xml {
namespace {

// The most an XML file read whole may hold.
constexpr std::uint64_t kMaxXmlBytes = std::uint64_t{64} << 20;

// The four characters XML counts as white space, tested directly so that the result does not
// depend on the C locale, as std::isspace does.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// b stops at the first and e just past the last character that is not white space: " a " gives b =
// 1, e = 2 and so "a". Text of blanks alone moves b up to e and gives an empty string.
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
                // An element with children is entered, and the loop starts over on its first
                // child. For an element holding the text a, a child with the text b, then the text
                // c, the walk takes a, enters the child, takes b, climbs back and goes on to c.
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
        // The climb ended at the starting node, so its whole subtree is done. Going on to its
        // sibling would take in text from outside.
        if (child == node) break;
        child = child.next_sibling();
    }
}

// The first element nested deeper than `limit`, or null.
pugi::xml_node TooDeep(const pugi::xml_node& root, int limit) {
    pugi::xml_node n = root;
    // Depth counts the steps below root: from the document node the root element is at 1, so with
    // a limit of 256 an element at 257 is returned. Text and comments also sit one step below
    // their parent but are not themselves compared with the limit.
    int depth = 0;
    while (n) {
        if (n.type() == pugi::node_element && depth > limit) return n;
        if (n.first_child()) {
            n = n.first_child();
            ++depth;
            continue;
        }
        // Each step up takes one off the depth, so the sibling reached next is compared at the
        // depth of its own level. Without this, a long flat document would look deeper and deeper.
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
        // pugixml keeps the XML declaration as a kind of its own; here it is reported as a
        // processing instruction, which matches GetNodeName giving "xml" for it.
        case pugi::node_declaration: return NodeType::ProcessingInstruction;
        case pugi::node_comment: return NodeType::Comment;
        case pugi::node_document: return NodeType::Document;
        case pugi::node_doctype: return NodeType::DocumentType;
        // A null node lands here, so asking a default-made Node for its type is allowed and
        // IsElement is false for it.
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
            // Trimming comes after the joining, so blanks at the borders of inner elements stay
            // and only the outer ones go.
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
    // The handles are copied into the list, so children appended later do not show up in it, and
    // GetItem is a plain index instead of a walk over the siblings.
    for (pugi::xml_node child = pugi::xml_node(m_node).first_child(); child; child = child.next_sibling()) {
        children.push_back(child.internal_object());
    }
    return NodeList(std::move(children));
}

bool Node::GetAttribute(std::string_view name, std::string& value) const {
    const pugi::xml_node node(m_node);
    if (node.type() != pugi::node_element) return false;
    // The names are compared as views, so name needs no terminating null. If a name is repeated
    // the first attribute wins, and value is left as it was when none matches.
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

// Constructor and destructor stand here because the header only forward-declares
// pugi::xml_document, and unique_ptr needs the complete type to delete it.
Document::Document() : m_document(std::make_unique<pugi::xml_document>()) {}
Document::~Document() = default;

bool Document::Load(std::string_view path) {
    // The old tree goes before anything can fail, so a failed load shows no earlier content. Nodes
    // taken from this document before the call must not be used after it.
    m_document->reset();
    m_loaded = false;
    m_error.clear();
    const std::filesystem::path mapped = plat::MapPath(path);
    std::string shown(path);
    if (mapped.string() != shown) shown += " (" + mapped.string() + ")";

    std::error_code ec;
    // The error_code overload keeps a failed look at the file system from throwing; that counts as
    // "not a folder" and the later checks decide. An empty path skips this and the size check and
    // is refused at the open.
    if (!path.empty() && std::filesystem::is_directory(mapped, ec)) {
        m_error = shown + ": a folder, not a file";
        return false;
    }
    // Specifications, catalogues and inventories are small: a file past the
    // bar is refused before it is read, so it cannot take the memory.
    if (std::string why; !path.empty() && !plat::WithinReadLimit(mapped, kMaxXmlBytes, &why)) {
        m_error = why;
        return false;
    }
    std::ifstream in(mapped, std::ios::binary);
    if (path.empty() || !in) {
        m_error = shown + ": cannot open the file";
        return false;
    }
    // The stream library reports a failed read by throwing, whatever the
    // stream's exception mask says.
    std::string bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        // The exception becomes stream state, so a read that throws and one that only sets badbit
        // end in the same check.
        in.setstate(std::ios::badbit);
    }
    if (in.bad()) {
        m_error = shown + ": cannot read the file";
        return false;
    }
    // Comments and instructions are kept as nodes, as a DOM shows them;
    // white-space-only text between elements is dropped.
    const unsigned options = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                             pugi::parse_doctype;
    // load_buffer parses a copy, so bytes stays unchanged for Position below. The encoding is
    // detected from the data, and the tree holds its text as UTF-8.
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
    // The element's offset and the message have to be taken before the reset, which frees the node
    // that deep points to.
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
    // pugixml takes several top-level elements; a document has one root
    // element, as every other XML reader holds.
    int roots = 0;
    // The count passes 1 at the second element, so n is the one whose position is reported.
    // Comments, instructions and the declaration beside the root do not count.
    for (const pugi::xml_node n : m_document->children()) {
        if (n.type() == pugi::node_element) ++roots;
        if (roots > 1) {
            long line, column;
            Position(bytes, n.offset_debug(), line, column);
            std::ostringstream message;
            message << shown << ": not well-formed XML at line " << line << ", column " << column << ": "
                    << "a second root element";
            m_error = message.str();
            m_document->reset();
            return false;
        }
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
    const pugi::xml_node root = m_document->document_element();
    return root ? Node(root.internal_object()) : Node();
}

namespace {
// The first character must be a letter, an underscore, a colon or a byte from 0x80 up; digits,
// hyphens and dots may follow. So "a-1" passes and "1a" does not. Bytes of multi-byte UTF-8
// characters are accepted as they are. The casts to unsigned char matter: std::isalpha is
// undefined for negative values.
bool IsXmlName(std::string_view name) {
    if (name.empty()) return false;
    const auto start = [](unsigned char c) { return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80; };
    if (!start(static_cast<unsigned char>(name[0]))) return false;
    for (unsigned char c : name)
        if (!(start(c) || std::isdigit(c) || c == '-' || c == '.')) return false;
    return true;
}

// Picks the encoding ToString writes in. The declared name is compared in lower case, so
// "ISO-8859-1" and "Latin1" both give Latin-1; another name, or no declaration, gives UTF-8.
pugi::xml_encoding DeclaredEncoding(const pugi::xml_document& doc) {
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_declaration) continue;
        std::string enc = n.attribute("encoding").value();
        for (char& c : enc) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (enc == "iso-8859-1" || enc == "latin1" || enc == "latin-1") return pugi::encoding_latin1;
    }
    return pugi::encoding_utf8;
}

// Gathers the output in memory, since pugixml may hand it over in several pieces.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, std::size_t size) override { out.append(static_cast<const char*>(data), size); }
};
}  // namespace

Node Node::AppendElement(std::string_view name) {
    pugi::xml_node node(m_node);
    if (!node || !IsXmlName(name)) return Node();
    if (node.type() == pugi::node_document) {
        // An element already at the top refuses the new one, which keeps the single root that Load
        // also demands.
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) return Node();
    } else if (node.type() != pugi::node_element) {
        return Node();
    }
    pugi::xml_node child = node.append_child(std::string(name).c_str());
    return child ? Node(child.internal_object()) : Node();
}

bool Node::SetAttribute(std::string_view name, std::string_view value, std::string* replaced, bool* hadOld) {
    pugi::xml_node node(m_node);
    if (hadOld) *hadOld = false;
    if (node.type() != pugi::node_element || !IsXmlName(name)) return false;
    const std::string key(name);
    pugi::xml_attribute a = node.attribute(key.c_str());
    if (a) {
        // The old value is copied out before set_value below overwrites it. For a new attribute
        // *replaced stays untouched, so callers go by *hadOld, which is reset even when the call
        // fails.
        if (replaced) *replaced = a.value();
        if (hadOld) *hadOld = true;
    } else {
        a = node.append_attribute(key.c_str());
    }
    return a && a.set_value(std::string(value).c_str());
}

bool Node::SetText(std::string_view text) {
    pugi::xml_node node(m_node);
    // Checked before the children go, so a refused call changes nothing. Removal destroys the
    // child nodes: a Node or NodeList still pointing at them must not be used afterwards.
    if (node.type() != pugi::node_element) return false;
    while (node.first_child()) node.remove_child(node.first_child());
    return node.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
}

Node Document::AsNode() const { return Node(m_document->internal_object()); }

Node Document::AppendProcessingInstruction(std::string_view target, std::string_view data) {
    if (!IsXmlName(target)) return Node();
    pugi::xml_node pi;
    // The declaration goes in front of whatever the document already holds, as XML allows it only
    // at the start; other instructions are appended at the end.
    if (target == "xml") {
        // The declaration keeps its pseudo-attributes as attributes.
        pi = m_document->prepend_child(pugi::node_declaration);
        std::string rest(data);
        std::size_t pos = 0;
        // Each round takes one name and quoted value off the front of rest. With version="1.0"
        // encoding="UTF-8" the first round cuts the key version, finds the quotes at 0 and 4 and
        // stores 1.0; the second trims the blank before encoding. The value ends at the same kind
        // of quote that opened it, and a missing quote ends the loop with the pairs stored so far.
        while ((pos = rest.find('=')) != std::string::npos) {
            std::string key = rest.substr(0, pos);
            key.erase(0, key.find_first_not_of(" \t"));
            key.erase(key.find_last_not_of(" \t") + 1);
            rest.erase(0, pos + 1);
            const std::size_t open = rest.find_first_of("\"'");
            if (open == std::string::npos) break;
            const std::size_t close = rest.find(rest[open], open + 1);
            if (close == std::string::npos) break;
            pi.append_attribute(key.c_str()).set_value(rest.substr(open + 1, close - open - 1).c_str());
            rest.erase(0, close + 1);
        }
    } else {
        pi = m_document->append_child(pugi::node_pi);
        pi.set_name(std::string(target).c_str());
        pi.set_value(std::string(data).c_str());
    }
    return pi ? Node(pi.internal_object()) : Node();
}

std::string Document::ToString() const {
    StringWriter w;
    // format_no_declaration only stops pugixml from adding a declaration by itself; one that is a
    // node of the document is still written.
    m_document->save(w, "\t", pugi::format_default | pugi::format_no_declaration, DeclaredEncoding(*m_document));
    return w.out;
}

bool Document::Save(std::string_view path) {
    m_error.clear();
    if (path.empty()) {
        m_error = "no file name to save the document to";
        return false;
    }
    // The whole text is built in memory before the file is touched, and a failed write leaves its
    // message in m_error.
    return plat::WriteFileAtomic(plat::MapPath(path), ToString(), &m_error);
}

bool Document::ValidateSchema(std::string_view schemaPath) {
    m_error.clear();
    // What is validated is the tree as it stands now, written out afresh, so line numbers in a
    // violation count lines of ToString's output and not of the file that was loaded.
    return detail::ValidateWithSchema(ToString(), plat::MapPath(schemaPath).string(), m_error);
}

}  // namespace plat::xml
