/*
 * Builds and reads XML through the platform's DOM, and converts between its UTF-8 texts and the
 * 8-bit Windows-1252 strings of the callers. Reading runs in one direction: an attribute or text
 * is taken from the DOM, Utf8ToAnsi brings it to one byte per character, and the number parsers
 * work on that prefix. Writing formats a value and, for characters, goes back through AnsiToUtf8.
 * The builders check their arguments before they touch the document, so a refused call leaves it
 * as it was. No state is kept between calls.
 */
#include "lib/xmlhelper/XmlHelper.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "platform/core/Crt.h"

namespace xmlhelper {
namespace {

// Code points of the bytes 0x80-0x9F in Windows-1252; the five holes map
// to the C1 controls of the same value, as the system's converter does.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes one, two or three bytes, which is enough because the callers pass only Latin-1 values and
// entries of kHigh, all below 0x10000. For 0x20AC the bytes are E2 82 AC.
void PutUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The reverse of the table: ASCII and 0xA0-0xFF keep their value, and a code point found in kHigh
// becomes 0x80 plus its index, so 0x201C at index 19 gives 0x93. Whatever the code page lacks
// becomes a question mark.
char ToAnsi(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

// Digits at the start of the text after white space and a sign, as strtol.
std::size_t SkipSpace(const std::string& s) {
    // The cast to unsigned char is needed because isspace is undefined for negative values, which
    // bytes from 0x80 up would give where char is signed.
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

float ParseFloatPrefix(const std::string& ansi) {
    std::size_t i = SkipSpace(ansi);
    // from_chars accepts neither leading white space nor a plus sign, so both are stepped over
    // here; a minus it reads itself.
    if (i < ansi.size() && ansi[i] == '+') ++i;
    float v = 0.0f;
    const auto r = std::from_chars(ansi.data() + i, ansi.data() + ansi.size(), v, std::chars_format::general);
    // Text after the number is ignored, so "2.25mm" gives 2.25. No number, or one out of float's
    // range, gives 0.
    return r.ec == std::errc() ? v : 0.0f;
}

bool Empty(const XmlNode& n) { return n.IsNull(); }

}  // namespace

std::string AnsiToUtf8(const std::string& ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (unsigned char c : ansi) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0xA0)
            PutUtf8(out, kHigh[c - 0x80]);
        else
            PutUtf8(out, c);
    }
    return out;
}

std::string Utf8ToAnsi(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    // The index moves on inside the body, by the length of the sequence or by one byte after a bad
    // one.
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0;
        int extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out += '?';
            ++i;
            continue;
        }
        // The last byte needed is at i + extra. With i 3, extra 2 and size 5 that is index 5, past
        // the end. The check also keeps the loop below within the string.
        if (i + static_cast<std::size_t>(extra) >= utf8.size()) {
            out += '?';  // a sequence cut short at the end
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(utf8[i + k]);
            if ((d & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        // Only the lead byte is given up, so the byte that broke the sequence is read again as a
        // start: C3 followed by 'A' gives "?A".
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        out += ToAnsi(cp);
        i += extra + 1;
    }
    return out;
}

int XmlAddDeclaration(XmlDocument& doc) {
    doc.AppendProcessingInstruction("xml", "version=\"1.0\" encoding=\"UTF-8\"");
    return 0;
}

int XmlCreateRoot(XmlDocument& doc, const std::string& name, XmlNode& root) {
    if (name.empty()) return 1;
    const XmlNode made = doc.AsNode().AppendElement(name);
    // A document takes one root element, so a second call gets a null node here and root is left
    // unchanged.
    if (Empty(made)) return 1;
    root = doc.GetDocumentElement();
    return 0;
}

int XmlAppendElement(XmlDocument&, XmlNode parent, const std::string& name, XmlNode& element) {
    if (Empty(parent) || name.empty()) return 1;
    const XmlNode made = parent.AppendElement(name);
    if (Empty(made)) return 1;
    element = made;
    return 0;
}

int XmlSetAttribute(XmlDocument&, XmlNode element, const std::string& name, const std::string& value,
                    XmlAttribute* replaced, bool* hadReplaced) {
    // Cleared before the checks, so a caller sees false after a refused call too.
    if (hadReplaced) *hadReplaced = false;
    if (Empty(element) || name.empty() || value.empty()) return 1;
    std::string old;
    bool had = false;
    if (!element.SetAttribute(name, value, &old, &had)) return 1;
    if (had && replaced) *replaced = XmlAttribute{name, old};
    if (hadReplaced) *hadReplaced = had;
    return 0;
}

int XmlSetText(XmlDocument&, XmlNode node, const std::string& text) {
    if (Empty(node) || text.empty()) return 1;
    return node.SetText(text) ? 0 : 1;
}

bool XmlGetIntAttribute(XmlNode node, const char* name, int* out) {
    if (!out || Empty(node) || !name) return false;
    std::string value;
    // The name comes in the 8-bit code page while the DOM compares UTF-8, so it is converted
    // first.
    if (!node.GetAttribute(AnsiToUtf8(name), value)) return false;
    *out = XmlTextToInt(value);
    return true;
}

bool XmlGetFloatAttribute(XmlNode node, const char* name, float* out) {
    if (!out || Empty(node) || !name) return false;
    std::string value;
    if (!node.GetAttribute(AnsiToUtf8(name), value)) return false;
    *out = XmlTextToFloat(value);
    return true;
}

int XmlTextToInt(const std::string& text) {
    const std::string ansi = Utf8ToAnsi(text);
    std::size_t i = SkipSpace(ansi);
    bool negative = false;
    if (i < ansi.size() && (ansi[i] == '+' || ansi[i] == '-')) negative = ansi[i++] == '-';
    std::int64_t v = 0;
    for (; i < ansi.size() && std::isdigit(static_cast<unsigned char>(ansi[i])); ++i) {
        v = v * 10 + (ansi[i] - '0');
        // Holding v at 2147483648 keeps the 64-bit product from overflowing however many digits
        // follow. That value negated is INT32_MIN; without a sign the later check lowers it to
        // 2147483647.
        if (v > 0x80000000LL) v = 0x80000000LL;  // saturate as the C runtime does
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    return static_cast<int>(v);
}

float XmlTextToFloat(const std::string& text) { return ParseFloatPrefix(Utf8ToAnsi(text)); }

char XmlTextToChar(const std::string& text) {
    const std::string ansi = Utf8ToAnsi(text);
    return ansi.empty() ? 0 : ansi[0];
}

bool XmlTextToFloatList(const std::string& text, int* count, float* array) {
    if (!count || !array) return false;
    // Count is both input and output, so the capacity has to be read before it is set to 0.
    const int capacity = *count;
    *count = 0;
    std::string rest = Utf8ToAnsi(text);
    while (!rest.empty() && *count < capacity) {
        array[(*count)++] = ParseFloatPrefix(rest);
        // The cut is made at the comma, wherever the number stopped. "1,,2" gives 1, 0, 2, while
        // the comma ending "1,2," leaves an empty rest and adds no value.
        const std::size_t comma = rest.find(',');
        if (comma == std::string::npos) break;
        rest.erase(0, comma + 1);
    }
    return true;
}

std::string XmlIntToText(int v) { return plat::FormatC("%d", v); }
std::string XmlFloatToText(float v) { return plat::FormatC("%f", static_cast<double>(v)); }
std::string XmlCharToText(char c) { return AnsiToUtf8(std::string(1, c)); }

std::string XmlFloatListToText(const float* values, int count) {
    std::string out;
    // A comma follows the last value as well, which XmlTextToFloatList accepts. Null values give
    // an empty text.
    for (int i = 0; values && i < count; ++i) out += XmlFloatToText(values[i]) + ",";
    return out;
}

int XmlValidateSchema(XmlDocument& doc, const char* schemaPath) {
    if (!schemaPath) return 0;
    return doc.ValidateSchema(schemaPath) ? 1 : 0;
}

int XmlTextEquals(const std::string& a, const char* b) { return b && a == b ? 1 : 0; }

}  // namespace xmlhelper
