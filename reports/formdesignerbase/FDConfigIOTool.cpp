/*
 * Reads and writes the designer's default font as a small tagged binary file, and works out the
 * folders and file names around it. Loading sets the default font first and replaces it only after
 * the tag, version and block length have passed, so a failed load leaves the default. SaveToPath
 * writes the fields in the order LoadFromPath reads them, so the two must change together.
 */
#include "reports/formdesignerbase/FDConfigIOTool.h"

#include <cstring>
#include <vector>

#include "platform/core/AtomicFile.h"
#include "platform/core/BinaryIO.h"
#include "platform/core/Paths.h"

namespace fdb {
namespace {
// Written into new files and also the highest version accepted when loading; older ones are read
// the same way.
constexpr std::uint32_t kVersion = 1102;
// Five 4-byte numbers, eight single bytes and a 32-byte face name: 20 + 8 + 32.
constexpr std::uint32_t kFontBlock = 60;
}  // namespace

CFDConfigIOTool::~CFDConfigIOTool() = default;

void CFDConfigIOTool::SetDefaultFont() {
    m_font = LOGFONT{};
    m_font.lfHeight = -12;
    m_font.lfCharSet = 1;
    m_font.lfQuality = 2;
    m_font.lfPitchAndFamily = 18;
    std::strcpy(m_font.lfFaceName, "Times New Roman");
}

std::string CFDConfigIOTool::PathOf(const std::string& fileName) {
    return FileSystemTool::CFileSystemTool::GetDesignerDir() + "/" + fileName;
}

int CFDConfigIOTool::LoadFromFile(const std::string& fileName) { return LoadFromPath(PathOf(fileName)); }
bool CFDConfigIOTool::SaveToFile(const std::string& fileName) {
    // An error here is not reported by itself: if the folder is missing, the write that follows
    // fails and returns false.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(PathOf(fileName)).parent_path(), ec);
    return SaveToPath(PathOf(fileName));
}

int CFDConfigIOTool::LoadFromPath(const std::string& path) {
    SetDefaultFont();
    std::vector<std::uint8_t> bytes;
    if (!plat::ReadFileBytes(plat::MapPath(path), bytes)) return 1;
    // The tag is seven letters and a zero byte. The size is tested first so the comparison stays
    // inside the data.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), "Version\0", 8) != 0) return 1;
    plat::ByteReader r(bytes);
    r.Skip(8);
    const std::uint32_t version = r.ReadU32();
    if (!r.Ok() || version > kVersion) return 1;
    const std::uint32_t n = r.ReadU32();
    // The header takes 16 bytes: tag 8, version 4, length 4. The reads before this succeeded, so
    // at least 16 are there and the subtraction can't wrap.
    if (!r.Ok() || bytes.size() - 16 < n) return 1;
    // Only the 60 bytes of the font are read; fields the block lacks keep
    // the default font's values.
    std::uint8_t block[kFontBlock] = {};
    // A longer block is cut to 60 bytes, and a shorter one leaves zeros that the length tests
    // below keep out of the font.
    std::memcpy(block, bytes.data() + 16, std::min<std::uint32_t>(n, kFontBlock));
    plat::ByteReader f(block);
    LOGFONT font = m_font;
    // Braces fix the order of evaluation from left to right, which these reads depend on.
    const std::int32_t longs[5] = {f.ReadI32(), f.ReadI32(), f.ReadI32(), f.ReadI32(), f.ReadI32()};
    // A height of one pixel either way is what the font dialogs stored
    // while the screen's resolution read as 0: no one picks it, and every
    // new label would be an empty box, so such a file keeps the default.
    if (n > 3 && longs[0] != 1 && longs[0] != -1) font.lfHeight = longs[0];
    if (n > 7) font.lfWidth = longs[1];
    if (n > 11) font.lfEscapement = longs[2];
    if (n > 15) font.lfOrientation = longs[3];
    if (n >= 20) font.lfWeight = longs[4];
    std::uint8_t* bytesOf[8] = {&font.lfItalic, &font.lfUnderline, &font.lfStrikeOut, &font.lfCharSet,
                                &font.lfOutPrecision, &font.lfClipPrecision, &font.lfQuality, &font.lfPitchAndFamily};
    // Byte i sits at offset 20 + i. A block of 24 bytes sets italic, underline, strikeout and
    // character set, and the other four keep their defaults.
    for (int i = 0; i < 8; ++i)
        if (n > 20u + i) *bytesOf[i] = block[20 + i];
    // The face name is taken whole or not at all, and its last byte is forced to zero so it always
    // ends.
    if (n >= 60) {
        std::memcpy(font.lfFaceName, block + 28, 32);
        font.lfFaceName[31] = 0;
    }
    m_font = font;
    return 1;
}

bool CFDConfigIOTool::SaveToPath(const std::string& path) {
    plat::ByteWriter w;
    w.WriteBytes("Version\0", 8);
    w.WriteU32(kVersion);
    w.WriteU32(kFontBlock);
    w.WriteI32(m_font.lfHeight);
    w.WriteI32(m_font.lfWidth);
    w.WriteI32(m_font.lfEscapement);
    w.WriteI32(m_font.lfOrientation);
    w.WriteI32(m_font.lfWeight);
    for (std::uint8_t b : {m_font.lfItalic, m_font.lfUnderline, m_font.lfStrikeOut, m_font.lfCharSet,
                           m_font.lfOutPrecision, m_font.lfClipPrecision, m_font.lfQuality, m_font.lfPitchAndFamily})
        w.WriteU8(b);
    // The length is limited to 32, so a name that fills its field is not read past the end.
    w.WriteFixedString(std::string(m_font.lfFaceName, strnlen(m_font.lfFaceName, 32)), 32);
    return plat::WriteFileAtomic(plat::MapPath(path), w.Bytes());
}

}  // namespace fdb

namespace FileSystemTool {

std::string CFileSystemTool::GetCurAppDir() { return plat::ExecutablePath().parent_path().string(); }
std::string CFileSystemTool::GetDesignerDir() { return (plat::RootFolder() / "FormDesigner").string(); }

std::string CFileSystemTool::GetFileNameByPath(const std::string& path) {
    const std::size_t at = path.find_last_of("\\/");
    // A separator at index 0 falls through to the last line, so "/x.dat" still gives "x.dat".
    if (at != std::string::npos && at >= 1) return path.substr(at + 1);
    return path.empty() ? path : path.substr(1);
}

}  // namespace FileSystemTool
