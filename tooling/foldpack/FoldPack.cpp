/*
 * Bundles plain files into one pack file and unpacks them again, behind two C functions that
 * return 1 for success and 0 for failure. Both load an existing pack whole through ParsePack;
 * Extract then writes the members to a folder, while AppendFile merges source files into the list
 * and rewrites the pack through BuildPack. ParsePack and BuildPack must keep the same field order.
 */
#include "tooling/foldpack/FoldPack.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/AtomicFile.h"
#include "platform/core/BinaryIO.h"
#include "platform/core/Paths.h"

#define FOLDPACK_API __attribute__((visibility("default")))

namespace {

constexpr char kMagic[8] = {'F', 'O', 'L', 'D', 'P', 'A', 'C', 'K'};
constexpr std::uint32_t kVersion = 1;
// Member names are plain file names; longer ones are refused.
constexpr std::size_t kMaxName = 255;

struct Member {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// False for anything that is not a complete pack: every length is checked
// against what is left.
bool ParsePack(const std::vector<std::uint8_t>& data, std::vector<Member>& out) {
    plat::ByteReader r(data);
    char magic[8];
    if (!r.ReadBytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) return false;
    if (r.ReadU32() != kVersion) return false;
    const std::uint32_t count = r.ReadU32();
    if (!r.Ok()) return false;
    // The count reserves no memory; one larger than the data ends at the first member that does
    // not fit.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint16_t nameLen = r.ReadU16();
        if (!r.Ok() || nameLen == 0 || nameLen > kMaxName || nameLen > r.Remaining()) return false;
        Member m;
        m.name = r.ReadChars(nameLen);
        const std::uint32_t size = r.ReadU32();
        // Checked before the read, so a corrupt size cannot ask for more bytes than the pack
        // holds.
        if (!r.Ok() || size > r.Remaining()) return false;
        m.bytes = r.ReadBytes(size);
        if (!r.Ok() || !plat::IsPlainFileName(m.name)) return false;
        out.push_back(std::move(m));
    }
    return r.AtEnd();
}

// The header takes 16 bytes, and a member named a.txt with 3 bytes of content adds 2 + 5 + 4 + 3 =
// 14. Names fit the 16-bit length because callers pass none above kMaxName.
std::vector<std::uint8_t> BuildPack(const std::vector<Member>& members) {
    plat::ByteWriter w;
    w.WriteBytes(kMagic, sizeof kMagic);
    w.WriteU32(kVersion);
    w.WriteU32(static_cast<std::uint32_t>(members.size()));
    for (const Member& m : members) {
        w.WriteU16(static_cast<std::uint16_t>(m.name.size()));
        w.WriteChars(m.name);
        w.WriteU32(static_cast<std::uint32_t>(m.bytes.size()));
        w.WriteBytes(m.bytes);
    }
    return w.Take();
}

}  // namespace

extern "C" FOLDPACK_API int Extract(const char* pack, const char* folder) {
    if (pack == nullptr || folder == nullptr) return 0;
    std::vector<std::uint8_t> data;
    std::vector<Member> members;
    if (!plat::ReadFileBytes(plat::MapPath(pack), data) || !ParsePack(data, members)) return 0;
    const std::filesystem::path dir = plat::MapPath(folder);
    if (!plat::EnsureFolder(dir)) return 0;
    for (const Member& m : members) {
        // An empty path counts as a refusal. Members written before a failure stay in the folder.
        const std::filesystem::path target = plat::JoinInside(dir, m.name);
        if (target.empty() || !plat::WriteFileAtomic(target, m.bytes)) return 0;
    }
    return 1;
}

extern "C" FOLDPACK_API int AppendFile(const char* pack, FileList* files, int /*mode*/) {
    if (pack == nullptr || files == nullptr || files->files == nullptr) return 0;
    if (files->count < 0 || files->count > kFileListEntries) return 0;
    const std::filesystem::path packPath = plat::MapPath(pack);
    std::vector<Member> members;
    std::error_code ec;
    if (std::filesystem::exists(packPath, ec)) {
        std::vector<std::uint8_t> data;
        if (!plat::ReadFileBytes(packPath, data) || !ParsePack(data, members)) return 0;
    }
    for (int i = 0; i < files->count; ++i) {
        const char* buf = files->files[i];
        if (buf == nullptr) return 0;
        // The length is capped at kFileNameChars, so a name filling its whole buffer needs no
        // terminator.
        const std::string_view name(buf, strnlen(buf, kFileNameChars));
        const std::filesystem::path src = plat::MapPath(name);
        Member m;
        m.name = src.filename().string();
        if (m.name.size() > kMaxName || !plat::IsPlainFileName(m.name)) return 0;
        if (!plat::ReadFileBytes(src, m.bytes)) return 0;
        bool replaced = false;
        // Only the file name is stored, so a/x.txt and b/x.txt share one entry: the later bytes
        // win and the entry keeps its place.
        for (Member& old : members)
            if (old.name == m.name) {
                old.bytes = std::move(m.bytes);
                replaced = true;
                break;
            }
        if (!replaced) members.push_back(std::move(m));
    }
    // Writing waits until the whole list has been read, so an early return leaves an existing pack
    // as it was.
    return plat::WriteFileAtomic(packPath, BuildPack(members)) ? 1 : 0;
}
