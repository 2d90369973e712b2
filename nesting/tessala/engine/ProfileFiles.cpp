// The intermediate profile files and the task file (see ProfileFiles.h).
#include "nesting/tessala/engine/ProfileFiles.h"

#include <cmath>
#include <cstring>

#include "nesting/tessala/engine/EngineFiles.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Language.h"
#include "nesting/tessala/engine/TextUtil.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"

namespace tsl {
namespace {

std::string Text(const char* t) { return t ? t : ""; }

void WriteOrFail(const std::string& path, const std::string& text, int32_t error) {
    if (!WriteEngineFileAtomic(path, text)) ReportError(error, path);
}

bool ReadWhole(const std::string& path, std::string& text) {
    FilePtr f = OpenEngineFile(path, "r");
    if (!f) return false;
    text.clear();
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) text.append(buf, n);
    return true;
}

// The first letter of a lang.tbl entry; a missing entry is error 153.
char EntryLetter(const char* group, int32_t number) {
    std::string t;
    if (!LanguageText(Engine().language, group, number, t) || t.empty())
        ReportError(153, SystemFilePath("lang.tbl"));
    return t[0];
}

}  // namespace

// A single vertex is a circle: its centre, then the size of its bulge as the radius. A longer ring
// is written closed, with one line more than it has vertices: a square of 4 gives 5 lines, the
// fifth repeating the first. ReadVecContours drops that repeat again. An empty or null contour
// writes nothing.
void WriteContour(std::string& out, const NestContour* c) {
    if (!c || c->count < 1 || !c->head) return;
    if (c->count == 1) {
        AppendFormat(out, "%lf %lf C %lf\n", c->head->x, c->head->y, std::fabs(c->head->bulge));
        return;
    }
    const ArcVertex* v = c->head;
    for (int32_t i = 0; i <= c->count; ++i, v = v->next) {
        // Bulges of 0.0001 or less count as straight. The closing repeat goes out without its arc
        // even when the first vertex has one, because closeRing in ReadVecContours drops a
        // repeated vertex just when it is straight.
        if (i < c->count && std::fabs(v->bulge) > 0.0001)
            AppendFormat(out, "%lf %lf A %lf\n", v->x, v->y, v->bulge);
        else
            AppendFormat(out, "%lf %lf\n", v->x, v->y);
    }
}

// The order matters to the readers: the first line that does not start with # or @ is taken as the
// reference line, the points after it form the outside contour, and a "@ Hole" line opens the next
// contour.
std::string ProfileFileText(const std::string& prefix, const std::string& base,
                            const NestContour* outside, const NestHole* holes, bool cutContours) {
    std::string out;
    out += Text(ProfileText(0)) + "\n";
    AppendFormat(out, "%s %s%s%s %s%s%s\n", Text(ProfileText(1)).c_str(), prefix.c_str(),
                 base.c_str(), ".vec", prefix.c_str(), base.c_str(), ".dxf");
    out += Text(ProfileText(2)) + "\n";
    out += Text(ProfileText(3)) + "\n";
    AppendFormat(out, "%c %s\n", '@', Text(CaptionText(5)).c_str());
    AppendFormat(out, "%lf %lf\n", 0.0, 0.0);
    WriteContour(out, outside);
    for (const NestHole* h = holes; h; h = h->next) {
        // A hole without the chosen contour is skipped together with its heading, so the numbers
        // in the file can have gaps.
        const NestContour* c = cutContours ? h->cutContour : h->contour;
        if (!c) continue;
        AppendFormat(out, "%c %s %d\n", '@', "Hole", h->id);
        WriteContour(out, c);
    }
    return out;
}

void WriteVecFile(const PartType* pt) {
    WriteOrFail(WorkFileOf("", pt->name, ".vec"),
                ProfileFileText("", pt->name, pt->outsideContour, pt->holes, false), 150);
}

void WriteCutVecFile(const PartType* pt) {
    WriteOrFail(WorkFileOf("_T", pt->name, ".vec"),
                ProfileFileText("_T", pt->name, pt->cutContour, pt->holes, true), 150);
}

void WriteStkFile(const IrStock* stock) {
    std::string out;
    out += Text(ProfileText(0)) + "\n";
    AppendFormat(out, "%s %s%s %s%s\n", Text(ProfileText(1)).c_str(), stock->name, ".stk",
                 stock->name, ".dxf");
    out += Text(ProfileText(2)) + "\n";
    out += Text(ProfileText(3)) + "\n";
    AppendFormat(out, "%c %s\n", '@', Text(CaptionText(5)).c_str());
    AppendFormat(out, "%lf %lf\n", 0.0, 0.0);
    int32_t n = 0;
    // The first contour gets no heading; the rest are numbered by position. Three contours give
    // the outline, "@ Hole 1" and "@ Hole 2".
    for (const NestContour* c = stock->contours; c; c = c->next, ++n) {
        if (n > 0) AppendFormat(out, "%c %s %d\n", '@', "Hole", n);
        WriteContour(out, c);
    }
    WriteOrFail(WorkFileOf("", stock->name, ".stk"), out, 150);
}

// Reflects the offset from (px, py) with the doubled line angle. With a = 0 the cosine is 1 and
// the sine 0, so y flips and x stays; with a = pi/2 and px = 10, x = 13 has dx = 3 and becomes 7.
void MirrorPoint(double* x, double* y, double px, double py, double a) {
    const double dx = *x - px, dy = *y - py;
    const double c = std::cos(2 * a), s = std::sin(2 * a);
    // The vertical line exactly, so that a plain mirror has no rounding.
    if (std::fabs(a - M_PI / 2) < 1e-12) {
        *x = px - dx;
        return;
    }
    *x = px + dx * c + dy * s;
    *y = py + dx * s - dy * c;
}

// Comment lines are copied, points are reflected in their old order, and lines of another form are
// left out. For a vertical line at px = 10, "3 2 A 0.5" has dx = -7, so x becomes 17, y stays 2
// and the bulge becomes -0.5.
std::string MirrorProfileText(const std::string& text, double px, double py, double a,
                              bool loopsFile) {
    std::string out;
    bool reference = loopsFile;  // a loops file has no reference line
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && (line[0] == '#' || line[0] == '@')) {
            out += line + "\n";
            continue;
        }
        double x = 0, y = 0, v = 0;
        char kind[64] = {};
        // The first line that is not a comment is used up as the reference line whether or not it
        // parses, and its point is copied without reflection.
        if (!reference) {
            if (std::sscanf(line.c_str(), "%lf%lf", &x, &y) == 2)
                AppendFormat(out, "%-lf         %-lf\n", x, y);
            reference = true;
            continue;
        }
        const int n = std::sscanf(line.c_str(), "%lf%lf%63s%lf", &x, &y, kind, &v);
        if (n == 2) {
            MirrorPoint(&x, &y, px, py, a);
            AppendFormat(out, "%-lf %-lf\n", x, y);
        } else if (n == 4 && std::strcmp(kind, "C") == 0) {
            MirrorPoint(&x, &y, px, py, a);
            AppendFormat(out, "%-lf %-lf C %lf\n", x, y, v);
        } else if (n == 4 && std::strcmp(kind, "A") == 0) {
            MirrorPoint(&x, &y, px, py, a);
            // A reflection reverses the sense of turning, so an arc's bulge changes sign, while a
            // circle's radius does not.
            AppendFormat(out, "%-lf %-lf A %lf\n", x, y, -v);
        }
    }
    return out;
}

namespace {

void MirrorFile(const std::string& from, const std::string& to, double px, double py, double a,
                bool loopsFile) {
    std::string text;
    if (!ReadWhole(from, text)) ReportError(142, from);
    WriteOrFail(to, MirrorProfileText(text, px, py, a, loopsFile), 150);
}

}  // namespace

// Needs the .vec file from WriteVecFile. The mirrored contour is read back from the copy, so its
// coordinates carry the rounding of the printed text; one that is already set is kept.
void MirrorVecFile(PartType* pt, double a) {
    const std::string name = pt->name;
    const std::string to = WorkFileOf("_M", name, ".vec");
    MirrorFile(WorkFileOf("", name, ".vec"), to, pt->pivotX, pt->pivotY, a, false);
    if (!pt->mirrorContour) {
        pt->mirrorContour = ReadProfileFile(to);
        // Null can mean a file that would not open or one without contours; a file that exists but
        // holds no contour is not an error.
        if (!pt->mirrorContour && !EngineFileExists(to)) ReportError(142, to);
    }
}

void MirrorCutVecFile(const PartType* pt, double a) {
    const std::string name = pt->name;
    MirrorFile(WorkFileOf("_T", name, ".vec"),
               WorkFileOf("_T_M", name, ".vec"), pt->pivotX, pt->pivotY, a, false);
}

// Uses the vertical line, whereas the two functions above take the angle. The lead-in file has no
// reference line, so its first point is reflected as well.
void MirrorVclFile(const PartType* pt) {
    if (!pt->leadinJoined) return;
    const std::string name = pt->name;
    MirrorFile(WorkFileOf("", name, ".vcl"), WorkFileOf("_M", name, ".vcl"),
               pt->pivotX, pt->pivotY, M_PI / 2, true);
}

// The file must already stand past the reference line, or that would become a vertex. A contour is
// created at its first point, so a heading with no points after it adds nothing to the list.
NestContour* ReadVecContours(std::FILE* f) {
    NestContour* list = nullptr;
    NestContour* current = nullptr;
    // Takes off a last vertex that lies within 1e-6 of the first in x and y and starts no arc: the
    // 5 lines of a square leave 4 vertices. A circle has one vertex and is left as read, without
    // an area computed.
    auto closeRing = [](NestContour* c) {
        if (!c || c->count < 2) return;
        ArcVertex* first = c->head;
        ArcVertex* last = first->prev;
        if (std::fabs(last->x - first->x) < 1e-6 && std::fabs(last->y - first->y) < 1e-6 &&
            std::fabs(last->bulge) <= 0.0001) {
            last->prev->next = first;
            first->prev = last->prev;
            FreeArcVertices(last, 1);
            --c->count;
        }
        ComputeContourArea(c);
    };
    char buf[kLineBufferSize];
    while (ReadTextLine(buf, f)) {
        if (std::strncmp(buf, "@ Leadin", 8) == 0) break;
        if (std::strncmp(buf, "@ Hole", 6) == 0) {
            closeRing(current);
            current = nullptr;
            continue;
        }
        double x = 0, y = 0, b = 0;
        // %*c skips the letter A or C without counting it, so a circle's radius ends up in the
        // bulge, where WriteContour took it from. A line with fewer than two numbers is no point
        // and is passed over.
        if (std::sscanf(buf, "%lf %lf %*c %lf", &x, &y, &b) < 2) continue;
        if (!current) {
            current = NewContour();
            AppendContourList(&list, current);
        }
        ArcVertex* v = NewArcVertex();
        v->x = x;
        v->y = y;
        v->bulge = b;
        AppendArcVertex(current, v);
        ++current->count;
    }
    closeRing(current);
    return list;
}

NestContour* ReadProfileFile(const std::string& path) {
    FilePtr f = OpenEngineFile(path, "r");
    if (!f) return nullptr;
    // Header: comment and option lines, then the reference line.
    char buf[kLineBufferSize];
    while (ReadTextLine(buf, f.get())) {
        if (buf[0] == '#' || buf[0] == '@') continue;
        break;  // the reference line
    }
    return ReadVecContours(f.get());
}

// The block up to the modes ends without a newline, so each later record starts with one and the
// last newline closes the file.
std::string TaskFileText(const TaskRecord& r) {
    std::string out;
    out += Text(TaskText(0)) + "\n";
    out += Text(TaskText(1)) + "\n";
    AppendFormat(out, "%s %s%s\n", Text(TaskText(2)).c_str(), r.jobName.c_str(), ".job");
    out += Text(TaskText(3)) + "\n";
    out += Text(TaskText(4)) + "\n";
    out += Text(TaskText(5)) + "\n";
    const char p = EntryLetter("CTRL_PMR", r.packingEntry);
    const char s = EntryLetter("STK_TYPE", r.stockEntry);
    AppendFormat(out, "%s\n%s %s\n%.4lf\n%.4lf %.4lf\n%.4lf %.4lf %.4lf\n%c %c", r.partCount.c_str(),
                 r.sheetCount.c_str(), r.irStockCount.c_str(), r.numbers[0], r.numbers[1],
                 r.numbers[2], r.numbers[3], r.numbers[4], r.numbers[5], p, s);
    AppendFormat(out, " %d %d %d", r.orientation, r.mode1, r.mode2);
    for (const TaskRecord::Stock& k : r.stocks) {
        const std::string size = FormatText("%.4lf x %.4lf", k.ySize, k.xSize) + (k.open ? ">" : "");
        AppendFormat(out, "\n%s %s %s %s", size.c_str(), k.quantity.c_str(), k.priority.c_str(),
                     k.grain.c_str());
    }
    for (const TaskRecord::Irregular& k : r.irregulars)
        AppendFormat(out, "\n&%s %s %s %s", k.name.c_str(), k.quantity.c_str(), k.priority.c_str(),
                     k.grain.c_str());
    for (const TaskRecord::Part& k : r.parts) {
        const char yes = EntryLetter("YESNO", k.mirror ? 1 : 0);
        AppendFormat(out, "\n%s %s (%s) %c %d %s %s %d", k.text.c_str(), k.name.c_str(),
                     k.orientation.c_str(), yes, k.quantity, k.grain.c_str(), k.first.c_str(),
                     k.priority);
    }
    if (!r.clamps.empty()) {
        AppendFormat(out, "\nCLAMP %s %s %s", r.clampCount.c_str(), r.clampWidth.c_str(),
                     r.clampHeight.c_str());
        for (const TaskRecord::Clamp& c : r.clamps)
            AppendFormat(out, "\n%s %s", c.xstk.c_str(), c.xmin.c_str());
    }
    out += "\n";
    return out;
}

void WriteTaskFile(const TaskRecord& r) {
    // The text is built first, so a missing language entry is reported before the file is touched.
    const std::string text = TaskFileText(r);
    const std::string path = WorkFilePath((r.jobName + ".job").c_str());
    if (!WriteEngineFileAtomic(path, text)) ReportError(140, path);
}

}  // namespace tsl
