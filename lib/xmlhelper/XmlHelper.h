// Free functions with which the report engine and the tooling libraries
// build and read their XML files over the platform's DOM. An object library
// of hidden names: each library that takes its objects in keeps its own
// copy to itself, so it holds no state.
//
// Names and texts given to the builders and made by the ...ToText
// functions are DOM texts (UTF-8). The libraries' own strings are 8-bit in
// the Windows-1252 code page: the converters take DOM text to that code
// page before parsing, XmlCharToText/XmlTextToChar carry one 1252 byte
// (so a flag byte of 0x80 survives a write and a read), and
// AnsiToUtf8/Utf8ToAnsi convert whole strings.
// Builders return 0 for success and 1 for failure.
#pragma once

#include <string>

#include "platform/xml/XmlDom.h"

namespace xmlhelper {

using XmlDocument = plat::xml::Document;
using XmlNode = plat::xml::Node;

// An attribute taken off an element: its name and value.
struct XmlAttribute {
    std::string name;
    std::string value;
};

// Appends the declaration <?xml version="1.0" encoding="UTF-8"?>; always 0.
int XmlAddDeclaration(XmlDocument& doc);
int XmlCreateRoot(XmlDocument& doc, const std::string& name, XmlNode& root);
int XmlAppendElement(XmlDocument& doc, XmlNode parent, const std::string& name, XmlNode& element);
// An empty value is refused (1). When an attribute of that name is
// replaced, *replaced holds it and *hadReplaced is true.
int XmlSetAttribute(XmlDocument& doc, XmlNode element, const std::string& name, const std::string& value,
                    XmlAttribute* replaced = nullptr, bool* hadReplaced = nullptr);
int XmlSetText(XmlDocument& doc, XmlNode node, const std::string& text);

// False (out unchanged) when out, the node or the name is missing or the
// node has no such attribute; a present non-number reads as 0.
bool XmlGetIntAttribute(XmlNode node, const char* name, int* out);
bool XmlGetFloatAttribute(XmlNode node, const char* name, float* out);

// DOM text (UTF-8) to numbers by the C rules: white space, sign, digits;
// 0 when nothing parses.
int XmlTextToInt(const std::string& text);
float XmlTextToFloat(const std::string& text);
// The first byte of the text in 1252; 0 for an empty text.
char XmlTextToChar(const std::string& text);
// Comma-separated floats into array (capacity *count); *count gets the
// number stored. False, touching nothing, for null arguments.
bool XmlTextToFloatList(const std::string& text, int* count, float* array);

// Numbers to DOM text: "%d", "%f", one character, and "%f," per value.
std::string XmlIntToText(int v);
std::string XmlFloatToText(float v);
std::string XmlCharToText(char c);
std::string XmlFloatListToText(const float* values, int count);

// 1 when the document satisfies the schema file, else 0.
int XmlValidateSchema(XmlDocument& doc, const char* schemaPath);
int XmlTextEquals(const std::string& a, const char* b);

// The code page conversions used above.
std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const std::string& utf8);

}  // namespace xmlhelper
