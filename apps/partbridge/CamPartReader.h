// CamPartReader: turns a part of the CAD/CAM part store (.prt) into the part
// window's ring of lines and arcs, in file order, and keeps the dashed flag
// of every plain line beside the ring. Files of the newer layout (version 52
// and up) are converted first by PartDowngrade from the suite's own folder.
//
// A part file is outside input: counts that are not finite, negative or too
// large, and parts that would give too many segments, are refused as
// damaged, and a failed read leaves the ring empty.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/viewkit/Seg2dRing.h"

namespace partbridge {

// Result codes besides 0.
inline constexpr int kCannotOpen = -1;      // cannot open, convert or damaged
inline constexpr int kWrongVersion = -2;    // not version 2 or 3 (after conversion)

inline constexpr double kMostCount = 100000.0;          // a pattern or ellipse count
inline constexpr std::int32_t kMostSegments = 1000000;  // segments and records read
// Pattern placements of one part, whether they add a segment or not: nested
// patterns multiply their counts, and placements of skipped or empty
// elements would otherwise be free.
inline constexpr long kMostPlacements = 10000000;

class CamPartReader {
public:
    explicit CamPartReader(viewkit::Seg2dRing& ring);

    void SetPath(std::string path, int unit = 0) {
        path_ = std::move(path);
        unit_ = unit;
    }
    const std::string& Path() const { return path_; }
    // The folder PartDowngrade is loaded from (the program's own by default).
    void SetDowngradeFolder(std::filesystem::path folder) { downgradeFolder_ = std::move(folder); }
    void SetLimit(std::int32_t segments) { most_ = segments; }

    // 1 on success; 0 on failure with `code` set to kCannotOpen or
    // kWrongVersion where one applies. Why() says what went wrong.
    int Read(int& code);
    const std::string& Why() const { return why_; }

    // 1 dashed, 0 solid, for a 1-based ring position (0 beyond the table).
    int LineType(std::int32_t position) const;
    int ToggleLineType(std::int32_t position);

private:
    friend class RingSink;
    struct Rec {
        int kind = 0;
        std::uint16_t flags = 0;
        float x = 0, y = 0;
        float p[9] = {};
    };
    bool ReadRecord(Rec& r);
    int AddRecord(const Rec& r, float x, float y, bool turn, float angle);
    int Group(float gx, float gy, float count);
    int Pattern(const Rec& pat);
    bool AddLine(double x1, double y1, double x2, double y2, int dashed);
    bool AddArc(double cx, double cy, double r, double start, double sweep);
    bool CountOk(float v, const char* what);
    bool Damaged(const std::string& why);

    viewkit::Seg2dRing& ring_;
    std::string path_;
    int unit_ = 0;
    std::filesystem::path downgradeFolder_;
    std::vector<std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    std::int32_t remaining_ = 0;
    std::vector<std::int32_t> lineTypes_;
    std::int32_t most_ = kMostSegments;
    long reads_ = 0;
    long placements_ = 0;
    bool damaged_ = false;
    std::string why_;
};

}  // namespace partbridge
