// Whole-file output through a temporary in the same folder and a rename, so
// a failed or abandoned write leaves the previous file as it was; plus the
// matching whole-file reads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Usage: AtomicFile f(path); if (!f.Open(&err)) ...; f.Write(...) or
// fprintf(f.Stream(), ...); if (!f.Commit(&err)) ... . Destroying it
// without Commit (an exception, an early return) removes the temporary.
class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary next to the target (the folder must exist).
    bool Open(std::string* error = nullptr);
    bool Write(const void* data, std::size_t n);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    bool Write(std::span<const std::uint8_t> bytes) { return Write(bytes.data(), bytes.size()); }
    // For printf-style writers; valid between Open and Commit/Abandon.
    std::FILE* Stream() { return stream_; }
    // Flushes, syncs and renames over the target. The target keeps the mode
    // of the file it replaces (0644 for a new file). A target that is a FIFO
    // or a character device is written in place instead (it is never
    // replaced; a FIFO that nobody reads fails at Open); any other target
    // that is not a regular file, and a name that ends in a separator, are
    // refused at Open.
    bool Commit(std::string* error = nullptr);
    // Commit in two steps, for a set of files that must appear together:
    // Finish writes, syncs and closes the temporary (it may still fail);
    // Publish then only renames it over the target.
    bool Finish(std::string* error = nullptr);
    bool Publish(std::string* error = nullptr);
    // Drops the temporary; the target is untouched.
    void Abandon();

    const std::filesystem::path& Target() const { return target_; }

private:
    std::string TempPattern(const std::filesystem::path& folder) const;
    bool NameAnonymous(int* err);

    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::FILE* stream_ = nullptr;
    bool failed_ = false;
    bool inPlace_ = false;    // writing straight into a FIFO or a device
    bool finished_ = false;   // Finish done, Publish to come
    bool anonymous_ = false;  // the temporary has no name until Commit
};

bool WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     std::string* error = nullptr);

// Several outputs of one run, all or nothing: every file is written whole
// beside its target before the first replaces its target, so a failure
// (a full disk, an unwritable name) leaves every earlier output as it was.
struct FileOutput {
    std::filesystem::path path;
    std::string text;
};
bool WriteFilesAtomic(const std::vector<FileOutput>& files, std::string* error = nullptr);
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text,
                     std::string* error = nullptr);

// The most a whole-file read takes unless its caller gives a bar of its
// own (a format whose files are never that large gives a lower one).
inline constexpr std::uint64_t kDefaultReadLimit = std::uint64_t{512} << 20;

// Whole-file reads; false with a message naming the file on failure. A file
// larger than maxBytes is refused before it is read ("file too large: N MB,
// the most is M MB").
bool ReadFileBytes(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
                   std::string* error = nullptr, std::uint64_t maxBytes = kDefaultReadLimit);
bool ReadFileText(const std::filesystem::path& path, std::string& out, std::string* error = nullptr,
                  std::uint64_t maxBytes = kDefaultReadLimit);

// The same bar for a reader that streams its file: false, with the same
// message naming the file, when `path` is a regular file larger than
// maxBytes. Anything else (a missing file, a pipe) is left to the reader.
bool WithinReadLimit(const std::filesystem::path& path, std::uint64_t maxBytes, std::string* error = nullptr);
// The message of a file past its bar.
std::string TooLargeMessage(const std::filesystem::path& path, std::uint64_t size, std::uint64_t maxBytes);

}  // namespace plat
