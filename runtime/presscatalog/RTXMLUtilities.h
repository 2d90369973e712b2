// DOM helpers of the machine specification reader: a child iterator that
// raises on a bad index, attribute and element reading, and the text
// conversions of the file's values.
#pragma once

#include <string>

#include "platform/xml/XmlDom.h"

namespace RTXMLUtilities {

class ChildNodeIterator {
public:
    explicit ChildNodeIterator(const plat::xml::Node& node);
    virtual ~ChildNodeIterator();

    // -1 for a null node.
    long GetCount() const;
    // Throws std::out_of_range for an index outside 0 .. count-1 or a null node.
    plat::xml::Node operator[](long index) const;

private:
    plat::xml::Node m_node;
    long m_count = -1;
    plat::xml::NodeList m_children;
};

// The attribute's typed value; false (value untouched) when it is absent.
bool GetAttributeValue(const plat::xml::Node& element, const std::string& name, std::string& value);
// For an element: its name and typed value, true. Any other node: false.
bool GetElementNameAndValue(const plat::xml::Node& node, std::string& name, std::string& value);

// Leading decimal integer (blanks skipped, optional sign); 0 without digits.
// Out-of-range numbers saturate.
int TextToInt(const std::string& text);
// Leading decimal number with optional point and exponent, read in the C
// locale; 0 without one.
double TextToDouble(const std::string& text);
// True exactly for "true".
bool TextToBool(const std::string& text);

}  // namespace RTXMLUtilities
