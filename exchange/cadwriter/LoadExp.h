// CLoadExp: one export job. It loads a CAD/CAM part file into a
// geometry list (newer files through PartDowngrade), merges the half
// circles the part stores full circles as, and writes a DXF, an IGES or,
// for DWG, a DXF that DrawPort converts, chosen by the output extension.
// Failures are shown in message boxes titled with the library's name.
//
// Every output is written to a temporary beside it and renamed when
// complete, so a failed write leaves no partial file and keeps an older one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "exchange/cadwriter/ExportGeom.h"

namespace cadwriter {

inline constexpr int kTargetIges = 0, kTargetDxf = 1, kTargetDwg = 3, kTargetNone = -1;
inline constexpr const char* kAppName = "CadWriter";
// The job keeps its paths in buffers of this many characters: longer ones
// (with the terminating zero) are refused.
inline constexpr std::size_t kPathBuffer = 260;

// What Write throws: an empty text, never looked at.
struct WriteFailure {
    std::string text;
};

class CLoadExp {
public:
    CLoadExp(const char* partPath, const char* outputPath);
    virtual ~CLoadExp();
    CLoadExp(const CLoadExp&) = delete;
    CLoadExp& operator=(const CLoadExp&) = delete;

    // The unit flag from WIN.INI [Morvalen] UNITS (any non-empty value not
    // starting with "1" means millimetres); both tolerances 0.00001.
    void ReadSettings();
    // A part that cannot be loaded leaves no element list; only running out
    // of memory throws.
    void LoadPart();
    int IsLoaded() const;
    void MergeHalfCircles();
    // Throws WriteFailure after any failure (a message may have been shown).
    void Write();
    // The whole list as DXF or IGES (records first..last, 0 = all): 1 when
    // written, 0 when a write failed.
    int WriteDxf(std::FILE* out, int firstElement, std::uint32_t lastElement);
    int WriteIges(std::FILE* out, int firstElement, std::uint32_t lastElement);

    GeomList* Elements() const { return elements_.get(); }
    int TargetType() const { return target_; }
    int UnitFlag() const { return unitFlag_; }
    // Where PartDowngrade is loaded from (tests; by default beside this library).
    void SetDowngradeFolder(std::filesystem::path folder) { downgradeFolder_ = std::move(folder); }
    // Lower bounds than the shipped ones for the part loader (tests).
    void SetLoadLimits(std::int32_t segments, long work) {
        mostSegments_ = segments;
        mostWork_ = work;
    }

private:
    void WriteThroughTemporary(int (CLoadExp::*writer)(std::FILE*, int, std::uint32_t), const char* message);
    void WriteDwg();

    std::unique_ptr<GeomList> elements_;
    std::string partPath_;
    std::string outputPath_;
    int target_ = kTargetNone;
    int unitFlag_ = 0;
    float lengthTolerance_ = 0.00001f;
    float angleTolerance_ = 0.00001f;
    std::filesystem::path downgradeFolder_;
    std::int32_t mostSegments_ = 0;
    long mostWork_ = 0;
};

// Decimals for a tolerance: 1, and one more for every tenfold step (in
// single precision) while it is below 0.9.
int DecimalsFor(float tolerance);

// The message box of the job: modal, OK, titled "CadWriter".
void ShowMessage(const char* text);

// The export call: 1 when the job ran to its end, 0 after a failure shown
// in a message box.
int RunExport(const char* partPath, const char* outputPath);

}  // namespace cadwriter
