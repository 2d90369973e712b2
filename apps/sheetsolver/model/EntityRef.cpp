// EntityRef: packing and the dump form.
#include "apps/sheetsolver/model/EntityRef.h"

#include <cstdlib>

#include "lib/geometry/DebugFile.h"
#include "platform/core/Assert.h"

// Packs a table kind, flag and record index into one word and prints such references. The sign of
// the index is dropped: kind 1, index -5 and flag 1 give 0x00050009, the same as index 5.
std::uint32_t EntityRef::Pack(int kind, std::int32_t index, int flag) {
    const std::int64_t magnitude = std::llabs(static_cast<long long>(index));
    // Truncating would make the reference name another record.
    PLAT_ASSERT_MSG(magnitude <= 0xFFFF, "EntityRef index beyond 65535");
    return (static_cast<std::uint32_t>(kind) & 7u) | ((static_cast<std::uint32_t>(flag) & 1u) << 3) |
           (static_cast<std::uint32_t>(magnitude) << 16);
}

EntityRef EntityRef::Set(int kind, std::int32_t index, int flag) {
    raw_ = Pack(kind, index, flag);
    return *this;
}

void EntityRef::Dump(std::FILE* file) const {
    std::FILE* f = file ? file : OpenDebugFile();
    if (!f) return;
    // Eight entries cover every value of the three-bit table kind.
    static const char kLetters[] = {' ', 'E', 'F', 'S', 'G', 'X', 'X', 'X'};
    std::fprintf(f, "%4ld%c%c", static_cast<long>(Id()), kLetters[Table()], Flag() ? '`' : ' ');
    // A stream passed in stays open for its owner.
    if (!file) std::fclose(f);
}
