// Impfile: the line-oriented view of a drawing file. Lines are read whole
// (no fixed buffer), the CR of a CRLF line end is dropped, and the position
// counts the raw bytes read, so a reader can seek back exactly to a line.
// Lines shorter than the minimum length are skipped. Formats with numbered
// records get random access by line number through a list of the remaining
// lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace imp {

class Impfile {
public:
    // Status values.
    static constexpr int kOk = 0, kOpenFailed = 1, kEndOfFile = 2, kNotFound = 3, kListFailure = 4;

    // The largest drawing read, by format, checked before reading: DXF and
    // IGES text of 512 MB is past the records one drawing may hold (10^7),
    // CADL's statements of 64 MB likewise.
    static constexpr std::uint64_t kMaxDrawingBytes = std::uint64_t{512} << 20;
    static constexpr std::uint64_t kMaxCadlBytes = std::uint64_t{64} << 20;

    // A file larger than maxBytes is not opened (kOpenFailed, Error() says
    // "file too large").
    explicit Impfile(const std::string& path, std::uint64_t maxBytes = kMaxDrawingBytes);
    ~Impfile();
    Impfile(const Impfile&) = delete;
    Impfile& operator=(const Impfile&) = delete;

    // capacity is kept for the record readers (at most 300 columns are
    // searched by FindLine); minLength is min(minimum, capacity).
    void SetLength(int minimum, int capacity);
    void ReadLine();
    void Seek(long position);
    void FindLine(int column, const std::string& text);
    void ReadRecord(int n);
    std::string CopyLine() const { return line_; }
    // The message of the status; empty for 0 and 2 (end of file is no error).
    std::string Error() const;
    void Close();

    long Position() const { return position_; }
    int LineLength() const { return static_cast<int>(line_.size()); }
    int Capacity() const { return capacity_; }
    int MinLength() const { return minLength_; }
    void SetMinLength(int m) { minLength_ = m; }
    int Status() const { return status_; }
    void SetStatus(int s) { status_ = s; }
    const std::string& Line() const { return line_; }
    bool IsOpen() const { return file_ != nullptr; }
    // The path the file was opened with (for messages).
    const std::string& Path() const { return path_; }

private:
    static constexpr std::size_t kBufferSize = 1 << 16;
    bool ReadRaw(std::string& out, long& bytes);
    // Refills the read-ahead from the file; false at the end or on an error.
    bool Fill();

    std::string path_;
    std::string tooLarge_;
    std::FILE* file_ = nullptr;
    // Bytes read ahead from the file: buffer_[bufferPos_] is the byte at
    // position_, the file itself stands bufferEnd_ - bufferPos_ bytes further.
    std::unique_ptr<char[]> buffer_;
    std::size_t bufferPos_ = 0;
    std::size_t bufferEnd_ = 0;
    long position_ = 0;
    int capacity_ = 0;
    int minLength_ = 0;
    std::string line_;
    std::string spare_;  // the next line is read into it, then swapped in
    bool hasList_ = false;
    std::vector<std::string> lines_;
    std::size_t listCursor_ = 0;
    int status_ = kOk;
};

}  // namespace imp
