// Archive reads: every kind of value in turn from whatever a file holds; a
// short or damaged file ends with the archive's exception, never a crash or
// an allocation the file cannot back.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"
#include "platform/core/CString.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteInput("archive.bin", data, size).string();
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead)) return 0;
    try {
        CArchive ar(&file, CArchive::load);
        for (int round = 0; round < 64; ++round) {
            std::uint8_t u8;
            std::uint16_t u16;
            std::uint32_t u32;
            std::uint64_t u64;
            float f;
            double d;
            CString s;
            ar >> u8 >> s >> u16 >> u32 >> s >> u64 >> f >> d;
            if (ar.ReadString(s)) continue;
        }
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    }
    return 0;
}
