/*
 * Hands out a file as text lines while counting its byte position. ReadLine, Seek and ReadRaw
 * share position_ and one read-ahead buffer, which Fill loads. The first SeekRecord switches the
 * object over to records held in memory; from then on ReadLine serves those, and Seek and ReadRaw
 * do nothing until the file is opened again. Open comes first, and a status other than good makes
 * ReadLine return 0 at once.
 */
#include "exchange/cadreader/readers/Impfile.h"

#include <algorithm>
#include <cstring>

#include "exchange/cadreader/readers/ImpError.h"

namespace cadreader {

bool Impfile::Open(const char* path) {
    Close();
    path_ = path ? path : "";
    // Binary, so that positions are byte offsets also in CRLF files.
    file_ = path ? std::fopen(path, "rb") : nullptr;
    status_ = file_ ? kGood : kNotOpened;
    if (file_ && !buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
    bufferPos_ = bufferEnd_ = 0;
    position_ = 0;
    length_ = 0;
    line_[0] = '\0';
    return file_ != nullptr;
}

void Impfile::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    bufferPos_ = bufferEnd_ = 0;
    records_.clear();
    haveRecords_ = false;
    nextRecord_ = 0;
}

void Impfile::SetLineLengths(int minLength, int maxLength) {
    if (maxLength > kMaxLine) maxLength = kMaxLine;
    if (maxLength < 1) maxLength = 1;
    maxLength_ = maxLength;
    minLength_ = minLength < maxLength ? minLength : maxLength;
    if (minLength_ < 0) minLength_ = 0;
}

// 0 is also the length of an empty line when the minimum is 0, so callers look at the status too.
int Impfile::ReadLine() {
    if (status_ != kGood) return 0;
    if (haveRecords_) {
        if (nextRecord_ >= records_.size()) {
            status_ = kRecordNotFound;
            return 0;
        }
        const std::string& r = records_[nextRecord_++];
        const std::size_t n = r.size() < static_cast<std::size_t>(minLength_) ? r.size() : minLength_;
        std::memcpy(line_, r.data(), n);
        line_[n] = '\0';
        length_ = static_cast<int>(n);
        return length_;
    }
    if (!file_) {
        status_ = kNotOpened;
        return 0;
    }
    // Each pass takes one line: at a maximum of 81 and no minimum, 200 characters come as 80, 80
    // and 40.
    for (;;) {
        // One text-mode line of at most max-1 characters; a longer line goes
        // on as the next one, as fgets would have it.
        const std::size_t limit = static_cast<std::size_t>(maxLength_ - 1);
        std::size_t n = 0;
        long consumed = 0;
        bool any = false;
        while (n < limit) {
            if (bufferPos_ == bufferEnd_ && !Fill()) break;
            const char* from = buffer_.get() + bufferPos_;
            const std::size_t room = std::min(bufferEnd_ - bufferPos_, limit - n);
            const char* end = static_cast<const char*>(std::memchr(from, '\n', room));
            const std::size_t take = end ? static_cast<std::size_t>(end - from) : room;
            std::memcpy(line_ + n, from, take);
            n += take;
            bufferPos_ += take;
            consumed += static_cast<long>(take);
            // Set for an empty line too, which tells it from the end of the file.
            any = true;
            if (end) {
                ++bufferPos_;
                ++consumed;
                break;
            }
        }
        if (!any) {
            status_ = kEndOfFile;
            length_ = 0;
            line_[0] = '\0';
            return 0;
        }
        line_[n] = '\0';
        if (char* cr = std::strchr(line_, '\r')) *cr = '\0';
        // The consumed count includes the line end and whatever the carriage return cut off, so
        // the position stays a byte offset.
        position_ += consumed;
        const int len = static_cast<int>(std::strlen(line_));
        if (len >= minLength_) {
            length_ = len;
            return len;
        }
    }
}

// To be called only when the buffer is used up, as the new bytes overwrite the old ones.
bool Impfile::Fill() {
    bufferPos_ = 0;
    bufferEnd_ = std::fread(buffer_.get(), 1, kBufferSize, file_);
    return bufferEnd_ > 0;
}

void Impfile::Seek(long position) {
    if (status_ != kGood || position == position_ || !file_ || haveRecords_) return;
    // Within the bytes read ahead (a reader going back to the first line)
    // the file is not moved.
    const long ahead = position - (position_ - static_cast<long>(bufferPos_));
    if (position >= 0 && ahead >= 0 && static_cast<std::size_t>(ahead) <= bufferEnd_) {
        bufferPos_ = static_cast<std::size_t>(ahead);
        position_ = position;
        std::clearerr(file_);
        return;
    }
    // A failed fseek leaves the position and the buffer unchanged; callers find out by comparing
    // Position().
    if (std::fseek(file_, position, SEEK_SET) == 0) {
        position_ = position;
        bufferPos_ = bufferEnd_ = 0;
    }
}

void Impfile::FindLine(int column, const char* text) {
    const int tl = static_cast<int>(std::strlen(text));
    if (column < 1 || maxLength_ < column || maxLength_ < tl) {
        status_ = kTextNotFound;
        return;
    }
    // An empty line returns 0 with a good status, so the length alone must not end the search.
    while (ReadLine() > 0 || status_ == kGood) {
        if (length_ >= column - 1 + tl && std::strncmp(line_ + column - 1, text, tl) == 0) return;
    }
    status_ = kTextNotFound;
}

// The first call makes the line now held record 1 and reads the rest of the file after it, so the
// first record must be the current line by then. Records are cut to the minimum length.
// SeekRecord(3) loads records_[2] and leaves nextRecord_ at 3, so that ReadLine goes on with
// record 4.
void Impfile::SeekRecord(int n) {
    if (!haveRecords_) {
        if (status_ != kGood && status_ != kEndOfFile) return;
        const int wasStatus = status_;
        records_.emplace_back(line_, static_cast<std::size_t>(length_ < minLength_ ? length_ : minLength_));
        if (wasStatus == kGood) {
            while (ReadLine() > 0) records_.emplace_back(line_, static_cast<std::size_t>(length_ < minLength_ ? length_ : minLength_));
        }
        haveRecords_ = true;
        status_ = kGood;
    }
    if (n < 1 || static_cast<std::size_t>(n) > records_.size()) {
        status_ = kRecordNotFound;
        return;
    }
    status_ = kGood;
    nextRecord_ = static_cast<std::size_t>(n - 1);
    ReadLine();
}

// Bytes read ahead go out first, as the file itself stands past them. A short count is not yet the
// end; the call that gets nothing sets the status.
std::size_t Impfile::ReadRaw(char* buffer, std::size_t n) {
    if (status_ != kGood || !file_ || haveRecords_) return 0;
    std::size_t got = std::min(n, bufferEnd_ - bufferPos_);
    std::memcpy(buffer, buffer_.get() + bufferPos_, got);
    bufferPos_ += got;
    if (got < n) got += std::fread(buffer + got, 1, n - got, file_);
    position_ += static_cast<long>(got);
    if (got == 0) status_ = std::ferror(file_) ? kTextNotFound : kEndOfFile;
    return got;
}

// The buffer needs room for Length() characters and the terminator.
void Impfile::CopyLine(char* buffer) const {
    std::memcpy(buffer, line_, static_cast<std::size_t>(length_));
    buffer[length_] = '\0';
}

char* Impfile::StatusText() const {
    if (status_ == kGood || status_ == kEndOfFile) return nullptr;
    return ImpError("Impfile", status_).Text();
}

}  // namespace cadreader
