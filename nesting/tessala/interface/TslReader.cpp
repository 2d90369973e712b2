// TSL replay reader and writer (see TslReader.h).
#include "nesting/tessala/interface/TslReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "nesting/tessala/engine/ControlFiles.h"
#include "nesting/tessala/engine/EngineFiles.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/TextUtil.h"
#include "nesting/tessala/interface/InputStore.h"
#include "nesting/tessala/interface/Settings.h"
#include "nesting/tessala/replay/TslReplay.h"

namespace tsl {

// Moves a job between the stores and its replay text, in both directions. For reading, ReadTslFile
// names the job, opens the file and hands it to tslreplay::ReplayTsl, which calls back into
// StoreSink; the sink forwards the records to the setters and Add/End functions of this namespace.
// For writing, WriteTslFile calls WriteTslText, whose Writer walks the settings and input lists
// and builds the whole text in memory before a file is touched. The two directions fail
// differently: reading leaves through ReportError, while writing returns false with a reason.
// Value order in the written records has to match what the replay expects.
void ReadTslLineCode(std::FILE* file, int32_t& code, char* buf, int length) {
    tslreplay::ReadTslLineCode(file, code, buf, length);
}

namespace {

// The replay's records go into the stores and settings, as the NSet and
// NAdd/NEnd calls do.
class StoreSink : public tslreplay::Sink {
public:
    // The values pass through the setters, not straight into the settings block, so they are
    // normalised like a host's. The intermediate file flag and the debug mode are not set here and
    // keep their present state.
    void ApplySettings(const tslreplay::Settings& s) override {
        SetFlatEnd(s.flatEnd);
        SetCommonPunch(s.commonPunch);
        SetCommonCut(s.commonCut, s.leadinType, s.leadinX, s.leadinY);
        SetMachineType(s.machineType);
        SetSheetInfo(s.startCorner, s.direction, s.partInPart, s.spacing, s.left, s.right, s.bottom, s.top,
                     s.pair, s.pairRatio, s.gridOption);
        SetTolerance(s.tolerance);
        SetBeamWidth(s.beamWidth);
        SetMaxCuttingTravel(s.travelX, s.travelY);
        SetNestAroundClamp(s.nestAroundClamp);
        SetUtlLowLimit(s.utlLowLimit);
        SetNestIrStockFirst(s.irStockFirst);
        SetIrStockEdgeAllowance(s.edgeAllowance);
        SetMinPartInPartHoleSize(s.minHoleSize);
        SetNestExtension(s.nestExtension);
    }
    void AddStockSheet(int32_t q, double y, double x, int32_t p, double g) override {
        // The tsl:: prefix is needed here and in the overrides below: the bare name would find the
        // member itself and call it without end.
        tsl::AddStockSheet(q, y, x, p, g);
    }
    void AddIrStockSheet(const char* n, int32_t q, int32_t p, double g) override { tsl::AddIrStockSheet(n, q, p, g); }
    void EndIrStockSheet() override { tsl::EndIrStockSheet(); }
    void AddClamp(double a, double b, double c, double d, double e) override { tsl::AddClamp(a, b, c, d, e); }
    void AddTool(int32_t n) override { tsl::AddTool(n); }
    void EndTool() override { tsl::EndTool(); }
    void AddPart(const char* name, int32_t q, int32_t f, int32_t count, const double* angles, int32_t cc,
                 int32_t prio, double grain, int32_t mirror) override {
        tsl::AddPart(name, q, f, count, angles, cc, prio, grain, mirror);
    }
    void EndPart() override { tsl::EndPart(); }
    void AddToolhit(int32_t n) override { tsl::AddToolhit(n); }
    void AddToolLocation(double x, double y, double a) override { tsl::AddToolLocation(x, y, a); }
    void EndToolhit() override { tsl::EndToolhit(); }
    void AddLeadin() override { tsl::AddLeadin(); }
    void EndLeadin() override { tsl::EndLeadin(); }
    void AddLine(double x, double y, double dx, double dy, int32_t c) override { tsl::AddLine(x, y, dx, dy, c); }
    void AddArc(double x, double y, double r, double s, double w, int32_t c) override {
        tsl::AddArc(x, y, r, s, w, c);
    }
    void AddCluster(const char* n, int32_t t, int32_t q) override { tsl::AddCluster(n, t, q); }
    void AddPartToCluster(const char* c, const char* p, int32_t n, double x, double y, double a) override {
        tsl::AddPartToCluster(c, p, n, x, y, a);
    }
    void EndCluster() override { tsl::EndCluster(); }
    // Must not return, since the replay counts on the bad line ending the read. ReportError leaves
    // by an exception, and records stored before that line are not taken back here.
    [[noreturn]] void WrongFormat(const char* line) override {
        ReportError(652, std::string("Wrong TSL format at following line :\n\n") + line);
    }
    [[noreturn]] void TooManyAngles() override { ReportError(116, "NAddPart: more than 750 angles"); }
};

}  // namespace


int32_t ReadTslFile(const std::string& path) {
    EngineState& e = Engine();
    // The job name names the report files: only a plain file name is taken.
    std::string job = BaseName(path);
    // A name that fails the check is not an error: the job name becomes empty and the reading goes
    // on. This happens before the file is opened, so a failed open has already replaced the
    // previous job name and cleared the status text.
    e.jobName = IsWorkFileName(job) ? job : std::string();
    e.statusText.clear();
    std::string full = path;
    // The test ignores case, so "job.TSL" is opened as it stands, while "job" becomes "job.tsl".
    if (!ContainsNoCase(full, ".tsl")) full += ".tsl";
    // Measured after the extension is added: 255 characters without it become 259 and pass, 256
    // become 260 and end with the same error 140 as a file that cannot be opened.
    if (full.size() > 259) ReportError(140, full);
    FilePtr f = OpenEngineFile(full, "r");
    if (!f) ReportError(140, full);
    StoreSink sink;
    // This tolerance is the one in the engine's working parameters, not the one in the settings
    // block that the sink's SetTolerance fills.
    tslreplay::ReplayTsl(f.get(), sink, e.params.tolerance);
    return 1;
}

// ---- Writer -------------------------------------------------------------------

namespace {

// The shortest text that reads back as the same double.
std::string Num(double v) {
    char buf[64];
    // Seventeen significant digits are enough for every finite double, so the loop needs no
    // failure case. 0.1 is done at 15 digits, 1.0/3 needs 16 and 0.1 + 0.2 needs 17
    // (0.30000000000000004).
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

// Collects the text line by line. Its checks return false on failure and keep the reason in
// error_, so callers can stop at once or look at error_ later. Build appends to out_, so use a new
// Writer for each text.
class Writer {
public:
    // Keeps only the first reason, as later ones may just follow from it. The constant false lets
    // a caller write "return Fail(...)".
    bool Fail(const std::string& why) {
        if (error_.empty()) error_ = why;
        return false;
    }

    bool Line(const std::string& text) {
        // The limit leaves out the newline. A line that is too long is not added at all, and the
        // message quotes just its first 60 characters.
        if (text.size() > static_cast<std::size_t>(kMaxLineChars))
            return Fail("line longer than 198 characters: " + text.substr(0, 60) + "...");
        out_ += text;
        out_ += '\n';
        return true;
    }

    // Values in a record are separated by white space, so a name such as "A B" would be read as
    // two values and shift all that follow it.
    bool Word(const char* what, const std::string& name) {
        if (name.empty()) return Fail(std::string(what) + " with an empty name");
        for (char c : name)
            if (std::isspace(static_cast<unsigned char>(c)))
                return Fail(std::string(what) + " name with white space: " + name);
        return true;
    }

    // Writes one line per element, with type 2 as an arc and any other type as a straight line.
    // Tools pass withCode false because their element lines carry no boundary code. Only part
    // outlines pass hitsAllowed true.
    bool Elements(const ProfileElement* e, bool withCode, const char* owner, bool hitsAllowed) {
        for (; e; e = e->next) {
            std::string l = e->type == 2 ? "2" : "1";
            if (withCode) l += " " + std::to_string(e->boundaryCode);
            if (e->type == 2)
                l += " " + Num(e->x) + " " + Num(e->y) + " " + Num(e->radius) + " " +
                     Num(e->startAngle) + " " + Num(e->sweepAngle);
            else
                l += " " + Num(e->x) + " " + Num(e->y) + " " + Num(e->offsetX) + " " + Num(e->offsetY);
            if (!Line(l)) return false;
            if (e->toolhits && !hitsAllowed)
                return Fail(std::string("tool hits on an element of ") + owner);
            // Hits and their locations come directly after their element's line, since nothing but
            // this position ties them to it.
            for (const Toolhit* h = e->toolhits; h; h = h->next) {
                if (!Line("6 " + std::to_string(std::atoi(h->toolNumber)))) return false;
                for (const NestPlacement* p = h->locations; p; p = p->next)
                    if (!Line("5 " + Num(p->x) + " " + Num(p->y) + " " + Num(p->angle))) return false;
            }
        }
        return true;
    }

    // Writes tools before parts and parts before clusters, so a replay meets a tool before the
    // hits that use it and a part before the clusters that name it.
    bool Build() {
        const NestSettings& s = Settings();
        const InputStore& in = Input();
        // The results of the title and settings lines are not tested one by one; a failure stays
        // in error_ and is caught by the final return.
        Line("TSL replay written by Tessala");
        // The store holds internal codes and the setter maps its argument to them, so the inverse
        // map is needed here. Writing the stored code would have it mapped a second time on
        // replay. The direction below works the same way.
        Line("10.1 " + std::to_string(StartCornerArgument(s.startCorner)));
        Line("10.2 " + std::to_string(DirectionArgument(s.packingDirection)));
        Line("10.3 " + Num(s.borderLeft) + " " + Num(s.borderRight) + " " + Num(s.borderBottom) +
             " " + Num(s.borderTop));
        Line("10.4 " + std::to_string(s.machineType));
        Line("10.5 " + std::to_string(s.commonPunch));
        Line("10.6 " + std::to_string(s.commonCut));
        Line("10.7 " + std::to_string(s.leadinType) + " " + Num(s.leadinX) + " " + Num(s.leadinY));
        Line("10.8 " + Num(s.beamWidth));
        Line("10.9 " + Num(s.partSpacing));
        Line("10.10 " + Num(s.travelX) + " " + Num(s.travelY));
        Line("10.11 " + std::to_string(s.nestAroundClamp));
        Line("10.12 " + std::to_string(s.gridOption));
        Line("10.13 " + std::to_string(s.flatEnd));
        Line("10.14 " + std::to_string(s.partInPart) + " " + Num(s.minHoleSize));
        Line("10.15 " + Num(s.utlLowLimit));
        Line("10.16 " + Num(s.tolerance));
        Line("10.17 " + std::to_string(s.pair) + " " + Num(s.pairRatio));
        Line("10.18 " + std::to_string(s.irStockFirst) + " " + Num(s.edgeAllowance));
        Line("10.19 " + std::to_string(s.nestExtension));

        // Y comes before X, in the order the sink's AddStockSheet takes them.
        for (const StockSheet* sh = in.stockSheets; sh; sh = sh->next)
            if (!Line("8 " + std::to_string(sh->quantity) + " " + Num(sh->usableY) + " " +
                      Num(sh->usableX) + " " + std::to_string(sh->priority) + " " + Num(sh->grainAngle)))
                return false;
        for (const NestClamp* c = in.clamps; c; c = c->next)
            if (!Line("9 " + Num(c->xmin) + " " + Num(c->ymin) + " " + Num(c->xmax) + " " +
                      Num(c->ymax) + " " + Num(c->xstk)))
                return false;
        for (const NestTool* t = in.tools; t; t = t->next) {
            if (!Line("6 " + std::to_string(std::atoi(t->number)))) return false;
            if (!Elements(t->elements, false, "a tool", false)) return false;
        }
        for (const IrStockInput* st = in.irStocks; st; st = st->next) {
            if (!Word("irregular stock", st->name)) return false;
            if (!Line("13 " + std::to_string(st->quantity) + " " + st->name + " " +
                      std::to_string(st->priority) + " " + Num(st->grainDirection)))
                return false;
            if (st->outline && !Elements(st->outline->elements, true, "an irregular stock", false))
                return false;
        }
        for (const InputPart* p = in.parts; p; p = p->next) {
            if (!Word("part", p->name)) return false;
            // Three pieces of "P1" with angles 0 and 0.5 could give "7 3 P1 0 2 0 0.5 0 1 -999 0":
            // quantity, name, filler quantity, angle count, the angles, then common cut type,
            // priority, grain direction and mirror. The count must equal the number of angles
            // written, or the last four values are misread.
            std::string l = "7 " + std::to_string(p->quantity) + " " + p->name + " " +
                            std::to_string(p->fillerQuantity) + " " +
                            std::to_string(p->angleCount > 0 ? p->angleCount : 0);
            for (int32_t i = 0; i < p->angleCount; ++i) l += " " + Num(p->angles[i]);
            l += " " + std::to_string(p->commonCutType) + " " + std::to_string(p->priority) + " " +
                 Num(p->grainDirection) + " " + std::to_string(p->mirror);
            if (p->angleCount < 0) return Fail("part with a negative angle count: " + std::string(p->name));
            // All angles share this one line, so roughly ten of them at full precision reach the
            // length limit and make the whole text fail.
            if (!Line(l)) return false;
            if (p->outline && !Elements(p->outline->elements, true, "a part", true)) return false;
            for (const ProfileSet* lead = p->leadins; lead; lead = lead->next) {
                if (!Line("11")) return false;
                if (!Elements(lead->elements, true, "a lead-in", false)) return false;
                if (!Line("12")) return false;
            }
        }
        for (const InputCluster* c = in.clusters; c; c = c->next) {
            if (!Word("cluster", c->name)) return false;
            if (!Line("14 " + std::to_string(c->quantity) + " " + c->name + " " + std::to_string(c->type)))
                return false;
            const NameNode* n = c->memberNames;
            const NestPlacement* m = c->memberPlacements;
            // The two lists run in parallel: the nth name belongs to the nth placement.
            for (; n && m; n = n->next, m = m->next) {
                const std::string name = n->name;
                if (!Word("cluster member", name)) return false;
                // Mirroring is written as the prefix "_M", so an unmirrored "_MA" would look the
                // same as a mirrored "A". It is refused because the reader could not tell them
                // apart.
                if (!m->mirrored && name.size() >= 2 && name[0] == '_' && (name[1] == 'M' || name[1] == 'm'))
                    return Fail("cluster member whose name reads as mirrored: " + name);
                if (!Line("15 1 " + std::string(m->mirrored ? "_M" : "") + name + " " + Num(m->x) +
                          " " + Num(m->y) + " " + Num(m->angle)))
                    return false;
            }
        }
        // Not simply true: this is where failures of the unchecked settings lines surface.
        return error_.empty();
    }

    // May hold part of the text after a failure, so it is used only when Build returned true.
    std::string out_;
    std::string error_;
};

}  // namespace

bool WriteTslText(std::string& out, std::string* error) {
    Writer w;
    const bool ok = w.Build();
    if (!ok) {
        // On failure `out` keeps its old content; on success `error` is left as it was.
        if (error) *error = w.error_;
        return false;
    }
    out = std::move(w.out_);
    return true;
}

bool WriteTslFile(const std::string& path, std::string* error) {
    std::string text;
    // The text is complete before the path is touched, so a store that cannot be expressed leaves
    // an existing file unchanged.
    if (!WriteTslText(text, error)) return false;
    if (!WriteEngineFileAtomic(path, text)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace tsl
