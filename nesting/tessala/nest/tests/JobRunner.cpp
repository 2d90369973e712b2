// Whole nesting jobs for the tests (see JobRunner.h).
#include "nesting/tessala/nest/tests/JobRunner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "nesting/tessala/Tessala.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/interface/TslReader.h"
#include "nesting/tessala/tests/TestSupport.h"

#ifndef TESSALA_ESICUP_DIR
// Used only when the build defines no folder; the path is relative, so it depends on the working
// directory of the run.
#define TESSALA_ESICUP_DIR "../shared/bench/esicup"
#endif

namespace tsltest {
namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- A small JSON reader for the instance files -------------------------------------

struct Json {
    enum Kind { Null, Number, String, Array, Object } kind = Null;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> fields;
    // A missing key yields a shared Null value instead of failing, so chains such as
    // item["shape"]["data"] can be followed without checks; the result then reads as number 0,
    // empty text and no items.
    const Json& operator[](const std::string& k) const {
        static const Json none;
        auto it = fields.find(k);
        return it == fields.end() ? none : it->second;
    }
};

// A recursive reader that tolerates missing commas and colons. It keeps a reference to the text,
// so the string must outlive the reader.
class JsonReader {
public:
    explicit JsonReader(const std::string& s) : s_(s) {}
    Json Value(int depth = 0) {
        Skip();
        Json j;
        if (at_ >= s_.size() || depth > 64) return j;
        const char c = s_[at_];
        if (c == '{') {
            j.kind = Json::Object;
            ++at_;
            for (Skip(); at_ < s_.size() && s_[at_] != '}'; Skip()) {
                // Keys are read as ordinary values and only their text is kept.
                const std::string key = Value(depth + 1).text;
                Skip();
                if (at_ < s_.size() && s_[at_] == ':') ++at_;
                j.fields[key] = Value(depth + 1);
                Skip();
                if (at_ < s_.size() && s_[at_] == ',') ++at_;
            }
            ++at_;
        } else if (c == '[') {
            j.kind = Json::Array;
            ++at_;
            for (Skip(); at_ < s_.size() && s_[at_] != ']'; Skip()) {
                j.items.push_back(Value(depth + 1));
                Skip();
                if (at_ < s_.size() && s_[at_] == ',') ++at_;
            }
            ++at_;
        } else if (c == '"') {
            j.kind = Json::String;
            for (++at_; at_ < s_.size() && s_[at_] != '"'; ++at_) {
                // The character after a backslash is taken as it stands, so an escaped quote does
                // not end the string.
                if (s_[at_] == '\\' && at_ + 1 < s_.size()) ++at_;
                j.text += s_[at_];
            }
            ++at_;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            while (at_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[at_]))) ++at_;
        } else {
            j.kind = Json::Number;
            char* end = nullptr;
            j.number = std::strtod(s_.c_str() + at_, &end);
            const std::size_t next = static_cast<std::size_t>(end - s_.c_str());
            // When strtod consumes nothing, one character is stepped over, so a stray symbol
            // cannot hold the reader in place.
            at_ = next > at_ ? next : at_ + 1;
        }
        return j;
    }

private:
    void Skip() {
        while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
    }
    const std::string& s_;
    std::size_t at_ = 0;
};

// Rewrites quill.sys in the job's temporary folder, and has to run before NInitNest. A negative
// nestMode or time leaves the matching section as shipped.
void SetSystemFile(const TempJob& dirs, const Job& job) {
    std::string sys = ReadFile(dirs.Sys() / "quill.sys");
    if (job.nestMode >= 0) {
        const std::size_t at = sys.find("@NEST_CONTROL\n");
        if (at != std::string::npos) {
            const std::size_t line = at + std::string("@NEST_CONTROL\n").size();
            // Only the first line after the marker is replaced; the other values of the section
            // stay.
            sys.replace(line, sys.find('\n', line) - line, std::to_string(job.nestMode));
        }
    }
    if (job.time >= 0) {
        const std::size_t at = sys.find("@PLACE_CONTROL");
        // Everything from the marker to the end of the file is cut and the section is written anew
        // at the end. With time 5 and the other defaults its lines are 5, 0, 1 and 1.
        if (at != std::string::npos) sys.resize(at);
        char control[160];
        std::snprintf(control, sizeof control, "@PLACE_CONTROL\n%g\n%d\n%d\n%d\n", job.time, job.trials, job.threads,
                      job.seed);
        sys += control;
    }
    WriteFile(dirs.Sys() / "quill.sys", sys);
}

// Names are compared in upper case throughout this code. The cast to unsigned char is needed
// because toupper is undefined for negative char values.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Gathers the results through the exports and from the engine's own part list. It must run after
// NStartNest and before NEndNest.
JobOutcome Collect(int code) {
    JobOutcome r;
    r.code = code;
    r.layouts = ReadLayouts();
    for (int j = 1; j <= NInqTotalPartNoInJob(); ++j) {
        char name[TSL_TEXT_BUFFER_SIZE] = "";
        int nested = 0, required = 0;
        NInqTotalNestedPartNoInJob(j, &nested, &required, name);
        r.nested += nested;
        r.required += required;
    }
    // The engine's own books, read before the job is ended.
    for (const tsl::PartRef* p = tsl::Engine().allParts; p; p = p->next) {
        const tsl::PartType* t = p->partType;
        if (!t) continue;
        // Added up, since several types may share a name once it is in upper case. A quantity of
        // 10 with 3 left and an extra quantity of 5 with 4 left book 7 + 1 = 8.
        r.booked[Upper(t->name)] += (t->quantity - t->quantityLeft) + (t->extraQuantity - t->extraLeft);
    }
    return r;
}

// The points of an arc by chords whose sagitta is at most 0.01.
void AppendArc(std::vector<std::pair<double, double>>& ring, double cx, double cy, double r, double start,
               double sweep) {
    int n = 4;
    // A chord spanning the angle 2t has the sagitta r(1 - cos t), hence t = acos(1 - 0.01 / r). A
    // full circle of radius 50 gives 2t of about 0.04 and so 158 chords. Tiny radii skip the
    // formula, as acos has no value for arguments below -1.
    if (r > 0.01) n = std::max(4, static_cast<int>(std::ceil(std::fabs(sweep) / (2 * std::acos(1 - 0.01 / r)))));
    n = std::min(n, 4096);
    // The end point of the arc is left out: the next element's start, or the ring's wrap to its
    // first point, supplies it.
    for (int k = 0; k < n; ++k)
        ring.push_back({cx + r * std::cos(start + sweep * k / n), cy + r * std::sin(start + sweep * k / n)});
}

// Shoelace sum, positive for counterclockwise rings. The modulo joins the last point to the first,
// so rings are kept without a repeated closing point.
double RingArea(const std::vector<std::pair<double, double>>& ring) {
    double a2 = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto& u = ring[i];
        const auto& v = ring[(i + 1) % ring.size()];
        a2 += u.first * v.second - v.first * u.second;
    }
    return a2 / 2;
}

}  // namespace

std::filesystem::path EsicupDir() {
    // The environment variable wins over the folder set by the build.
    if (const char* dir = std::getenv("TESSALA_ESICUP_DIR")) return dir;
    return TESSALA_ESICUP_DIR;
}

// Returns false for an empty text, a strip height that is missing or not positive, or a file
// without a usable part. The instance is reset only once some text has been read.
bool LoadEsicupInstance(const std::filesystem::path& file, EsicupInstance& in) {
    const std::string text = ReadFile(file);
    if (text.empty()) return false;
    JsonReader reader(text);
    const Json root = reader.Value();
    in = EsicupInstance{};
    in.name = root["name"].text.empty() ? file.stem().string() : root["name"].text;
    const double h = root["strip_height"].number;
    if (!(h > 0)) return false;
    // Scaling by tens keeps the digits of the input: a strip height of 67 gives scale 100 and
    // height 6700, while 1000 or more stays at scale 1.
    in.scale = 1;
    while (h * in.scale < 1000) in.scale *= 10;
    in.height = h * in.scale;
    int n = 0;
    for (const Json& item : root["items"].items) {
        TestPart p;
        // Counted before unusable items are skipped, so the number follows the item's position in
        // the file: if the second item is dropped, the parts are P1 and P3.
        p.name = "P" + std::to_string(++n);
        p.quantity = static_cast<int>(item["demand"].number);
        // The file gives degrees, the parts hold radians. An item without orientations leaves the
        // list empty, which the validator takes as any angle allowed.
        for (const Json& a : item["allowed_orientations"].items) p.angles.push_back(a.number * kPi / 180);
        const Json& data = item["shape"]["data"];
        for (const Json& pt : data.items)
            if (pt.items.size() >= 2) p.outline.push_back({pt.items[0].number * in.scale, pt.items[1].number * in.scale});
        // A repeated closing point is dropped because the users of the ring wrap around
        // themselves; kept, it would become a line of zero length in RunJob.
        if (p.outline.size() > 1 && p.outline.front() == p.outline.back()) p.outline.pop_back();
        if (p.outline.size() < 3) continue;
        double a = RingArea(p.outline);
        // Outlines are turned counterclockwise. The value of a keeps its old sign, hence the fabs
        // in the area sum below.
        if (a < 0) std::reverse(p.outline.begin(), p.outline.end());
        double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
        for (const auto& [x, y] : p.outline) {
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        in.partArea += std::fabs(a) * p.quantity;
        in.summedLength += std::max(maxX - minX, maxY - minY) * p.quantity;
        in.parts.push_back(std::move(p));
    }
    return !in.parts.empty();
}

// Plays the host's sequence: system file, NInitNest, sheet settings, stock, clamps, parts, run,
// results, NEndNest. The temporary folders live until the function returns.
JobOutcome RunJob(const Job& job) {
    TempJob dirs;
    SetSystemFile(dirs, job);
    NInitNest(dirs.SysText().c_str(), dirs.WorkText().c_str());
    const JobSheet& s = job.sheet;
    NSetSheetInfo(job.startCorner, job.direction, job.partInPart, s.spacing, s.border[0], s.border[1], s.border[2],
                  s.border[3], 1, 0.95, job.gridOption);
    NSetIntermediateFileFlag(job.intermediateFiles);
    // The y size goes before the x size, as in the sheet records of .tsl files.
    NAddStockSheet(job.sheets, job.sheetY, job.sheetX, 1, -999);
    for (const Clamp& c : job.clamps) NAddClamp(c.xmin, c.ymin, c.xmax, c.ymax, 0);
    for (const TestPart& p : job.parts) {
        NAddPart(p.name.c_str(), p.quantity, p.filler, static_cast<int>(p.angles.size()),
                 p.angles.empty() ? nullptr : p.angles.data(), 0, 1, -999, 0);
        // NAddLine takes a start point and an offset, not an end point. The last edge runs back to
        // the first point, so each ring closes. Code 1 marks the outline, code 0 a hole.
        auto ring = [](const std::vector<std::pair<double, double>>& c, int code) {
            for (std::size_t i = 0; i < c.size(); ++i) {
                const auto& a = c[i];
                const auto& b = c[(i + 1) % c.size()];
                NAddLine(a.first, a.second, b.first - a.first, b.second - a.second, code);
            }
        };
        // A positive radius replaces the outline by a full circle centred at (radius, radius),
        // whose box therefore starts at the origin.
        if (p.radius > 0) NAddArc(p.radius, p.radius, p.radius, 0, 2 * kPi, 1);
        else ring(p.outline, 1);
        for (const auto& h : p.holes) ring(h, 0);
        NEndPart();
    }
    // The argument is evaluated first, so the nesting has finished by the time Collect reads it.
    JobOutcome r = Collect(NStartNest(nullptr, 0));
    NEndNest();
    return r;
}

// Reads one record per line, told apart by its first word. Geometry lines go to the part or
// irregular stock opened last; its rings are pieced together until a break in the geometry or
// another record closes them. True when the file holds at least one part record.
bool ReadTslJob(const std::string& text, TslJob& out) {
    out.parts.clear();
    out.sheet = JobSheet{};
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);  // the title
    // The owner of the geometry being read; null after sheets, clamps and unknown records, whose
    // geometry lines are ignored.
    TestPart* part = nullptr;
    // The irregular stock's rings are gathered as those of a part.
    TestPart stock;
    std::vector<std::pair<double, double>> ring;
    int ringCode = -1;
    double endX = 0, endY = 0;
    // Each irregular stock's own rings, by name.
    std::string stockName;
    // Files the gathered ring with its owner and empties the buffer. Rings of fewer than three
    // points are dropped. Code 1 becomes the outline, turned counterclockwise; other codes become
    // holes in the direction given. A stock's rings are also kept under the stock's name.
    auto closeRing = [&]() {
        if (part && ring.size() >= 3) {
            if (ringCode == 1) {
                if (RingArea(ring) < 0) std::reverse(ring.begin(), ring.end());
                part->outline = ring;
                if (part == &stock) out.stocks[stockName].stock = ring;
            } else {
                part->holes.push_back(ring);
                if (part == &stock) out.stocks[stockName].stockHoles.push_back(ring);
            }
        }
        ring.clear();
        ringCode = -1;
    };
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string code;
        if (!(words >> code)) continue;
        if (code == "10.1") {
            words >> out.settings.startCorner;
        } else if (code == "10.3") {
            for (double& b : out.sheet.border) words >> b;
        } else if (code == "10.9") {
            words >> out.sheet.spacing;
        } else if (code == "7") {
            // Must come before emplace_back, which may move the parts and leave the old pointer
            // dangling while the last ring is still to be stored through it.
            closeRing();
            out.parts.emplace_back();
            part = &out.parts.back();
            int count = 0;
            words >> part->quantity >> part->name >> part->filler >> count;
            for (int k = 0; k < count; ++k) {
                double a = 0;
                words >> a;
                // Taken over unchanged, as these files already hold radians.
                part->angles.push_back(a);
            }
            int commonCut = 0, priority = 1;
            // These trailing words are optional: the mirror field is read only when everything
            // before it was there, otherwise the part keeps its default.
            if (words >> commonCut >> priority >> part->grain) words >> part->mirror;
        } else if (code == "13") {
            // The previous ring has to be closed before stockName changes, or it would be filed
            // under the new stock's name.
            closeRing();
            part = &stock;
            int quantity = 0, priority = 1;
            double grain = -999;
            words >> quantity >> stockName >> priority >> grain;
            out.stockGrain[stockName] = grain;
        } else if (code == "8") {
            closeRing();
            part = nullptr;
            int quantity = 0, priority = 1;
            // Words missing at the end of the line leave these starting values, so a short record
            // has no grain (-999).
            double ySize = 0, xSize = 0, grain = -999;
            words >> quantity >> ySize >> xSize >> priority >> grain;
            out.sheets.push_back({xSize, ySize, grain});
        } else if (code == "9") {
            closeRing();
            part = nullptr;
            Clamp c;
            words >> c.xmin >> c.ymin >> c.xmax >> c.ymax;
            out.clamps.push_back(c);
        } else if ((code == "1" || code == "2") && part) {
            int boundary = 0;
            words >> boundary;
            double sx, sy, ex, ey;
            std::vector<std::pair<double, double>> pts;
            if (code == "1") {
                double dx, dy;
                words >> sx >> sy >> dx >> dy;
                // The record holds an offset; the absolute end is needed for the continuity test
                // below. Only the start is stored, since the next element brings the end.
                ex = sx + dx, ey = sy + dy;
                pts.push_back({sx, sy});
            } else {
                double cx, cy, r, st, sw;
                words >> cx >> cy >> r >> st >> sw;
                sx = cx + r * std::cos(st), sy = cy + r * std::sin(st);
                // The true end of the arc, because AppendArc stops one chord short of it.
                ex = cx + r * std::cos(st + sw), ey = cy + r * std::sin(st + sw);
                AppendArc(pts, cx, cy, r, st, sw);
            }
            // A new ring starts where an element does not continue the last.
            if (ringCode != boundary || std::hypot(sx - endX, sy - endY) > 1e-3) closeRing();
            // Set after closeRing, which resets it to -1. A ring thus ends when the boundary code
            // changes or the next start lies more than 1e-3 from the last end.
            ringCode = boundary;
            ring.insert(ring.end(), pts.begin(), pts.end());
            endX = ex, endY = ey;
        } else {
            closeRing();
            part = nullptr;
        }
    }
    // No record follows the last ring, so it is closed here.
    closeRing();
    out.sheet.stock = stock.outline;
    out.sheet.stockHoles = stock.holes;
    // Done after the loop, so the borders and spacing reach every stock wherever their records
    // stand in the file.
    for (auto& [name, s] : out.stocks) {
        std::copy(std::begin(out.sheet.border), std::end(out.sheet.border), std::begin(s.border));
        s.spacing = out.sheet.spacing;
    }
    return !out.parts.empty();
}

// Layouts on plain sheets get the borders turned to the host's view. A named stock brings its own
// outline and holes, and CheckLayout then tests against that outline instead of the borders.
JobSheet SheetOfLayout(const TslJob& job, const Layout& layout) {
    JobSheet s = job.sheet;
    s.stock.clear();
    s.stockHoles.clear();
    if (layout.stock.empty()) return HostSheet(s, job.settings.startCorner);
    for (const auto& [name, stock] : job.stocks)
        if (Upper(name) == Upper(layout.stock)) {
            s.stock = stock.stock;
            s.stockHoles = stock.stockHoles;
        }
    return s;
}

double GrainOfLayout(const TslJob& job, const Layout& layout) {
    if (!layout.stock.empty()) {
        for (const auto& [name, grain] : job.stockGrain)
            if (Upper(name) == Upper(layout.stock)) return grain;
        return -999;
    }
    // Sheets carry no name, so they are matched by size within 1e-3, and the first match wins. If
    // none fits, a single sheet in the file is taken as the one meant.
    for (const TslJob::Sheet& s : job.sheets)
        if (std::fabs(s.x - layout.width) < 1e-3 && std::fabs(s.y - layout.height) < 1e-3) return s.grain;
    return job.sheets.size() == 1 ? job.sheets[0].grain : -999;
}

// Only the nest mode and search values of the settings count here; sheets, parts and clamps come
// from the file.
JobOutcome RunTslJob(const std::filesystem::path& file, const Job& settings) {
    TempJob dirs;
    SetSystemFile(dirs, settings);
    NInitNest(dirs.SysText().c_str(), dirs.WorkText().c_str());
    tsl::ReadTslFile(file.string());
    JobOutcome r = Collect(NStartNest(nullptr, 0));
    NEndNest();
    return r;
}

int SheetsUsed(const JobOutcome& r) {
    int n = 0;
    for (const Layout& l : r.layouts) n += l.repeat;
    return n;
}

int PartsPlaced(const JobOutcome& r) {
    int n = 0;
    // A layout of 4 parts repeated 3 times counts as 12.
    for (const Layout& l : r.layouts) n += l.repeat * static_cast<int>(l.parts.size());
    return n;
}

// Compares in both directions: first each booked name against its copies on the sheets, then
// placed names that were never booked. With 5 booked and one layout holding 2 copies, repeated
// twice, it reports 5 booked and 4 on the sheets.
std::string BookedAgainstPlaced(const JobOutcome& r) {
    std::map<std::string, int> placed;
    for (const Layout& l : r.layouts)
        for (const PlacedPart& p : l.parts) placed[Upper(p.name)] += l.repeat;
    std::ostringstream why;
    for (const auto& [name, n] : r.booked) {
        const auto at = placed.find(name);
        const int on = at == placed.end() ? 0 : at->second;
        if (on != n) why << name << ": " << n << " booked, " << on << " on the sheets; ";
    }
    for (const auto& [name, n] : placed)
        if (!r.booked.count(name)) why << name << ": " << n << " on the sheets of no part type; ";
    return why.str();
}

// Collects complaints from all checks instead of stopping at the first, so one run shows
// everything found.
std::string JudgeOutcome(const JobOutcome& r, const std::vector<TestPart>& parts, const JobSheet& sheet,
                         const std::vector<Clamp>& clamps) {
    std::ostringstream why;
    why << BookedAgainstPlaced(r);
    for (std::size_t i = 0; i < r.layouts.size(); ++i) {
        const std::string w = CheckLayout(r.layouts[i], parts, sheet);
        if (!w.empty()) why << "layout " << i + 1 << ": " << w;
        for (const PlacedPart& p : r.layouts[i].parts) {
            const TestPart* part = nullptr;
            for (const TestPart& t : parts)
                if (t.name == p.name) part = &t;
            // CheckLayout has already reported the unknown name.
            if (!part) continue;
            const BgPolygon placed = PlacedOutline(*part, p);
            for (const Clamp& c : clamps) {
                BgPolygon box;
                bg::append(box.outer(), BgPoint(c.xmin, c.ymin));
                bg::append(box.outer(), BgPoint(c.xmin, c.ymax));
                bg::append(box.outer(), BgPoint(c.xmax, c.ymax));
                bg::append(box.outer(), BgPoint(c.xmax, c.ymin));
                bg::append(box.outer(), BgPoint(c.xmin, c.ymin));
                bg::correct(box);
                std::vector<BgPolygon> common;
                bg::intersection(placed, box, common);
                double area = 0;
                for (const BgPolygon& q : common) area += bg::area(q);
                // Touching a clamp is allowed; the small threshold also absorbs rounding in the
                // intersection.
                if (area > 1e-6)
                    why << "layout " << i + 1 << ": " << p.name << " at (" << p.x << ", " << p.y
                        << ") reaches into a clamp; ";
            }
        }
    }
    if (PartsPlaced(r) != r.nested)
        why << PartsPlaced(r) << " parts on the sheets, " << r.nested << " reported nested; ";
    if (r.nested > r.required) why << r.nested << " nested of " << r.required << " required; ";
    return why.str();
}

// The borders as the host sees them on its sheet: the corner the nesting
// starts from turns the left, right, bottom and top it was given.
JobSheet HostSheet(const JobSheet& given, int corner) {
    // Each row lists, for the host's left, right, bottom and top, the index of the given border to
    // take. Borders 10, 20, 30, 40 with corner 2 become 40, 30, 10, 20.
    static const int kFrom[5][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {3, 2, 0, 1}, {2, 3, 1, 0}, {1, 0, 3, 2}};
    JobSheet host = given;
    // A corner outside 1 to 4 counts as 1, which leaves the borders as given.
    const int c = corner >= 1 && corner <= 4 ? corner : 1;
    for (int i = 0; i < 4; ++i) host.border[i] = given.border[kFrom[c][i]];
    return host;
}

}  // namespace tsltest
