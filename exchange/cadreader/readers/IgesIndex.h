// What the IGES reader keeps of a file's Global and Directory sections,
// the parameter data of one entity, the transformation matrices and the
// index from DE pointers to kept entries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exchange/cadreader/readers/LevelMap.h"
#include "exchange/floatgeom/GeomList.h"
#include "exchange/floatgeom/Kernel.h"

namespace cadreader {

struct IgesGlobal {
    float scale = 1;       // model scale (parameter 13)
    long pOffset = 0;      // byte offset of the first line after the Directory section
    float maxWidth = 1;    // parameter 17
    int gradations = 1;    // parameter 16
    int units = 0;         // 0 IN, 1 MM, 2 FT, 3 MI, 4 M, 5 KM, 6 MIL, 7 UM, 8 CM, 9 UIN
    char field = ',';
    char record = ';';

    // The width of a line weight in file units; 0 unless it lies in
    // (0, 1/16 inch].
    float LineWidth(int weight) const;
};

// Units code of a Global units flag and, for flag 3, the units name.
int IgesUnitsCode(int flag, const std::string& name);

// Kinds of directory entries.
enum IgesEntryKind { kIgesGeometry = 0, kIgesMatrix = 1, kIgesAssociativity = 2, kIgesAnnotation = 3,
                     kIgesDefinition = 4, kIgesInstance = 5, kIgesNotKept = 6 };

struct IgesEntry {
    int kind = kIgesNotKept;
    std::uint8_t form = 0;
    int type = 0;
    std::int32_t sequence = 0;
    std::int32_t parameterPointer = 0;
    std::int32_t parameterLines = 0;
    std::int32_t matrixPointer = 0;
    std::int32_t viewPointer = 0;
    std::uint8_t subordinate = 0;
    int lineFont = 1;
    int level = 1;
    int lineWeight = 0;
};

// The two DE lines of one entry (80 columns each) read into an entry;
// the blank status is returned apart.
IgesEntry ReadIgesEntry(const std::string& line1, const std::string& line2, int* blankStatus);

// The kind of an entry: geometry and annotation only when shown (blank
// status 0 or a subordinate switch other than 0).
int ClassifyIgesEntry(int type, int blankStatus, int subordinate);

struct IgesMatrix {
    floatgeom::Transform3d transform;
    std::int32_t sequence = 0;
    std::int32_t matrixPointer = 0;
};

// The six lists of entries by kind (the annotation list only when
// dimensions or notes are wanted) and the level map.
class IgesDirectory {
public:
    IgesDirectory(int dimensions, int notes);
    // Reads the directory lines two by two.
    void Read(const std::vector<std::string>& lines);
    std::vector<IgesEntry>* List(int kind);
    LevelMap& Levels() { return levels_; }
    std::int32_t Highest() const { return highest_; }
    int Dimensions() const { return dimensions_; }
    int Notes() const { return notes_; }
    void DropMatrices() { lists_[kIgesMatrix].clear(); lists_[kIgesMatrix].shrink_to_fit(); }
    void Release();

private:
    std::vector<IgesEntry> lists_[6];
    bool present_[6] = {true, true, true, false, true, true};
    LevelMap levels_{30};
    std::int32_t highest_ = 0;
    int dimensions_, notes_;
};

// The parameter data of one entity: only its own lines (columns 1-64)
// up to the record delimiter. Reading past the record gives empty values
// (0, status 1), so counts larger than the data never reach other entities.
class IgesParams {
public:
    enum Status { kGood = 0, kEmpty = 1, kFormat = 2, kRange = 3 };

    void SetSection(const std::vector<std::string>* lines, char field, char record);
    // Opens the record of an entity: its lines from `pointer` on, at most
    // `lines` of them, and none whose back pointer (columns 65-72) names
    // another entity than `sequence` (0: not checked). False when the
    // pointer lies outside the Parameter section or a Hollerith count runs
    // past the lines (then FormatError() is set).
    bool Open(std::int32_t pointer, std::int32_t lines, std::int32_t sequence = 0);
    // Lines one file may have read in all (a definition instanced many
    // times reads its lines again each time); past it the file is refused.
    static constexpr long long kLineBudget = 20000000;
    double Real();
    // -65535..65535; others 0 with status 3.
    int Integer();
    // 0..255; others 0 with status 3.
    int SmallInteger();
    // A Hollerith string; false (and empty text) for an empty parameter.
    bool Hollerith(std::string& text);
    void Skip(int n);
    int Status() const { return status_; }
    bool FormatError() const { return formatError_; }
    void ClearFormatError() { formatError_ = false; }
    bool AtEnd() const { return next_ >= fields_.size(); }

private:
    const std::string* NextField(bool* hollerith);

    const std::vector<std::string>* lines_ = nullptr;
    char field_ = ',', record_ = ';';
    struct Value {
        std::string text;
        bool hollerith;
    };
    std::vector<Value> fields_;
    std::size_t next_ = 0;
    int status_ = kGood;
    bool formatError_ = false;
    long long linesRead_ = 0;
};

class IgesIndex {
public:
    struct Page {
        std::int8_t kind = kIgesNotKept;
        std::int32_t position = 0;  // 1-based in the list of its kind
    };

    // One page per DE number up to the highest, then the lists' entries
    // and the matrices.
    void Build(IgesDirectory& directory, std::vector<IgesMatrix>& matrices);
    int Find(std::int32_t pointer, IgesEntry& entry) const;
    int Update(std::int32_t pointer, const IgesEntry& entry);
    // The chain of the matrix of `pointer` and those it points to; 0 when
    // the pointer names no matrix. A matrix met again ends the chain.
    int LoadTransform(std::int32_t pointer, floatgeom::Transform3d& chain) const;
    std::int32_t Highest() const { return highest_; }
    floatgeom::GeomList* top = nullptr;

    // Entities being converted, outermost first: a reference back into one
    // of them, or nesting deeper than kMaxDepth, is not followed.
    static constexpr int kMaxDepth = 64;
    bool Enter(std::int32_t sequence);
    void Leave(std::int32_t sequence);
    // The work of one file is bounded: conversions, groups and the records
    // they merge count; past the budget the conversion stops and the file
    // is refused (nesting that multiplies copies beyond any drawing).
    static constexpr long long kDefaultBudget = 20000000;
    static constexpr long long kEnterCost = 1;
    static constexpr long long kGroupCost = 20;
    static void SetBudget(long long budget) { budget_ = budget > 0 ? budget : kDefaultBudget; }
    static long long Budget() { return budget_; }
    bool Spend(long long work);
    bool Exhausted() const { return spent_ > budget_; }
    long long Spent() const { return spent_; }
    // Spends the whole budget and keeps why, for the reader to say.
    void Refuse(std::string why);
    const std::string& Refusal() const { return refusal_; }

private:
    const Page* PageOf(std::int32_t pointer) const;

    IgesDirectory* directory_ = nullptr;
    std::vector<IgesMatrix>* matrices_ = nullptr;
    std::vector<Page> pages_;
    std::int32_t highest_ = 0;
    std::vector<char> active_;
    int depth_ = 0;
    long long spent_ = 0;
    std::string refusal_;
    static inline long long budget_ = kDefaultBudget;
};

}  // namespace cadreader
