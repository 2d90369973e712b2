// CFile: a binary file by Windows path, with the class library's open flags.
//
// A file opened to create and write (modeCreate|modeWrite without
// modeNoTruncate) is written to a temporary beside it and renamed over the
// target on Close: a write that fails or is cut short by an exception leaves
// the previous file. Read/Write/Seek failures throw CFileException, as the
// callers expect; Open reports failure by its result.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/core/AtomicFile.h"
#include "platform/core/CString.h"

class CFileException : public std::runtime_error {
public:
    enum Cause {
        none = 0,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };
    CFileException(Cause cause, const std::string& message)
        : std::runtime_error(message), m_cause(cause) {}
    Cause m_cause;
};

class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,    // accepted, no effect: the file is read as bytes
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Throws CFileException when the file cannot be opened.
    CFile(const char* fileName, unsigned flags);
    virtual ~CFile();  // see the banner: commits, or abandons while unwinding
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // False (and *error filled when given) when the file cannot be opened.
    // Share flags are accepted and not enforced.
    bool Open(const char* fileName, unsigned flags, CFileException* error = nullptr);
    void Close();  // throws when the final write or rename fails
    void Abort();  // closes without throwing; a pending atomic write is dropped

    unsigned Read(void* buf, unsigned count);  // bytes read, less at the end
    void Write(const void* buf, unsigned count);
    std::uint64_t Seek(std::int64_t offset, unsigned from);
    void SeekToBegin() { Seek(0, begin); }
    std::uint64_t SeekToEnd() { return Seek(0, end); }
    std::uint64_t GetPosition() const;
    std::uint64_t GetLength() const;
    void SetLength(std::uint64_t length);
    void Flush();

    bool IsOpen() const { return stream_ != nullptr; }
    CString GetFilePath() const { return CString(path_); }  // as given to Open
    CString GetFileName() const;                             // its last component
    const std::filesystem::path& GetMappedPath() const { return mapped_; }

    static bool Remove(const char* fileName);  // false (no throw) when it fails
    static bool Rename(const char* oldName, const char* newName);
    static bool Exists(const char* fileName);

private:
    [[noreturn]] void Fail(CFileException::Cause cause, const char* what) const;
    void Switch(int op);
    std::FILE* stream_ = nullptr;
    int lastOp_ = 0;  // stdio needs a seek between a read and a write
    std::string path_;
    std::filesystem::path mapped_;
    std::unique_ptr<plat::AtomicFile> atomic_;
    int uncaughtAtOpen_ = 0;
};
