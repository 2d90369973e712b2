// VirtualDirFile: the directory file ("VIRTUAL.DIR" in the bend-table
// folder, "virtual.dir" in the part-store folders) that maps long names to
// the generated short file names under which a folder keeps its data, and
// the helpers that make those short names.
//
// File format: records of 34 bytes, no header, no trailer. Bytes 0-20: the
// long name (at most 20 characters), a NUL, blanks to byte 20. Bytes 21-33:
// the short file name (at most 12 characters), a NUL, blanks to byte 33.
// Records are read and written byte for byte; a record whose fields lack
// their NUL, or whose file name is not a plain short name, is refused, and
// an edit of a file holding such a record (or a cut-off record) leaves the
// file as it was. A well-formed record that contradicts an earlier one (its
// long name listed before, its file name an earlier record's but for letter
// case, which on a case-insensitive folder is the same data file) or that has
// no usable name (empty, or holding control characters) is passed over by the
// reads and reported in Skipped(); the first record stands.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct VirtualDirRecord {
    static constexpr int Size = 34;
    static constexpr int NameField = 21;      // 20 characters and the NUL
    static constexpr int FileNameField = 13;  // 12 characters and the NUL
    static constexpr int MaxName = NameField - 1;

    char name[21];
    char fileName[511];

    VirtualDirRecord();  // both texts empty
    // Copies at most 20 characters of name and 510 of fileName, then pads.
    VirtualDirRecord(const char* name, const char* fileName);
    // The 34 bytes stored in the file.
    void ToBytes(unsigned char out[Size]) const;
};

class VirtualDirFile {
public:
    static constexpr std::size_t MaxPath = 260;

    explicit VirtualDirFile(const char* path);
    ~VirtualDirFile();
    VirtualDirFile(const VirtualDirFile&) = delete;
    VirtualDirFile& operator=(const VirtualDirFile&) = delete;

    // Opens the file for reading and writing, creating it when missing;
    // positioned at the start. 1 when a file is open.
    int Open();
    void Close();
    // The next record at the current position: 1 with the texts copied to
    // the outputs given; 0 at the end (fewer than 34 bytes left); -1 for a
    // record that is not well formed (LastError says which and why).
    // Records that contradict an earlier one since Open are passed over.
    int ReadRecord(std::string* name, std::string* fileName);
    // From the current position: the byte offset of the record of `name`,
    // with its file name; -1 when not found, for an empty name, or at a
    // malformed record.
    long FindRecord(const char* name, std::string* fileName);
    // Open, find, close: 1 with the file name when the name is listed.
    int Lookup(const char* name, std::string* fileName);
    // 1 with the new file name; 0 when the name is empty, longer than 20
    // characters or holds control characters, the file cannot be read or
    // written, or it holds a malformed record. A name already listed is
    // refused too (0, the file unchanged, LastError saying so), but its
    // listed file name is still given, so a caller storing a data set again
    // under its name knows where it lives. The data file itself is not
    // created.
    int AddEntry(const char* name, std::string* fileName);
    // 1 with the removed record's file name; the data file is not deleted.
    // The directory file is deleted when its last record goes.
    int RemoveEntry(const char* name, std::string* fileName);

    // What the last failing operation found wrong, naming the file.
    const std::string& LastError() const { return error_; }
    // The records the reads since Open passed over, and why.
    const std::vector<std::string>& Skipped() const { return skipped_; }
    const std::string& Path() const { return path_; }

private:
    // Reads and checks every record of the open file into `bytes`.
    bool LoadAll(std::string& bytes);
    bool CheckRecord(const unsigned char* rec, long offset);
    // Why a well-formed record cannot stand beside the records before it;
    // empty when it can (it is then remembered).
    std::string Contradiction(const std::string& name, const std::string& fileName);
    // The index of the first record of `name` that stands, or the count.
    std::size_t StandingRecord(const std::string& bytes, const char* name);
    bool Fail(const std::string& why);

    std::string path_;
    std::FILE* file_ = nullptr;
    std::string error_;
    std::vector<std::string> skipped_;
    std::unordered_set<std::string> names_, fileNames_;  // read since Open; file names in lower case
};

// The short name for a long one: the trimmed name when it is already a
// short file name (cut to 11 characters), else its file-name characters (at
// most 11) with a dot put at index 8; a temporary name "cvXXXXXX" when
// nothing is left or no name is given.
void GenerateShortName(const char* name, std::string& out);
// Makes folder + name a file that does not exist yet by putting digits into
// the name from its end (never its first two characters), or a temporary
// name from its first two characters. Nonzero when a free name was found by
// the existence test (the name, changed or not); 0 for the temporary name
// (empty when not even that could be made).
int MakeUniqueFileName(const std::string& folder, std::string& name);
// Sets the size of an existing file: -1 when it does not exist or cannot
// be opened, else the result of closing it (0).
int TruncateFile(const char* path, long length);
int IsFileNameChar(int c);
int IsShortFileName(std::string_view text);
// A text of more than 8 characters without a dot gets one at index 8 (its
// first 12 characters kept).
void InsertExtensionDot(std::string& text);
// Drops trailing, then leading, blanks, tabs and line feeds.
void TrimBlanks(std::string& text);
