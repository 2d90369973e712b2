// Temporary-then-rename file output and whole-file reads.
#include "platform/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace plat {
namespace {

void SetError(std::string* error, const std::string& what, const fs::path& p, int err) {
    if (error) *error = what + " " + p.string() + ": " + std::strerror(err);
}

}  // namespace

AtomicFile::AtomicFile(fs::path target) : target_(std::move(target)) {
    // Writing through a symbolic link replaces the file it points at, not the link.
    std::error_code ec;
    if (fs::is_symlink(target_, ec)) {
        fs::path real = fs::canonical(target_, ec);
        if (!ec) target_ = real;
    }
}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Open(std::string* error) {
    Abandon();
    failed_ = false;
    fs::path folder = target_.parent_path();
    // Hidden, and named after the target so a leftover from a crash is recognisable.
    std::string leaf(1, '.');
    leaf += target_.filename().string();
    leaf += ".tmpXXXXXX";
    const std::string pattern = ((folder.empty() ? fs::path(".") : folder) / leaf).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        SetError(error, "cannot create a temporary file for", target_, errno);
        return false;
    }
    temp_ = name.data();
    struct stat st;
    const mode_t mode = ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);
    stream_ = ::fdopen(fd, "wb");
    if (!stream_) {
        SetError(error, "cannot write", temp_, errno);
        ::close(fd);
        ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    return true;
}

bool AtomicFile::Write(const void* data, std::size_t n) {
    if (!stream_) return false;
    if (n != 0 && std::fwrite(data, 1, n, stream_) != n) failed_ = true;
    return !failed_;
}

bool AtomicFile::Commit(std::string* error) {
    if (!stream_) {
        if (error) *error = "nothing to commit for " + target_.string();
        return false;
    }
    int err = 0;
    if (failed_ || std::ferror(stream_)) err = errno ? errno : EIO;
    if (!err && std::fflush(stream_) != 0) err = errno;
    if (!err && ::fsync(::fileno(stream_)) != 0) err = errno;
    if (std::fclose(stream_) != 0 && !err) err = errno;
    stream_ = nullptr;
    if (!err && ::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
    if (err) {
        SetError(error, "cannot write", target_, err);
        ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    temp_.clear();
    return true;
}

void AtomicFile::Abandon() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool WriteFileAtomic(const fs::path& path, std::span<const std::uint8_t> bytes, std::string* error) {
    AtomicFile f(path);
    if (!f.Open(error)) return false;
    f.Write(bytes);
    return f.Commit(error);
}

bool WriteFileAtomic(const fs::path& path, std::string_view text, std::string* error) {
    AtomicFile f(path);
    if (!f.Open(error)) return false;
    f.Write(text);
    return f.Commit(error);
}

namespace {

template <class Buffer>
bool ReadAll(const fs::path& path, Buffer& out, std::string* error) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot open", path, errno);
        return false;
    }
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, "cannot read", path, errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.insert(out.end(), chunk, chunk + n);
    }
    ::close(fd);
    return true;
}

}  // namespace

bool ReadFileBytes(const fs::path& path, std::vector<std::uint8_t>& out, std::string* error) {
    return ReadAll(path, out, error);
}

bool ReadFileText(const fs::path& path, std::string& out, std::string* error) {
    return ReadAll(path, out, error);
}

}  // namespace plat
