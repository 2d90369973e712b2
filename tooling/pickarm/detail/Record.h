// Fields of the binary record, one fwrite or fread each, little-endian
// whatever the machine.
#pragma once

#include <cstdint>
#include <cstdio>

namespace pickarm::detail {

bool PutI32(std::FILE* f, std::int32_t v);
bool PutF32(std::FILE* f, float v);
bool PutBool(std::FILE* f, bool v);
bool GetI32(std::FILE* f, std::int32_t& v);
bool GetF32(std::FILE* f, float& v);
bool GetBool(std::FILE* f, bool& v);

}  // namespace pickarm::detail
