// The export library's part loader: the part exporter's record walk (shapes,
// groups, repeats, the conversion of newer files through PartDowngrade)
// with the export library's own rules, keeping its segments in the
// ring and writing them into the geometry list.
//
// The rules of this loader: a record is passed over only when its flag word
// has 0x8000 together with 0x2000 or 0x4000; a file cut inside its records
// loads the records before the cut; a record kind of unknown size fails the
// load; what follows the records (a dimension section) is not read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/cadwriter/ExportGeom.h"

namespace cadwriter {

// Status codes of Read besides 0.
inline constexpr int kReadUnreadable = -1;   // cannot be opened, or the conversion failed
inline constexpr int kReadUnsupported = -2;  // a version word other than 2, 3, 5 or 52 and up
inline constexpr int kReadVersion5 = 5;

class CamPartLoader {
public:
    // inch 1 multiplies every coordinate by 25.4 while the records are read.
    CamPartLoader(std::string path, GeomList& target, int inch);

    // 1 when the records were read; else 0 with *status (0 unless one of
    // the codes above) and Message() saying why.
    int Read(int* status = nullptr);
    // The ring into the list in the plane z = 0: lines (style 2 for a
    // marked line), points for zero-length lines, arcs as start, axis scaled
    // to the sweep and centre; width 0, layer 1.
    void ToGeomList();

    // The folder PartDowngrade is loaded from (by default the folder of the
    // module this loader is built into).
    void SetDowngradeFolder(std::filesystem::path folder) { downgradeFolder_ = std::move(folder); }
    // Lower bounds than the shipped ones on the segments placed and the
    // records read or placed (tests; 0 keeps the shipped bounds).
    void SetLimits(std::int32_t segments, long work) {
        mostSegments_ = segments;
        mostWork_ = work;
    }
    const std::string& Message() const { return message_; }
    // What the load left out (records that draw nothing); empty when nothing.
    const std::string& LeftOutNote() const { return note_; }
    // A part that ends inside its records is exported as far as it goes:
    // this says so (empty for a whole part).
    const std::string& CutNote() const { return cutNote_; }
    Seg2dRing& Ring() { return ring_; }

private:
    friend class RingStore;
    std::string path_;
    GeomList& target_;
    int inch_;
    Seg2dRing ring_;
    std::vector<std::int32_t> flags_;  // per segment, 1-based numbers
    std::filesystem::path downgradeFolder_;
    std::string message_;
    std::string note_;
    std::string cutNote_;
    std::int32_t mostSegments_ = 0;
    long mostWork_ = 0;
};

// The folder of the module (program or library) this code is linked into.
std::filesystem::path OwnModuleFolder();

}  // namespace cadwriter
