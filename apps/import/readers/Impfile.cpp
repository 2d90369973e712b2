// Reading lines, seeking back, searching a text at a column, and the line
// list for random access.
#include "apps/import/readers/Impfile.h"

#include <cstring>

#include "lib/importgeom/ImpError.h"
#include "platform/core/AtomicFile.h"

namespace imp {

Impfile::Impfile(const std::string& path, std::uint64_t maxBytes) : path_(path) {
    if (!plat::WithinReadLimit(path, maxBytes, &tooLarge_)) {
        status_ = kOpenFailed;
        return;
    }
    file_ = std::fopen(path.c_str(), "rb");
    status_ = file_ ? kOk : kOpenFailed;
    if (file_) buffer_ = std::make_unique<char[]>(kBufferSize);
}

Impfile::~Impfile() { Close(); }

void Impfile::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    bufferPos_ = bufferEnd_ = 0;
}

void Impfile::SetLength(int minimum, int capacity) {
    capacity_ = capacity > 300 ? 300 : capacity;
    minLength_ = minimum < capacity_ ? minimum : capacity_;
}

namespace {

// A line as text mode delivers it: its characters and one for the line end.
long Delivered(const std::string& text, long bytes) {
    return static_cast<long>(text.size()) + (bytes > static_cast<long>(text.size()) ? 1 : 0);
}

}  // namespace

bool Impfile::Fill() {
    bufferPos_ = 0;
    bufferEnd_ = std::fread(buffer_.get(), 1, kBufferSize, file_);
    return bufferEnd_ > 0;
}

bool Impfile::ReadRaw(std::string& out, long& bytes) {
    out.clear();
    bytes = 0;
    if (!file_) return false;
    // A line that lies whole in the buffer is taken at once.
    if (bufferPos_ < bufferEnd_) {
        const char* from = buffer_.get() + bufferPos_;
        const std::size_t room = bufferEnd_ - bufferPos_;
        const void* found = std::memchr(from, '\n', room);
        const std::size_t take = found ? static_cast<std::size_t>(static_cast<const char*>(found) - from) : room;
        if (take < room && take < kBufferSize) {
            bufferPos_ += take + 1;
            bytes = static_cast<long>(take + 1);
            out.append(from, take > 0 && from[take - 1] == '\r' ? take - 1 : take);
            return true;
        }
    }
    for (;;) {
        if (bufferPos_ == bufferEnd_ && !Fill()) break;
        const char* from = buffer_.get() + bufferPos_;
        const std::size_t room = bufferEnd_ - bufferPos_;
        const char* end = static_cast<const char*>(std::memchr(from, '\n', room));
        const std::size_t take = end ? static_cast<std::size_t>(end - from) : room;
        out.append(from, take);
        bufferPos_ += take + (end ? 1 : 0);
        bytes += static_cast<long>(take + (end ? 1 : 0));
        if (end) break;
    }
    if (bytes == 0) return false;
    if (!out.empty() && out.back() == '\r') out.pop_back();
    return true;
}

void Impfile::ReadLine() {
    if (status_ != kOk) return;
    if (hasList_) {
        if (listCursor_ >= lines_.size()) {
            status_ = kListFailure;
            return;
        }
        line_ = lines_[listCursor_++];
        if (static_cast<int>(line_.size()) > minLength_ && minLength_ > 0) line_.resize(static_cast<std::size_t>(minLength_));
        return;
    }
    // An empty line has length 0 and counts as shorter than 1: with the
    // minimum 1 it is passed over, as a line end alone.
    // Read into the spare string and swap: both keep their storage, so the
    // lines of a drawing cost no allocation each.
    long bytes = 0;
    for (;;) {
        if (!ReadRaw(spare_, bytes)) {
            status_ = kEndOfFile;
            return;
        }
        position_ += bytes;
        // The length delivered, its line end counted as one character, decides.
        if (Delivered(spare_, bytes) >= minLength_) break;
    }
    line_.swap(spare_);
}

void Impfile::Seek(long position) {
    if (status_ == kOpenFailed || !file_ || position == position_ || position < 0) return;
    // Within the bytes read ahead (a reader going back a line) the file is
    // not moved.
    const long ahead = position - (position_ - static_cast<long>(bufferPos_));
    if (ahead >= 0 && static_cast<std::size_t>(ahead) <= bufferEnd_) {
        bufferPos_ = static_cast<std::size_t>(ahead);
        position_ = position;
        std::clearerr(file_);
        if (status_ == kEndOfFile) status_ = kOk;
        return;
    }
    if (std::fseek(file_, position, SEEK_SET) == 0) {
        position_ = position;
        bufferPos_ = bufferEnd_ = 0;
        if (status_ == kEndOfFile) status_ = kOk;
    }
}

void Impfile::FindLine(int column, const std::string& text) {
    if (column < 0 || column > 300 || static_cast<int>(text.size()) > 300) {
        status_ = kNotFound;
        return;
    }
    ReadLine();
    while (status_ == kOk) {
        if (line_.size() >= static_cast<std::size_t>(column) + text.size() &&
            line_.compare(static_cast<std::size_t>(column), text.size(), text) == 0)
            return;
        ReadLine();
    }
    status_ = kNotFound;
}

void Impfile::ReadRecord(int n) {
    if (!hasList_) {
        hasList_ = true;
        auto cut = [this](std::string s) {
            if (minLength_ > 0 && static_cast<int>(s.size()) > minLength_) s.resize(static_cast<std::size_t>(minLength_));
            return s;
        };
        lines_.push_back(cut(line_));
        std::string text;
        long bytes;
        while (status_ == kOk) {
            if (!ReadRaw(text, bytes)) break;
            position_ += bytes;
            if (Delivered(text, bytes) < minLength_) continue;
            lines_.push_back(cut(text));
        }
        status_ = kOk;
    }
    if (status_ != kOk) return;
    if (n < 1 || static_cast<std::size_t>(n) > lines_.size()) {
        status_ = kListFailure;
        return;
    }
    line_ = lines_[static_cast<std::size_t>(n - 1)];
    listCursor_ = static_cast<std::size_t>(n);
}

std::string Impfile::Error() const {
    if (status_ == kOk || status_ == kEndOfFile) return {};
    if (!tooLarge_.empty()) return tooLarge_;
    return ImpError("Impfile", status_).Text();
}

}  // namespace imp
