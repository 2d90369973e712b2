// DOM helpers and value conversions of the machine specification reader.
#include "runtime/presscatalog/RTXMLUtilities.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <algorithm>

namespace RTXMLUtilities {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

ChildNodeIterator::ChildNodeIterator(const plat::xml::Node& node) : m_node(node) {
    // A null node keeps the default count of -1, so a caller can tell it from an element without
    // children, and operator[] rejects every index for it.
    if (!m_node) return;
    m_children = m_node.GetChildNodes();
    m_count = m_children.GetLength();
}

ChildNodeIterator::~ChildNodeIterator() = default;

long ChildNodeIterator::GetCount() const { return m_count; }

plat::xml::Node ChildNodeIterator::operator[](long index) const {
    if (!m_node || index < 0 || index >= m_count) throw std::out_of_range("child node index out of range");
    return m_children.GetItem(index);
}

bool GetAttributeValue(const plat::xml::Node& element, const std::string& name, std::string& value) {
    return element.GetAttribute(name, value);
}

// When the node is not an element both outputs keep their old contents, so the result must be
// tested before name or value is used.
bool GetElementNameAndValue(const plat::xml::Node& node, std::string& name, std::string& value) {
    if (!node.IsElement()) return false;
    name = node.GetNodeName();
    value = node.GetNodeTypedValue();
    return true;
}

int TextToInt(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    // One more than the largest int, which is the magnitude of the smallest one. Clamping after
    // every digit keeps the 64-bit value from overflowing however long the text is. "-2147483648"
    // and "-9999999999" both give the smallest int, while the same digits without the sign stop at
    // 2147483647.
    constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1;
    // The loop ends at the first character that is not a digit and ignores the rest, so "12.7"
    // gives 12.
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kLimit) value = kLimit;
    }
    if (negative) return static_cast<int>(-value);
    return value > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(value);
}

double TextToDouble(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    // The sign is taken off by hand because std::from_chars does not accept a leading plus. A
    // second sign fails the next test, so "-+5" gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Only digits or a point may start the number: "inf", "nan" and hex
    // forms are not numbers of this file format.
    if (i >= text.size() || !(IsDigit(text[i]) || text[i] == '.')) return 0.0;
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    // On a range error std::from_chars leaves value unchanged but still sets end behind the
    // number, so its text can be examined: "1e-400" becomes 0 and "1e400" infinity.
    if (ec == std::errc::result_out_of_range) {
        // Too small is zero, too large is infinite: small when the exponent
        // is negative or the whole part holds only zeros.
        const std::string_view number(text.data() + i, static_cast<std::size_t>(end - (text.data() + i)));
        const std::size_t e = number.find_first_of("eE");
        const std::string_view whole = number.substr(0, std::min(e, number.find('.')));
        const bool tiny = (e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-') ||
                          whole.find_first_not_of('0') == std::string_view::npos;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc()) {
        // Reached by text such as a lone ".", which passes the first-character test but holds no
        // number.
        return 0.0;
    }
    return negative ? -value : value;
}

bool TextToBool(const std::string& text) { return text == "true"; }

}  // namespace RTXMLUtilities
