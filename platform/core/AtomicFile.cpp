// Temporary-then-rename file output and whole-file reads.
#include "platform/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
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
    inPlace_ = false;
    // "out.prt/" names a folder, not a file: writing it would make a file
    // the caller did not name.
    if (target_.filename().empty()) {
        if (error) *error = target_.string() + " is not a file name";
        return false;
    }
    // An existing target that is not a regular file is never replaced: a
    // FIFO or a character device (a pipe to another program, /dev/null) is
    // written in place, anything else (a folder, a block device, a socket)
    // is refused. A temporary renamed over it would destroy the node and
    // leave a regular file with the device's mode.
    struct stat st;
    if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            if (error) *error = target_.string() + " is a folder, not a file";
            return false;
        }
        if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) {
            if (error) *error = target_.string() + " is not a regular file and is not replaced";
            return false;
        }
        // O_NONBLOCK: a FIFO nobody reads fails at once (ENXIO) instead of
        // waiting for ever; the descriptor blocks again for the writes.
        const int fd = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            SetError(error, "cannot write", target_, errno);
            return false;
        }
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        stream_ = ::fdopen(fd, "wb");
        if (!stream_) {
            SetError(error, "cannot write", target_, errno);
            ::close(fd);
            return false;
        }
        inPlace_ = true;
        return true;
    }
    const fs::path folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
    const mode_t mode = ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    // A file without a name in the target's folder where the file system
    // has them: a writer that crashes before Commit leaves nothing behind.
    // It gets its name only at Commit. Elsewhere a named temporary, removed
    // on every failure a process survives.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        anonymous_ = true;
    } else {
        const std::string pattern = TempPattern(folder);
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        fd = ::mkstemp(buffer.data());
        if (fd < 0) {
            SetError(error, "cannot create a temporary file for", target_, errno);
            return false;
        }
        temp_ = buffer.data();
    }
    ::fchmod(fd, mode);
    stream_ = ::fdopen(fd, "wb");
    if (!stream_) {
        SetError(error, "cannot write", target_, errno);
        ::close(fd);
        if (!temp_.empty()) ::unlink(temp_.c_str());
        temp_.clear();
        anonymous_ = false;
        return false;
    }
    return true;
}

std::string AtomicFile::TempPattern(const fs::path& folder) const {
    // Hidden, and named after the target so a leftover is recognisable; the
    // target's name is cut so that the temporary name stays within the
    // folder entry limit for every legal target name.
    constexpr std::size_t kNameRoom = 200;
    std::string name = target_.filename().string();
    if (name.size() > kNameRoom) name.resize(kNameRoom);
    std::string leaf(1, '.');
    leaf += name;
    leaf += ".tmpXXXXXX";
    return (folder / leaf).string();
}

// Gives the unnamed file a temporary name beside the target (the rename
// then replaces the target in one step, as for a named temporary).
bool AtomicFile::NameAnonymous(int* err) {
    const fs::path folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
    const std::string proc = "/proc/self/fd/" + std::to_string(::fileno(stream_));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TempPattern(folder);
        name.resize(name.size() - 6);
        static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        unsigned long long r = (static_cast<unsigned long long>(::getpid()) << 20) ^
                               static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)) ^
                               (static_cast<unsigned long long>(attempt) * 2654435761u);
        for (int i = 0; i < 6; ++i, r /= 36) name += kDigits[r % 36];
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temp_ = name;
            return true;
        }
        if (errno != EEXIST) {
            *err = errno;
            return false;
        }
    }
    *err = EEXIST;
    return false;
}

bool AtomicFile::Write(const void* data, std::size_t n) {
    if (!stream_) return false;
    if (n != 0 && std::fwrite(data, 1, n, stream_) != n) failed_ = true;
    return !failed_;
}

bool AtomicFile::Commit(std::string* error) { return Finish(error) && Publish(error); }

bool AtomicFile::Finish(std::string* error) {
    if (!stream_) {
        if (error) *error = "nothing to commit for " + target_.string();
        return false;
    }
    int err = 0;
    if (failed_ || std::ferror(stream_)) err = errno ? errno : EIO;
    if (!err && std::fflush(stream_) != 0) err = errno;
    // A pipe or a device cannot be synced (EINVAL); what it took is final.
    if (!err && !inPlace_ && ::fsync(::fileno(stream_)) != 0) err = errno;
    if (!err && anonymous_ && !NameAnonymous(&err) && !err) err = EIO;
    anonymous_ = false;
    if (std::fclose(stream_) != 0 && !err) err = errno;
    stream_ = nullptr;
    if (err) {
        inPlace_ = false;
        SetError(error, "cannot write", target_, err);
        if (!temp_.empty()) ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    finished_ = true;
    return true;
}

bool AtomicFile::Publish(std::string* error) {
    if (!finished_) {
        if (error && error->empty()) *error = "nothing to commit for " + target_.string();
        return false;
    }
    finished_ = false;
    if (inPlace_) {
        inPlace_ = false;
        return true;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        SetError(error, "cannot write", target_, errno);
        ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    temp_.clear();
    return true;
}

void AtomicFile::Abandon() {
    anonymous_ = false;
    finished_ = false;
    inPlace_ = false;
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

bool WriteFilesAtomic(const std::vector<FileOutput>& files, std::string* error) {
    std::vector<std::unique_ptr<AtomicFile>> open;
    open.reserve(files.size());
    for (const FileOutput& f : files) {
        open.push_back(std::make_unique<AtomicFile>(f.path));
        AtomicFile& a = *open.back();
        if (!a.Open(error)) return false;
        a.Write(f.text);
        if (!a.Finish(error)) return false;
    }
    // Every file is whole beside its target: only the renames are left.
    bool ok = true;
    for (auto& a : open) ok = a->Publish(ok ? error : nullptr) && ok;
    return ok;
}

bool WriteFileAtomic(const fs::path& path, std::string_view text, std::string* error) {
    AtomicFile f(path);
    if (!f.Open(error)) return false;
    f.Write(text);
    return f.Commit(error);
}

std::string TooLargeMessage(const fs::path& path, std::uint64_t size, std::uint64_t maxBytes) {
    constexpr double kMB = 1024.0 * 1024.0;
    char text[160];
    std::snprintf(text, sizeof text, ": file too large: %.0f MB, the most is %.0f MB", static_cast<double>(size) / kMB,
                  static_cast<double>(maxBytes) / kMB);
    return path.string() + text;
}

bool WithinReadLimit(const fs::path& path, std::uint64_t maxBytes, std::string* error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size <= maxBytes) return true;
    if (error) *error = TooLargeMessage(path, size, maxBytes);
    return false;
}

namespace {

template <class Buffer>
bool ReadAll(const fs::path& path, Buffer& out, std::string* error, std::uint64_t maxBytes) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot open", path, errno);
        return false;
    }
    auto tooLarge = [&](std::uint64_t size) {
        if (error) *error = TooLargeMessage(path, size, maxBytes);
        ::close(fd);
        return false;
    };
    // A regular file's size is known before reading: refused at once when
    // it is past the bar, else read into a buffer of exactly its size (no
    // doubling on the way). A pipe or a device is read by chunks, still
    // bounded by the bar.
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const auto size = static_cast<std::uint64_t>(st.st_size);
        if (size > maxBytes) return tooLarge(size);
        out.reserve(static_cast<std::size_t>(size));
    }
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, "cannot read", path, errno);
            ::close(fd);
            out.clear();
            return false;
        }
        if (n == 0) break;
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
            const std::uint64_t seen = out.size() + static_cast<std::size_t>(n);
            out.clear();
            out.shrink_to_fit();
            return tooLarge(seen);
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    ::close(fd);
    return true;
}

}  // namespace

bool ReadFileBytes(const fs::path& path, std::vector<std::uint8_t>& out, std::string* error,
                   std::uint64_t maxBytes) {
    return ReadAll(path, out, error, maxBytes);
}

bool ReadFileText(const fs::path& path, std::string& out, std::string* error, std::uint64_t maxBytes) {
    return ReadAll(path, out, error, maxBytes);
}

}  // namespace plat
