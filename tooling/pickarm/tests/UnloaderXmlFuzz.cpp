// The unloader file's XML document read from any bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "tooling/pickarm/TkSerializer.h"
#include "tooling/pickarm/TkUnloader.h"

// ReadXml takes a path, so each input goes through its own temporary file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    char path[] = "/tmp/unloader-fuzz-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return 0;
    // An empty input skips the write and is read as an empty file.
    if (size && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        ::unlink(path);
        return 0;
    }
    ::close(fd);
    pickarm::TkSerializer s;
    // Null is an accepted result; an unloader that was read is freed on return.
    std::unique_ptr<pickarm::TkUnloader> u(s.ReadXml(path));
    ::unlink(path);
    return 0;
}
