// VirtualDirFile: reading, checking and editing the directory file, and the
// short-name helpers. Edits rewrite the whole file through a temporary and a
// rename, so a failed write leaves the previous directory as it was.
#include "lib/geometry/VirtualDirFile.h"

#include "platform/core/Ascii.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/core/AtomicFile.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"

namespace {

// Reads and edits a file of fixed 34-byte records, each pairing a long name with the short name of
// its data file. Readers go through Open and then ReadRecord one after the other, while AddEntry
// and RemoveEntry load the whole file, change the bytes in memory and write them back. Both ways
// check the form of a record with CheckRecord and settle duplicates with Contradiction, whose sets
// names_ and fileNames_ hold what has been accepted so far. The free functions at the end make and
// test the short names.
constexpr int kRec = VirtualDirRecord::Size;

// Fills a field: the text, one NUL, blanks to the end of the field.
void PadField(char* field, int width, const char* text, int maxLen) {
    // maxLen must be below width, or the NUL would land outside the field. The text AB in a field
    // of 6 becomes A, B, NUL and three blanks; longer text is cut at maxLen.
    int n = 0;
    if (text)
        while (n < maxLen && text[n]) ++n;
    std::memcpy(field, text ? text : "", static_cast<std::size_t>(n));
    field[n] = '\0';
    for (int i = n + 1; i < width; ++i) field[i] = ' ';
}

bool Exists(const std::string& path) { return win::_access(path.c_str(), 0) == 0; }

std::string JoinFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    if (last == '/' || last == '\\') return folder + name;
    return folder + "/" + name;
}

// A temporary name from a template ending in "XXXXXX", made inside `folder`
// (empty: the current folder); empty when none can be made.
std::string TemporaryName(const std::string& folder, const std::string& prefix) {
    std::string templ = JoinFolder(folder, prefix + "XXXXXX");
    // _mktemp replaces the X characters in place, so it needs a writable copy with its own NUL.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!win::_mktemp(buf.data())) return {};
    std::string made(buf.data());
    const std::size_t cut = made.find_last_of("/\\");
    return cut == std::string::npos ? made : made.substr(cut + 1);
}

// The unique-name search with a second notion of "taken": besides the files
// of the folder, the short names a directory already hands out (their data
// file may not be written yet).
template <class Taken>
int MakeUnique(const std::string& folder, std::string& name, Taken taken) {
    // Returns -1 when the name was free or digits made it so, and 0 when a temporary name was used
    // or none was found; name is then empty in the last case. A taken ABCDE.DAT is tried as
    // ABCDE.DA0 to ABCDE.DA9, then ABCDE.D09 to ABCDE.D99, and so on down to the third character,
    // passing over the dot.
    if (!taken(name)) return -1;
    const int last = static_cast<int>(name.size()) - 1;
    for (int k = last; k >= 2; --k) {
        if (name[static_cast<std::size_t>(k)] == '.') continue;
        for (char d = '0'; d <= '9'; ++d) {
            name[static_cast<std::size_t>(k)] = d;
            if (!taken(name)) return -1;
        }
        // Stays at 9 while the digit before it runs.
    }
    // Two characters and the six of the template make an eight-character name without an
    // extension.
    std::string head = name.substr(0, std::min<std::size_t>(2, name.size()));
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string temp = TemporaryName(folder, head);
        if (temp.empty()) break;
        if (!taken(temp)) {
            name = temp;
            return 0;
        }
    }
    name.clear();
    return 0;
}

}  // namespace

// ------------------------------------------------------------ the records

VirtualDirRecord::VirtualDirRecord() : VirtualDirRecord("", "") {}

VirtualDirRecord::VirtualDirRecord(const char* n, const char* f) {
    PadField(name, sizeof name, n, MaxName);
    PadField(fileName, sizeof fileName, f, static_cast<int>(sizeof fileName) - 1);
}

void VirtualDirRecord::ToBytes(unsigned char out[Size]) const {
    std::memcpy(out, name, NameField);
    std::memcpy(out + NameField, fileName, FileNameField);
}

// ------------------------------------------------------------ the file

VirtualDirFile::VirtualDirFile(const char* path) : path_(path ? path : "") {}

VirtualDirFile::~VirtualDirFile() { Close(); }

// Returns false so that a check can end with a single return statement.
bool VirtualDirFile::Fail(const std::string& why) {
    error_ = path_ + ": " + why;
    return false;
}

int VirtualDirFile::Open() {
    Close();
    error_.clear();
    // What was accepted or passed over belongs to one pass through the file, so each opening
    // starts afresh.
    skipped_.clear();
    names_.clear();
    fileNames_.clear();
    if (path_.empty() || path_.size() >= MaxPath) {
        Fail("the path is empty or not shorter than 260 characters");
        return 0;
    }
    // w+b would empty an existing file, so it is used only to create a missing one.
    file_ = plat::FOpen(path_, Exists(path_) ? "r+b" : "w+b");
    if (!file_) {
        Fail(std::string("cannot be opened: ") + std::strerror(errno));
        return 0;
    }
    std::fseek(file_, 0, SEEK_SET);
    return 1;
}

void VirtualDirFile::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool VirtualDirFile::CheckRecord(const unsigned char* rec, long offset) {
    const std::string where = "record at byte " + std::to_string(offset);
    // Both fields must end within their own width, because later code reads them as C strings. The
    // file name has its own test for empty further down, since IsShortFileName accepts an empty
    // text.
    const void* nameEnd = std::memchr(rec, '\0', VirtualDirRecord::NameField);
    if (!nameEnd) return Fail(where + ": the name has no terminating NUL");
    const unsigned char* file = rec + VirtualDirRecord::NameField;
    const void* fileEnd = std::memchr(file, '\0', VirtualDirRecord::FileNameField);
    if (!fileEnd) return Fail(where + ": the file name has no terminating NUL");
    const std::string_view fileName(reinterpret_cast<const char*>(file),
                                    static_cast<const unsigned char*>(fileEnd) - file);
    // The name is joined to the folder by every caller: anything but a
    // plain short name (a separator, "..", a drive) would reach outside it.
    if (fileName.empty() || !IsShortFileName(fileName) || !plat::IsPlainFileName(fileName))
        return Fail(where + ": \"" + std::string(fileName) + "\" is not a short file name");
    return true;
}

std::string VirtualDirFile::Contradiction(const std::string& name, const std::string& fileName) {
    if (name.empty()) return "the name is empty";
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return "the name holds a control character";
    if (names_.count(name)) return "the name \"" + name + "\" is listed before";
    // File names are compared without regard to case, so A.DAT and a.dat count as one file; the
    // long names are compared exactly.
    const std::string folded = plat::LowerAscii(fileName);
    if (fileNames_.count(folded))
        return "the file name \"" + fileName + "\" names the data file of an earlier record";
    // Only an accepted record is remembered, so one that is passed over does not block the names
    // of later ones.
    names_.insert(name);
    fileNames_.insert(folded);
    return {};
}

// Applies the same rule as ReadRecord from the first record on, so edits and lookups pick the same
// one. With (X, a.dat), (Y, A.DAT) and (X, b.dat), X gives 0 and Y gives 3, the record count,
// which means not found. The bytes must have passed LoadAll.
std::size_t VirtualDirFile::StandingRecord(const std::string& bytes, const char* name) {
    names_.clear();
    fileNames_.clear();
    const std::size_t records = bytes.size() / kRec;
    for (std::size_t i = 0; i < records; ++i) {
        const char* rec = bytes.data() + i * kRec;
        if (!Contradiction(rec, rec + VirtualDirRecord::NameField).empty()) continue;
        if (std::strcmp(rec, name) == 0) return i;
    }
    return records;
}

// Returns 1 for a record, 0 at the end and -1 for a malformed one. Contradictory records are noted
// in skipped_ and reading goes on, so the result depends on the records read since Open.
int VirtualDirFile::ReadRecord(std::string* name, std::string* fileName) {
    if (!file_) return 0;
    for (;;) {
        const long offset = std::ftell(file_);
        unsigned char rec[kRec];
        // A partial record at the end counts as the end here, whereas LoadAll refuses such a file.
        if (std::fread(rec, 1, kRec, file_) < static_cast<std::size_t>(kRec)) return 0;
        if (!CheckRecord(rec, offset)) return -1;
        const std::string n = reinterpret_cast<const char*>(rec);
        const std::string f = reinterpret_cast<const char*>(rec + VirtualDirRecord::NameField);
        const std::string why = Contradiction(n, f);
        if (!why.empty()) {
            skipped_.push_back(path_ + ": record at byte " + std::to_string(offset) + " passed over: " + why);
            continue;
        }
        if (name) *name = n;
        if (fileName) *fileName = f;
        return 1;
    }
}

long VirtualDirFile::FindRecord(const char* name, std::string* fileName) {
    if (!name || !*name || !file_) return -1;
    std::string n, f;
    while (true) {
        const int r = ReadRecord(&n, &f);
        if (r != 1) return -1;
        if (n == name) {
            if (fileName) *fileName = f;
            // The read has already moved past the record: for the third one the file stands at 102
            // and the result is 68.
            return std::ftell(file_) - kRec;
        }
    }
}

int VirtualDirFile::Lookup(const char* name, std::string* fileName) {
    if (!name || !*name) return 0;
    if (!Open()) return 0;
    const long at = FindRecord(name, fileName);
    Close();
    return at >= 0 ? 1 : 0;
}

// Checks every record before an edit, so a file with one malformed record is refused rather than
// written back. An empty file passes and gives no bytes.
bool VirtualDirFile::LoadAll(std::string& bytes) {
    bytes.clear();
    std::fseek(file_, 0, SEEK_END);
    const long size = std::ftell(file_);
    std::fseek(file_, 0, SEEK_SET);
    if (size < 0) return Fail("cannot be measured");
    if (size % kRec != 0)
        return Fail("its size of " + std::to_string(size) + " bytes is not a whole number of 34-byte records");
    bytes.resize(static_cast<std::size_t>(size));
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        return Fail("cannot be read");
    for (long at = 0; at < size; at += kRec)
        if (!CheckRecord(reinterpret_cast<const unsigned char*>(bytes.data()) + at, at)) return false;
    return true;
}

int VirtualDirFile::AddEntry(const char* name, std::string* fileName) {
    // The name is tested before Open, which would create a missing file even for a name that is
    // then refused.
    if (!name || !*name) {
        Fail("an empty name cannot be added");
        return 0;
    }
    if (std::strlen(name) > static_cast<std::size_t>(VirtualDirRecord::MaxName)) {
        Fail(std::string("the name \"") + name + "\" is longer than 20 characters");
        return 0;
    }
    for (const char* c = name; *c; ++c) {
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) {
            Fail("the name to add holds a control character");
            return 0;
        }
    }
    if (!Open()) return 0;
    std::string bytes;
    if (!LoadAll(bytes)) {
        Close();
        return 0;
    }
    Close();
    const std::size_t records = bytes.size() / kRec;
    const std::size_t listed = StandingRecord(bytes, name);
    if (listed < records) {
        // Storing a data set again under its long name: the listed file is
        // the one to write, and no second record is added (every read would
        // pass it over).
        const char* listedFile = bytes.data() + listed * kRec + VirtualDirRecord::NameField;
        if (fileName) *fileName = listedFile;
        return 1;
    }

    std::string shortName;
    GenerateShortName(name, shortName);
    const plat::PathParts parts = plat::SplitPath(path_);
    const std::string folder = parts.drive + parts.dir;
    auto taken = [&](const std::string& candidate) {
        if (Exists(JoinFolder(folder, candidate))) return true;
        // Goes through all records, including those a reader would pass over, so the new file name
        // clashes with none of them.
        for (std::size_t i = 0; i < records; ++i)
            if (plat::EqualsNoCase(bytes.data() + i * kRec + VirtualDirRecord::NameField, candidate)) return true;
        return false;
    };
    MakeUnique(folder, shortName, taken);
    // An empty name is how MakeUnique reports that its attempts ran out; its return value does not
    // tell this apart.
    if (shortName.empty()) {
        Fail(std::string("no free short file name for \"") + name + "\"");
        return 0;
    }

    unsigned char rec[kRec];
    VirtualDirRecord(name, shortName.c_str()).ToBytes(rec);
    bytes.append(reinterpret_cast<const char*>(rec), kRec);
    std::string why;
    if (!plat::WriteFileAtomic(plat::MapPath(path_), std::string_view(bytes), &why)) {
        Fail("cannot be written: " + why);
        return 0;
    }
    if (fileName) *fileName = shortName;
    return 1;
}

int VirtualDirFile::RemoveEntry(const char* name, std::string* fileName) {
    if (!name || !*name) return 0;
    if (!Open()) return 0;
    std::string bytes;
    if (!LoadAll(bytes)) {
        Close();
        return 0;
    }
    Close();
    const std::size_t records = bytes.size() / kRec;
    const std::size_t found = StandingRecord(bytes, name);
    if (found == records) return 0;
    // Copied before the erase, which would shift the following record into this place. The data
    // file itself is not touched.
    if (fileName) *fileName = bytes.data() + found * kRec + VirtualDirRecord::NameField;
    bytes.erase(found * kRec, kRec);

    const std::filesystem::path target = plat::MapPath(path_);
    // Removing the last record deletes the directory file instead of leaving an empty one.
    if (bytes.empty()) {
        std::error_code ec;
        if (!std::filesystem::remove(target, ec)) {
            Fail("cannot be deleted: " + ec.message());
            return 0;
        }
        return 1;
    }
    std::string why;
    if (!plat::WriteFileAtomic(target, std::string_view(bytes), &why)) {
        Fail("cannot be written: " + why);
        return 0;
    }
    return 1;
}

// ------------------------------------------------------------ short names

int IsFileNameChar(int c) {
    // Besides letters and digits, the ASCII codes below admit sixteen punctuation characters.
    // Blank, dot, colon, slash and backslash give 0, so callers that allow a dot must handle it
    // themselves.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return 1;
    switch (c) {
    case 33: case 35: case 36: case 37: case 38: case 39: case 40: case 41:
    case 45: case 64: case 94: case 95: case 96: case 123: case 125: case 126:
        return 1;
    default:
        return 0;
    }
}

// Accepts up to 12 characters with at most one dot, which needs one to eight characters before it:
// ABCDEFGH.X passes, ABCDEFGHI.X does not. The length after the dot is not tested separately, and
// an empty text or one without a dot passes too.
int IsShortFileName(std::string_view text) {
    if (text.size() >= 13) return 0;
    bool dot = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '.') {
            if (dot || i < 1 || i > 8) return 0;
            dot = true;
            continue;
        }
        if (!IsFileNameChar(c)) return 0;
    }
    return 1;
}

void InsertExtensionDot(std::string& text) {
    // ABCDEFGHIJK becomes ABCDEFGH.IJK. A text of eight characters or fewer, or one that already
    // has a dot, stays as it is.
    if (text.size() <= 8 || text.find('.') != std::string::npos) return;
    if (text.size() > 12) text.resize(12);
    text.insert(text.begin() + 8, '.');
}

void TrimBlanks(std::string& text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    std::size_t lead = 0;
    while (lead < text.size() && blank(text[lead])) ++lead;
    text.erase(0, lead);
}

// Pump housing 12 is too long, so its usable characters are collected up to 11, giving
// Pumphousing, and the dot makes it Pumphous.ing. Dots in such a name are dropped with the blanks.
// The limit is 11 because the added dot brings the result to 12, the most IsShortFileName accepts.
void GenerateShortName(const char* name, std::string& out) {
    out.clear();
    if (name) {
        std::string copy(name);
        TrimBlanks(copy);
        if (IsShortFileName(copy)) {
            out = copy.substr(0, 11);
        } else {
            for (char c : copy) {
                if (out.size() == 11) break;
                if (IsFileNameChar(static_cast<unsigned char>(c))) out.push_back(c);
            }
        }
        // Either way an 8.3 name: a dot-less name of 9-12 characters passes
        // the short-name test but still needs its dot.
        InsertExtensionDot(out);
        if (!out.empty()) return;
    }
    // Reached for a null name or one with no usable character.
    out = TemporaryName("", "cv");
}

// Counts a name as taken only when it exists in the folder; AddEntry uses its own test, which also
// looks at the records.
int MakeUniqueFileName(const std::string& folder, std::string& name) {
    return MakeUnique(folder, name, [&](const std::string& candidate) { return Exists(JoinFolder(folder, candidate)); });
}

int TruncateFile(const char* path, long length) {
    if (!path) return -1;
    const int exists = win::_access(path, 0);
    // Returns before any opening when the file is not there, passing on the result of _access.
    if (exists != 0) return exists;
    std::FILE* f = plat::FOpen(path, "r+b");
    if (!f) return -1;
    if (win::_chsize(fileno(f), length) != 0) {
        std::fclose(f);
        return -1;
    }
    // The result of closing is returned, so a failure at that point is reported too; 0 means
    // success.
    return std::fclose(f);
}
