// A drawing file read line by line with byte positions, minimum and maximum
// line lengths and, for formats addressed by record number, an in-memory
// copy of the fixed-length records.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace cadreader {

class Impfile {
public:
    enum Status { kGood = 0, kNotOpened = 1, kEndOfFile = 2, kTextNotFound = 3, kRecordNotFound = 4 };
    static constexpr int kMaxLine = 300;

    Impfile() = default;
    ~Impfile() { Close(); }
    Impfile(const Impfile&) = delete;
    Impfile& operator=(const Impfile&) = delete;

    bool Open(const char* path);
    // The path last opened (for messages).
    const std::string& Path() const { return path_; }
    void Close();
    void SetLineLengths(int minLength, int maxLength);
    // The length of the next line at least the minimum long (shorter ones
    // are skipped); 0 when the status is not good.
    int ReadLine();
    // Moves so that the next line read starts at byte `position`.
    void Seek(long position);
    // Reads until a line holds `text` at the 1-based column.
    void FindLine(int column, const char* text);
    void SeekRecord(int n);
    void CopyLine(char* buffer) const;
    // Up to n bytes from the position onwards, unsplit into lines (readers
    // that scan their own lines); 0 at the end, which sets the end status.
    std::size_t ReadRaw(char* buffer, std::size_t n);
    // Null for good and end of file, else a new text (delete[]).
    char* StatusText() const;

    int Status() const { return status_; }
    void SetStatus(int s) { status_ = s; }
    long Position() const { return position_; }
    int Length() const { return length_; }
    int MaxLength() const { return maxLength_; }
    int MinLength() const { return minLength_; }
    void SetMinLength(int n) { minLength_ = n; }
    const char* Line() const { return line_; }

private:
    static constexpr std::size_t kBufferSize = 1 << 16;
    // Refills the read-ahead from the file; false at the end or on an error.
    bool Fill();

    std::string path_;
    std::FILE* file_ = nullptr;
    // Bytes read ahead from the file: buffer_[bufferPos_] is the byte at
    // position_, the file itself stands bufferEnd_ - bufferPos_ bytes further.
    std::unique_ptr<char[]> buffer_;
    std::size_t bufferPos_ = 0;
    std::size_t bufferEnd_ = 0;
    long position_ = 0;
    int length_ = 0;
    int maxLength_ = kMaxLine;
    int minLength_ = 0;
    char line_[kMaxLine + 1] = {};
    bool haveRecords_ = false;
    std::vector<std::string> records_;
    std::size_t nextRecord_ = 0;
    int status_ = kNotOpened;
};

}  // namespace cadreader
