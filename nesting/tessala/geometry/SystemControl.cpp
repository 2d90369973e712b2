// quill.sys sections (see SystemControl.h).
#include "nesting/tessala/geometry/SystemControl.h"

#include <cstdio>
#include <algorithm>
#include <string>

#include "nesting/tessala/engine/ControlFiles.h"
#include "nesting/tessala/engine/EngineFiles.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/engine/TextUtil.h"
#include "nesting/tessala/geometry/GeometryState.h"

namespace tsl {

namespace {

// The section lines start with the at sign.
bool IsSectionLine(const char* line) { return line[0] == '@'; }

// Reads lines into a buffer owned by the caller and remembers one section line that was read too
// early. That look-ahead lets a section end early without the next one losing its heading. After
// Next returns false a reader must stop, since another read would overwrite the heading.
class SectionLines {
public:
    SectionLines(std::FILE* f, char* line) : f_(f), line_(line) {}

    // The next value line of a section; false at a section line (kept as
    // pending for the next section) or at the end of the file.
    bool Next() {
        if (!ReadTextLine(line_, f_)) {
            eof_ = true;
            return false;
        }
        if (IsSectionLine(line_)) {
            pending_ = true;
            return false;
        }
        return true;
    }
    // Takes a line whatever it starts with, for the block with a fixed number of lines and for the
    // search for headings.
    bool NextAny() {
        if (!ReadTextLine(line_, f_)) {
            eof_ = true;
            return false;
        }
        return true;
    }
    // A line without a leading number leaves v alone, so the fallback survives. "12 abc" gives 12
    // and "abc" gives the fallback.
    int Int(int fallback) const {
        int v = fallback;
        std::sscanf(line_, "%d", &v);
        return v;
    }
    double Double(double fallback) const {
        double v = fallback;
        std::sscanf(line_, "%lf", &v);
        return v;
    }
    // Moves to the next section line (the pending one, or further on).
    bool ToSectionLine() {
        // The heading is already in the buffer, so nothing is read and only the mark is cleared.
        if (pending_) {
            pending_ = false;
            return true;
        }
        // Passes over surplus value lines of the previous section and over whole sections that
        // nobody took.
        while (!eof_) {
            if (!NextAny()) return false;
            if (IsSectionLine(line_)) return true;
        }
        return false;
    }
    // The text is valid only until the next read, which uses the same buffer.
    const char* Line() const { return line_; }
    bool Stopped() const { return pending_ || eof_; }

private:
    // Borrowed from the caller, as is the buffer; neither is released here.
    std::FILE* f_;
    char* line_;
    // True while line_ holds a section line that no section has taken yet.
    bool pending_ = false;
    bool eof_ = false;
};

// Translates the one mode number into the separate switches. Modes 1, 2 and 3 turn group packing
// on, only 2 forces it and only 3 sets the extra switch. Any other number turns packing off.
void ApplyGroupMode(int m) {
    SystemControl& c = Geo().control;
    EngineState& e = Engine();
    c.groupPackingMode = m;
    if (m == 2) {
        e.groupPacking = 1;
        c.groupPackingForced = 1;
    } else if (m == 1) {
        e.groupPacking = 1;
        c.groupPackingForced = 0;
    } else if (m == 3) {
        e.groupPacking = 1;
        c.groupPackingForced = 0;
        c.groupPackingExtra = 1;
    } else {
        e.groupPacking = 0;
        c.groupPackingForced = 0;
    }
}

// Values stand one to a line in fixed order. A section that ends early leaves the remaining
// settings as they were, and the same holds for the other section readers.
void ReadNestControl(SectionLines& r) {
    SystemControl& c = Geo().control;
    // The mode applies even without its line: the previous mode is mapped.
    int mode = c.groupPackingMode;
    const bool have = r.Next();
    if (have) mode = r.Int(mode);
    ApplyGroupMode(mode);
    if (!have) return;
    if (!r.Next()) return;
    c.groupLimit = r.Int(c.groupLimit);
    // Unusable values are replaced, not rejected: a limit below 1 becomes 30, and a ratio below
    // 0.0001 becomes 1.
    if (c.groupLimit < 1) c.groupLimit = 30;
    if (!r.Next()) return;
    c.groupRatio = r.Double(c.groupRatio);
    if (c.groupRatio < 0.0001) c.groupRatio = 1.0;
    if (!r.Next()) return;
    c.groupStretch = r.Double(c.groupStretch);
    // Keeps the stretch within 0 to 0.1, so 0.25 in the file gives 0.1.
    if (c.groupStretch < 0) c.groupStretch = 0;
    if (c.groupStretch > 0.1) c.groupStretch = 0.1;
    if (!r.Next()) return;
    c.groupOption = r.Int(c.groupOption);
    if (!r.Next()) return;
    c.groupFlag = r.Int(c.groupFlag) != 0 ? 1 : 0;
}

void ReadRemnantControl(SectionLines& r) {
    if (!r.Next()) return;
    // The driver reads the file while grid mode is still on, so a run never
    // takes this value.
    if (!Engine().gridMode) Engine().params.flatEnd = r.Int(Engine().params.flatEnd);
    if (!r.Next()) return;
    // The second line is read only to get past it; the ratio stands on the third.
    if (!r.Next()) return;
    Geo().control.flatEndRatio = r.Double(Geo().control.flatEndRatio);
    r.Next();
}

void ReadSimplifyControl(SectionLines& r) {
    SystemControl& c = Geo().control;
    if (!r.Next()) return;
    c.simplifyVertexLimit = r.Int(c.simplifyVertexLimit);
    if (!r.Next()) return;
    // The second line is passed over here as well, and the ratio comes from the third.
    if (!r.Next()) return;
    c.simplifyRatio = r.Double(c.simplifyRatio);
    // Values up to 0.1001 stay as given; anything larger, such as 0.5, becomes 0.1.
    if (c.simplifyRatio > 0.1001) c.simplifyRatio = 0.1;
}

void ReadBridgeControl(SectionLines& r) {
    SystemControl& c = Geo().control;
    if (!r.Next()) return;
    c.bridgeWidth = std::max(0.0, r.Double(c.bridgeWidth));
    if (!r.Next()) return;
    c.bridgeGap = std::max(0.0, r.Double(c.bridgeGap));
    if (!r.Next()) return;
    // The file gives degrees and the setting is in radians. The angle is at least 45 degrees: 30
    // in the file is 0.5236 and is raised to 0.7854. A line without a number gives 45, not the
    // previous angle.
    double a = NormalizeAngle(r.Double(45.0) * 0.0174532925199);
    if (a < 0.7853981633975) a = 0.7853981633975;
    c.bridgeAngle = a;
    if (!r.Next()) return;
    c.bridgeCount = std::max(1, r.Int(c.bridgeCount));
    if (!r.Next()) return;
    c.bridgeLength = std::max(0.0, r.Double(c.bridgeLength));
}

void ReadOtherControl(SectionLines& r) {
    SystemControl& c = Geo().control;
    // The order of the pointers is the order of the lines in the file.
    int32_t* values[4] = {&c.otherReportOption, &c.otherReportDetail, &c.otherSheetOption, &c.otherSpare};
    for (int32_t* v : values) {
        if (!r.Next()) return;
        *v = r.Int(*v);
    }
}

void ReadPlaceControl(SectionLines& r) {
    SystemControl& c = Geo().control;
    if (!r.Next()) return;
    // Negative limits and thread counts become 0; the seed below is taken with either sign.
    c.placeTimeLimit = std::max(0.0, r.Double(c.placeTimeLimit));
    if (!r.Next()) return;
    c.placeTrialLimit = std::max(0, r.Int(c.placeTrialLimit));
    if (!r.Next()) return;
    c.placeThreads = std::max(0, r.Int(c.placeThreads));
    if (!r.Next()) return;
    c.placeSeed = r.Int(c.placeSeed);
}

}  // namespace

void ReadSystemControlSections(std::FILE* file, char* line) {
    ApproxSettings& a = Geo().approx;
    SectionLines r(file, line);
    // The seven lines of SHP_APPROX are always read; the eighth when present.
    auto take = [&]() { return r.NextAny(); };
    if (take()) a.vertexLimit = r.Int(a.vertexLimit);
    if (take()) a.passCount = r.Int(a.passCount);
    // The three ratios are percentages in the file and fractions in the settings: 5 is stored as
    // 0.05. The current value is scaled up first so that it can serve as the fallback.
    if (take()) a.ratioA = r.Double(a.ratioA * 100) * 0.01;
    if (take()) a.ratioB = r.Double(a.ratioB * 100) * 0.01;
    if (take()) a.ratioC = r.Double(a.ratioC * 100) * 0.01;
    if (take()) a.valueD = r.Double(a.valueD);
    if (take()) a.valueE = r.Double(a.valueE);
    // Next is used for this optional line, so when a section heading stands here instead it stays
    // pending for the loop below.
    if (r.Next()) a.valueF = r.Double(a.valueF);
    using Reader = void (*)(SectionLines&);
    static const char* const kNames[6] = {"NEST_CONTROL", "REMNANT_CONTROL", "SIMPLIFY_CONTROL", "BRIDGE_CONTROL",
                                          "OTHER_CONTROL", "PLACE_CONTROL"};
    // Must keep the order of kNames, as one index selects from both tables.
    static const Reader kReaders[6] = {ReadNestControl, ReadRemnantControl, ReadSimplifyControl, ReadBridgeControl,
                                       ReadOtherControl, ReadPlaceControl};
    // The first section that may still come. After SIMPLIFY_CONTROL it is 3, so a later
    // NEST_CONTROL matches nothing and its lines are passed over.
    int next = 0;
    while (next < 6 && r.ToSectionLine()) {
        // A section out of order is passed over; a missing one keeps its defaults.
        for (int k = next; k < 6; ++k) {
            if (ContainsNoCase(r.Line(), kNames[k])) {
                kReaders[k](r);
                next = k + 1;
                break;
            }
        }
    }
}

void LoadSystemControl() {
    const std::string path = SystemFilePath("quill.sys");
    FilePtr f = OpenEngineFile(path, "r");
    if (!f) return;
    char line[kLineBufferSize];
    // The header reader and the section reader work on the same buffer, so the first read of a
    // section value replaces the line that led to the call.
    ReadArgHeader(f.get(), path, line, ReadSystemControlSections);
}

}  // namespace tsl
