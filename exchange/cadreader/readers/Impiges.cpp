/*
 * Loads an IGES file whole at construction and then converts it one step per Read. The constructor
 * sorts the lines by section, takes delimiters, scale and units from the Global section, reads the
 * directory and sets up the converter over the parameter lines; each stage uses what the earlier
 * ones left. Read steps the converter, checks for refusals after each step and completes stores_
 * at the end. Failures go through Fail, which sets done_, so that later Reads return 1 at once.
 */
#include "exchange/cadreader/readers/Impiges.h"

#include <cstdio>
#include <cstring>

#include "exchange/cadreader/annotation/ImpIDim.h"
#include "exchange/cadreader/readers/ImpError.h"
#include "lib/igesformat/IgesFormat.h"

namespace cadreader {

Impiges::Impiges(Impfile* file, int dimensions, int notes)
    : Imptask(file, dimensions, notes), dimensions_(dimensions), notes_(notes) {
    if (!file_ || file_->Status() == Impfile::kNotOpened) {
        Fail("Impfile", 1);
        return;
    }
    if (!ReadLines() || !ReadGlobal()) {
        Fail("Impfile", 2);
        return;
    }
    CountShapes();
    directory_ = std::make_unique<IgesDirectory>(dimensions_, notes_);
    directory_->Read(directoryLines_);
    directoryLines_.clear();
    directoryLines_.shrink_to_fit();
    // The reader gets the address of parameterLines_ and the delimiters ReadGlobal found, so both
    // must be in place first.
    reader_.SetSection(&parameterLines_, global_.field, global_.record);
    converter_ = std::make_unique<IgesConverter>(global_, *directory_, reader_);
    stores_ = converter_->Stores();
}

Impiges::~Impiges() = default;

void Impiges::CountShapes() {
    // Two lines an entry; blanked entries do not count.
    for (std::size_t i = 0; i + 1 < directoryLines_.size(); i += 2) {
        const std::string& l = directoryLines_[i];
        const int type = static_cast<int>(igesformat::FixedField(l, 1, 8));
        const bool blanked = igesformat::FixedField(l, 65, 66) != 0;
        const long subordinate = igesformat::FixedField(l, 67, 68);
        const int kind = igesformat::KindOfType(type);
        if (blanked) continue;
        // Types 0, 124 and 400 to 499 stay out of the count of shapes that could not be drawn.
        if (kind == igesformat::kIgnored && type != 0 && type != 124 && !(type >= 400 && type < 500)) ++otherShapes_;
        if (kind == igesformat::kGeometry && subordinate != 0) ++dependent_;
    }
}

void Impiges::Fail(const char* module, int code) {
    SetError(module, code);
    errorCode_ = code;
    done_ = true;
}

bool Impiges::ReadLines() {
    // The physical line length from the first line: a file whose first
    // line is 98 characters or more has no line ends, 80-column records.
    file_->SetLineLengths(0, 100);
    file_->Seek(0);
    const long before = file_->Position();
    file_->ReadLine();
    if (file_->Status() != Impfile::kGood) return false;
    const long consumed = file_->Position() - before;
    // The line end is part of the count: 80 characters with CRLF consume 82 bytes, which gives a
    // maximum of 83 and reads of up to 82. Without line ends the trial read consumes 99 bytes, and
    // the maximum of 81 gives reads of 80.
    const int physical = consumed >= 98 ? 81 : static_cast<int>(consumed) + 1;
    file_->Seek(0);
    // Seek reports no failure itself, so the position is checked.
    if (file_->Position() != 0) return false;
    // The minimum of 80 keeps shorter lines out, which the fixed columns below rely on. After a
    // first line of 60 characters the maximum is 62 and no line passes, so ReadGlobal then fails
    // for want of Global lines.
    file_->SetLineLengths(80, physical);
    long offset = 0;
    while (file_->ReadLine() > 0) {
        const std::string line(file_->Line(), 80);
        switch (line[72]) {
            case 'G': globalLines_.push_back(line.substr(0, 72)); break;
            case 'D':
                directoryLines_.push_back(line);
                // Ends up as the byte position behind the last directory line.
                offset = file_->Position();
                break;
            case 'P': parameterLines_.push_back(line.substr(0, 72)); break;
            case 'T': sawTerminate_ = true; break;
            default: break;
        }
    }
    global_.pOffset = offset;
    return file_->Status() == Impfile::kEndOfFile;
}

bool Impiges::ReadGlobal() {
    if (globalLines_.empty()) return false;
    std::string text;
    // Fields run on over line ends, so the lines are joined before splitting.
    for (const std::string& l : globalLines_) text += l;
    globalLines_.clear();
    const igesformat::Delimiters d = igesformat::GlobalDelimiters(text);
    if (!d.ok) return false;
    global_.field = d.field;
    global_.record = d.record;
    std::vector<igesformat::Field> f;
    if (igesformat::SplitRecord(text, d.next, d.field, d.record, f) == igesformat::SplitResult::kHollerith) return false;
    // Fields from parameter 3 on: skip 3-12, then 13 scale, 14 units flag,
    // 15 units name, 16 gradations, 17 maximum width.
    auto at = [&](std::size_t parameter) -> const igesformat::Field* {
        // f starts at parameter 3, so parameter 13 is f[10]; a record that ends early gives null.
        const std::size_t i = parameter - 3;
        return i < f.size() ? &f[i] : nullptr;
    };
    // A missing, empty or Hollerith field gives the fallback, but text that is no number, a NaN or
    // a value beyond 1e30 in size gives 0.
    auto real = [&](std::size_t parameter, double fallback) {
        const igesformat::Field* p = at(parameter);
        if (!p || p->text.empty() || p->hollerith) return fallback;
        std::string t = p->text;
        for (char& c : t)
            if (c == 'D' || c == 'd') c = 'E';
        char* end = nullptr;
        const double v = std::strtod(t.c_str(), &end);
        return (end == t.c_str() || !(v == v) || v > 1e30 || v < -1e30) ? 0.0 : v;
    };
    global_.scale = static_cast<float>(real(13, 1.0));
    const double flag = real(14, 0.0);
    std::string name;
    if (const igesformat::Field* p = at(15); p && p->hollerith) name = p->text;
    // The range is checked before the cast, since converting a double that does not fit an int is
    // undefined.
    global_.units = IgesUnitsCode(flag >= 0 && flag < 256 ? static_cast<int>(flag) : 0, name);
    const double grad = real(16, 0.0);
    global_.gradations = (grad >= 1 && grad <= 65535) ? static_cast<int>(grad) : 1;
    const double width = real(17, 0.0);
    global_.maxWidth = width == 0 ? 1.0f : static_cast<float>(width);
    return true;
}

// Success and failure both end with 1; ErrorCode() tells them apart.
int Impiges::Read() {
    if (done_ || !converter_) return 1;
    const int more = converter_->Step();
    if (converter_->GuardRefused()) {
        Fail("Math", LastImpError().mathCode);
        return 1;
    }
    // A damaged record or a file whose work passes the bound is refused
    // whole, and so is one whose geometry no longer fits the list: the
    // part would miss what was dropped.
    if (reader_.FormatError() || converter_->Index().Exhausted()) {
        // A drawing refused before converting says what passed the budget.
        if (!converter_->Index().Refusal().empty()) ReportImpWarning("refused: " + converter_->Index().Refusal());
        ImpError("Imparse", 2).Report(true);
        Fail("Impfile", 2);
        return 1;
    }
    if (converter_->Stores().list->StoreError() == floatgeom::RandomList::kStoreFull) {
        ImpError("Impfile", 6).Report(true);
        Fail("Impfile", 6);
        return 1;
    }
    if (more) return 0;
    // Fetched again, as the copy from the constructor dates from before the conversion.
    stores_ = converter_->Stores();
    // Without its Terminate line the file was cut short: what it holds is
    // read and said to be so, and a cut file that draws nothing is refused.
    if (!sawTerminate_) {
        if (stores_.list && stores_.list->GetCount() == 0) {
            ReportImpWarning("refused: the file ends before its Terminate section, and nothing in it is drawn: it is "
                             "cut short");
            ImpError("Impfile", 2).Report(true);
            Fail("Impfile", 2);
            return 1;
        }
        ReportImpWarning("the file ends before its Terminate section: it may be cut short; what it holds is read");
    }
    if (stores_.list && stores_.list->GetCount() == 0 && (otherShapes_ > 0 || dependent_ > 0)) {
        // An empty part says why: the drawing is a surface or solid model.
        std::fprintf(stderr,
                     "CadReader: %s: no curve was drawn: the drawing holds %ld entities of types this reader does "
                     "not draw (surfaces, solids)%s\n",
                     file_->Path().c_str(), otherShapes_,
                     dependent_ > 0 ? ", and its curves belong to them (surface boundaries)" : "");
    }
    stores_.units = global_.units;
    // The reader takes the blocks over and lends them out, like the levels of directory_; those
    // pointers hold only while this object lives.
    blocks_.reset(converter_->TakeBlocks());
    stores_.blocks = blocks_.get();
    stores_.levels = &directory_->Levels();
    stores_.patterns = nullptr;
    done_ = true;
    return 1;
}

// No size is passed, so the buffer must hold the longest type name and its terminator.
void Impiges::EntityName(char* buffer) const {
    if (!buffer) return;
    const char* name = converter_ ? igesformat::EntityName(converter_->Current().type) : "";
    std::strcpy(buffer, name);
}

int Impiges::ItemName(char* buffer) {
    EntityName(buffer);
    return buffer ? static_cast<int>(std::strlen(buffer)) : 0;
}

// The parameter reader was given parameterLines_ by address, so call this only after the last
// Read.
void Impiges::ReleaseSections() {
    parameterLines_.clear();
    parameterLines_.shrink_to_fit();
    if (directory_) directory_->Release();
}

}  // namespace cadreader
