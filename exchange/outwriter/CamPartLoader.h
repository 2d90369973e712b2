// CamPartLoader: reads a 2-D part of the CAD/CAM part store (.prt) and turns
// every shape record (circles, slots, rectangles, D shapes, ellipses,
// groups, repeated patterns, loose lines and arcs) into plain lines and
// arcs, collected in a segment ring and then handed to a geometry list.
// Files of the newer layout (version 52 and up) are first converted by the
// PartDowngrade library found in the program's own folder.
//
// One loader serves one file: construct, Load, ToGeomList on success.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/importgeom/GeomList.h"
#include "lib/prtfile/CamPartFile.h"
#include "lib/viewkit/Seg2dRing.h"

namespace outwriter {

// Load result codes besides 0 (damaged or refused content).
inline constexpr int kLoadUnreadable = -1;   // cannot be read, or PartDowngrade missing or failed
// The first word of the importer's binary import file.
inline constexpr int kImportFileKind = 31;
inline constexpr int kLoadUnsupported = -2;  // a version word other than 2, 3, 5 or 52 and up
inline constexpr int kLoadVersion5 = 5;

// Bounds on what a part may ask for: a repeat or group count, the segments
// of the whole part, and the records its repeats may read again.
inline constexpr double kMostRepeatCount = 1000000.0;
inline constexpr std::int32_t kMostSegments = 4000000;
inline constexpr long kMostRecordWork = 16000000;  // records read or placed

// Where the segments go instead of the loader's own ring: a loader of
// another precision keeps them in its own list. Line carries the flag of a
// marked line (1) or 0.
class SegmentStore {
public:
    virtual ~SegmentStore() = default;
    virtual void Line(double x1, double y1, double x2, double y2, std::int32_t flag) = 0;
    virtual void Arc(double cx, double cy, double r, double start, double sweep) = 0;
    virtual std::int32_t Count() const = 0;
    // The arc through three points in the store's own precision, as centre
    // x, y, radius, start and sweep in out; false leaves it to the loader's
    // kernel (doubles).
    virtual bool ArcThrough(float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/, float /*x3*/, float /*y3*/,
                            double /*out*/[5]) {
        return false;
    }
};

// The record rules in which the loaders of the suite differ.
struct LoaderRules {
    // Only a record whose flag word has 0x8000 together with 0x2000 or
    // 0x4000 is passed over (by default every record with 0x8000 is).
    bool skipNeedsHideBits = false;
    // A file that ends inside its records loads the records before the cut,
    // and whatever follows the records is not looked at (by default both
    // refuse the file). A record of unknown kind still refuses it.
    bool loadCutFile = false;
};

class CamPartLoader {
public:
    CamPartLoader(std::string path, imp::GeomList& target, int inch);
    ~CamPartLoader();
    CamPartLoader(const CamPartLoader&) = delete;
    CamPartLoader& operator=(const CamPartLoader&) = delete;

    // 1 on success; else 0 with the code (0 unless one of the codes above)
    // and Message() naming the file and the reason.
    int Load(int* code = nullptr);
    void ToGeomList();
    // 1 for a marked line; 0 beyond the list.
    std::int32_t SegmentFlag(int number) const;
    const std::string& Message() const { return message_; }
    // What the load left out of the drawing (arc and circle records of no
    // radius or no sweep, which draw nothing), for the caller to say; empty
    // when nothing was.
    std::string LeftOutNote() const;
    // A file that ends inside its records (loaded by the loadCutFile rule):
    // how much of it was there, for the caller to say; empty otherwise.
    std::string CutNote() const;
    viewkit::Seg2dRing& Ring() { return ring_; }

    // The folder PartDowngrade is loaded from: the program's own by default.
    void SetDowngradeFolder(std::filesystem::path folder) { downgradeFolder_ = std::move(folder); }
    // Lower bounds than the shipped ones (tests).
    void SetLimits(std::int32_t segments, long work) {
        mostSegments_ = segments;
        mostWork_ = work;
    }
    // Segments go to `store` (kept by the caller) instead of Ring().
    void SetSegmentStore(SegmentStore* store) { store_ = store; }
    void SetRules(const LoaderRules& rules) { rules_ = rules; }
    // Calls PartDowngrade's ConvertPartFrom52To51; 1 or 0 with Message().
    int ConvertNewLayout(const std::string& source, const std::string& destination);

private:
    friend class LoaderSink;
    struct Rec {
        int kind = 0;
        std::uint16_t flags = 0;
        float x = 0, y = 0;
        float p[9] = {};
    };
    bool ReadPartRecord(Rec& r);
    int DispatchRecord(int kind, std::uint16_t flags, float x, float y, const float* p, bool rotate, float angle);
    int ReadGroup(float x, float y, float count);
    // The repeats of a child record, kinds 10 to 13.
    int RepeatLinear(float x, float y, const float* p);
    int RepeatGrid(float x, float y, const float* p);
    int RepeatOnCircle(float x, float y, const float* p);
    int RepeatOnArc(float x, float y, const float* p);
    // What the four share: the counts checked, the child read once and
    // copied, re-read for a group or a nested repeat.
    int Repeat(int kind, float x, float y, const float* p);
    bool CheckCount(float value, const char* what);
    bool CountWork();
    bool AddLine(double x1, double y1, double x2, double y2, std::int32_t flag);
    bool AddArc(double cx, double cy, double r, double start, double sweep);
    bool Fail(const std::string& why);
    bool Skipped(std::uint16_t flags) const;
    std::int32_t SegmentCount() const { return store_ ? store_->Count() : ring_.Count(); }
    // A cut file was accepted and every record before the cut has been read.
    bool CutReached() const { return cut_ && pos_ >= file_.records.size(); }
    int Refuse(int code, const std::string& why, int* out);

    std::string path_;
    imp::GeomList& target_;
    int inch_;
    viewkit::Seg2dRing ring_;
    std::vector<std::int32_t> flags_;
    std::filesystem::path downgradeFolder_;
    prt::CamPartFile file_;
    std::size_t pos_ = 0;        // next record to read
    std::int32_t remaining_ = 0;  // records still to read
    long work_ = 0;
    std::int32_t mostSegments_ = kMostSegments;
    long mostWork_ = kMostRecordWork;
    SegmentStore* store_ = nullptr;
    LoaderRules rules_;
    bool cut_ = false;
    bool fatal_ = false;          // a bound was passed or the content is unusable: stop everything
    std::string message_;
    long leftOut_ = 0;  // records that draw nothing
};

}  // namespace outwriter
