/*
 * Turns an inventory held in memory into the bytes of its .inv file and writes them. Encode
 * appends everything to one string: version, tool count, group index, tools, info records and
 * names, each through the small Put helpers, so the order of the calls is the file layout. Tools
 * refer to their info record by 1-based index into the info list, which is why records are only
 * appended here and the lists are cleared together with the tools. Save opens the file only once
 * all bytes exist.
 */
#include "tooling/toolroster/ToolInventory.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <cstring>

#include "platform/core/Crt.h"
#include "platform/core/Paths.h"

namespace toolroster {
namespace {

void PutBytes(std::string& out, const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }
void PutU8(std::string& out, std::uint8_t v) { out.push_back(static_cast<char>(v)); }
// Low byte first on any machine: 130 goes out as the bytes 82 00 (hex). The unsigned copy keeps
// the shift well defined for negative values.
void PutI16(std::string& out, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    PutU8(out, u & 0xff);
    PutU8(out, u >> 8);
}
void PutU32(std::string& out, std::uint32_t u) {
    for (int i = 0; i < 4; ++i) PutU8(out, (u >> (8 * i)) & 0xff);
}
void PutI32(std::string& out, int v) { PutU32(out, static_cast<std::uint32_t>(v)); }
// The bit pattern is copied with memcpy, since reading a float through an integer pointer is
// undefined: 1.0f becomes 00 00 80 3F.
void PutF32(std::string& out, float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    PutU32(out, u);
}

// Only a special tool carries the specialData block, so records differ in length by shape and a
// reader must look at shapeType first. The angle and clearance arrays are written in full,
// whatever angleCount and dieCount say.
void EncodeTool(std::string& out, const Tool& t) {
    PutF32(out, t.size);
    PutI32(out, t.shapeType);
    const bool special = t.shapeType == kSpecial;
    if (special) PutBytes(out, t.specialData, sizeof t.specialData);
    PutI32(out, t.nameIndex);
    PutI32(out, t.infoIndex);
    if (t.shapeType == kTriangle) {
        // A triangle stores its Y dimension before X, unlike the other shapes.
        PutF32(out, t.dimY);
        PutF32(out, t.dimX);
        PutF32(out, t.dimZ);
    } else if (special) {
        // The special tool's third dimension says which of its host flags
        // is set; the tool itself is left as it is.
        PutF32(out, t.dimX);
        PutF32(out, t.dimY);
        // Bit 1 wins over bit 2: flags 3 gives 1.0, flags 2 gives 2.0, and neither bit gives 0.0.
        PutF32(out, (t.flags & 1) ? 1.0f : (t.flags & 2) ? 2.0f : 0.0f);
    } else {
        PutF32(out, t.dimX);
        PutF32(out, t.dimY);
        PutF32(out, t.dimZ);
    }
    PutI32(out, t.angleCount);
    for (float a : t.angles) PutF32(out, a);
    PutI32(out, t.dieCount);
    for (float d : t.dieClearances) PutF32(out, d);
    PutF32(out, t.auxFloatA);
    PutF32(out, t.auxFloatB);
    PutF32(out, t.auxPair[0]);
    PutF32(out, t.auxPair[1]);
    PutF32(out, t.auxFloatC);
    PutF32(out, t.auxFloatD);
    PutF32(out, t.auxFloatE);
    PutF32(out, t.auxFloatF);
    PutBytes(out, t.shortText, sizeof t.shortText);
    PutBytes(out, t.longText, sizeof t.longText);
}

void EncodeInfo(std::string& out, const ToolInfo& r) {
    PutI16(out, 256);
    PutI32(out, r.id);
    PutBytes(out, r.text1, 256);
    PutU8(out, r.byteA);
    PutU8(out, r.byteB);
    PutBytes(out, r.text2, 256);
    PutI16(out, r.shortA);
    PutI16(out, r.shortB);
    PutBytes(out, r.text3, 256);
    PutI32(out, r.infoValue);
    PutU32(out, r.infoPair[0]);
    PutU32(out, r.infoPair[1]);
    PutI32(out, r.infoInt);
    PutF32(out, r.infoFloat);
    // A host count outside 0..35 would read past the slots: it is kept in
    // range so the record stays the size its count says.
    int n = r.slotCount;
    if (n < 0) n = 0;
    if (n > ToolInfo::kSlots) n = ToolInfo::kSlots;
    // The clamped count is written, not slotCount: 40 is stored as 35 and followed by 35 slots of
    // 7 bytes, -1 as 0 with none.
    PutU8(out, static_cast<std::uint8_t>(n));
    for (int i = 0; i < n; ++i) {
        PutU8(out, r.slotCode[i]);
        PutF32(out, r.slotValue[i]);
        PutU8(out, r.slotByteA[i]);
        PutU8(out, r.slotByteB[i]);
    }
    PutU8(out, r.innerFlag);
    PutU8(out, r.innerTail);
}

// Keeps one byte for the terminator: "abcdef" into a buffer of 4 becomes "abc". A null buffer or a
// size below 1 is left untouched.
void CopyOut(const std::string& s, char* buffer, int size) {
    if (!buffer || size <= 0) return;
    const std::size_t n = std::min(s.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
}

bool WriteAll(std::FILE* f, const std::string& bytes) {
    return f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

}  // namespace

// The entry is read before the buffer is looked at, so a null buffer still uses up one name and
// gives true; ReadAt below gives false for it.
bool StringsList::ReadNext(char* buffer, int size) {
    std::string s;
    if (!ReadNext(s)) return false;
    CopyOut(s, buffer, size);
    return true;
}

bool StringsList::ReadAt(int n, char* buffer, int size) {
    std::string s;
    if (!buffer || !ReadAt(n, &s)) return false;
    CopyOut(s, buffer, size);
    return true;
}

void StringsList::Encode(std::string& out) {
    PutI32(out, Count());
    std::string s;
    for (int i = 1; i <= Count(); ++i) {
        // Cleared on each round so that a failed read leaves an empty field, not the previous
        // name, and the number of fields still matches the count.
        s.clear();
        ReadAt(i, &s);
        char field[512] = {};
        std::memcpy(field, s.data(), std::min<std::size_t>(s.size(), 511));
        PutBytes(out, field, sizeof field);
    }
}

bool StringsList::Write(std::FILE* file) {
    std::string bytes;
    Encode(bytes);
    return WriteAll(file, bytes);
}

void ToolInfoList::Encode(std::string& out) {
    PutI32(out, Count());
    ToolInfo r;
    for (int i = 1; i <= Count(); ++i)
        if (ReadAt(i, &r)) EncodeInfo(out, r);
}

bool ToolInfoList::Write(std::FILE* file) {
    std::string bytes;
    Encode(bytes);
    return WriteAll(file, bytes);
}

// The destructor does not run when a constructor throws, so whichever list was made is deleted
// here; deleting the null one does nothing.
ToolInventory::ToolInventory() {
    infoList = new (std::nothrow) ToolInfoList;
    nameList = new (std::nothrow) ToolNameList;
    if (!infoList || !nameList) {
        delete infoList;
        delete nameList;
        throw memory_error();
    }
}

ToolInventory::~ToolInventory() {
    Clear();
    delete infoList;
    delete nameList;
}

// The tool is a copy, so the caller's infoIndex stays as it was. The index is the list's count
// after appending: the first record gets 1, leaving 0 to mean no record.
void ToolInventory::AddTool(Tool tool, const ToolInfo* info) {
    tool.infoIndex = 0;
    if (info) {
        infoList->Append(*info);
        tool.infoIndex = infoList->Count();
    }
    Append(tool);
}

// The info record goes to the end of its list wherever the tool lands, so the indices of the other
// tools stay valid.
void ToolInventory::InsertTool(Tool tool, int position, const ToolInfo* info) {
    tool.infoIndex = 0;
    if (info) {
        infoList->Append(*info);
        tool.infoIndex = infoList->Count();
    }
    InsertAt(tool, position);
}

// out is emptied first, so a number outside 1 to the name count gives an empty text.
void ToolInventory::GetToolName(int n, std::string& out) {
    out.clear();
    if (!nameList || n < 1 || n > nameList->Count()) return;
    nameList->ReadAt(n, &out);
}

void ToolInventory::Clear() {
    if (infoList) infoList->Clear();
    if (nameList) nameList->Clear();
    OrderedList<Tool>::Clear();
}

std::string ToolInventory::Encode() {
    const int n = Count();
    std::string out;
    PutI16(out, kVersion);
    PutI32(out, n);

    // Row 0 is fixed; rows 1 to 10 hold, for each shape in kGroupOrder, the 1-based position of
    // its first tool and how many there are. If positions 1 and 3 have the shape, its row is 1, 2;
    // a shape without tools gets 0, 0. All 20 rows are written.
    groupIndex[0][0] = 0;
    groupIndex[0][1] = 1;
    Tool t;
    for (int g = 0; g < 10; ++g) {
        int first = 0, count = 0;
        for (int p = 1; p <= n; ++p) {
            if (!ReadAt(p, &t) || t.shapeType != kGroupOrder[g]) continue;
            if (count++ == 0) first = p;
        }
        groupIndex[g + 1][0] = first;
        groupIndex[g + 1][1] = count;
    }
    for (const auto& e : groupIndex) {
        PutI32(out, e[0]);
        PutI32(out, e[1]);
    }

    Rewind();
    while (ReadNext(t)) EncodeTool(out, t);
    infoList->Encode(out);
    nameList->Encode(out);
    return out;
}

int ToolInventory::Save(const std::string& path) {
    const std::filesystem::path file = plat::MapPath(path);
    // An existing file without write permission stands for a read-only
    // file: it keeps its content, whoever runs (root included).
    struct stat st{};
    if (::stat(file.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return kCannotCreate;
    // Encoding comes before fopen because "wb" empties an existing file at once; an exception
    // while encoding then leaves the old content alone.
    const std::string bytes = Encode();
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return kCannotCreate;
    const bool written = WriteAll(f, bytes);
    // The file is closed even after a failed write, and the result of closing counts too, since
    // buffered bytes may reach the disk only then.
    const bool closed = std::fclose(f) == 0;
    return written && closed ? kSaved : kWriteFailed;
}

}  // namespace toolroster
