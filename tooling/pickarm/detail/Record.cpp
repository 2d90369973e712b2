/*
 * Turns one value at a time into bytes through ByteWriter and back through ByteReader, while Put
 * and Get do the stream work. A null stream or a short transfer gives false, and a failed read
 * leaves the caller's variable as it was.
 */
#include "tooling/pickarm/detail/Record.h"

#include <array>

#include "platform/core/BinaryIO.h"

namespace pickarm::detail {
namespace {

bool Put(std::FILE* f, const plat::ByteWriter& w) {
    return f && std::fwrite(w.Bytes().data(), 1, w.Size(), f) == w.Size();
}

template <std::size_t N>
bool Get(std::FILE* f, std::array<std::uint8_t, N>& b) {
    return f && std::fread(b.data(), 1, N, f) == N;
}

}  // namespace

bool PutI32(std::FILE* f, std::int32_t v) {
    plat::ByteWriter w;
    w.WriteI32(v);
    return Put(f, w);
}

bool PutF32(std::FILE* f, float v) {
    plat::ByteWriter w;
    w.WriteF32(v);
    return Put(f, w);
}

bool PutBool(std::FILE* f, bool v) {
    plat::ByteWriter w;
    // A bool takes one byte, written as 1 or 0; GetBool reads any nonzero byte as true.
    w.WriteU8(v ? 1 : 0);
    return Put(f, w);
}

bool GetI32(std::FILE* f, std::int32_t& v) {
    std::array<std::uint8_t, 4> b{};
    if (!Get(f, b)) return false;
    v = plat::ByteReader(b).ReadI32();
    return true;
}

bool GetF32(std::FILE* f, float& v) {
    std::array<std::uint8_t, 4> b{};
    if (!Get(f, b)) return false;
    v = plat::ByteReader(b).ReadF32();
    return true;
}

bool GetBool(std::FILE* f, bool& v) {
    std::array<std::uint8_t, 1> b{};
    if (!Get(f, b)) return false;
    v = b[0] != 0;
    return true;
}

}  // namespace pickarm::detail
