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
#include "platform/core/Paths.h"

namespace tsl {

void ReadTslLineCode(std::FILE* file, int32_t& code, char* buf, int length) {
    if (!std::fgets(buf, length, file)) {
        buf[0] = '\0';
        code = 255;
        return;
    }
    std::string line(buf);
    TrimLineEnd(line);
    TrimLeading(line);
    CopyCut(buf, static_cast<std::size_t>(length), line);
    int value = 0;
    code = std::sscanf(buf, "%d", &value) == 1 ? value : -999;
}

namespace {

constexpr int kTslLineSize = kMaxLineChars + 1;

// The values of a settings record; a record keeps the values of the
// defaults or of an earlier settings record for whatever it does not hold.
struct TslSettings {
    int32_t startCorner = 1, direction = 3, partInPart = 1;
    double spacing = 0;
    int32_t commonPunch = 1;
    double beamWidth = 0;
    double left = 0, right = 0, bottom = 0, top = 0;
    int32_t machineType = 1, commonCut = 0, leadinType = 0;
    double leadinX = 0, leadinY = 0;
    int32_t flatEnd = 1;
    double tolerance = 0.0001;
    int32_t pair = 1;
    double pairRatio = 0.95;
    double travelX = -1.0, travelY = -1.0;
    int32_t nestAroundClamp = 0;
    double utlLowLimit = 0;
    int32_t gridOption = 1, irStockFirst = 1;
    double edgeAllowance = 0, minHoleSize = 0;
    int32_t nestExtension = 0;

    bool Finite() const {
        for (double v : {spacing, beamWidth, left, right, bottom, top, leadinX, leadinY, tolerance,
                         pairRatio, travelX, travelY, utlLowLimit, edgeAllowance, minHoleSize})
            if (!std::isfinite(v)) return false;
        return true;
    }

    void Apply() const {
        SetFlatEnd(flatEnd);
        SetCommonPunch(commonPunch);
        SetCommonCut(commonCut, leadinType, leadinX, leadinY);
        SetMachineType(machineType);
        SetSheetInfo(startCorner, direction, partInPart, spacing, left, right, bottom, top, pair,
                     pairRatio, gridOption);
        SetTolerance(tolerance);
        SetBeamWidth(beamWidth);
        SetMaxCuttingTravel(travelX, travelY);
        SetNestAroundClamp(nestAroundClamp);
        SetUtlLowLimit(utlLowLimit);
        SetNestIrStockFirst(irStockFirst);
        SetIrStockEdgeAllowance(edgeAllowance);
        SetMinPartInPartHoleSize(minHoleSize);
        SetNestExtension(nestExtension);
    }
};

std::vector<std::string> Words(const char* line) {
    std::vector<std::string> out;
    const char* p = line;
    for (;;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
        out.emplace_back(start, static_cast<std::size_t>(p - start));
    }
    return out;
}

// A word that "%d" reads as a number: false when it is none; a number
// beyond 32 bits is no valid value (it is not wrapped the way "%d" would).
enum class IntWord { None, Value, TooLarge };

IntWord ReadInt(const std::string& word, int32_t& out) {
    const char* p = word.c_str();
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    const char* digits = p + (*p == '+' || *p == '-' ? 1 : 0);
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return IntWord::None;
    errno = 0;
    const long long v = std::strtoll(p, nullptr, 10);
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return IntWord::TooLarge;
    out = static_cast<int32_t>(v);
    return IntWord::Value;
}

// strtod reads a word as "%lf" does (the engine runs in the C locale).
bool Real(const std::vector<std::string>& w, std::size_t i, double& out) {
    if (i >= w.size()) return false;
    char* end = nullptr;
    const double v = std::strtod(w[i].c_str(), &end);
    if (end == w[i].c_str()) return false;
    out = v;
    return true;
}

class Reader {
public:
    Reader(std::FILE* f, double tolerance) : f_(f) { settings_.tolerance = tolerance; }

    void Run() {
        Next();  // the title line
        Next();
        while (code_ != 255) {
            switch (code_) {
                case 6: Tool(); break;
                case 7: Part(); break;
                case 8: Stock(); break;
                case 9: Clamp(); break;
                case 10: SettingsRecord(); break;
                case 13: IrStock(); break;
                case 14: Cluster(); break;
                default: Next(); break;  // not a record at the top level
            }
        }
    }

private:
    void Next() { ReadTslLineCode(f_, code_, line_, kTslLineSize); }

    [[noreturn]] void WrongFormat() const {
        ReportError(652, std::string("Wrong TSL format at following line :\n\n") + line_);
    }

    bool Int(const std::vector<std::string>& w, std::size_t i, int32_t& out) const {
        if (i >= w.size()) return false;
        const IntWord r = ReadInt(w[i], out);
        if (r == IntWord::TooLarge) WrongFormat();
        return r == IntWord::Value;
    }

    // Element lines 1 and 2; `withCode` when the boundary code leads.
    void Element(bool withCode) {
        const auto w = Words(line_);
        std::size_t i = 1;
        int32_t boundary = 0;
        if (withCode) {
            Int(w, i, boundary);
            ++i;
        }
        double v[5] = {0, 0, 0, 0, 0};
        for (int k = 0; k < 5; ++k) Real(w, i + static_cast<std::size_t>(k), v[k]);
        if (code_ == 1)
            AddLine(v[0], v[1], v[2], v[3], boundary);
        else
            AddArc(v[0], v[1], v[2], v[3], v[4], boundary);
    }

    void Tool() {
        const auto w = Words(line_);
        int32_t number = 0;
        if (!Int(w, 1, number)) WrongFormat();
        AddTool(number);
        Next();
        while (code_ == 1 || code_ == 2) {
            Element(false);
            Next();
        }
        EndTool();
    }

    void Part() {
        const auto w = Words(line_);
        int32_t quantity = 0;
        if (!Int(w, 1, quantity) || w.size() < 3) WrongFormat();
        const std::string name = w[2];
        int32_t filler = 0, count = 0, commonCut = 0, priority = 1, mirror = 0;
        double grain = kNoGrain;
        Int(w, 3, filler);
        Int(w, 4, count);
        if (count < 0) count = 0;
        // Checked before anything is sized by it: the store's limit, then
        // the words the line holds.
        if (count > kMaxAngles) ReportError(116, "NAddPart: more than 750 angles");
        if (static_cast<std::size_t>(count) > w.size() - std::min<std::size_t>(w.size(), 5)) WrongFormat();
        std::vector<double> angles(static_cast<std::size_t>(count));
        std::size_t i = 5;
        for (int32_t k = 0; k < count; ++k, ++i)
            if (!Real(w, i, angles[static_cast<std::size_t>(k)])) WrongFormat();
        Int(w, i, commonCut);
        Int(w, i + 1, priority);
        Real(w, i + 2, grain);
        Int(w, i + 3, mirror);
        AddPart(name.c_str(), quantity, filler, count, angles.empty() ? nullptr : angles.data(),
                commonCut, priority, grain, mirror);
        Next();
        for (;;) {
            if (code_ == 1 || code_ == 2) {
                Element(true);
                Next();
            } else if (code_ == 6) {
                ToolhitBlock();
            } else if (code_ == 11) {
                Leadin();
            } else {
                break;
            }
        }
        EndPart();
    }

    void ToolhitBlock() {
        const auto w = Words(line_);
        int32_t number = 0;
        Int(w, 1, number);
        AddToolhit(number);
        Next();
        while (code_ == 5) {
            const auto l = Words(line_);
            double v[3] = {0, 0, 0};
            for (int k = 0; k < 3; ++k) Real(l, static_cast<std::size_t>(k + 1), v[k]);
            AddToolLocation(v[0], v[1], v[2]);
            Next();
        }
        EndToolhit();
    }

    // A lead-in ends at its line 12, or at any other code, whose line is
    // then the part's next member line.
    void Leadin() {
        AddLeadin();
        Next();
        while (code_ == 1 || code_ == 2) {
            Element(true);
            Next();
        }
        EndLeadin();
        if (code_ == 12) Next();
    }

    void Stock() {
        const auto w = Words(line_);
        int32_t quantity = 0, priority = 1;
        double ySize = 0, xSize = 0, grain = kNoGrain;
        if (!Int(w, 1, quantity) || !Real(w, 2, ySize) || !Real(w, 3, xSize)) WrongFormat();
        Int(w, 4, priority);
        Real(w, 5, grain);
        AddStockSheet(quantity, ySize, xSize, priority, grain);
        Next();
    }

    void Clamp() {
        const auto w = Words(line_);
        double v[5] = {0, 0, 0, 0, 0};
        for (int k = 0; k < 5; ++k) Real(w, static_cast<std::size_t>(k + 1), v[k]);
        AddClamp(v[0], v[1], v[2], v[3], v[4]);
        Next();
    }

    void IrStock() {
        const auto w = Words(line_);
        int32_t quantity = 0, priority = 1;
        double grain = kNoGrain;
        if (!Int(w, 1, quantity) || w.size() < 3) WrongFormat();
        const std::string name = w[2];
        Int(w, 3, priority);
        Real(w, 4, grain);
        AddIrStockSheet(name.c_str(), quantity, priority, grain);
        Next();
        while (code_ == 1 || code_ == 2) {
            Element(true);
            Next();
        }
        EndIrStockSheet();
    }

    void Cluster() {
        const auto w = Words(line_);
        int32_t quantity = 0, type = 0;
        if (!Int(w, 1, quantity) || w.size() < 3 || !Int(w, 3, type)) WrongFormat();
        const std::string name = w[2];
        AddCluster(name.c_str(), type, quantity);
        Next();
        while (code_ == 15 || code_ == 16) {
            const auto m = Words(line_);
            int32_t count = 0;
            double x = 0, y = 0, angle = 0;
            if (!Int(m, 1, count) || m.size() < 3 || !Real(m, 3, x) || !Real(m, 4, y) ||
                !Real(m, 5, angle)) {
                WrongFormat();
            }
            if (code_ == 15) AddPartToCluster(name.c_str(), m[2].c_str(), count, x, y, angle);
            Next();
        }
        EndCluster();
    }

    static bool Keyed(const std::vector<std::string>& w) {
        return !w.empty() && w[0].find('.') != std::string::npos;
    }

    void SettingsRecord() {
        auto w = Words(line_);
        if (!Keyed(w)) {
            Fixed(w);
            Next();
        } else {
            while (code_ == 10 && Keyed(w)) {
                KeyedLine(w);
                Next();
                w = Words(line_);
            }
        }
        if (!settings_.Finite()) WrongFormat();
        settings_.Apply();
    }

    void Fixed(const std::vector<std::string>& w) {
        if (w.size() < 20) WrongFormat();
        TslSettings& s = settings_;
        bool ok = Int(w, 1, s.startCorner) && Int(w, 2, s.direction) && Int(w, 3, s.partInPart) &&
                  Real(w, 4, s.spacing) && Int(w, 5, s.commonPunch) && Real(w, 6, s.beamWidth) &&
                  Real(w, 7, s.left) && Real(w, 8, s.right) && Real(w, 9, s.bottom) &&
                  Real(w, 10, s.top) && Int(w, 11, s.machineType) && Int(w, 12, s.commonCut) &&
                  Int(w, 13, s.leadinType) && Real(w, 14, s.leadinX) && Real(w, 15, s.leadinY) &&
                  Int(w, 16, s.flatEnd) && Real(w, 17, s.tolerance) && Int(w, 18, s.pair) &&
                  Real(w, 19, s.pairRatio);
        if (!ok) WrongFormat();
        // The later values are optional.
        if (Real(w, 20, s.travelX) && Real(w, 21, s.travelY) && Int(w, 22, s.nestAroundClamp) &&
            Real(w, 23, s.utlLowLimit) && Int(w, 24, s.gridOption) && Int(w, 25, s.irStockFirst)) {
            Real(w, 26, s.edgeAllowance);
        }
    }

    void KeyedLine(const std::vector<std::string>& w) {
        const std::string& first = w[0];
        int32_t key = 0;  // a key beyond 32 bits is no key we know
        if (ReadInt(first.substr(first.find('.') + 1), key) != IntWord::Value) key = 0;
        TslSettings& s = settings_;
        bool ok = true;
        switch (key) {
            case 1: ok = Int(w, 1, s.startCorner); break;
            case 2: ok = Int(w, 1, s.direction); break;
            case 3:
                ok = Real(w, 1, s.left) && Real(w, 2, s.right) && Real(w, 3, s.bottom) &&
                     Real(w, 4, s.top);
                break;
            case 4: ok = Int(w, 1, s.machineType); break;
            case 5: ok = Int(w, 1, s.commonPunch); break;
            case 6: ok = Int(w, 1, s.commonCut); break;
            case 7: ok = Int(w, 1, s.leadinType) && Real(w, 2, s.leadinX) && Real(w, 3, s.leadinY); break;
            case 8: ok = Real(w, 1, s.beamWidth); break;
            case 9: ok = Real(w, 1, s.spacing); break;
            case 10: ok = Real(w, 1, s.travelX) && Real(w, 2, s.travelY); break;
            case 11: ok = Int(w, 1, s.nestAroundClamp); break;
            case 12: ok = Int(w, 1, s.gridOption); break;
            case 13: ok = Int(w, 1, s.flatEnd); break;
            case 14:
                ok = Int(w, 1, s.partInPart);
                s.minHoleSize = 0;
                Real(w, 2, s.minHoleSize);
                break;
            case 15: ok = Real(w, 1, s.utlLowLimit); break;
            case 16: ok = Real(w, 1, s.tolerance); break;
            case 17: ok = Int(w, 1, s.pair) && Real(w, 2, s.pairRatio); break;
            case 18: ok = Int(w, 1, s.irStockFirst) && Real(w, 2, s.edgeAllowance); break;
            case 19: ok = Int(w, 1, s.nestExtension); break;
            default: break;  // unknown keys are skipped
        }
        if (!ok) WrongFormat();
    }

    std::FILE* f_;
    char line_[kTslLineSize] = {};
    int32_t code_ = -999;
    TslSettings settings_;
};

}  // namespace

int32_t ReadTslFile(const std::string& path) {
    EngineState& e = Engine();
    // The job name names the report files: only a plain file name is taken.
    std::string job = BaseName(path);
    e.jobName = plat::IsPlainFileName(job) ? job : std::string();
    e.statusText.clear();
    std::string full = path;
    if (!ContainsNoCase(full, ".tsl")) full += ".tsl";
    if (full.size() > 259) ReportError(140, full);
    FilePtr f = OpenEngineFile(full, "r");
    if (!f) ReportError(140, full);
    Reader reader(f.get(), e.params.tolerance);
    reader.Run();
    return 1;
}

// ---- Writer -------------------------------------------------------------------

namespace {

// The shortest text that reads back as the same double.
std::string Num(double v) {
    char buf[64];
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

class Writer {
public:
    bool Fail(const std::string& why) {
        if (error_.empty()) error_ = why;
        return false;
    }

    bool Line(const std::string& text) {
        if (text.size() > static_cast<std::size_t>(kMaxLineChars))
            return Fail("line longer than 198 characters: " + text.substr(0, 60) + "...");
        out_ += text;
        out_ += '\n';
        return true;
    }

    bool Word(const char* what, const std::string& name) {
        if (name.empty()) return Fail(std::string(what) + " with an empty name");
        for (char c : name)
            if (std::isspace(static_cast<unsigned char>(c)))
                return Fail(std::string(what) + " name with white space: " + name);
        return true;
    }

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
            for (const Toolhit* h = e->toolhits; h; h = h->next) {
                if (!Line("6 " + std::to_string(std::atoi(h->toolNumber)))) return false;
                for (const NestPlacement* p = h->locations; p; p = p->next)
                    if (!Line("5 " + Num(p->x) + " " + Num(p->y) + " " + Num(p->angle))) return false;
            }
        }
        return true;
    }

    bool Build() {
        const NestSettings& s = Settings();
        const InputStore& in = Input();
        Line("TSL replay written by Tessala");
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
            std::string l = "7 " + std::to_string(p->quantity) + " " + p->name + " " +
                            std::to_string(p->fillerQuantity) + " " +
                            std::to_string(p->angleCount > 0 ? p->angleCount : 0);
            for (int32_t i = 0; i < p->angleCount; ++i) l += " " + Num(p->angles[i]);
            l += " " + std::to_string(p->commonCutType) + " " + std::to_string(p->priority) + " " +
                 Num(p->grainDirection) + " " + std::to_string(p->mirror);
            if (p->angleCount < 0) return Fail("part with a negative angle count: " + std::string(p->name));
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
            for (; n && m; n = n->next, m = m->next) {
                const std::string name = n->name;
                if (!Word("cluster member", name)) return false;
                if (!m->mirrored && name.size() >= 2 && name[0] == '_' && (name[1] == 'M' || name[1] == 'm'))
                    return Fail("cluster member whose name reads as mirrored: " + name);
                if (!Line("15 1 " + std::string(m->mirrored ? "_M" : "") + name + " " + Num(m->x) +
                          " " + Num(m->y) + " " + Num(m->angle)))
                    return false;
            }
        }
        return error_.empty();
    }

    std::string out_;
    std::string error_;
};

}  // namespace

bool WriteTslText(std::string& out, std::string* error) {
    Writer w;
    const bool ok = w.Build();
    if (!ok) {
        if (error) *error = w.error_;
        return false;
    }
    out = std::move(w.out_);
    return true;
}

bool WriteTslFile(const std::string& path, std::string* error) {
    std::string text;
    if (!WriteTslText(text, error)) return false;
    if (!WriteEngineFileAtomic(path, text)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace tsl
