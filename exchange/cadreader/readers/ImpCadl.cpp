/*
 * Reads a CADL drawing one statement at a time. Construction copies the source into a work file
 * padded with comma lines, reads that back into fields_, and only then creates the state and the
 * stores that conversion writes to. Each Read call takes the next line, classifies its first word
 * and hands geometry or wanted annotation to a CadlStatement, which works on the fields_, state_
 * and stores_ shared with later calls. It returns 0 to go on and 1 once the input ends or the
 * drawing is refused.
 */
#include "exchange/cadreader/readers/ImpCadl.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "exchange/cadreader/annotation/ImpDrawing.h"
#include "exchange/cadreader/readers/CadlStatement.h"
#include "exchange/cadreader/readers/ImpBlocks.h"
#include "exchange/cadreader/readers/ImpError.h"
#include "exchange/cadreader/readers/LevelMap.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"

namespace cadreader {

ImpCadl::ImpCadl(Impfile* file, int dimensions, int texts) : Imptask(file, dimensions, texts) {
    const int error = MakeWorkFile();
    // With an error the stores are not made and fields_ stays null, so Read returns 1 at once.
    if (error != 0) {
        SetError("ImpCadl", error);
        return;
    }
    state_ = std::make_unique<CadlState>();
    levels_ = std::make_unique<LevelMap>(255);
    blocks_ = std::make_unique<ImpBlocks>();
    stores_.list = new floatgeom::GeomList;
    stores_.drawing = new ImpDrawing;
    stores_.levels = levels_.get();
    stores_.blocks = blocks_.get();
}

namespace {

// True unless the last byte is a line feed; a file that cannot be opened gives false. An empty
// file gives true, as the seek fails and last stays EOF, so the caller checks first that lines
// were read.
bool EndsInsideALine(const std::string& path) {
    std::FILE* f = plat::FOpen(path, "rb");
    if (!f) return false;
    int last = EOF;
    if (std::fseek(f, -1, SEEK_END) == 0) last = std::fgetc(f);
    std::fclose(f);
    return last != '\n';
}

}  // namespace

ImpCadl::~ImpCadl() {
    if (!workFile_.empty()) std::remove(workFile_.c_str());
}

int ImpCadl::MakeWorkFile() {
    if (!file_ || file_->Status() != Impfile::kGood) return 4;
    // Made exclusively in the user's temporary folder: nobody can have put
    // a file or a link there under its name.
    char temp[1024];
    const unsigned n = win::GetTempPath(sizeof temp, temp);
    // GetTempPath returns the size it needs when the buffer is too small, so only a count above 0
    // and below 1024 means that temp holds a path.
    std::string folder = n > 0 && n < sizeof temp ? plat::MapPath(std::string(temp, n)).string() : std::string();
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) folder = std::filesystem::temp_directory_path(ec).string();
    std::string pattern = (std::filesystem::path(folder) / "QXCDLTMP-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return 4;
    // Kept before anything else can fail, so that the destructor removes the file after a later
    // error return.
    workFile_ = name.data();
    std::FILE* out = ::fdopen(fd, "w");
    if (!out) {
        ::close(fd);
        return 4;
    }
    file_->SetLineLengths(1, 256);
    file_->Seek(0);
    file_->ReadLine();
    std::vector<std::string> source;
    std::vector<int> codes;
    while (file_->Status() == Impfile::kGood) {
        source.emplace_back(file_->Line(), static_cast<std::size_t>(file_->Length()));
        int kind = 0;
        codes.push_back(cadlformat::Classify(source.back(), kind));
        if (source.size() == 1 && kind == cadlformat::kNoStatement) {
            std::fclose(out);
            return 2;
        }
        file_->ReadLine();
    }
    // A file without its last line end: a last statement that is whole is
    // kept (editors often leave the line end off); one cut inside its fields
    // is left out rather than read with its missing fields as zeros.
    if (!source.empty() && EndsInsideALine(file_->Path())) {
        std::size_t start = source.size() - 1;
        while (start > 0 && codes[start] == 0) --start;
        std::string statement;
        for (std::size_t i = start; i < source.size(); ++i) statement += (i > start ? "\n" : "") + source[i];
        if (!cadlformat::StatementIsWhole(statement)) {
            cutStatement_ = source[start].substr(0, 40);
            source.resize(start);
        }
    }
    bool ok = true;
    for (std::size_t i = 0; ok && i < source.size(); ++i) {
        if (i > 0 && codes[i] != 0) ok = std::fputs(cadlformat::kCommaLine, out) >= 0;
        ok = ok && std::fputs(source[i].c_str(), out) >= 0 && std::fputc('\n', out) != EOF;
    }
    ok = ok && std::fputs(cadlformat::kCommaLine, out) >= 0;
    // fclose stands first so that the file is closed even after a failed write, and an error in
    // flushing the last bytes counts too.
    ok = std::fclose(out) == 0 && ok;
    if (!ok) return 4;
    Impfile work;
    if (!work.Open(workFile_.c_str())) return 4;
    work.SetLineLengths(1, 256);
    std::vector<std::string> lines;
    for (work.ReadLine(); work.Status() == Impfile::kGood; work.ReadLine())
        lines.emplace_back(work.Line(), static_cast<std::size_t>(work.Length()));
    // Another status means that reading stopped early, and a partial work file must not pass as
    // the whole drawing.
    if (work.Status() != Impfile::kEndOfFile) return 4;
    fields_ = std::make_unique<cadlformat::CadlFields>(std::move(lines));
    return 0;
}

int ImpCadl::Read() {
    if (!fields_ || done_) return 1;
    if (!fields_->NextLine()) {
        if (stores_.list) state_->Regroup(*stores_.list, blocks_.get());
        done_ = true;
        if (!cutStatement_.empty()) {
            const bool drawn = (stores_.list && stores_.list->GetCount() > 0) ||
                               (stores_.drawing && stores_.drawing->Count<NoteRec>() > 0);
            if (!drawn) {
                ReportImpWarning("refused: the file ends inside a statement (\"" + cutStatement_ +
                                 "\"), and nothing before it is drawn: it is cut short");
                ImpError("Impfile", 2).Report(true);
                SetError("Impfile", 2);
                return 1;
            }
            ReportImpWarning("the file ends inside a statement (\"" + cutStatement_ +
                             "\"): it is cut short; that statement is left out, the ones before it are read");
        }
        return 1;
    }
    keyword_.clear();
    const std::string word = fields_->Word();
    int kind = 0;
    const int code = word.empty() ? 0 : cadlformat::Classify(word, kind);
    bool handled = false;
    // Remembered so that a guard tripped by this statement shows as a changed count, whatever
    // earlier statements left in it.
    const int ends = LastImpError().mathEnds;
    if (kind == cadlformat::kGeometry) {
        CadlStatement(*fields_, *state_, stores_).ReadGeometry(code);
        handled = true;
    } else if (kind == cadlformat::kAnnotation) {
        // Codes 70, 72, 73 and 82 follow the first option and 71 the second; other annotation
        // codes are read whatever the options are.
        bool enabled = true;
        if (code == 70 || code == 72 || code == 73 || code == 82) enabled = option1_ != 0;
        if (code == 71) enabled = option2_ != 0;
        if (enabled) {
            CadlStatement(*fields_, *state_, stores_).ReadAnnotation(code);
            handled = true;
        }
    }
    class_ = kind;
    if (fields_->Failed()) {
        // A quoted text left open, an array name without its brackets.
        ImpError("Imparse", 2).Report(true);
        SetError("Imparse", 2);
        done_ = true;
        return 1;
    }
    if (LastImpError().mathEnds != ends) {
        // A tripped math guard (a conic whose end is its centre): the
        // drawing is refused, naming the statement.
        ReportImpWarning("refused: the " + word.substr(0, 31) + " statement: " +
                         DegenerateGeometry(LastImpError().mathCode));
        SetError("Math", LastImpError().mathCode);
        done_ = true;
        return 1;
    }
    if (handled) keyword_ = word.substr(0, 31);
    return 0;
}

int ImpCadl::ItemName(char* buffer) {
    // Copies the closing zero too: the keyword has at most 31 characters, so the buffer needs room
    // for 32.
    std::memcpy(buffer, keyword_.c_str(), keyword_.size() + 1);
    return static_cast<int>(keyword_.size());
}

}  // namespace cadreader
