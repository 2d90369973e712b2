// CFile over stdio, with the atomic path for files written from scratch.
#include "platform/core/CFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"

namespace {

// Runs binary file access over one stdio stream, with two ways of getting it. Open takes the
// stream from an AtomicFile when a file is created and truncated for writing only; other modes
// open a descriptor and wrap it. A null stream_ means not open, and the I/O methods test it first.
// Close commits or closes and may throw, while Abort drops a pending atomic write. System errors
// become CFileException causes through CauseOf, and Fail adds the path and the errno text.
CFileException::Cause CauseOf(int err) {
    switch (err) {
        case ENOENT: return CFileException::fileNotFound;
        case EACCES:
        case EPERM:
        case EROFS: return CFileException::accessDenied;
        case ENOTDIR:
        case ENAMETOOLONG:
        case EISDIR: return CFileException::badPath;
        case EMFILE:
        case ENFILE: return CFileException::tooManyOpenFiles;
        case ENOSPC: return CFileException::diskFull;
        case EIO: return CFileException::hardIO;
        default: return CFileException::genericException;
    }
}

// Values of lastOp_; kNone is 0, the same as the member's initial value, so a new file's first
// read or write does no extra seek.
enum { kNone = 0, kRead = 1, kWrite = 2 };

}  // namespace

CFile::CFile(const char* fileName, unsigned flags) {
    CFileException e(CFileException::none, "");
    if (!Open(fileName, flags, &e)) throw e;
}

CFile::~CFile() {
    if (!stream_) return;
    // Compares counts rather than testing for any live exception: a file opened while one
    // exception is already unwinding records 1 and still commits at 1, and only a further
    // exception abandons it.
    if (atomic_ && std::uncaught_exceptions() > uncaughtAtOpen_) {
        Abort();  // unwinding from a failed write: keep the old file
        return;
    }
    try {
        Close();
    } catch (const CFileException&) {
        // A destructor cannot report; the temporary is gone and the old file kept.
    }
}

bool CFile::Open(const char* fileName, unsigned flags, CFileException* error) {
    // Reopening an object that is still open drops a pending atomic write instead of committing
    // it; call Close first to keep the data.
    if (stream_) Abort();
    auto fail = [&](int err) {
        if (error) *error = CFileException(CauseOf(err), std::string("cannot open ") + (fileName ? fileName : "") +
                                                             ": " + std::strerror(err));
        return false;
    };
    if (!fileName || !*fileName) return fail(ENOENT);
    path_ = fileName;
    mapped_ = plat::MapPath(fileName);
    lastOp_ = kNone;
    const unsigned access = flags & 3u;
    const bool create = (flags & modeCreate) != 0;
    const bool truncate = create && !(flags & modeNoTruncate);

    // modeReadWrite with modeCreate does not come this way: it truncates the target in place, so
    // the old content is not kept.
    if (truncate && access == modeWrite) {
        atomic_ = std::make_unique<plat::AtomicFile>(mapped_);
        std::string why;
        if (!atomic_->Open(&why)) {
            // Saved before reset(), whose cleanup may change errno; EIO stands in when errno is 0,
            // so a failure still has a cause.
            const int err = errno;
            atomic_.reset();
            return fail(err ? err : EIO);
        }
        stream_ = atomic_->Stream();
        uncaughtAtOpen_ = std::uncaught_exceptions();
        return true;
    }
    int oflags = O_CLOEXEC | (access == modeWrite ? O_WRONLY : access == modeReadWrite ? O_RDWR : O_RDONLY);
    if (create) oflags |= O_CREAT;
    if (truncate) oflags |= O_TRUNC;
    const int fd = ::open(mapped_.c_str(), oflags, 0666);
    if (fd < 0) return fail(errno);
    // fdopen never truncates, not even with "wb"; only O_TRUNC above does, so modeNoTruncate keeps
    // the existing bytes.
    stream_ = ::fdopen(fd, access == modeRead ? "rb" : access == modeWrite ? "wb" : "r+b");
    if (!stream_) {
        // A failed fdopen leaves the descriptor open, so it is closed here, after saving the errno
        // that close could overwrite.
        const int err = errno;
        ::close(fd);
        return fail(err);
    }
    return true;
}

void CFile::Fail(CFileException::Cause cause, const char* what) const {
    throw CFileException(cause, std::string(what) + " " + path_ + ": " + std::strerror(errno));
}

void CFile::Switch(int op) {
    // Seeking by 0 keeps the position and meets the stdio rule; runs of reads or of writes skip it
    // and keep their buffering.
    if (lastOp_ != kNone && lastOp_ != op) std::fseek(stream_, 0, SEEK_CUR);
    lastOp_ = op;
}

void CFile::Close() {
    if (!stream_) return;
    if (atomic_) {
        // The stream belongs to the AtomicFile, so it is only forgotten here, never passed to
        // fclose. Clearing it first leaves the object closed even if Commit fails.
        stream_ = nullptr;
        std::string why;
        const bool ok = atomic_->Commit(&why);
        atomic_.reset();
        if (!ok) throw CFileException(CFileException::hardIO, why);
        return;
    }
    const bool ok = std::fclose(stream_) == 0;
    // After fclose the pointer is invalid even on failure, so it is cleared before Fail throws;
    // otherwise the destructor would close it again.
    stream_ = nullptr;
    if (!ok) Fail(CauseOf(errno), "cannot close");
}

void CFile::Abort() {
    if (atomic_) {
        atomic_->Abandon();
        atomic_.reset();
    } else if (stream_) {
        std::fclose(stream_);
    }
    stream_ = nullptr;
}

unsigned CFile::Read(void* buf, unsigned count) {
    if (!stream_) Fail(CFileException::invalidFile, "not open:");
    if (count == 0) return 0;
    Switch(kRead);
    const std::size_t n = std::fread(buf, 1, count, stream_);
    // A short count means either end of file or an error, and only the error throws.
    if (n < count && std::ferror(stream_)) Fail(CauseOf(errno), "cannot read");
    return static_cast<unsigned>(n);
}

void CFile::Write(const void* buf, unsigned count) {
    if (!stream_) Fail(CFileException::invalidFile, "not open:");
    if (count == 0) return;
    Switch(kWrite);
    // Success may only mean that the bytes reached the stdio buffer; a full disk can first show up
    // in Flush or Close.
    if (std::fwrite(buf, 1, count, stream_) != count) Fail(CauseOf(errno), "cannot write");
}

std::uint64_t CFile::Seek(std::int64_t offset, unsigned from) {
    if (!stream_) Fail(CFileException::invalidFile, "not open:");
    const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    if (::fseeko(stream_, static_cast<off_t>(offset), whence) != 0) Fail(CFileException::badSeek, "cannot seek in");
    // The seek just done already separates a read from a write, so the next operation needs none.
    lastOp_ = kNone;
    return static_cast<std::uint64_t>(::ftello(stream_));
}

std::uint64_t CFile::GetPosition() const {
    if (!stream_) Fail(CFileException::invalidFile, "not open:");
    return static_cast<std::uint64_t>(::ftello(stream_));
}

std::uint64_t CFile::GetLength() const {
    if (!stream_) Fail(CFileException::invalidFile, "not open:");
    // Buffered bytes are not yet in the size fstat reports: 10 bytes just written to a new file
    // could otherwise give 0.
    std::fflush(stream_);
    struct stat st;
    if (::fstat(::fileno(stream_), &st) != 0) Fail(CauseOf(errno), "cannot read the size of");
    return static_cast<std::uint64_t>(st.st_size);
}

void CFile::SetLength(std::uint64_t length) {
    if (!stream_) Fail(CFileException::invalidFile, "not open:");
    // Pending writes must land before the resize, or a later flush could extend the file again.
    // The stream position does not move.
    std::fflush(stream_);
    if (::ftruncate(::fileno(stream_), static_cast<off_t>(length)) != 0) Fail(CauseOf(errno), "cannot resize");
}

void CFile::Flush() {
    if (stream_ && std::fflush(stream_) != 0) Fail(CauseOf(errno), "cannot write");
}

CString CFile::GetFileName() const {
    // Takes both separators, since path_ holds the path as the caller wrote it: "data\a.txt" gives
    // "a.txt", and a trailing separator gives an empty name.
    const std::size_t sep = path_.find_last_of("/\\");
    return CString(sep == std::string::npos ? path_ : path_.substr(sep + 1));
}

bool CFile::Remove(const char* fileName) {
    return fileName && ::unlink(plat::MapPath(fileName).c_str()) == 0;
}

bool CFile::Rename(const char* oldName, const char* newName) {
    return oldName && newName && ::rename(plat::MapPath(oldName).c_str(), plat::MapPath(newName).c_str()) == 0;
}

bool CFile::Exists(const char* fileName) {
    struct stat st;
    // stat succeeds for directories too, so true does not mean a regular file.
    return fileName && ::stat(plat::MapPath(fileName).c_str(), &st) == 0;
}
