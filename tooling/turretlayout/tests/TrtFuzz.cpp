// The .trt document read from any bytes: it is taken or refused whole, and
// what was taken writes again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "tooling/turretlayout/TurretLayout.h"
#include "tooling/turretlayout/detail/TrtFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    char path[] = "/tmp/trt-fuzz-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return 0;
    const bool written = size == 0 || ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (written && turret::detail::ReadTurretXml(path)) turret::detail::WriteTurretXml(path);
    ::unlink(path);
    turret::CTurretLayout::ResetAll();
    return 0;
}
