/*
 * Reads a dimension section into a list of records and a list of their joined texts, and writes
 * the records out as DXF. A record finds its text by the 1-based number in indexToTextList, so the
 * two lists belong together and are cleared together. WriteBlocks sets the shared datum origin and
 * then numbers the blocks by list position; WriteDimensions uses the same numbers, so the list
 * must not change between the two calls.
 */
#include "exchange/outwriter/DimList.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "lib/geometry/DebugFile.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace outwriter {
namespace {

// Cut to at most n bytes without splitting a UTF-8 character.
std::string CutAt(const std::string& s, std::size_t n) {
    if (s.size() <= n) return s;
    // s[end] is the first byte dropped; while it continues a character the cut moves back. If a
    // two-byte character fills bytes 98 and 99, the cut at 99 moves to 98.
    std::size_t end = n;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
}

// ok tells only whether the file opened, so an empty file gives an empty text with ok true.
std::string ReadWhole(const std::string& path, bool* ok) {
    std::ifstream f(path, std::ios::binary);
    *ok = static_cast<bool>(f);
    std::ostringstream s;
    if (f) s << f.rdbuf();
    return s.str();
}

}  // namespace

int DimTextList::Append(const std::string& text) {
    texts_.push_back(CutAt(text, kMaxText));
    return 1;
}

bool DimTextList::GetText(int index, std::string* text) const {
    // An index of 0 or past the end leaves *text as it was.
    if (index < 1 || index > Count()) return false;
    if (text) *text = texts_[static_cast<std::size_t>(index - 1)];
    return true;
}

void DimTextList::Dump() const {
    for (const auto& t : texts_) DebugPrintf("text=[%s] \n", t.c_str());
}

int DimList::Read(std::FILE* f, int toMillimetre) {
    unsigned char b[4];
    if (!f || std::fread(b, 1, 4, f) != 4) return 0;
    // Put together low byte first whatever the machine's own order: 02 01 00 00 is 258. A count of
    // zero or less reads no records and still succeeds.
    const std::int32_t n = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | b[1] << 8 | b[2] << 16 |
                                                     static_cast<std::uint32_t>(b[3]) << 24);
    DimRecord r;
    // n counts text pieces as well as dimensions: one with two pieces uses up three.
    for (std::int32_t used = 0; used < n;) {
        const int texts = r.Read(f, toMillimetre);
        if (texts < 0) return 0;
        if (texts > 0) {
            // The text comes in pieces of 27 characters, each in a record
            // of kind 8; the joined text is cut at the list's item size.
            std::string text;
            for (int k = 0; k < texts; ++k) {
                unsigned char t[37];
                if (std::fread(t, 1, sizeof t, f) != sizeof t) return 0;
                if (!(t[0] == 8 && t[1] == 0 && t[2] == 0 && t[3] == 0)) return 0;
                const char* piece = reinterpret_cast<const char*>(t + 4);
                // The piece ends at a zero byte or after 27 characters, whichever comes first, so
                // it needs no terminator.
                text.append(piece, strnlen(piece, 27));
            }
            texts_.Append(text);
            used += texts;
            // Set after the append, when the count is the new text's 1-based number.
            r.indexToTextList = texts_.Count();
        }
        if (!(r.dimType == 9 || (r.dimType >= 15 && r.dimType <= 17)))
            r.textPt = Point2d(r.textPt.x() + r.p1.x(), r.textPt.y() + r.p1.y());
        // Stored only once its texts are read, so a fault in them leaves the record out.
        records_.push_back(r);
        ++used;
    }
    return 1;
}

int DimList::ReadFile(const std::string& path, int toMillimetre, std::string* error) {
    std::FILE* f = std::fopen(plat::MapPath(path).string().c_str(), "rb");
    if (!f) {
        if (error) *error = path + ": the file cannot be opened";
        return 0;
    }
    const int ok = Read(f, toMillimetre);
    std::fclose(f);
    if (!ok && error) *error = path + ": not a dimension section (cut short, or a record of an unknown kind)";
    return ok;
}

void DimList::StartPass() const {
    // Without a datum record the ordinates measure from (0, 0).
    Point2d origin(0, 0);
    for (const DimRecord& r : records_)
        if (r.dimType == 10) {
            origin = r.p1;
            break;
        }
    DimRecord::SetDatumOrigin(origin);
}

void DimList::Dump() const {
    EnableDebugOutput();
    for (const DimRecord& r : records_) {
        DebugPrintf("dimType=[%d] \n", r.dimType);
        DebugPrintf("p1(%6.3f %6.3f) p2(%6.3f %6.3f) p3(%6.3f %6.3f) \n", r.p1.x(), r.p1.y(), r.p2.x(), r.p2.y(),
                    r.p3.x(), r.p3.y());
        DebugPrintf("textPt(%6.3f %6.3f) radius=%f \n", r.textPt.x(), r.textPt.y(), r.radius);
        DebugPrintf("indexToTextList=%d gapSize=%f textHeight=%f dimDist=%f dimFlags=%d\n", r.indexToTextList,
                    r.gapSize, r.textHeight, r.dimDist, r.dimFlags);
    }
}

bool DimList::HasDimensions() const {
    if (records_.empty()) return false;
    // A lone datum record does not count as a dimension.
    return !(records_.size() == 1 && records_[0].dimType == 10);
}

std::string DimList::HeaderTemplatePath() {
    const std::string app = win::GetProfileString("Morvalen", "APPPATH", "");
    if (!app.empty()) {
        std::string p = plat::MapPath(app).string();
        if (p.back() != '/') p += '/';
        p += "HDXF";
        // The error code form makes a missing or unreadable folder count as no file instead of
        // throwing, and the template beside the program is used.
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return (plat::ExecutablePath().parent_path() / "HDXF").string();
}

bool DimList::CheckHeaderTemplate(const std::string& text, std::string* why) {
    // Group-code lines are followed by their values: a section name or EOF
    // as a value line is what makes the template unusable.
    std::istringstream in(text);
    std::string line, previous;
    while (std::getline(in, line)) {
        // Without this, a template with CR LF line ends would match none of the names below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The line before decides whether this one is a name: ENTITIES after group code 2 is
        // refused, the same word after another code passes.
        const std::string code = previous;
        previous = line;
        if ((line == "BLOCKS" || line == "ENTITIES") && (code == "  2" || code == "2")) {
            if (why) *why = "the DXF header template holds a " + line + " section";
            return false;
        }
        if (line == "EOF" && (code == "  0" || code == "0")) {
            if (why) *why = "the DXF header template ends the file (EOF)";
            return false;
        }
    }
    return true;
}

bool DimList::CopyDxfHeader(std::FILE* out) {
    bool ok = false;
    const std::string text = ReadWhole(HeaderTemplatePath(), &ok);
    // Checked before the first byte goes out, so a refused template leaves the output untouched.
    if (!ok || !CheckHeaderTemplate(text, nullptr)) return false;
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

bool DimList::WriteBlocks(std::FILE* out) {
    // Must come before the blocks, since ordinate records work out their values from the datum
    // origin.
    StartPass();
    for (int n = 1; n <= Count(); ++n)
        if (!records_[static_cast<std::size_t>(n - 1)].WriteBlock(out, n, &texts_)) return false;
    return true;
}

bool DimList::WriteDimensions(std::FILE* out) {
    for (int n = 1; n <= Count(); ++n)
        if (!records_[static_cast<std::size_t>(n - 1)].WriteDimension(out, n)) return false;
    return true;
}

DimList& ProgramDimensions() {
    // Built at the first call; later calls return the same list.
    static DimList list;
    return list;
}

}  // namespace outwriter
