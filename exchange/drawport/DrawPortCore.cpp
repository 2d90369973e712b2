/*
 * Turns a drawing file into text and the text into geometry or tables, reporting failure as false
 * with a reason in `error`. ReadDrawingFile settles path, size and format first; ImportText and
 * ReadTables then each parse the text into a DxfDrawing of their own, which an Exploder expands
 * into the lists or whose table entries are copied out.
 */
#include "exchange/drawport/DrawPortCore.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"

#include <fstream>
#include <strings.h>

namespace {

bool EndsWithNoCase(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && strncasecmp(s.data() + s.size() - tail.size(), tail.data(), tail.size()) == 0;
}

}  // namespace

namespace drawport {

const char kNoDwg[] = "DWG drawings are not supported: no DWG library is available";

bool ReadDrawingFile(const char* path, std::string& text, std::string& error) {
    if (!path || !*path) return error = "no drawing path given", false;
    if (EndsWithNoCase(path, ".dwg")) return error = kNoDwg, false;
    // "c:\\..." paths land in the suite's root folder like every other file.
    std::ifstream in(plat::MapPath(path), std::ios::binary);
    if (!in) return error = std::string("cannot open \"") + path + "\"", false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // tellg gives -1 when the size cannot be told; caught here, before the cast to unsigned would
    // make it a huge number.
    if (size < 0) return error = std::string("cannot read \"") + path + "\"", false;
    // DXF text of 512 MB is past the elements one drawing may hold; the
    // whole text is held while it is read, so the bar comes first.
    constexpr std::uint64_t kMaxDrawingBytes = std::uint64_t{512} << 20;
    if (static_cast<std::uint64_t>(size) > kMaxDrawingBytes)
        return error = plat::TooLargeMessage(path, static_cast<std::uint64_t>(size), kMaxDrawingBytes), false;
    in.seekg(0);
    text.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(text.data(), size)) return error = std::string("cannot read \"") + path + "\"", false;
    // rfind with position 0 tests only the start of the text. This catches binary content whatever
    // the file is called, such as a DWG beginning "AC1015" but named .dxf.
    if (text.rfind("AutoCAD Binary DXF", 0) == 0) return error = "binary DXF is not supported", false;
    if (text.rfind("AC10", 0) == 0 || text.rfind("AC1.", 0) == 0) return error = kNoDwg, false;
    return true;
}

// On failure the lists may hold part of the drawing, so the caller clears them. Warnings are
// handed over only on success and replace what the caller's vector held.
bool ImportText(std::string_view text, CPatternCollection& patterns, CDimCollection* dims, CPatternCollection* splines,
                const detail::ExplodeLimits& limits, std::string& error, std::vector<std::string>* warnings) {
    detail::DxfDrawing drawing;
    if (!drawing.Parse(text)) return error = drawing.Error(), false;
    detail::Exploder exploder(drawing, patterns, splines, dims, limits);
    if (!exploder.Run()) return error = exploder.Error(), false;
    if (warnings) *warnings = std::move(drawing.warnings);
    return true;
}

bool ReadTables(std::string_view text, LayerList& layers, LineTypeList& lineTypes, std::string& error) {
    detail::DxfDrawing drawing;
    // The whole drawing is parsed, not just its tables, so a malformed number among the entities
    // fails this call too.
    if (!drawing.Parse(text)) return error = drawing.Error(), false;
    for (const detail::LayerEntry& l : drawing.layers) layers.GetList().push_back({l.name, l.lineType, l.visible});
    for (const detail::LineTypeEntry& t : drawing.lineTypes) lineTypes.GetList().push_back({t.name, t.description});
    return true;
}

}  // namespace drawport
