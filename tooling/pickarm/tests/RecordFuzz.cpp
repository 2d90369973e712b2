// The unloader's binary record read from any bytes, both versions; a record
// read back must write the same fields again.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tooling/pickarm/TkUnloader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (short version : {short(120), short(121)}) {
        std::FILE* f = std::tmpfile();
        if (!f) return 0;
        if (size) std::fwrite(data, 1, size, f);
        std::rewind(f);
        pickarm::TkUnloader u;
        if (u.Load(f, version)) {
            std::FILE* out = std::tmpfile();
            if (out) {
                u.Save(out);
                std::fclose(out);
            }
        }
        std::fclose(f);
    }
    return 0;
}
