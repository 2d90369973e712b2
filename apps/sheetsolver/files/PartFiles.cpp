/*
 * Loads and saves a part as wireframe text, as a binary model image or, for loading only, as .3d
 * text. SetFile stores path and format, Open picks the loader by format, and Save picks the
 * writer; a failed Open clears both, so SetFile has to come again before the next try. Loaders
 * keep a ModelBackup and put the old content back when a load fails after changing the database.
 * Savers write through an AtomicFile and commit only once the whole content has been written.
 * Loading and saving return 1 for done and 0 for failed or refused.
 */
#include "apps/sheetsolver/files/PartFiles.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string_view>
#include <vector>

#include "apps/sheetsolver/files/ImportTextWriter.h"
#include "apps/sheetsolver/files/PartFileWindow.h"
#include "apps/sheetsolver/files/detail/FileTexts.h"
#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/PartTextReader.h"
#include "apps/sheetsolver/model/EscapeChecker.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/EscapePressed.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace sheetfiles {

namespace fd = files_detail;

namespace {

constexpr int kPolyLine = 21;
// Counts the terminating zero, so a stored path has at most 259 characters.
constexpr std::size_t kMaxPath = 260;
constexpr const char* kTooLarge =
    "The loaded file holds more geometry than a part can hold (65535 records of a kind). File cannot be loaded!";

// One record of a wireframe text file as read: its type and numbers.
struct TextRecord {
    int type = 0;
    // Lines use the first six: start point, then the offset to the end. Arcs use all eleven:
    // centre, axis, direction from the centre to the start, radius, sweep in radians.
    std::array<double, 11> v{};
};

double CoordTolerance() { return GlobalToleranceSet ? GlobalToleranceSet->Coord() : 0.001; }

// The words of a wireframe text file, one after the other.
class Words {
public:
    // Keeps a reference, and the words returned are views into the same text, so the text must
    // outlive both.
    explicit Words(const std::string& text) : text_(text) {}
    std::string_view Next() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
        // At the end of the text start equals the size and the word comes back empty. The caller
        // reads that as the end of the file between records and as a short record inside one.
        const std::size_t start = at_;
        while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
        return std::string_view(text_).substr(start, at_ - start);
    }

private:
    const std::string& text_;
    std::size_t at_ = 0;
};

// A record type: a whole decimal number.
bool TypeWord(std::string_view w, int* out) {
    // from_chars takes no leading plus, so it is dropped first. The whole word must be used up:
    // "3.0" is refused because parsing stops at the point. Values beyond a million either way come
    // out as 0, which the caller reports as an unknown kind.
    if (!w.empty() && w[0] == '+') w.remove_prefix(1);
    long long v = 0;
    const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    if (w.empty() || r.ec != std::errc() || r.ptr != w.data() + w.size()) return false;
    *out = v < -1000000 || v > 1000000 ? 0 : static_cast<int>(v);
    return true;
}

// A coordinate: a finite number in decimal notation (no nan, inf or hex).
bool NumberWord(std::string_view w, double* out) {
    // "1e3" passes. "0x10" fails because parsing stops at the x, and "nan" or "inf", which
    // from_chars does accept, fail the finite test.
    if (!w.empty() && w[0] == '+') w.remove_prefix(1);
    if (w.empty() || w[0] == '+') return false;
    const auto r = std::from_chars(w.data(), w.data() + w.size(), *out, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == w.data() + w.size() && std::isfinite(*out);
}

bool WriteBytes(std::FILE* f, const void* p, std::size_t n) { return std::fwrite(p, 1, n, f) == n; }
// Written byte by byte, low byte first, so the image does not depend on the byte order of the
// machine.
bool WriteU32(std::FILE* f, std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    return WriteBytes(f, b, 4);
}
bool WriteI16(std::FILE* f, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8)};
    return WriteBytes(f, b, 2);
}
// The bits of the double go out as two 32-bit halves, low half first; ReadF64 joins them in the
// same order.
bool WriteF64(std::FILE* f, double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    return WriteU32(f, static_cast<std::uint32_t>(u)) && WriteU32(f, static_cast<std::uint32_t>(u >> 32));
}
bool ReadBytes(std::FILE* f, void* p, std::size_t n) { return std::fread(p, 1, n, f) == n; }
bool ReadU32(std::FILE* f, std::uint32_t* v) {
    // The top byte is widened to unsigned before its shift, since a value of 128 or more shifted
    // by 24 would not fit an int.
    std::uint8_t b[4];
    if (!ReadBytes(f, b, 4)) return false;
    *v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}
bool ReadI16(std::FILE* f, std::int16_t* v) {
    std::uint8_t b[2];
    if (!ReadBytes(f, b, 2)) return false;
    *v = static_cast<std::int16_t>(b[0] | (b[1] << 8));
    return true;
}
bool ReadF64(std::FILE* f, double* v) {
    std::uint32_t lo, hi;
    if (!ReadU32(f, &lo) || !ReadU32(f, &hi)) return false;
    const std::uint64_t u = lo | (static_cast<std::uint64_t>(hi) << 32);
    std::memcpy(v, &u, 8);
    return true;
}

// The file's base name without folder and extension.
std::string BaseName(const std::string& path) {
    const plat::PathParts p = plat::SplitPath(path);
    return p.fname;
}

// A copy of the 3D database's content, to be put back when a load that
// already emptied it fails further on.
class ModelBackup {
public:
    // file_ stays null when there is nothing to copy or the copy could not be written; Restore
    // then only empties the database.
    explicit ModelBackup(ModelDb* db) : db_(db) {
        if (!db->HasRecords(1) && !db->HasRecords(2) && !db->HasRecords(4)) return;
        file_ = std::tmpfile();
        if (!file_) return;
        if (db->WriteImage(file_, PartFiles::kModelVersion, 1) != 1) {
            std::fclose(file_);
            file_ = nullptr;
        }
        // Writing an image leaves a map of ids in the database. It is ended whether the write
        // worked or not, as in WriteModel.
        db->EndIdMap();
    }
    ~ModelBackup() {
        if (file_) std::fclose(file_);
    }
    // Two copies would close the same temporary file twice.
    ModelBackup(const ModelBackup&) = delete;
    ModelBackup& operator=(const ModelBackup&) = delete;
    // Empties the database with the same calls the loaders use, then reads the copy back from its
    // start.
    void Restore() {
        db_->GetTable(5, 0);
        db_->GetTable(6, 0);
        db_->Reset(7);
        if (!file_) return;
        std::rewind(file_);
        db_->ReadImage(file_);
        db_->EndIdMap();
    }

private:
    ModelDb* db_;
    std::FILE* file_ = nullptr;
};

}  // namespace

// Each of the four pointers may be null: the methods test them before use, and without a model
// loading and saving return 0.
PartFiles::PartFiles(AppSettings* settings, PartModel* model, PartCheckState* checker, PartFileWindow* window)
    : window_(window), settings_(settings), statusLine_(nullptr), model_(model), checker_(checker) {}

// Does nothing until both a status line and a function to show it are set. Operations that show a
// text finish with id 0 on each way out.
void PartFiles::Status(std::uint32_t id) {
    if (statusLine_ && showStatus_) showStatus_(statusLine_, id);
}

// A null path changes the format and keeps the path.
void PartFiles::SetFile(int format, const char* path) {
    format_ = format;
    if (path) path_ = std::string(path).substr(0, kMaxPath - 1);
}

std::string PartFiles::LastImportedFile() {
    return fd::JoinFolder(fd::ProfileFolder("TMP", "C:\\KORVEN3D\\MORVALEN\\"), "part.imp");
}

// "gear.imp" gives "gear.debug.imp" in the same folder.
std::string PartFiles::DebugCopyName(const std::string& fileName) {
    const plat::PathParts p = plat::SplitPath(fileName);
    return plat::JoinPath(p.drive, p.dir, p.fname + ".debug", "imp");
}

// Bypasses Open, so it sets name, path and format itself, and only after the read worked. On
// failure the empty path makes Open, Save and Dump return 0.
int PartFiles::LoadLastImported() {
    const std::string file = LastImportedFile();
    if (ReadImported(file)) {
        name_ = "part";
        path_ = file;
        format_ = kImported;
        return 1;
    }
    name_.clear();
    path_.clear();
    return 0;
}

int PartFiles::Open() {
    if (path_.empty() || format_ == kNone) return 0;
    int ok = 0;
    std::error_code ec;
    // The error code overload does not throw. A missing path is simply no folder here, and the
    // loader reports it.
    if (std::filesystem::is_directory(fd::Mapped(path_), ec)) {
        // A folder opens as an empty file would: it is named and refused.
        fd::ErrorBox(window_ ? window_->Owner() : nullptr, path_ + ": is a folder, not a part file.");
        path_.clear();
        format_ = kNone;
        return 0;
    }
    switch (format_) {
    case kImported:
        ok = ReadImported(path_);
        // The write-back goes beside the file read, under a name of its
        // own: never over a part.imp nobody asked to replace.
        if (ok && win::GetProfileInt(plat::kMorvalenSection, "PCDEBUG", 0) != 0) SaveText(DebugCopyName(path_), 0);
        break;
    case kPartText: ok = LoadPartText(path_); break;
    case kModelImage: ok = LoadModel(path_); break;
    default: break;
    }
    if (!ok) {
        path_.clear();
        format_ = kNone;
        return 0;
    }
    // Set after the loader ran, so the file's base name replaces the name LoadModel took from the
    // image.
    name_ = BaseName(path_).substr(0, 255);
    return 1;
}

// Needs a current file as well as a save path. The current format picks the writer, and .3d has
// none, so it returns 0; flat matters only for text.
int PartFiles::Save(int flat) {
    if (path_.empty() || format_ == kNone || savePath_.empty()) return 0;
    if (format_ == kImported) return SaveText(savePath_, flat);
    if (format_ == kModelImage) return SaveModel(savePath_);
    return 0;
}

// Works from any current format: with "gear.imp" open it writes "gear.mdl" beside it.
int PartFiles::SaveModelImage() {
    if (path_.empty() || format_ == kNone) return 0;
    const plat::PathParts p = plat::SplitPath(path_);
    return SaveModel(plat::JoinPath(p.drive, p.dir, p.fname, "mdl"));
}

// Works in two passes: the first turns the text into checked records, the second builds lines,
// arcs and chains from them. A fault found in the first pass, or an abort by Esc, returns with the
// model unchanged.
int PartFiles::ReadImported(const std::string& fileName) {
    ModelDb* db = model_ ? model_->ModelDb() : nullptr;
    if (!db) return 0;
    std::FILE* file = fd::Open(fileName, "r");
    if (!file) {
        fd::ErrorBox(window_ ? window_->Owner() : nullptr, fd::Fill(fd::Text(2024), fileName));
        return 0;
    }
    win::CWnd* owner = window_ ? window_->Owner() : nullptr;
    Status(2028);
    // The whole file is read and checked before the model is touched.
    std::string text;
    {
        char chunk[65536];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
    }
    std::fclose(file);
    std::vector<TextRecord> records;
    EscapeChecker* esc = GlobalToleranceSet ? GlobalToleranceSet->AbortCheck() : nullptr;
    // What is wrong with the first bad record, which the message names.
    std::string wrong;
    Words words(text);
    for (long pass = 0;; ++pass) {
        // Esc is polled on every tenth record, starting with the first, and the load stops only if
        // the abort is confirmed.
        if (pass % 10 == 0 && EscapePressed() && esc && esc->ConfirmAbort(3, 1) != 0) {
            if (GlobalToleranceSet && settings_) GlobalToleranceSet->SetCoord(settings_->CoordTolerance());
            Status(0);
            return 0;
        }
        const std::string_view first = words.Next();
        if (first.empty()) break;
        TextRecord r;
        if (!TypeWord(first, &r.type)) {
            wrong = "not a number";
            break;
        }
        // Types 1 and 3 to 5 are lines, 2 and 6 to 8 are arcs; other types keep 0 and are refused.
        // "1 0 0 0 10 0 0" is a line from the origin to (10, 0, 0).
        int count = 0;
        if (r.type == 1 || (r.type >= 3 && r.type <= 5))
            count = 6;
        else if (r.type == 2 || (r.type >= 6 && r.type <= 8))
            count = 11;
        if (count == 0) {
            wrong = "unknown kind " + std::to_string(r.type);
            break;
        }
        for (int i = 0; i < count && wrong.empty(); ++i) {
            const std::string_view w = words.Next();
            if (w.empty())
                wrong = "short record";
            else if (!NumberWord(w, &r.v[static_cast<std::size_t>(i)]))
                wrong = "not a number";
        }
        if (!wrong.empty()) break;
        records.push_back(r);
    }
    if (!wrong.empty()) {
        Status(0);
        // records holds only the good ones, so after three good records the message names record
        // 4.
        fd::ErrorBox(owner, fd::Text(2030) + "\n(record " + std::to_string(records.size() + 1) + ": " + wrong + ")");
        return 0;
    }
    if (records.empty()) {
        // Nothing to build a part of: an empty view under the file's name
        // would look like a part that lost its geometry.
        Status(0);
        fd::ErrorBox(owner, fileName + ": the file is empty, it holds no geometry to load.");
        return 0;
    }

    // None of the loaders attaches the window or the checker again, neither after success nor
    // after failure.
    model_->SetWindow(nullptr);
    model_->SetChecker(nullptr);
    // A file holding more than the model's tables can name fails while it
    // is written: the previous part comes back then.
    ModelBackup backup(db);
    db->GetTable(5, 0);
    db->GetTable(6, 0);
    db->Reset(7);
    db->GetTable(6, 1);
    skipped_ = 0;
    bool full = false;
    // chainOpen: a figure is collecting elements. byArc: an arc opened it. mixed: a type 3 line
    // joined a chain opened by an arc, or a type 6 arc one opened by a line.
    bool chainOpen = false, byArc = false, mixed = false;
    std::int32_t chain = 0;
    // Safe to call with no chain open. The chain is flushed before the walker takes it apart, and
    // mixed is cleared for the next one.
    auto closeChain = [&] {
        if (!chainOpen) return;
        db->Flush(2);
        db->Flush(2);
        chainOpen = false;
        // A chain of lines and arcs is no polyline: its elements are taken
        // apart into elements of their own.
        if (mixed && chain > 0) {
            ModelWalker walker(db, nullptr);
            walker.Dissolve(EntityRef(2, chain, 0), EntityRef(2, chain, 0), 1);
        }
        mixed = false;
    };
    // Appends the figure and keeps its id in chain, which closeChain needs to dissolve it.
    auto openChain = [&](bool arc) {
        chain = db->Append(2);
        int type = kPolyLine;
        db->Cursor()->GetFigureBuffer()->SetFields(nullptr, &type, nullptr, nullptr);
        chainOpen = true;
        byArc = arc;
        mixed = false;
    };
    const double tol = CoordTolerance();
    // Where a record's geometry starts, as the file gives it.
    auto startOf = [](const TextRecord& r, Point3d* out) {
        const auto& v = r.v;
        if (r.type == 1 || (r.type >= 3 && r.type <= 5)) {
            *out = Point3d(v[0], v[1], v[2]);
            return true;
        }
        // With centre (5, 0, 0), direction (0, 2, 0) and radius 3 the arc starts at (5, 3, 0). A
        // direction of length zero gives no start.
        const Vector3d start(v[6], v[7], v[8]);
        const double len = start.Length();
        if (len <= 0) return false;
        *out = Point3d(v[0] + v[6] * v[9] / len, v[1] + v[7] * v[9] / len, v[2] + v[8] * v[9] / len);
        return true;
    };
    for (std::size_t at = 0; at < records.size(); ++at) {
        const TextRecord& r = records[at];
        Entity3d e;
        bool built = false;
        const auto& v = r.v;
        if (r.type == 1 || (r.type >= 3 && r.type <= 5)) {
            // Types 3 and 6 start a chain or join the open one, 4 and 7 continue it, 5 and 8 end
            // it. In the sequence 6 3 5 the arc opens the chain, the line marks it mixed, and the
            // 5 closes it, so its elements end up separate.
            built = e.SetLine(Point3d(v[0], v[1], v[2]), Point3d(v[0] + v[3], v[1] + v[4], v[2] + v[5])) != 0;
            if (r.type == 3 && !chainOpen)
                openChain(false);
            else if (r.type == 3 && byArc)
                mixed = true;
        } else {
            const double radius = v[9];
            // An arc with a radius below the tolerance, or with a start direction or axis of
            // length zero, is not built and counts as skipped.
            if (std::fabs(radius) >= tol) {
                Vector3d start(v[6], v[7], v[8]);
                const double len = start.Length();
                if (len > 0) {
                    // The sign of the radius is kept: a negative one puts the start on the other
                    // side of the centre, as startOf does too.
                    start = start * (radius / len);
                    Vector3d axis(v[3], v[4], v[5]);
                    const double alen = axis.Length();
                    if (alen > 0) {
                        // The file keeps six decimals of the sweep: a half or
                        // a whole turn written so is that turn, and an arc
                        // ends where the next geometry starts when that is
                        // within the tolerance. Reading what was written then
                        // gives the same part again, however often it is
                        // saved and read.
                        double sweep = v[10];
                        // 3.141593 lies about 0.00000035 from pi and is taken as pi; copysign
                        // keeps the direction of the turn.
                        for (const double turn : {std::numbers::pi, 2 * std::numbers::pi})
                            if (std::fabs(std::fabs(sweep) - turn) < 1e-6) sweep = std::copysign(turn, sweep);
                        // The axis is scaled so that its length is the sweep; a negative sweep
                        // reverses it.
                        axis = axis * (sweep / alen);
                        const Point3d centre(v[0], v[1], v[2]);
                        const Point3d s(v[0] + start.x(), v[1] + start.y(), v[2] + start.z());
                        built = e.SetArcByAxis(s, centre, axis) != 0;
                        Point3d next;
                        // Only a gap above zero and below the tolerance is closed. A wider one is
                        // left as the file gives it.
                        const Point3d* end = built ? e.EndPoint() : nullptr;
                        if (end && at + 1 < records.size() && startOf(records[at + 1], &next) &&
                            Distance3d(*end, next) < tol && Distance3d(*end, next) > 0)
                            e.SetEnds(nullptr, &next);
                    }
                }
                if (built && r.type == 6 && !chainOpen)
                    openChain(true);
                else if (built && r.type == 6 && !byArc)
                    mixed = true;
            }
        }
        // Types 1 and 2 stand alone, so they first close a chain left open by the records before
        // them.
        if (built && (r.type == 1 || r.type == 2)) {
            closeChain();
            full = db->AddElement3d(e, 0, 0) == 0;
        } else if (built) {
            // A type 4, 5, 7 or 8 with no chain open starts one of its own.
            if (!chainOpen) openChain(r.type >= 6);
            full = db->AddElement3d(e, 0, 1) == 0;
        } else {
            ++skipped_;
        }
        if (full) break;
        // Reached for skipped records as well, so an end record that could not be built still
        // closes its chain.
        if (r.type == 5 || r.type == 8) closeChain();
    }
    closeChain();
    if (full) {
        backup.Restore();
        db->GetTable(5, 1);
        db->GetTable(6, 0);
        Status(0);
        fd::ErrorBox(owner, kTooLarge);
        return 0;
    }
    // The part now in memory has not been written as a model image yet; only SaveModel sets this
    // to 1.
    modelSaved_ = 0;
    model_->SetChangeLevels(0, 0);
    db->GetTable(5, 1);
    db->GetTable(6, 0);
    Status(0);
    // Skipped records bring a warning, but the load still counts as done.
    if (skipped_ > 0) fd::WarningBox(owner, fd::Fill(fd::Text(2253), std::to_string(skipped_)));
    return 1;
}

int PartFiles::SaveText(const std::string& fileName, int flat) {
    ModelDb* db = model_ ? model_->ModelDb() : nullptr;
    if (!db) return 0;
    win::CWnd* owner = window_ ? window_->Owner() : nullptr;
    plat::AtomicFile out(fd::Mapped(fileName));
    if (!out.Open()) {
        fd::ErrorBox(owner, fd::Fill(fd::Text(2024), fileName));
        return 0;
    }
    Status(2029);
    // A flat pattern that already has records is written as it stands; otherwise it is unfolded
    // first. FlatDb() is used right after SetFlatDb(nullptr), so that call has to leave the model
    // with a database.
    if (flat && (!model_->FlatDb() || !model_->FlatDb()->HasRecords(1))) {
        if (!model_->FlatDb()) model_->SetFlatDb(nullptr);
        model_->FlatDb()->Reset(7);
        DudevuProcessor unfold(model_);
        unfold.Dudevu(settings_ ? settings_->ConsiderBendTables() : 0);
    }
    ImportTextWriter writer(model_, out.Stream(), flat);
    writer.Write();
    // Commit runs only when the writer reports no failure.
    const bool ok = writer.Status() >= 0 && out.Commit();
    Status(0);
    if (!ok) {
        out.Abandon();
        // The writer's own account of the problem is preferred to the general text.
        fd::ErrorBox(owner, writer.Problem().empty() ? fd::Text(2035) : writer.Problem());
        return 0;
    }
    return 1;
}

// Reads in the order WriteModel writes: database image, thickness, checker block, the two
// references, window name, checker tail. A change to one of the two methods needs the same change
// in the other.
int PartFiles::LoadModel(const std::string& fileName) {
    ModelDb* db = model_ ? model_->ModelDb() : nullptr;
    if (!db) return 0;
    win::CWnd* owner = window_ ? window_->Owner() : nullptr;
    std::FILE* file = fd::Open(fileName, "rb");
    if (!file) {
        fd::ErrorBox(owner, fd::Fill(fd::Text(2024), fileName));
        return 0;
    }
    Status(2028);
    model_->SetWindow(nullptr);
    model_->SetChecker(nullptr);
    ModelBackup backup(db);
    db->GetTable(5, 0);
    db->GetTable(6, 0);
    db->Reset(7);
    const int version = db->ReadImage(file);
    // After the database has been emptied, each failure must leave through here: it closes the
    // file, puts the old content back and reports.
    auto fail = [&](std::uint32_t message) {
        std::fclose(file);
        backup.Restore();
        Status(0);
        fd::ErrorBox(owner, fd::Text(message));
        return 0;
    };
    if (version == -3) return fail(2198);
    if (version < 1) return fail(2030);
    double thickness = 0.0;
    // Version 1 images carry no thickness. It is taken from the tolerance set's scale, which is
    // then reset to its space value.
    if (version >= 2) {
        if (!ReadF64(file, &thickness)) return fail(2030);
    } else if (GlobalToleranceSet) {
        thickness = GlobalToleranceSet->Scale();
        GlobalToleranceSet->SetScale(GlobalToleranceSet->Space());
    }
    std::string name;
    if (checker_) {
        // Without a checker the block's length is unknown: what follows the
        // thickness is then left unread.
        if (!checker_->LoadState(file, version)) return fail(2030);
        std::uint32_t ref1 = 0, ref0 = 0;
        std::int16_t length = 0;
        if (!ReadU32(file, &ref1) || !ReadU32(file, &ref0) || !ReadI16(file, &length)) return fail(2030);
        // The length counts the terminating zero, so 1 is an empty name and 256 the longest.
        if (length < 1 || length > 256) return fail(2030);
        std::vector<char> text(static_cast<std::size_t>(length));
        if (!ReadBytes(file, text.data(), text.size())) return fail(2030);
        // Stops at the first zero, or at the end of the block if it has none.
        name.assign(text.data(), strnlen(text.data(), text.size()));
        if (!checker_->LoadTail(file)) return fail(2030);
        // The window gets its references only after the tail was read, so a damaged image leaves
        // them alone.
        if (window_) {
            window_->SetReference(1, ref1);
            window_->SetReference(0, ref0);
            window_->SetReferencesRestored(1);
        }
    }
    std::fclose(file);
    if (!name.empty()) name_ = name.substr(0, 255);
    model_->SetThickness(thickness);
    modelSaved_ = 0;
    db->EndIdMap();
    // The tolerances in force after the load are copied into the settings and saved.
    if (settings_ && GlobalToleranceSet) {
        settings_->SetCoordTolerance(GlobalToleranceSet->Coord());
        settings_->SetAngleTolerance(GlobalToleranceSet->Angle());
        settings_->SetBulgeFactor(GlobalToleranceSet->Bulge());
        settings_->Save();
    }
    model_->SetChangeLevels(0, 0);
    if (!model_->FlatDb()) model_->SetFlatDb(nullptr);
    Status(0);
    return 1;
}

// Writes the image to an open stream and shows no messages; opening, committing and reporting
// belong to SaveModel. The stream must allow seeking.
int PartFiles::WriteModel(std::FILE* f) {
    ModelDb* db = model_ ? model_->ModelDb() : nullptr;
    if (!db || !f) return 0;
    bool ok = db->WriteImage(f, kModelVersion, 1) == 1;
    if (ok) {
        // The image writer leaves the file behind its count block.
        ok = std::fseek(f, 0, SEEK_END) == 0 && WriteF64(f, model_->Thickness());
        if (ok && checker_) ok = checker_->SaveState(f, kModelVersion) == 1;
        ImageIdMap* map = db->IdMap();
        const std::uint32_t ref1 = window_ ? window_->Reference(1) : 0;
        const std::uint32_t ref0 = window_ ? window_->Reference(0) : 0;
        // References are translated through the id map built by WriteImage, so the map may be
        // ended only after this. Id 0, or a missing map, passes through unchanged.
        const auto translate = [&](std::uint32_t id) {
            return map && id ? static_cast<std::uint32_t>(map->Translate(1, static_cast<std::int32_t>(id))) : id;
        };
        std::string name = window_ ? window_->WindowName() : std::string();
        // 255 characters and the zero make the 256 that LoadModel accepts; "gear" is stored with
        // length 5.
        if (name.size() > 255) name.resize(255);
        ok = ok && WriteU32(f, translate(ref1)) && WriteU32(f, translate(ref0)) &&
             WriteI16(f, static_cast<std::int16_t>(name.size() + 1)) && WriteBytes(f, name.c_str(), name.size() + 1);
        if (ok && checker_) ok = checker_->SaveTail(f) == 1;
    }
    db->EndIdMap();
    return ok ? 1 : 0;
}

int PartFiles::SaveModel(const std::string& fileName) {
    ModelDb* db = model_ ? model_->ModelDb() : nullptr;
    if (!db) return 0;
    win::CWnd* owner = window_ ? window_->Owner() : nullptr;
    plat::AtomicFile out(fd::Mapped(fileName));
    if (!out.Open()) {
        fd::ErrorBox(owner, fd::Fill(fd::Text(2024), fileName));
        return 0;
    }
    Status(2029);
    bool ok = WriteModel(out.Stream()) == 1;
    ok = ok && out.Commit();
    Status(0);
    if (!ok) {
        out.Abandon();
        fd::ErrorBox(owner, fd::Text(2035));
        return 0;
    }
    // Marked as saved only after the commit, so a failed save leaves the change state as it was.
    modelSaved_ = 1;
    model_->SetChangeLevels(0, 0);
    return 1;
}

int PartFiles::LoadPartText(const std::string& fileName) {
    ModelDb* db = model_ ? model_->ModelDb() : nullptr;
    if (!db) return 0;
    win::CWnd* owner = window_ ? window_->Owner() : nullptr;
    std::FILE* file = fd::Open(fileName, "r");
    if (!file) {
        fd::ErrorBox(owner, fd::Fill(fd::Text(2024), fileName));
        return 0;
    }
    Status(2028);
    model_->SetWindow(nullptr);
    model_->SetChecker(nullptr);
    // The reader checks the file before it writes the model; a refusal
    // (-1) leaves the part as it was.
    ModelBackup backup(db);
    PartTextReader reader(model_);
    const int result = reader.Load(file);
    std::fclose(file);
    Status(0);
    if (result < 0) {
        // -1: nothing was written. Esc or a failed flat build (-3, the part
        // read whole) leave a part half made: the previous one comes back,
        // its flat pattern to be built again.
        if (result != -1) {
            // The flat pattern is not part of the copy, so it is emptied rather than restored.
            backup.Restore();
            if (model_->FlatDb()) model_->FlatDb()->Reset(7);
        }
        // Results other than -1 and -3 return without a message box.
        if (result == -1) fd::ErrorBox(owner, fd::Text(2030));
        if (result == -3) fd::ErrorBox(owner, reader.Failure());
        return 0;
    }
    modelSaved_ = 0;
    model_->SetChangeLevels(0, 0);
    return 1;
}

// "gear.imp" dumps to "gear.dmp", or to "gear.dmf" for the flat pattern. The flat dump needs a
// path but no format.
int PartFiles::Dump(int flat) {
    ModelDb* db = model_ ? (flat ? model_->FlatDb() : model_->ModelDb()) : nullptr;
    if (!db || path_.empty() || (!flat && format_ == kNone)) return 0;
    const plat::PathParts p = plat::SplitPath(path_);
    std::FILE* f = fd::Open(plat::JoinPath(p.drive, p.dir, p.fname, flat ? "dmf" : "dmp"), "w");
    // Without a file of our own the database's default dump file is used
    // (the debug file under the user's data root).
    for (int level : {4, 2, 1, 0, 5}) db->Dump(level, f);
    if (f) std::fclose(f);
    return 1;
}

int PartFiles::DumpDb() { return Dump(0); }
int PartFiles::DumpFlat() { return Dump(1); }

}  // namespace sheetfiles
