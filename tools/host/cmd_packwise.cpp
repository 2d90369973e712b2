// packwise: replay a nesting job from a .tsl file through PackWise's QX_
// calls (the grid nesting engine) and print what the inquiries answer, as
// the tessala command does for the true-shape engine.
//
//   packwise JOB.tsl
//
// Message boxes of the engine (parts it refuses) are answered at once and
// their texts go to stderr.
#ifdef HOST_HAS_PACKWISE

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "nesting/packwise/PackWise.h"
#include "nesting/tessala/replay/TslReplay.h"
#include "platform/win/Dialog.h"
#include "platform/core/Paths.h"
#include "tools/host/Command.h"

namespace {

// The replay's records as QX_ calls, the same calls a host makes.
class QxSink : public tslreplay::Sink {
public:
    void ApplySettings(const tslreplay::Settings& s) override {
        QX_SetFlatEnd(s.flatEnd);
        QX_SetCommonPunch(s.commonPunch);
        QX_SetCommonCut(s.commonCut, s.leadinType, s.leadinX, s.leadinY);
        QX_SetMachineType(s.machineType);
        QX_SetSheetInfo(s.startCorner, s.direction, s.partInPart, s.spacing, s.left, s.right, s.bottom, s.top,
                        s.pair, s.pairRatio, s.gridOption);
        QX_SetTolerance(s.tolerance);
        QX_SetBeamWidth(s.beamWidth);
        QX_SetMaxCuttingTravel(s.travelX, s.travelY);
        QX_SetNestAroundClamp(s.nestAroundClamp);
        QX_SetUtlLowLimit(s.utlLowLimit);
        QX_SetNestIrStockFirst(s.irStockFirst);
        QX_SetIrStockEdgeAllowance(s.edgeAllowance);
        QX_SetMinPartInPartHoleSize(s.minHoleSize);
        QX_SetNestExtension(s.nestExtension);
    }
    // The sheet size arrives as y before x and is passed on in that order. Both are doubles, so
    // the compiler would not notice a swap.
    void AddStockSheet(int32_t q, double y, double x, int32_t p, double g) override { QX_AddStockSheet(q, y, x, p, g); }
    void AddIrStockSheet(const char* n, int32_t q, int32_t p, double g) override { QX_AddIrStockSheet(n, q, p, g); }
    void EndIrStockSheet() override { QX_EndIrStockSheet(); }
    // The fifth value of the record is left unnamed and dropped, since QX_AddClamp is called with
    // the two corner points alone.
    void AddClamp(double x0, double y0, double x1, double y1, double) override { QX_AddClamp(x0, y0, x1, y1); }
    void AddTool(int32_t n) override { QX_AddTool(n); }
    void EndTool() override { QX_EndTool(); }
    void AddPart(const char* name, int32_t q, int32_t f, int32_t count, const double* angles, int32_t cc,
                 int32_t prio, double grain, int32_t mirror) override {
        QX_AddPart(name, q, f, count, angles, cc, prio, grain, mirror);
    }
    void EndPart() override { QX_EndPart(); }
    void AddToolhit(int32_t n) override { QX_AddToolhit(n); }
    void AddToolLocation(double x, double y, double a) override { QX_AddToolLocation(x, y, a); }
    void EndToolhit() override { QX_EndToolhit(); }
    void AddLeadin() override { QX_AddLeadin(); }
    void EndLeadin() override { QX_EndLeadin(); }
    void AddLine(double x, double y, double dx, double dy, int32_t c) override { QX_AddLine(x, y, dx, dy, c); }
    void AddArc(double x, double y, double r, double s, double w, int32_t c) override { QX_AddArc(x, y, r, s, w, c); }
    void AddCluster(const char* n, int32_t t, int32_t q) override { QX_AddCluster(n, t, q); }
    void AddPartToCluster(const char* c, const char* p, int32_t n, double x, double y, double a) override {
        QX_AddPartToCluster(c, p, n, x, y, a);
    }
    void EndCluster() override { QX_EndCluster(); }
    // Must not return, so it leaves the replay by throwing. Run catches the exception, prints it
    // and still ends the job. The line is copied into the message, which therefore does not depend
    // on the reader's buffer.
    [[noreturn]] void WrongFormat(const char* line) override {
        throw std::runtime_error(std::string("wrong TSL format at the line: ") + line);
    }
    // Takes the same way out as WrongFormat. The 750 is only text here: nothing in this class
    // counts angles, so it has to be kept in step with the limit the caller applies.
    [[noreturn]] void TooManyAngles() override { throw std::runtime_error("a part with more than 750 angles"); }
};

// Strips every trailing CR and LF, so "a b\r\n" becomes "a b", while line ends inside the text
// stay. The empty() test comes first because back() on an empty string is undefined.
std::string WithoutNewline(const char* text) {
    std::string s(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// Has to run after QX_StartNest and before the closing QX_EndNest, as it reads everything back
// from the engine. Sheets, parts, grids and job part types are all numbered from 1.
void PrintResults(host::Context& ctx) {
    const int32_t sheets = QX_GetTotalSheetNo();
    ctx.out << "nested sheets: " << sheets << "\n";
    for (int32_t n = 1; n <= sheets; ++n) {
        // Starts as an empty string, so the test of stock[0] below is valid even if no name is
        // written, and "(rectangular)" is printed instead.
        char stock[QX_TEXT_BUFFER_SIZE] = "";
        double x = 0, y = 0, area = 0, net = 0, w = 0, h = 0;
        int32_t kinds = 0;
        QX_InqNestedSheet(n, stock, &x, &y, &kinds, &area, &net, &w, &h);
        ctx.out << "sheet " << n << ": repeat " << QX_GetSheetRepeatNo(n) << ", stock "
                << (stock[0] ? stock : "(rectangular)") << " " << x << " x " << y << ", used " << w << " x " << h
                << ", " << kinds << " part types, contour area " << area << " (net " << net << ")\n";
        for (int32_t k = 1; k <= kinds; ++k) {
            char name[QX_TEXT_BUFFER_SIZE] = "";
            int32_t count = 0, required = 0;
            // Here 0 means an answer was given. An index without one is skipped silently, so fewer
            // lines than kinds may appear.
            if (QX_InqNestedPart(n, k, &count, &required, name) == 0)
                ctx.out << "  part " << name << ": " << count << " placed, " << required << " required\n";
        }
        const int32_t grids = QX_GetTotalGridNo(n);
        for (int32_t g = 1; g <= grids; ++g) {
            char text[QX_TEXT_BUFFER_SIZE] = "";
            // The test is the other way round from QX_InqNestedPart: nonzero means there is text.
            // Its own line end is removed because one is added here.
            if (QX_GetGridData(n, g, text)) ctx.out << "  grid " << g << ": " << WithoutNewline(text) << "\n";
        }
        double zone = 0;
        if (QX_GetTotalZone(n, &zone, 0)) ctx.out << "  zone: " << zone << "\n";
    }
    const int32_t types = QX_InqTotalPartNoInJob();
    ctx.out << "part types in the job: " << types << "\n";
    // Goes through the part types of the whole job, not of one sheet, so the counts are totals
    // over all sheets.
    for (int32_t j = 1; j <= types; ++j) {
        char name[QX_TEXT_BUFFER_SIZE] = "";
        int32_t nested = 0, required = 0;
        if (QX_InqTotalNestedPartNoInJob(j, &nested, &required, name) == 0)
            ctx.out << "  " << plat::Printable(name) << ": " << nested << " of " << required << " nested\n";
    }
}

int Run(host::Context& ctx, const host::Args& args) {
    std::string path = args[0];
    // The size test guards the subtraction: for "job" (3 characters) size() - 4 would wrap around
    // and compare would throw. "job" becomes "job.tsl" and "job.tsl" stays. The match is
    // case-sensitive, so "job.TSL" becomes "job.TSL.tsl".
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".tsl") != 0) path += ".tsl";
    // The deleter closes the file on every way out of Run, and is not called for a null pointer.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"), &std::fclose);
    if (!file) {
        ctx.err << "error: cannot open '" << path << "'\n";
        return host::kFailed;
    }
    // Set before the first QX_ call so that no message of the engine is missed. The lambda holds
    // ctx by reference, so it must be removed before Run returns.
    win::SetMessageBoxHook([&ctx](win::HWND, const std::string& text, const std::string&, unsigned) {
        ctx.err << "message: " << plat::Printable(text) << "\n";
        return 1;  // OK
    });
    QX_InitNest(0, 0);
    QX_EndNest();  // a job of its own
    int result = host::kOk;
    try {
        QxSink sink;
        tslreplay::ReplayTsl(file.get(), sink, 0.0001);
        // A job file ends its last call with a line end: without one it was
        // cut short (an empty file too).
        std::fseek(file.get(), 0, SEEK_END);
        // Replaying has moved the file position, hence the seek to the end first. A size of 0, or
        // -1 if ftell fails, leaves last at EOF, which counts as cut below.
        const long size = std::ftell(file.get());
        int last = EOF;
        if (size > 0 && std::fseek(file.get(), -1, SEEK_END) == 0) last = std::fgetc(file.get());
        const bool cut = last != '\n';
        // The code is only printed, never turned into the command's result: a 205 with parts in
        // the job still returns kOk.
        const int32_t rc = QX_StartNest(0, 0);
        if (QX_InqTotalPartNoInJob() == 0) {
            // Nothing to nest was read: no result to print as if it were one.
            ctx.err << "error: " << path << ": the job holds no parts"
                    << (size <= 0 ? " (the file is empty)" : cut ? " (the file ends inside a call: it is cut short)" : "")
                    << "\n";
            result = 2;
        } else {
            // Only a warning: the parts that were read are nested and printed, and the result
            // stays kOk.
            if (cut) ctx.err << "warning: " << path << ": the file ends inside a call: it may be cut short\n";
            ctx.out << "QX_StartNest: " << rc << (rc == -1 ? " (completed)" : rc == 205 ? " (nothing nested)" : "")
                    << "\n";
            PrintResults(ctx);
        }
    } catch (const std::exception& e) {
        // The reader's message may quote the damaged file: shown escaped.
        ctx.err << "error: " << plat::Printable(path) << ": " << plat::Printable(e.what()) << "\n";
        // Sets the result instead of returning, so that the clean-up below also runs after a
        // failed replay.
        result = host::kFailed;
    }
    // Reached from both the normal and the failed path. The hook goes last, so a message raised
    // while the job ends still reaches stderr.
    QX_EndNest();
    win::SetMessageBoxHook(nullptr);
    return result;
}

// Constructed during static initialisation, which is how Run gets known to the host without being
// called by name.
const host::CommandRegistrar reg({"packwise", "JOB.tsl",
                                  "grid-nest a job replayed from a .tsl file through PackWise's QX_ calls",
                                  1, 1, Run});

}  // namespace

#endif  // HOST_HAS_PACKWISE
