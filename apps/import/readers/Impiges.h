// Impiges: the reader of IGES drawings in the fixed-format ASCII form. The
// constructor reads the Global section (delimiters, model scale, unit, line
// weights) and the Directory section into lists of entries by kind; each
// Read step then converts one entry through the walker (ImpIConv), which
// reads that entry's Parameter data. A damaged file (a directory entry
// without its second line, a parameter pointer past the Parameter section,
// parameters that end before their record delimiter) is refused with code 2
// and produces nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/import/readers/Imptask.h"

namespace imp {

class ImpLayerMap;
class ImpIConv;
class ImpDrawing;
class ImpBlocks;
class GeomList;
namespace detail {
class IgesLines;
}

struct ImpIGlobal {
    char fieldDelimiter = ',';
    char recordDelimiter = ';';
    double scale = 1.0;
    int gradations = 1;
    double maxWidth = 1.0;
    int unit = 0;  // a UnitConv index
    // The width of a line weight number in file units; 0 when it is not
    // above 0 or wider than 1/16 inch.
    double LineWidth(int weight) const;
};

struct ImpIDirEntry {
    int kind = 6;  // list kind 0..5; 6 ignored
    std::uint8_t form = 0;
    int fullForm = 0;
    int type = 0;
    std::int32_t sequence = 0;
    std::int32_t parameterPointer = 0;
    std::int32_t parameterLines = 0;
    std::int32_t matrixPointer = 0;
    std::int32_t view = 0;
    std::uint8_t subordinate = 0;
    int lineFont = 1;
    int level = 1;
    int lineWeight = 0;
    // Accepts 0..3 only.
    int SetSubordinate(int value);
};

// List kinds.
inline constexpr int kIgesGeometry = 0, kIgesMatrix = 1, kIgesAssociativity = 2, kIgesAnnotation = 3,
                     kIgesDefinition = 4, kIgesInstance = 5, kIgesIgnored = 6;

class ImpIDir {
public:
    ImpIDir(int includeDimensions, int includeText);
    // The list of a kind; null when it is not kept.
    std::vector<ImpIDirEntry>* List(int kind);
    ImpLayerMap* Levels() { return levels_.get(); }
    std::int32_t Highest() const { return highest_; }
    // Reads the directory lines; false for an entry without its second line.
    bool Read(const std::vector<std::string>& lines);
    void DeleteLists();
    int IncludeDimensions() const { return includeDimensions_; }
    int IncludeText() const { return includeText_; }
    // Entries of the types no list keeps (surfaces, solids, properties ...),
    // by type; and the geometry that depends on another entity (drawn only
    // through it).
    const std::map<int, long>& NotRead() const { return notRead_; }
    long Dependent() const { return dependent_; }

private:
    std::map<int, long> notRead_;
    long dependent_ = 0;
    std::vector<ImpIDirEntry> lists_[6];
    bool present_[6] = {true, true, true, false, true, true};
    std::unique_ptr<ImpLayerMap> levels_;
    std::int32_t highest_ = 0;
    int includeDimensions_, includeText_;
};

// The name of an entity type ("ARC", "LINE", ...); empty for the others.
std::string IgesEntityTypeName(const ImpIDirEntry& entry);

class Impiges : public Imptask {
public:
    Impiges(Impfile* input, int includeDimensions, int includeText);
    ~Impiges() override;

    int Read() override;
    void EntityName(std::string& out) const override;
    void ReleaseDirectory();
    // The chord tolerance of the curve and surface approximations; one that
    // is not positive is refused (the old one stays).
    bool SetBulgeFactor(double factor);
    double BulgeFactor() const;
    // The warning of a drawing that gave no curve at all.
    void ReportNothingDrawn() const;

    const ImpIGlobal& Global() const { return global_; }
    ImpIDir* Directory() { return directory_.get(); }
    // The stores of the result; the caller keeps them.
    std::unique_ptr<GeomList> TakeGeometry();
    std::unique_ptr<ImpDrawing> TakeDrawing();
    std::unique_ptr<ImpBlocks> TakeBlocks();
    const ImpLayerMap* Layers() const;

private:
    bool ReadGlobal(const std::vector<std::string>& lines);
    void Refuse();

    ImpIGlobal global_;
    std::unique_ptr<detail::IgesLines> lines_;
    std::unique_ptr<ImpIDir> directory_;
    std::unique_ptr<ImpIConv> walker_;
    bool finished_ = false;
};

}  // namespace imp
