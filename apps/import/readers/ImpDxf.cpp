// The DXF reader: pairs, keyword dispatch, sections, and the conversion of
// the geometric entities into lines, arcs and points.
#include "apps/import/readers/ImpDxf.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>

#include "apps/import/readers/ImpBlocks.h"
#include "apps/import/readers/ImpDrawing.h"
#include "apps/import/readers/ImpLayerMap.h"
#include "apps/import/readers/Impfile.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpError.h"
#include "lib/dxfformat/DxfFormat.h"
#include "lib/dxfformat/DxfInsertScales.h"
#include "lib/dxfformat/DxfSplineFit.h"
#include "platform/core/Ascii.h"

namespace imp {

namespace {

// One threshold for several tests: a thickness at or below it draws no side walls, a bulge at or
// below it counts as a straight segment, and a bulge chord this short is dropped.
constexpr double kLengthTolerance = 1e-6;
// Degrees in one radian, rounded up in the last digit. 360 / 57.29578 gives 6.28318525, just short
// of 2 pi (6.28318531), so ReadArc passes a full turn as 2 * kPi and does not rely on this
// division.
constexpr double kDegrees = 57.29578;
constexpr double kPi = std::numbers::pi;
// The records the inserts of one drawing may give, nested ones included.
constexpr double kDrawingRecords = 1e7;
// A nested placement keeps a list of its own until it is merged: it counts
// as this many records.
constexpr double kPlacementRecords = 8.0;

// The text without the blanks, tabs and carriage returns around it, as a
// view into s (the readers' numbers are read from it without a copy).
std::string_view TrimmedView(const std::string& s) {
    // Text of blanks alone ends with a == b and gives an empty view, which from_chars reports as
    // no number. The view points into s, so s has to outlive it.
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return std::string_view(s).substr(a, b - a);
}

// The copying twin of TrimmedView, for names and keywords that are kept or lower-cased after the
// pair they came from is gone.
std::string Trimmed(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}


Point3d Apply(const Transform3d* m, const Point3d& p) { return m ? m->TransformPoint(p) : p; }

}  // namespace

// The three axes go in as the columns of the matrix, so (1, 0, 0) maps to ax and (0, 0, 1) to the
// extrusion direction. For the normal (0, 0, -1) the DXF rule gives ax = (-1, 0, 0) and ay = (0,
// 1, 0), so a point (x, y, z) lands at (-x, y, -z). A normal that yields no axes leaves the
// identity.
Transform3d ArbitraryAxisMatrix(const Vector3d& n) {
    Transform3d t;
    double ax[3], ay[3], az[3];
    if (!dxfformat::ArbitraryAxes<double>(n.x(), n.y(), n.z(), ax, ay, az)) return t;
    t.Set(ax[0], ay[0], az[0], ax[1], ay[1], az[1], ax[2], ay[2], az[2], 0, 0, 0, 0);
    return t;
}

// Each early return sets finished_ with a status, so a later Read returns 1 at once without
// touching the lists, which do not exist yet at that point.
ImpDxf::ImpDxf(Impfile* input, int includeDimensions, int includeText)
    : Imptask(input, includeDimensions, includeText) {
    if (!input_ || input_->Status() != Impfile::kOk) {
        SetStatus(ImpError("Impfile", 1).Text());
        finished_ = true;
        return;
    }
    input_->SetLength(1, 256);
    // The first line must be a group code: digits and blanks only (binary
    // DXF and other files are refused).
    input_->ReadLine();
    const std::string first = input_->Line();
    const bool ok = input_->Status() == Impfile::kOk && dxfformat::IsFirstGroupLine(first);
    // Back to the start whatever the test gave: the line just looked at is the first group code,
    // and NextPair has to read it again with its value.
    input_->Seek(0);
    if (!ok) {
        SetStatus(ImpError("Impfile", 2).Text());
        finished_ = true;
        return;
    }
    // This has to come before the first block is read, because CurveTolerance looks the scales up
    // while a block's curves are being turned into chords.
    ScanInsertScales();
    geometry_ = std::make_unique<GeomList>();
    drawing_ = std::make_unique<ImpDrawing>();
    instanceList_ = std::make_unique<ImpBlocks>();
    layers_ = std::make_unique<ImpLayerMap>(255);
    // result_ gets plain pointers; the lists stay owned by this reader until one of the Take
    // methods hands them over. Whoever replaces a list has to set its pointer here again, as
    // Refuse does.
    result_.SetGeometry(geometry_.get());
    result_.SetDrawing(drawing_.get());
    result_.SetBlocks(instanceList_.get());
    result_.SetLayers(layers_.get());
    target_ = geometry_.get();
}

ImpDxf::~ImpDxf() = default;

// One pass over the pairs before the drawing is read, on a reading of the
// file of its own (every line, empty values too).
void ImpDxf::ScanInsertScales() {
    std::ifstream in(input_->Path(), std::ios::binary);
    // The lambda hands over one raw line per call and false at the end. A stream that failed to
    // open gives false on the first call, so the scan then sees a file without lines.
    blockScale_ = dxfformat::InsertScales([&](std::string& line) { return static_cast<bool>(std::getline(in, line)); });
}

// The tolerance holds in drawing units, but a block's curves are chorded in block units and
// enlarged later by its inserts. With a tolerance of 0.01 and a largest scale of 10 the curve is
// cut to 0.001, which grows back to 0.01. Outside a block, in a discarded block (empty openBlock_)
// or without a positive scale, the plain tolerance applies.
double ImpDxf::CurveTolerance() const {
    if (!blockOpen_ || openBlock_.empty()) return tolerance_;
    const auto it = blockScale_.find(plat::LowerAscii(openBlock_));
    if (it == blockScale_.end() || !(it->second > 0.0)) return tolerance_;
    return tolerance_ / it->second;
}

// result_ is cleared first so that it does not keep the address of a list the caller now owns.
// Take the lists once Read has returned 1: until then target_ and the entity readers still write
// to them.
std::unique_ptr<GeomList> ImpDxf::TakeGeometry() {
    result_.SetGeometry(nullptr);
    return std::move(geometry_);
}

std::unique_ptr<ImpDrawing> ImpDxf::TakeDrawing() {
    result_.SetDrawing(nullptr);
    return std::move(drawing_);
}

std::unique_ptr<ImpBlocks> ImpDxf::TakeBlocks() {
    result_.SetBlocks(nullptr);
    return std::move(instanceList_);
}

// The negated test also turns away NaN, which fails each comparison. A refused value leaves the
// former tolerance in place.
bool ImpDxf::SetTolerance(double tolerance) {
    if (!(tolerance > 0.0) || !std::isfinite(tolerance)) return false;
    tolerance_ = tolerance;
    return true;
}

void ImpDxf::EntityName(std::string& out) const { out = lastKeyword_; }

// A pair is two lines, the group code and its value. False means that no pair is to be had, for
// one of two reasons: finished_ is set if the drawing was refused or is done, and still clear if
// the file ran out. Pairs and Step rely on that difference to report a cut-short drawing.
bool ImpDxf::NextPair(Pair& p) {
    // A pair pushed back comes first. There is room for one, which is enough because a reader
    // pushes back just the code 0 that ends its entity.
    if (haveNext_) {
        haveNext_ = false;
        p = next_;
        return true;
    }
    if (finished_) return false;
    input_->ReadLine();
    if (input_->Status() != Impfile::kOk) return false;
    ++lineNo_;
    long long code = 0;
    const std::string_view c = TrimmedView(input_->Line());
    const auto r = std::from_chars(c.data(), c.data() + c.size(), code);
    // The whole trimmed line has to be the number: "10" passes, while "10x" stops from_chars
    // before the end and counts as no group code. The range is that of a 16-bit integer.
    if (r.ec != std::errc() || r.ptr != c.data() + c.size() || code < -32768 || code > 32767) {
        // A group code that is not a number: the pairs are out of step,
        // unless it is the last line, cut short with the file.
        input_->ReadLine();
        if (input_->Status() == Impfile::kEndOfFile) return false;
        Refuse();
        return false;
    }
    input_->ReadLine();
    // A code without a value line is the end of the file, not an error, so finished_ stays clear.
    if (input_->Status() != Impfile::kOk) return false;
    ++lineNo_;
    p.code = static_cast<int>(code);
    p.value = input_->Line();
    p.line = lineNo_;
    if (p.value.size() > 65536) {
        Refuse();
        return false;
    }
    return true;
}

// The number at the start of the value, or 0 for text that holds none, is out of range or is not
// finite, so callers need no test for NaN or infinity. Text after the number is ignored. The
// method is const but records a decimal comma in badNumber_, which the caller has to clear before
// an entity and test after it.
double ImpDxf::Real(const Pair& p) const {
    const std::string_view s = TrimmedView(p.value);
    const char* b = s.data();
    const char* end = s.data() + s.size();
    // from_chars takes a minus sign but not a plus sign.
    if (b < end && *b == '+') ++b;
    double v = 0.0;
    const auto r = std::from_chars(b, end, v, std::chars_format::general);
    // For "2,5" parsing stops at the comma with v = 2 and a digit behind it, which is the case
    // caught here; "2," or "2, 5" is not. The first such number of an entity is kept, as the later
    // ones would only replace the line to look at.
    if (r.ec == std::errc() && r.ptr + 1 < end && *r.ptr == ',' && r.ptr[1] >= '0' && r.ptr[1] <= '9' &&
        badNumber_.empty()) {
        // "2,5" is a decimal comma, not 2: the entity cannot be read right.
        badNumber_ = "line " + std::to_string(p.line) + ": group " + std::to_string(p.code) +
                     ": number expected, not \"" + std::string(s.substr(0, 40)) + "\" (a decimal comma)";
    }
    return (r.ec == std::errc() && std::isfinite(v)) ? v : 0.0;
}

// Limited to 32 bits by hand because long is 64 bits wide on some platforms, so that a value reads
// alike on all of them. Text without a number and values beyond the range give 0, and "3.7" gives
// 3.
static long Int32(const std::string& text) {
    const std::string_view s = TrimmedView(text);
    long long v = 0;
    const char* b = s.data();
    const char* end = s.data() + s.size();
    if (b < end && *b == '+') ++b;
    const auto r = std::from_chars(b, end, v);
    if (r.ec != std::errc() || v > 2147483647LL || v < -2147483648LL) return 0;
    return static_cast<long>(v);
}

long ImpDxf::Int(const Pair& p) const { return Int32(p.value); }

// Layers are numbered from 1 in the order their names first turn up. The name is taken as it
// stands in the file, so "Cut" and "CUT" are two layers, unlike block names, which are compared in
// lower case.
int ImpDxf::LayerNumber(const std::string& name) {
    const auto it = layerNumbers_.find(name);
    if (it != layerNumbers_.end()) return it->second;
    const int n = static_cast<int>(layerNumbers_.size()) + 1;
    layerNumbers_.emplace(name, n);
    return n;
}

void ImpDxf::Warn(const std::string& what) const { ReportWarning("ImpDxf", input_->Path() + ": " + what); }

// Ends the reading with a status and drops what was collected. An empty reason gives the general
// message for a bad input file. Callers have to return soon after, as the lists are empty from
// here on.
void ImpDxf::Refuse(const std::string& why) {
    SetStatus(why.empty() ? ImpError("Impfile", 2).Text() : input_->Path() + ": " + why);
    finished_ = true;
    if (geometry_) {
        // The geometry list is emptied in place and not replaced, because target_ and result_ hold
        // its address.
        geometry_->Rewind();
        geometry_->DeleteChain(0);
    }
    // A refused drawing keeps no annotation either.
    if (drawing_) {
        // The replaced drawing takes its geometry list with it, and entries of the instance list
        // may point into that list. This is one reason why the instances are dropped along with it
        // below.
        drawing_ = std::make_unique<ImpDrawing>();
        result_.SetDrawing(drawing_.get());
    }
    if (instanceList_) {
        instanceList_ = std::make_unique<ImpBlocks>();
        result_.SetBlocks(instanceList_.get());
    }
}

// Decides whether a drawing cut short is bad input or worth keeping. HasData does not look at the
// drawing's geometry list, so that is counted separately. Blocks that were read but not inserted
// do not count, as nothing of them is drawn.
bool ImpDxf::NothingRead() const {
    const bool geometry = geometry_ && geometry_->GetCount() > 0;
    const bool annotation =
        drawing_ && (drawing_->HasData() || (drawing_->Geometry() && drawing_->Geometry()->GetCount() > 0));
    return !geometry && !annotation;
}

// Leaves the next code 0 pushed back for Step. If the file ends here cut_ is not set, since the
// skipped entity would have drawn nothing anyway; the next Step then reports the missing EOF.
void ImpDxf::SkipEntity() {
    Pair p;
    while (NextPair(p))
        if (p.code == 0) {
            PushBack(p);
            return;
        }
}

// Reads the rest of one entity. The groups common to entities (layer, line type, thickness, paper
// space, extrusion) are stored in a and do not reach handle; the others are passed on in file
// order. It stops at the next code 0 and pushes it back, so the entity after this one is whole for
// the next Step.
template <class F>
void ImpDxf::Pairs(Attr& a, F&& handle) {
    // Set before the first pair so that a group 8, wherever it stands in the entity, overrides it.
    a.layer = defaultLayer_;
    Pair p;
    // The loop is left by the return at a code 0. It runs out only when NextPair fails: then
    // either the drawing was refused (finished_ set) or the entity is incomplete, and cut_ makes
    // the emitters draw nothing of it.
    while (NextPair(p)) {
        if (p.code == 0) {
            PushBack(p);
            return;
        }
        switch (p.code) {
            case 8: a.layer = LayerNumber(p.value); break;
            case 6:
                // A prefix test, so variants such as "DASHED2" or "DashedX2" get the dashed style
                // too.
                if (plat::LowerAscii(Trimmed(p.value)).rfind("dashed", 0) == 0) a.style = 2;
                break;
            case 39: a.thickness = Real(p); break;
            // Group 67 with the value 1 marks paper space, the sheet around the model, which is
            // not drawn.
            case 67: a.visible = Int(p) != 1; break;
            case 210: a.extrusion.SetX(Real(p)); break;
            case 220: a.extrusion.SetY(Real(p)); break;
            case 230: a.extrusion.SetZ(Real(p)); break;
            default: handle(p); break;
        }
    }
    // The file ended inside the entity: what it holds is not complete.
    if (!finished_) cut_ = true;
}

// Call it until it returns 1; each call deals with one entity or one section mark. The cut-off
// case is handled here, after Step, so that the single readers just have to emit nothing once cut_
// is set.
int ImpDxf::Read() {
    if (finished_) return 1;
    const int result = Step();
    if (cut_ && !finished_) {
        // The end of the file came inside an entity; the rest is kept,
        // unless nothing is left.
        if (NothingRead()) {
            // Cut short before anything in it: bad input, as IGES and CADL
            // drawings cut so are.
            Refuse("the drawing ends inside " + (lastKeyword_.empty() ? std::string("an entity") : lastKeyword_) +
                   " on line " + std::to_string(entityLine_) + " without 0/EOF, and nothing before it is drawn");
            // After Refuse, because the text handed on is the status that Refuse has just set.
            SetCutShort(Status());
            return 1;
        }
        Warn("the drawing ends inside " + (lastKeyword_.empty() ? std::string("an entity") : lastKeyword_) +
             " on line " + std::to_string(entityLine_) + " without 0/EOF; that entity is left out");
        // The drawing counts as read up to the last whole entity, and the open chain is closed as
        // it would be at EOF.
        finished_ = true;
        if (geometry_) geometry_->EndChain();
        return 1;
    }
    return result;
}

// Takes one code 0 pair and sends it on. Section marks, blocks and inserts are handled here
// because they change the reader's state (section_, blockOpen_, target_); what only draws goes to
// ReadGeometryEntity. Returns 1 at the end of the input and 0 otherwise, also for skipped content.
int ImpDxf::Step() {
    Pair p;
    // Cleared so that EntityName and the warnings do not show the previous entity when this one
    // has no name of its own.
    lastKeyword_.clear();
    if (!NextPair(p)) {
        // The input ended before 0/EOF: what was read up to here stays.
        if (!finished_ && NothingRead()) {
            Refuse("the drawing ends without 0/EOF after line " + std::to_string(lineNo_) +
                   ", and nothing in it is drawn");
            SetCutShort(Status());
        } else if (!finished_) {
            Warn("the drawing ends without 0/EOF after line " + std::to_string(lineNo_) +
                 "; it is read up to its end");
            finished_ = true;
            if (geometry_) geometry_->EndChain();
        }
        return 1;
    }
    // A pair outside an entity, such as a table or header value, is passed over one per call.
    if (p.code != 0) return 0;
    entityLine_ = p.line;
    const std::string k = plat::LowerAscii(Trimmed(p.value));
    auto entity = [&](const char* name) { lastKeyword_ = name; };
    if (k == "eof") {
        sawEof_ = true;
        finished_ = true;
        if (geometry_) geometry_->EndChain();
        return 1;
    }
    if (k == "section") {
        Pair q;
        while (NextPair(q)) {
            if (q.code == 0) {
                PushBack(q);
                break;
            }
            if (q.code == 2) {
                const std::string name = plat::LowerAscii(Trimmed(q.value));
                // 88 is the value the readers test later: in it, inserts, dimensions and texts are
                // kept with the open block and not put into the drawing. A section that gives no
                // group 2 leaves section_ as it was.
                section_ = name == "entities" ? 89 : (name == "blocks" ? 88 : 0);
            }
        }
        entity("SECTION");
        return 0;
    }
    if (k == "endsec") {
        section_ = 0;
        // A section may end without ENDBLK. Without this reset the entities of the next section
        // would still go into the last block.
        blockOpen_ = false;
        target_ = geometry_.get();
        entity("ENDSEC");
        SkipEntity();
        return 0;
    }
    if (k == "block") {
        entity("BLOCK");
        ReadBlock();
        return 0;
    }
    if (k == "endblk") {
        entity("ENDBLK");
        if (blockOpen_) {
            // Closes the chain in the block's list before target_ moves back to the drawing's
            // list, so that the two calls have to stay in this order.
            target_->EndChain();
            blockOpen_ = false;
        }
        target_ = geometry_.get();
        SkipEntity();
        return 0;
    }
    if (k == "insert") {
        entity("INSERT");
        // Real writes to badNumber_ only while it is empty, so a message left over from a skipped
        // place such as a block header would hide a new one and be blamed on this insert.
        badNumber_.clear();
        ReadInsert();
        return 0;
    }
    // Entities of the BLOCKS section outside a block are drawn like those
    // of ENTITIES (target_ is the drawing's own list there). An entity
    // holding a decimal comma ("2,5", which would read as 2) is left out
    // with a warning naming its line; the others are read.
    GeomList* const into = target_;
    // The count before the entity marks where its records start. With 12 records before, those the
    // entity adds are 13 and up, and they are the ones taken out again if a number in it turns out
    // to hold a decimal comma.
    const int before = into->GetCount();
    badNumber_.clear();
    ReadGeometryEntity(k);
    if (!badNumber_.empty()) {
        into->Seek(before + 1);
        into->DeleteChain(0);
        into->EndChain();
        Warn(badNumber_ + "; that " + (lastKeyword_.empty() ? std::string("entity") : lastKeyword_) + " is left out");
        badNumber_.clear();
    }
    return 0;
}

// k is expected trimmed and in lower case, as Step makes it. Each branch reads its entity up to
// the next code 0. Texts and dimensions that were not asked for fall through to the last branch,
// where lastKeyword_ stays empty.
void ImpDxf::ReadGeometryEntity(const std::string& k) {
    auto entity = [&](const char* name) { lastKeyword_ = name; };
    if (k == "line" || k == "3dline") {
        entity(k == "line" ? "LINE" : "3DLINE");
        ReadLine(k);
    } else if (k == "point") {
        entity("POINT");
        ReadPoint();
    } else if (k == "arc" || k == "circle") {
        entity(k == "arc" ? "ARC" : "CIRCLE");
        ReadArc(k == "circle");
    } else if (k == "trace" || k == "solid" || k == "3dface") {
        lastKeyword_ = k == "trace" ? "TRACE" : (k == "solid" ? "SOLID" : "3DFACE");
        ReadCorners(k);
    } else if (k == "ellipse") {
        entity("ELLIPSE");
        ReadEllipse();
    } else if (k == "lwpolyline") {
        entity("LWPOLYLINE");
        ReadLwPolyline();
    } else if (k == "polyline") {
        entity("POLYLINE");
        ReadPolyline();
    } else if (k == "spline") {
        entity("SPLINE");
        ReadSpline();
    } else if (k == "mline") {
        entity("MLINE");
        ReadMline();
    } else if (k == "text" && includeText_) {
        entity("TEXT");
        ReadText();
    } else if (k == "dimension" && includeDimensions_) {
        entity("DIMENSION");
        ReadDimension();
    } else {
        // XLINE, RAY, texts, dimensions, inserts and everything unknown.
        SkipEntity();
    }
}

// Both ends are in their final coordinates; m is used only to find the extrusion direction for the
// thickness. A null m extrudes along z.
void ImpDxf::EmitLine(const Attr& a, const Transform3d* m, const Point3d& s, const Point3d& e, int mode) {
    // The one place where lines of hidden or incomplete entities are stopped, which lets readers
    // emit without testing first.
    if (!a.visible || cut_) return;
    layers_->Number(static_cast<std::uint32_t>(a.layer));
    GeomElem line(s, e);
    line.Set(1.0, a.style, a.layer, 1.0, nullptr);
    target_->AddLine(line, mode);
    if (a.thickness > kLengthTolerance) {
        // The outline of the extruded face, along the extrusion direction.
        const Vector3d up = (m ? m->TransformVector(Vector3d(0, 0, 1)) : Vector3d(0, 0, 1)) * a.thickness;
        const Point3d ts = s + up, te = e + up;
        // Three edges are added and the line itself is the fourth side. A line from (0, 0, 0) to
        // (10, 0, 0) of thickness 5 gets the edges up to (0, 0, 5), across to (10, 0, 5) and down
        // to (10, 0, 0).
        for (const auto& [p, q] : {std::pair{s, ts}, std::pair{ts, te}, std::pair{te, e}}) {
            GeomElem edge(p, q);
            edge.Set(1.0, a.style, a.layer, 1.0, nullptr);
            target_->AddLine(edge, CHAIN_SINGLE);
        }
    }
}

// Centre, start, end and z are in the extrusion's frame, unlike the ends given to EmitLine, and m
// takes them to the drawing. The sweep is in radians.
void ImpDxf::EmitArc(const Attr& a, const Transform3d* m, double cx, double cy, double sx, double sy, double ex,
                     double ey, double z, double sweep, int mode) {
    if (!a.visible || cut_) return;
    layers_->Number(static_cast<std::uint32_t>(a.layer));
    GeomArc arc(cx, cy, sx, sy, ex, ey, z);
    // The sweep is set apart from the points because a full circle starts and ends at the same
    // point, from which 0 and 2 pi cannot be told apart.
    arc.SetSweep(sweep);
    arc.Set(1.0, a.style, a.layer, 1.0, m);
    target_->AddArc(arc, mode);
    if (a.thickness > kLengthTolerance && arc.IsValid()) {
        const double t = z + a.thickness;
        GeomArc top(cx, cy, sx, sy, ex, ey, t);
        top.SetSweep(sweep);
        top.Set(1.0, a.style, a.layer, 1.0, m);
        // The side lines get their points already mapped, hence the null transform, and a
        // thickness of 0, without which EmitLine would extrude them once more. The order is up at
        // the start, along the top arc, down at the end.
        EmitLine(Attr{a.layer, a.style, 0.0, true, {}}, nullptr, Apply(m, Point3d(sx, sy, z)), Apply(m, Point3d(sx, sy, t)));
        target_->AddArc(top, CHAIN_SINGLE);
        EmitLine(Attr{a.layer, a.style, 0.0, true, {}}, nullptr, Apply(m, Point3d(ex, ey, t)), Apply(m, Point3d(ex, ey, z)));
    }
}

// The bulge is the tangent of a quarter of the sweep. p0, p1 and z are in the extrusion's frame
// and are mapped here. The bulge must not be 0, as it is divided by; the callers send nearly
// straight segments to EmitLine.
void ImpDxf::EmitBulge(const Attr& a, const Transform3d* m, const Point3d& p0, const Point3d& p1, double bulge,
                       double z, int mode) {
    if (!a.visible || cut_) return;
    const double dx = p1.x() - p0.x(), dy = p1.y() - p0.y();
    const double d = std::hypot(dx, dy);
    // The chord's direction is found by dividing by its length, so coincident ends have to leave
    // before that.
    if (d <= kLengthTolerance) return;
    // The centre lies on the chord's normal, at (1 - b^2) / (4 b) chords to
    // the left for a counter-clockwise (positive) bulge.
    const double h = d * (1.0 - bulge * bulge) / (4.0 * bulge);
    // From (0, 0) to (2, 0) with a bulge of 0.41421, h is 1, the centre (1, 1) and the sweep 90
    // degrees. With a bulge of 1, h is 0 and the centre lies halfway along the chord: a half
    // circle.
    const double mx = (p0.x() + p1.x()) / 2 - dy / d * h, my = (p0.y() + p1.y()) / 2 + dx / d * h;
    const double sweep = 4.0 * std::atan(bulge);
    layers_->Number(static_cast<std::uint32_t>(a.layer));
    const std::uint32_t attr = target_->SetAttributes(1.0, a.style, a.layer);
    const Point3d start = Apply(m, Point3d(p0.x(), p0.y(), z));
    const Point3d centre = Apply(m, Point3d(mx, my, z));
    // The axis is scaled by the signed sweep, so a clockwise (negative) bulge turns it round and
    // its length carries the angle.
    const Vector3d axis = (m ? m->TransformVector(Vector3d(0, 0, 1)) : Vector3d(0, 0, 1)) * sweep;
    target_->AddArcAxis(start, axis, centre, mode, attr);
    if (a.thickness > kLengthTolerance) {
        const Vector3d up = (m ? m->TransformVector(Vector3d(0, 0, 1)) : Vector3d(0, 0, 1)) * a.thickness;
        const Point3d end = Apply(m, Point3d(p1.x(), p1.y(), z));
        EmitLine(Attr{a.layer, a.style, 0.0, true, {}}, nullptr, start, start + up);
        target_->AddArcAxis(start + up, axis, centre + up, CHAIN_SINGLE, attr);
        EmitLine(Attr{a.layer, a.style, 0.0, true, {}}, nullptr, end + up, end);
    }
}

void ImpDxf::ReadLine(const std::string& kind) {
    (void)kind;
    Attr a;
    double v[6] = {0, 0, 0, 0, 0, 0};
    Pairs(a, [&](const Pair& p) {
        const int c = p.code;
        // The tens digit picks the axis: group 20 goes to v[1], and group 21 below to v[3 + 1].
        if (c == 10 || c == 20 || c == 30) v[(c - 10) / 10] = Real(p);
        if (c == 11 || c == 21 || c == 31) v[3 + (c - 11) / 10] = Real(p);
    });
    // The ends of a LINE are world coordinates in DXF and are passed on unmapped. The extrusion
    // serves only as the direction of the thickness.
    const Transform3d m = ArbitraryAxisMatrix(a.extrusion);
    EmitLine(a, &m, Point3d(v[0], v[1], v[2]), Point3d(v[3], v[4], v[5]));
}

void ImpDxf::ReadPoint() {
    Attr a;
    double v[3] = {0, 0, 0};
    Pairs(a, [&](const Pair& p) {
        if (p.code == 10 || p.code == 20 || p.code == 30) v[(p.code - 10) / 10] = Real(p);
    });
    if (!a.visible || cut_) return;
    layers_->Number(static_cast<std::uint32_t>(a.layer));
    // In world coordinates: no extrusion applies to a point.
    const std::uint32_t attr = target_->SetAttributes(1.0, a.style, a.layer);
    // A chain left open by an earlier entity is closed, so that the point does not become part of
    // it.
    target_->EndChain();
    target_->AddPoint(Point3d(v[0], v[1], v[2]), 3, 1, attr);
}

void ImpDxf::ReadArc(bool circle) {
    Attr a;
    // Angles in degrees; the defaults make an arc without angles a full turn.
    double c[3] = {0, 0, 0}, r = 0, start = 0, end = 360;
    Pairs(a, [&](const Pair& p) {
        if (p.code == 10 || p.code == 20 || p.code == 30) c[(p.code - 10) / 10] = Real(p);
        if (p.code == 40) r = Real(p);
        if (p.code == 50) start = Real(p);
        if (p.code == 51) end = Real(p);
    });
    const Transform3d m = ArbitraryAxisMatrix(a.extrusion);
    const std::string what = std::string(circle ? "CIRCLE" : "ARC") + " on line " + std::to_string(entityLine_);
    if (!(r != 0.0)) {
        if (a.visible && !cut_) Warn(what + " has radius 0; it is left out");
        return;
    }
    if (circle) {
        // The circle starts and ends at its rightmost point (cx + r, cy), and the explicit sweep
        // of 2 pi makes it a whole one.
        EmitArc(a, &m, c[0], c[1], c[0] + r, c[1], c[0] + r, c[1], c[2], 2 * kPi);
        return;
    }
    // A closed circle is told from a short arc by its angles, never by how
    // near its ends lie: an arc of r 100 over 0.0005 degrees is an arc.
    const double sweep = dxfformat::ArcSweepDegrees(start, end);
    const double s = start / kDegrees, e = end / kDegrees;
    // A sweep of 360 or more is passed as exactly 2 pi, and std::min keeps rounding in the
    // division from taking a shorter one past a full turn.
    EmitArc(a, &m, c[0], c[1], c[0] + r * std::cos(s), c[1] + r * std::sin(s), c[0] + r * std::cos(e),
            c[1] + r * std::sin(e), c[2], sweep >= 360.0 ? 2 * kPi : std::min(sweep / kDegrees, 2 * kPi));
}

void ImpDxf::ReadCorners(const std::string& kind) {
    Attr a;
    Point3d q[4];
    bool fourth = false;
    Pairs(a, [&](const Pair& p) {
        const int c = p.code;
        if (c >= 10 && c <= 33 && c % 10 <= 3) {
            // The last digit is the corner and the first one the axis: group 23 gives corner 3 and
            // axis 1, the y of the fourth corner.
            const int corner = c % 10, axis = c / 10 - 1;
            if (axis < 0 || axis > 2) return;
            if (corner == 3) fourth = true;
            Point3d& t = q[corner];
            if (axis == 0) t.SetX(Real(p));
            if (axis == 1) t.SetY(Real(p));
            if (axis == 2) t.SetZ(Real(p));
        }
    });
    const Transform3d m = ArbitraryAxisMatrix(a.extrusion);
    // From here on the corners are in drawing coordinates, as EmitLine expects them; m is still
    // passed along for the thickness.
    for (Point3d& p : q) p = m.TransformPoint(p);
    if (kind == "trace") {
        // TRACE stores its corners in zigzag order, so the outline runs 0, 1, 3, 2 and back to 0.
        EmitLine(a, &m, q[0], q[1]);
        EmitLine(a, &m, q[1], q[3]);
        EmitLine(a, &m, q[3], q[2]);
        EmitLine(a, &m, q[2], q[0]);
        return;
    }
    // SOLID has the same zigzag order. For (0, 0), (1, 0), (0, 1), (1, 1) the outline taken in
    // file order would cross itself; with the last two swapped it is the square. A 3DFACE goes
    // round in file order and is left alone.
    if (kind == "solid" && fourth) std::swap(q[2], q[3]);
    EmitLine(a, &m, q[0], q[1]);
    EmitLine(a, &m, q[1], q[2]);
    // A triangle is written with its fourth corner missing or repeating a neighbour. Drawing four
    // sides then would add an edge of no length.
    const bool same = !fourth || Distance3d(q[3], q[0]) < kLengthTolerance || Distance3d(q[3], q[2]) < kLengthTolerance;
    if (same) {
        EmitLine(a, &m, q[2], q[0]);
    } else {
        EmitLine(a, &m, q[2], q[3]);
        EmitLine(a, &m, q[3], q[0]);
    }
}

void ImpDxf::ReadEllipse() {
    Attr a;
    double c[3] = {0, 0, 0}, mj[3] = {1, 0, 0}, ratio = 1, t0 = 0, t1 = 2 * kPi;
    Pairs(a, [&](const Pair& p) {
        const int k = p.code;
        if (k == 10 || k == 20 || k == 30) c[(k - 10) / 10] = Real(p);
        if (k == 11 || k == 21 || k == 31) mj[(k - 11) / 10] = Real(p);
        if (k == 40) ratio = Real(p);
        if (k == 41) t0 = Real(p);
        if (k == 42) t1 = Real(p);
    });
    // The normal has to be of length 1, since the minor axis below gets its length from it; an
    // extrusion too short to be made so is read as z.
    const Vector3d n = (a.extrusion.Length() > 1e-12) ? Unit3d(a.extrusion) : Vector3d(0, 0, 1);
    const Vector3d M(mj[0], mj[1], mj[2]);
    const double L = M.Length();
    // An ellipse without a major or a minor axis has no shape to step along, and L is a divisor
    // further down.
    if (!(L > 0.0) || !(std::fabs(ratio) > 0.0)) return;
    // Sizes past any drawing would overflow the points, and angles this far
    // from zero cannot be stepped through: the ellipse is left out.
    constexpr double kMostSize = 1e12, kMostAngle = 1e6;
    const double b = L * std::fabs(ratio);
    // The tests are written as "not within the limit" so that a NaN or an overflowed length is
    // left out as well.
    if (!(std::max({std::fabs(c[0]), std::fabs(c[1]), std::fabs(c[2]), L, b}) <= kMostSize) ||
        !(std::fabs(t0) <= kMostAngle && std::fabs(t1) <= kMostAngle)) {
        Warn("ELLIPSE on line " + std::to_string(entityLine_) + " has a size or angle past any drawing; it is left out");
        return;
    }
    while (t1 <= t0) t1 += 2 * kPi;
    // t1 has been raised by whole turns until it lies above t0. From 4.71 to 1.57 becomes 4.71 to
    // 7.85, a span of 3.14; equal angles become a full turn.
    const double span = std::min(t1 - t0, 2 * kPi);
    // The normal is a unit vector at right angles to the major axis for a valid ellipse, so the
    // product has length L and the ratio shortens it. A negative ratio turns the minor axis round,
    // and the curve then runs the other way.
    const Vector3d minor = Cross3d(n, M) * ratio;
    const Point3d q(c[0], c[1], c[2]);
    if (Near(std::fabs(ratio), 1.0, 0.0001) && Near(span, 2 * kPi, 1e-9)) {
        // A full circle: in the extrusion's frame.
        const Transform3d m = ArbitraryAxisMatrix(a.extrusion);
        // The centre is in drawing coordinates but EmitArc wants it in the extrusion's frame. The
        // axes are at right angles and of length 1, so the dot products with them undo the
        // rotation.
        const Vector3d lc = Vector3d(Dot3d(q, m.TransformVector(Vector3d(1, 0, 0))),
                                     Dot3d(q, m.TransformVector(Vector3d(0, 1, 0))),
                                     Dot3d(q, m.TransformVector(Vector3d(0, 0, 1))));
        EmitArc(a, &m, lc.x(), lc.y(), lc.x() + L, lc.y(), lc.x() + L, lc.y(), lc.z(), 2 * kPi);
        return;
    }
    // Chords within the tolerance in drawing units (inside a block, by the
    // largest scale the block is drawn at). The ellipse is the circle of
    // radius 1 stretched by its axes, so equal steps of the parameter leave
    // it at most a (1 - cos(step / 2)) off its chords, at the major vertex;
    // the step keeps that within the tolerance. A major semi-axis at or
    // below half of it steps in quarter turns, so no ellipse vanishes.
    const double tol = CurveTolerance();
    // With L = 10 and a tolerance of 0.01 the step is 2 * acos(0.999) = 0.08945, and a full
    // ellipse takes 71 pieces. Below the limit of half the tolerance, 1 - tol / L would leave the
    // range of acos.
    const double step = L > tol / 2 ? 2 * std::acos(std::max(-1.0, 1.0 - tol / L)) : kPi / 2;
    const double want = std::ceil(span / step);
    // The cap is applied while the number is still a double, because casting one too large for int
    // is undefined. A want that is not a number gives one piece.
    const int pieces = want >= 1.0 ? static_cast<int>(std::min(want, 100000.0)) : 1;
    auto at = [&](double t) { return q + M * std::cos(t) + minor * std::sin(t); };
    Point3d prev = at(t0);
    for (int i = 1; i <= pieces; ++i) {
        // Each parameter is worked out from t0 and not from the one before, so rounding does not
        // add up and the last piece ends at t0 + span.
        const Point3d next = at(t0 + span * i / pieces);
        const int mode = pieces == 1 ? CHAIN_SINGLE : (i == 1 ? CHAIN_FIRST : (i == pieces ? CHAIN_LAST : CHAIN_INTERIOR));
        EmitLine(a, nullptr, prev, next, mode);
        prev = next;
    }
}

namespace {

// The bulge belongs to the segment that starts at this vertex; 0 is a straight one.
struct Vertex {
    Point3d p;
    double bulge = 0.0;
};

}  // namespace

void ImpDxf::ReadLwPolyline() {
    Attr a;
    std::vector<Vertex> v;
    double elevation = 0.0;
    long flags = 0;
    Pairs(a, [&](const Pair& p) {
        switch (p.code) {
            // A group 10 opens a new vertex, and the groups 20 and 42 after it go to the last one
            // opened. Those that come before a group 10 have no vertex to go to and are dropped.
            case 10: v.push_back({Point3d(Real(p), 0, 0), 0.0}); break;
            case 20:
                if (!v.empty()) v.back().p.SetY(Real(p));
                break;
            case 42:
                if (!v.empty()) v.back().bulge = Real(p);
                break;
            case 38: elevation = Real(p); break;
            case 70: flags = Int(p); break;
            default: break;
        }
    });
    // Done after all pairs are read, so that it does not matter where in the entity the elevation
    // stands.
    for (Vertex& x : v) x.p.SetZ(elevation);
    const Transform3d m = ArbitraryAxisMatrix(a.extrusion);
    const std::size_t n = v.size();
    // Bit 1 closes the polyline with a segment from the last vertex to the first: four vertices
    // give four segments when closed and three when open.
    const std::size_t segments = (flags & 1) ? n : (n > 0 ? n - 1 : 0);
    if (n < 2) return;
    for (std::size_t i = 0; i < segments; ++i) {
        const Vertex& p0 = v[i];
        const Vertex& p1 = v[(i + 1) % n];
        // The mode tells the list where a chain starts and ends. A single segment is both, which
        // neither the first nor the last mode would say.
        const int mode = segments == 1 ? CHAIN_SINGLE
                                       : (i == 0 ? CHAIN_FIRST : (i + 1 == segments ? CHAIN_LAST : CHAIN_INTERIOR));
        if (std::fabs(p0.bulge) <= kLengthTolerance) {
            EmitLine(a, &m, m.TransformPoint(p0.p), m.TransformPoint(p1.p), mode);
        } else {
            // EmitBulge maps the points itself and so gets them unmapped, unlike EmitLine above.
            // Mapping them here would apply the extrusion twice.
            EmitBulge(a, &m, p0.p, p1.p, p0.bulge, elevation, mode);
        }
    }
    target_->EndChain();
}

// The header's pairs come first, followed by one VERTEX entity per point up to SEQEND. This reader
// therefore takes in many code 0 pairs, which makes it responsible for noticing a file that ends
// between them.
void ImpDxf::ReadPolyline() {
    Attr a;
    long flags = 0, mCount = 0, nCount = 0;
    double elevation = 0.0;
    Pairs(a, [&](const Pair& p) {
        if (p.code == 70) flags = Int(p);
        if (p.code == 71) mCount = Int(p);
        if (p.code == 72) nCount = Int(p);
        if (p.code == 30) elevation = Real(p);
    });
    std::vector<Vertex> v;
    Pair p;
    while (NextPair(p)) {
        if (p.code != 0) continue;
        const std::string k = plat::LowerAscii(Trimmed(p.value));
        if (k == "seqend") {
            Attr ignored;
            // SEQEND has pairs of its own, which are read and dropped so that the next Step starts
            // at a code 0.
            Pairs(ignored, [](const Pair&) {});
            break;
        }
        if (k != "vertex") {
            // Another entity before SEQEND ends the polyline. It is pushed back to be read in its
            // turn, and the vertices collected so far are drawn.
            PushBack(p);
            break;
        }
        Attr va;
        Vertex x;
        long vflags = 0;
        Pairs(va, [&](const Pair& q) {
            if (q.code == 10) x.p.SetX(Real(q));
            if (q.code == 20) x.p.SetY(Real(q));
            if (q.code == 30) x.p.SetZ(Real(q));
            if (q.code == 42) x.bulge = Real(q);
            if (q.code == 70) vflags = Int(q);
        });
        if (va.thickness > 0) a.thickness = va.thickness;
        // Spline frame points and polyface records draw nothing.
        if ((vflags & 16) || ((vflags & 128) && !(vflags & 64))) continue;
        v.push_back(x);
        // Past this many vertices the rest is left to Step, which skips loose VERTEX and SEQEND
        // entities as unknown.
        if (v.size() > 10000000) break;
    }
    // A normal end of the loop leaves a pushed-back pair, so an empty haveNext_ together with an
    // input at its end means that the file stopped among the vertices. A refused drawing is not
    // reported again.
    if (!haveNext_ && !finished_ && input_->Status() != Impfile::kOk) {
        cut_ = true;  // no SEQEND before the end of the file
        return;
    }
    // Bits 8, 16 and 64 mark 3D polylines, meshes and polyface meshes. Their vertices are in world
    // coordinates with a z each, whereas a 2D polyline lies in the extrusion's frame at the
    // header's elevation.
    const bool world = (flags & (8 | 16 | 64)) != 0;
    Transform3d m = world ? Transform3d() : ArbitraryAxisMatrix(a.extrusion);
    if (!world)
        for (Vertex& x : v) x.p.SetZ(elevation);
    if (flags & 64) {
        // Polyface meshes: their faces are not read.
        if (!cut_)
            Warn("POLYLINE on line " + std::to_string(entityLine_) +
                 " is a polyface mesh; its faces are not read and it is left out");
        return;
    }
    if (flags & 16) {
        // A mesh of M rows of N vertices: lines along rows and columns.
        if (mCount <= 0 || nCount <= 0 || static_cast<std::size_t>(mCount * nCount) > v.size()) return;
        // Vertices are stored row after row: with nCount = 4, at(2, 1) is v[9]. Bit 32 joins the
        // last vertex of a row to its first, bit 1 the last row to the first. An open mesh of 3 by
        // 4 gives 9 lines along the rows and 8 along the columns.
        auto at = [&](long i, long j) { return v[static_cast<std::size_t>(i * nCount + j)].p; };
        for (long i = 0; i < mCount; ++i)
            for (long j = 0; j < nCount; ++j) {
                if (j + 1 < nCount || (flags & 32)) EmitLine(a, nullptr, at(i, j), at(i, (j + 1) % nCount));
                if (i + 1 < mCount || (flags & 1)) EmitLine(a, nullptr, at(i, j), at((i + 1) % mCount, j));
            }
        return;
    }
    const std::size_t n = v.size();
    if (n < 2) return;
    const std::size_t segments = (flags & 1) ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const Vertex& p0 = v[i];
        const Vertex& p1 = v[(i + 1) % n];
        const int mode = segments == 1 ? CHAIN_SINGLE
                                       : (i == 0 ? CHAIN_FIRST : (i + 1 == segments ? CHAIN_LAST : CHAIN_INTERIOR));
        // A bulge has a meaning only in the plane of a 2D polyline, so one with world coordinates
        // is drawn straight.
        if (std::fabs(p0.bulge) <= kLengthTolerance || world) {
            EmitLine(a, &m, m.TransformPoint(p0.p), m.TransformPoint(p1.p), mode);
        } else {
            EmitBulge(a, &m, p0.p, p1.p, p0.bulge, p0.p.z(), mode);
        }
    }
    target_->EndChain();
}

// Works in stages: the pairs are collected, fit points are turned into control points if there are
// no others, knots and weights are checked, the curve is cut into chords, and these are emitted as
// one chain. A spline whose numbers do not fit together leaves without drawing.
void ImpDxf::ReadSpline() {
    Attr a;
    std::vector<double> knots, weights;
    std::vector<Point3d> control, fit;
    dxfformat::FitPoint tangents[2] = {{0, 0, 0}, {0, 0, 0}};
    bool haveTangent[2] = {false, false};
    Pairs(a, [&](const Pair& p) {
        const int c = p.code;
        if ((c >= 12 && c <= 13) || (c >= 22 && c <= 23) || (c >= 32 && c <= 33)) {
            // Groups 12, 22 and 32 are the start tangent and 13, 23 and 33 the end one: group 23
            // gives which = 1 and the index 1, the y of the end tangent.
            const int which = c % 10 - 2;
            tangents[which][static_cast<std::size_t>(c / 10 - 1)] = Real(p);
            haveTangent[which] = true;
        }
        if (c == 40) knots.push_back(Real(p));
        if (c == 41) weights.push_back(Real(p));
        if (c == 10) control.emplace_back(Real(p), 0, 0);
        if (c == 20 && !control.empty()) control.back().SetY(Real(p));
        if (c == 30 && !control.empty()) control.back().SetZ(Real(p));
        if (c == 11) fit.emplace_back(Real(p), 0, 0);
        if (c == 21 && !fit.empty()) fit.back().SetY(Real(p));
        if (c == 31 && !fit.empty()) fit.back().SetZ(Real(p));
    });
    if (!a.visible) return;
    std::vector<Point3d> pts;
    if (control.empty() && fit.size() >= 2) {
        // A spline given by its fit points only: the cubic through them.
        std::vector<dxfformat::FitPoint> through;
        for (const Point3d& f : fit)
            if (through.empty() || Distance3d(f, Point3d(through.back()[0], through.back()[1], through.back()[2])) > 0.0)
                through.push_back({f.x(), f.y(), f.z()});
        // The given tangents are used when both ends have one.
        const bool given = haveTangent[0] && haveTangent[1];
        const dxfformat::FitSpline curve = dxfformat::SplineThroughFitPoints(
            through, given ? &tangents[0] : nullptr, given ? &tangents[1] : nullptr);
        if (curve.control.empty()) {
            // If the file ended inside this entity, Read reports that, and a second warning about
            // its points would mislead.
            if (cut_) return;
            Warn("SPLINE on line " + std::to_string(entityLine_) + " has fit points that make no curve; it is left out");
            return;
        }
        for (const auto& q : curve.control) control.emplace_back(q[0], q[1], q[2]);
        knots = curve.knots;
        weights.clear();
    }
    const int n = static_cast<int>(control.size()), kCount = static_cast<int>(knots.size());
    {
        // The order follows from the counts and not from the degree in the file: 8 knots and 4
        // control points give order 4, a cubic with p = 3. An order of at least 2 also means there
        // are knots, which front and back need.
        const int order = kCount - n;
        if (n < 2 || order < 2 || order > n || knots.front() == knots.back()) return;
        const int p = order - 1;
        // The curve is defined only between these two knots. For 0, 0, 0, 0, 1, 1, 1, 1 with n = 4
        // they are knots[3] = 0 and knots[4] = 1.
        const double lo = knots[static_cast<std::size_t>(p)], hi = knots[static_cast<std::size_t>(n)];
        if (!(hi > lo)) return;
        // Weights that do not match the control points one to one cannot be assigned, so the curve
        // is taken as an unweighted one.
        if (weights.size() != control.size()) weights.assign(control.size(), 1.0);
        // De Boor's algorithm on homogeneous points: weights applied.
        auto eval = [&](double t) {
            // Looks for the knot span holding t, from the first valid one on. It stops at n - 1,
            // so that t = hi is evaluated in the last span and does not run past the control
            // points.
            int span = p;
            while (span < n - 1 && t >= knots[static_cast<std::size_t>(span + 1)]) ++span;
            std::vector<double> x(static_cast<std::size_t>(p + 1)), y(x), z(x), w(x);
            for (int j = 0; j <= p; ++j) {
                const std::size_t i = static_cast<std::size_t>(span - p + j);
                // A weight of 0 or less counts as 1, which keeps the divisor at the end from
                // reaching 0 through the weights.
                const double wi = weights[i] > 0.0 ? weights[i] : 1.0;
                x[static_cast<std::size_t>(j)] = control[i].x() * wi;
                y[static_cast<std::size_t>(j)] = control[i].y() * wi;
                z[static_cast<std::size_t>(j)] = control[i].z() * wi;
                w[static_cast<std::size_t>(j)] = wi;
            }
            for (int r = 1; r <= p; ++r)
                for (int j = p; j >= r; --j) {
                    // The inner loop runs from high j to low because the values are overwritten in
                    // place: x[J] needs x[I] from the round before, which a rising loop would
                    // already have replaced. Equal knots give alpha = 0 in place of a division by
                    // 0.
                    const double k0 = knots[static_cast<std::size_t>(span - p + j)];
                    const double k1 = knots[static_cast<std::size_t>(span + 1 + j - r)];
                    const double alpha = k1 > k0 ? (t - k0) / (k1 - k0) : 0.0;
                    const std::size_t J = static_cast<std::size_t>(j), I = static_cast<std::size_t>(j - 1);
                    x[J] = (1 - alpha) * x[I] + alpha * x[J];
                    y[J] = (1 - alpha) * y[I] + alpha * y[J];
                    z[J] = (1 - alpha) * z[I] + alpha * z[J];
                    w[J] = (1 - alpha) * w[I] + alpha * w[J];
                }
            const std::size_t P = static_cast<std::size_t>(p);
            const double ww = w[P] != 0.0 ? w[P] : 1.0;
            return Point3d(x[P] / ww, y[P] / ww, z[P] / ww);
        };
        // Chords within the tolerance in drawing units, knot span by knot
        // span (each one polynomial piece): a piece is halved until seven
        // points of the curve inside it lie within nine tenths of the
        // tolerance of its chord.
        const double tol = CurveTolerance();
        constexpr std::size_t kMostPoints = 200000;
        auto off = [](const Point3d& q, const Point3d& a, const Point3d& b) {
            const Vector3d ab = b - a, aq = q - a;
            const double l2 = Dot3d(ab, ab);
            // The nearest point is kept on the chord itself by the clamp. A piece that starts and
            // ends at one point has a chord of length 0, and its distance is measured from that
            // point, so a closed loop is still divided.
            const double u = l2 > 0.0 ? std::clamp(Dot3d(aq, ab) / l2, 0.0, 1.0) : 0.0;
            return Distance3d(q, a + ab * u);
        };
        // Appends the end of each accepted piece but not its start, which is already the last
        // point in pts. The limits on depth and points end the halving for a curve that will not
        // come within the tolerance, and the piece is then taken as it is.
        std::function<void(double, const Point3d&, double, const Point3d&, int)> piece =
            [&](double t0, const Point3d& a, double t1, const Point3d& b, int depth) {
                bool within = true;
                for (int j = 1; j < 8 && within; ++j) within = off(eval(t0 + (t1 - t0) * j / 8.0), a, b) < 0.9 * tol;
                if (!within && depth < 40 && pts.size() < kMostPoints) {
                    const double tm = 0.5 * (t0 + t1);
                    const Point3d m = eval(tm);
                    // The first half goes first, both to keep the points in curve order and
                    // because a may refer to an element of pts. An append can move that storage,
                    // so a must not be read once this call has begun to add points.
                    piece(t0, a, tm, m, depth + 1);
                    piece(tm, m, t1, b, depth + 1);
                    return;
                }
                pts.push_back(b);
            };
        pts.push_back(eval(lo));
        double t0 = lo;
        for (int i = p + 1; i <= n; ++i) {
            const double t1 = knots[static_cast<std::size_t>(i)];
            // Repeated knots enclose no piece of the curve. Cutting at every other knot keeps a
            // corner there from falling inside a chord.
            if (!(t1 > t0) || t1 > hi) continue;
            piece(t0, pts.back(), t1, eval(t1), 0);
            t0 = t1;
        }
    }
    const std::size_t segments = pts.size() - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const int mode = segments == 1 ? CHAIN_SINGLE
                                       : (i == 0 ? CHAIN_FIRST : (i + 1 == segments ? CHAIN_LAST : CHAIN_INTERIOR));
        EmitLine(a, nullptr, pts[i], pts[i + 1], mode);
    }
    target_->EndChain();
}

void ImpDxf::ReadBlock() {
    Attr a;
    std::string name;
    double b[3] = {0, 0, 0};
    Pairs(a, [&](const Pair& p) {
        if (p.code == 2) name = Trimmed(p.value);
        if (p.code == 10 || p.code == 20 || p.code == 30) b[(p.code - 10) / 10] = Real(p);
    });
    // The header's layer is the layer of every later entity that names none.
    defaultLayer_ = a.layer;
    if (section_ != 88 || name.empty() || cut_) return;
    layers_->Number(static_cast<std::uint32_t>(a.layer));
    // A block header while another is open drops the open one's further
    // entities. The first definition of a name is the one inserted: a later
    // one is read into a block nobody inserts.
    const std::string key = plat::LowerAscii(name);
    // The first definition of a name makes the entry and is fresh; a repeated one finds it taken
    // and is read into discarded_ so that the first stays untouched.
    const auto [it, fresh] = blocks_.try_emplace(key);
    Block& block = fresh ? it->second : discarded_;
    // Lets FindBlock answer a name by its first 19 characters. If two blocks share them, the one
    // defined first keeps the place.
    if (fresh) byShortName_.try_emplace(key.substr(0, 19), key);
    block.name = name;
    block.base = Point3d(b[0], b[1], b[2]);
    // New lists each time, because discarded_ is used again for every repeated name and would
    // still hold the content of the last one.
    block.geometry = std::make_unique<GeomList>();
    block.drawing = std::make_unique<ImpDrawing>();
    block.inserts.clear();
    // The empty name stands for discarded_; OpenBlock and CurveTolerance both test for it.
    openBlock_ = fresh ? key : std::string();
    blockOpen_ = true;
    target_ = block.geometry.get();
}

// Inside a block the insert is only noted, to be expanded whenever that block is placed. Elsewhere
// it is expanded at once, so the blocks it names have to be read before it.
void ImpDxf::ReadInsert() {
    Attr a;
    Insert ins;
    double at[3] = {0, 0, 0};
    Pairs(a, [&](const Pair& p) {
        switch (p.code) {
            case 2: ins.name = Trimmed(p.value); break;
            case 10: at[0] = Real(p); break;
            case 20: at[1] = Real(p); break;
            case 30: at[2] = Real(p); break;
            case 41: ins.scale.SetX(Real(p)); break;
            case 42: ins.scale.SetY(Real(p)); break;
            case 43: ins.scale.SetZ(Real(p)); break;
            case 44: ins.columnSpacing = Real(p); break;
            case 45: ins.rowSpacing = Real(p); break;
            case 50: ins.rotation = Real(p) / kDegrees; break;
            // A missing, zero or negative count gives one column and not an empty array, and the
            // upper limit keeps the value within an int.
            case 70: ins.columns = static_cast<int>(std::clamp<long>(Int(p), 1, 1000000)); break;
            case 71: ins.rows = static_cast<int>(std::clamp<long>(Int(p), 1, 1000000)); break;
            default: break;
        }
    });
    ins.at = Point3d(at[0], at[1], at[2]);
    ins.extrusion = a.extrusion;
    // Tested here and not in Step, because an insert noted in a block or already expanded could
    // not be taken back there by deleting records from the end of the list.
    if (!badNumber_.empty()) {
        Warn(badNumber_ + "; that INSERT is left out");
        badNumber_.clear();
        return;
    }
    // Cells of spacing 0 lie on one another: one copy, not a stack of
    // coincident ones a cutting program would cut again and again.
    if (ins.columnSpacing == 0.0) ins.columns = 1;
    if (ins.rowSpacing == 0.0) ins.rows = 1;
    if (!a.visible || cut_) return;
    layers_->Number(static_cast<std::uint32_t>(a.layer));
    if (section_ == 88) {
        if (blockOpen_) OpenBlock().inserts.push_back(ins);
        return;
    }
    // The cost is estimated before anything is expanded, so that nested arrays past the budget are
    // refused without first being built in memory.
    if (!WithinBudget(ins)) return;
    std::vector<std::string> expanding;
    Placed placed = Instance(ins, 0, expanding, tolerance_);
    if (AppendListed(placed, *target_) > 0) ++instances_;
    if (placed.drawing)
        MergeDrawing(*placed.drawing, *drawing_, nullptr,
                     [](GeomList& from, GeomList& to) { from.CopyInto(to, 0, nullptr, 1.0); });
}

// Names are matched in lower case, in full first and then by their first 19 characters. A longer
// name that agrees with a block only that far still finds it. Null if neither does.
const ImpDxf::Block* ImpDxf::FindBlock(const std::string& name) const {
    const std::string key = plat::LowerAscii(name);
    auto it = blocks_.find(key);
    if (it == blocks_.end()) {
        const auto shortName = byShortName_.find(key.substr(0, 19));
        if (shortName == byShortName_.end()) return nullptr;
        it = blocks_.find(shortName->second);
    }
    return it == blocks_.end() ? nullptr : &it->second;
}

// A parent's records and those of its nested parts form one run, and the nested parts list
// themselves first. If the list holds 10 records, the block adds 4 and one nested insert 3, the
// inner instance is listed as 15 to 17 and the outer as 11 to 17.
int ImpDxf::AppendListed(Placed& placed, GeomList& to) {
    const int start = to.GetCount() + 1;
    if (placed.geometry && placed.geometry->GetCount() > 0) placed.geometry->CopyInto(to, 0, nullptr, 1.0);
    for (Placed& inner : placed.nested) AppendListed(inner, to);
    const int count = to.GetCount() - start + 1;
    if (count > 0) ListInstance(placed.name, &to, start, count);
    return count;
}

// Meant for use while blockOpen_ is set; the empty name leads to the discarded definition.
ImpDxf::Block& ImpDxf::OpenBlock() { return openBlock_.empty() ? discarded_ : blocks_[openBlock_]; }

ImpDrawing* ImpDxf::TargetDrawing() {
    if (section_ == 88 && blockOpen_) return OpenBlock().drawing.get();
    return drawing_.get();
}

void ImpDxf::ListInstance(const std::string& name, GeomList* list, int start, int count) {
    // The number is the count of instances listed so far, which keeps the labels of repeated
    // inserts apart: the first insert of "Wheel" is "Wheel:0", the next one "Wheel:1".
    const std::string label = name.substr(0, 15) + ":" + std::to_string(instanceList_->Count());
    instanceList_->Append(ImpBlock(label, list, start, count, 1));
}

// Moves annotation through the chain and leaves it to place to copy the geometry, because that
// goes through a scaled copy in an array and a plain one elsewhere. Both counts are taken before
// anything is added. If the destination held 3 notes and 20 records, a reference to geometry 1 and
// note 1 becomes 21 and 4.
template <class F>
void ImpDxf::MergeDrawing(ImpDrawing& from, ImpDrawing& to, const Transform3d* chain, F&& place) {
    const std::uint32_t notes0 = static_cast<std::uint32_t>(to.Notes().Count());
    const std::uint32_t geometry0 = to.Geometry() ? static_cast<std::uint32_t>(to.Geometry()->GetCount()) : 0;
    from.CopyTransformed(to, chain, 1.0);
    if (from.Geometry() && from.Geometry()->GetCount() > 0) place(*from.Geometry(), *to.CreateGeometry());
    // The copy keeps the order of the stand-alone notes and of the geometry,
    // so each reference moves by what the destination held before.
    for (int i = 1; i <= from.DimensionRefs().Count(); ++i) {
        ImpXDRef r = *from.DimensionRefs().At(i);
        r.Glist_beg += geometry0;
        r.Text_beg += notes0;
        to.DimensionRefs().Add(r);
    }
}

// Records where a dimension ends up by counting before and after each copy: with 5 records before
// and 4 added, the run starts at 6 and has length 4.
void ImpDxf::AddDimension(Placed& dim, ImpDrawing& to) {
    ImpXDRef ref;
    GeomList* g = to.CreateGeometry();
    ref.Glist_beg = static_cast<std::uint32_t>(g->GetCount() + 1);
    if (dim.geometry && dim.geometry->GetCount() > 0) dim.geometry->CopyInto(*g, 0, nullptr, 1.0);
    // Taken before the notes are merged, because that merge may append geometry of nested
    // dimensions to the same list, which would lengthen this run.
    ref.Glist_num = static_cast<std::uint32_t>(g->GetCount() + 1) - ref.Glist_beg;
    ref.Text_beg = static_cast<std::uint32_t>(to.Notes().Count() + 1);
    if (dim.drawing) MergeDrawing(*dim.drawing, to, nullptr, [](GeomList& from, GeomList& into) {
            from.CopyInto(into, 0, nullptr, 1.0);
        });
    ref.Text_num = static_cast<std::uint32_t>(to.Notes().Count() + 1) - ref.Text_beg;
    to.DimensionRefs().Add(ref);
}

// Expands a block into lists in the coordinates of whatever holds the insert. It first gathers the
// content in the block's own coordinates, calling itself for nested inserts, and then places all
// of it once per array cell. An empty result stands for an unknown block, one that contains
// itself, a nest too deep or nothing to draw.
ImpDxf::Placed ImpDxf::Instance(const Insert& ins, int depth, std::vector<std::string>& expanding, double tolerance) {
    constexpr long kMaxRecords = 10000000;
    Placed out;
    if (ins.type == 1) {
        // A dimension inside a block: its content in the block's coordinates,
        // kept as the block's dimension.
        Placed dim = DimensionContent(ins, depth, expanding, tolerance);
        if (!dim.geometry && !dim.drawing) return out;
        out.drawing = std::make_unique<ImpDrawing>();
        AddDimension(dim, *out.drawing);
        return out;
    }
    const Block* found = FindBlock(ins.name);
    if (found == nullptr) return out;
    if (depth >= 32) {
        // What lies below is left out, and the drawing says so once.
        if (!tooDeep_)
            Warn("block \"" + found->name.substr(0, 255) +
                 "\" is nested deeper than 32 blocks, the most a drawing may nest; it and what it holds are left out");
        tooDeep_ = true;
        return out;
    }
    const Block& block = *found;
    const std::string& name = block.name;
    // expanding holds the blocks now open above this one. A block found among them contains
    // itself, and following it would not end.
    if (std::find(expanding.begin(), expanding.end(), name) != expanding.end()) return out;
    // A zero component flattens the insert along its axis (LibreCAD writes
    // a z scale of 0 for its 2-D inserts); all three zero leave nothing.
    const Vector3d& S = ins.scale;
    if (S.x() == 0.0 && S.y() == 0.0 && S.z() == 0.0) return out;
    out.name = name;
    // Nested inserts are scaled up by this one afterwards: they are chorded
    // finer by the largest of its scales, so that the drawing keeps the
    // tolerance along the axis stretched most.
    const double most = std::max({std::fabs(S.x()), std::fabs(S.y()), std::fabs(S.z())});
    // With a scale of 10 and a tolerance of 0.01 the nested parts are chorded to 0.001. A scale of
    // 0.5 lets them be coarser, at 0.02. Below 0.001 the division is left out, as it would make
    // the tolerance huge.
    const double nestedTolerance = most >= 0.001 ? tolerance / most : tolerance;
    // The block's content in its own coordinates: its own geometry, each
    // nested insert apart, and the notes of all of them; an array repeats
    // all of it in every cell.
    ImpDrawing notes;
    if (block.drawing) MergeDrawing(*block.drawing, notes, nullptr, [](GeomList& from, GeomList& to) {
            from.CopyInto(to, 0, nullptr, 1.0);
        });
    std::vector<Placed> nested;
    double nestedRecords = 0.0;
    expanding.push_back(name);
    for (const Insert& inner : block.inserts) {
        Placed sub = Instance(inner, depth + 1, expanding, nestedTolerance);
        if (sub.drawing) MergeDrawing(*sub.drawing, notes, nullptr, [](GeomList& from, GeomList& to) {
                from.CopyInto(to, 0, nullptr, 1.0);
            });
        // The notes have been merged and would otherwise be held twice while the remaining inserts
        // are expanded.
        sub.drawing.reset();
        if (sub.geometry) {
            nestedRecords += Records(sub.geometry.get(), sub.nested);
            nested.push_back(std::move(sub));
        }
        // Leaving early loses nothing: with at least one cell the record test below then fails and
        // the insert is dropped as a whole.
        if (nestedRecords > kMaxRecords) break;
    }
    expanding.pop_back();
    const long cells = static_cast<long>(ins.columns) * ins.rows;
    const int own = block.geometry->GetCount();
    const bool hasNotes = notes.HasData() || (notes.Geometry() && notes.Geometry()->GetCount() > 0);
    const double content = own + nestedRecords;
    if (content == 0 && !hasNotes) return out;
    const double records = (content + (notes.Geometry() ? notes.Geometry()->GetCount() : 0) + notes.Notes().Count()) *
                           static_cast<double>(cells);
    if (records > kMaxRecords) {
        ImpError("ImpDxf", 3).Report(0);
        return out;
    }
    // Per point: the base subtracted, scaled, the array cell added (along
    // the block's axes, after the scaling, so that a zero scale leaves the
    // cells apart), rotated, moved to the insertion point, then the
    // extrusion's frame.
    const double c = std::cos(ins.rotation), s = std::sin(ins.rotation);
    // With base (1, 0), scale 2, a cell at 10, a rotation of 90 degrees and insertion at (100, 0),
    // the point (3, 0) goes to (2, 0), (4, 0), (14, 0), (0, 14) and finally (100, 14). The
    // matrices are multiplied so that the rightmost acts first.
    const MatrixT local(c, -s, 0, s, c, 0, 0, 0, 1, ins.at.x(), ins.at.y(), ins.at.z());
    const MatrixT ext = ArbitraryAxisMatrix(ins.extrusion).Matrix();
    const MatrixT scaling(S.x(), 0, 0, 0, S.y(), 0, 0, 0, S.z(), 0, 0, 0);
    Transform3d shift(1, 0, 0, 0, 1, 0, 0, 0, 1, -block.base.x(), -block.base.y(), -block.base.z(), 0);
    auto placeAt = [&](GeomList& from, GeomList& to, double dx, double dy) {
        const MatrixT cell(1, 0, 0, 0, 1, 0, 0, 0, 1, dx, dy, 0);
        Transform3d place(ext * local * cell, 0);
        // The base shift is attached to the source for the length of the copy. It has to be taken
        // off again because shift is a local variable and the source may be the block's own list,
        // which later inserts read.
        from.SetChain(&shift);
        from.CopyIntoScaled(to, 0, tolerance, S.x(), S.y(), S.z(), &place);
        from.SetChain(nullptr);
    };
    // A nested insert moved into this one's parent, its own nested parts
    // with it.
    auto placeNested = [&](auto& self, Placed& from, double dx, double dy) -> Placed {
        Placed to;
        to.name = from.name;
        to.geometry = std::make_unique<GeomList>();
        if (from.geometry->GetCount() > 0) placeAt(*from.geometry, *to.geometry, dx, dy);
        for (Placed& inner : from.nested) to.nested.push_back(self(self, inner, dx, dy));
        return to;
    };
    // Made even if the block has no geometry of its own: the caller takes nested parts along only
    // from a result that has a list.
    out.geometry = std::make_unique<GeomList>();
    if (hasNotes) out.drawing = std::make_unique<ImpDrawing>();
    for (int r = 0; r < ins.rows; ++r)
        for (int col = 0; col < ins.columns; ++col) {
            const double dx = col * ins.columnSpacing, dy = r * ins.rowSpacing;
            if (own > 0) placeAt(*block.geometry, *out.geometry, dx, dy);
            for (Placed& inner : nested) out.nested.push_back(placeNested(placeNested, inner, dx, dy));
            if (hasNotes) {
                const MatrixT cell(1, 0, 0, 0, 1, 0, 0, 0, 1, dx, dy, 0);
                // The notes take the whole path as one matrix, scaling and base shift included,
                // because CopyTransformed accepts a single chain. The geometry that goes with them
                // uses placeAt, which brings in the same shift and scaling itself.
                const Transform3d chain(ext * local * cell * scaling * shift.Matrix(), 0);
                MergeDrawing(notes, *out.drawing, &chain, [&](GeomList& from, GeomList& to) { placeAt(from, to, dx, dy); });
            }
        }
    return out;
}

// Estimates how many records placing a block once would give, without building them. A block of
// 100 records inserted as a 10 by 10 array costs 100 * (8 + 100) = 10800. A double is used because
// nested arrays multiply past the range of an integer.
double ImpDxf::Expansion(const Block& block, int depth, std::vector<const Block*>& chain, bool& cut) {
    // The same limits as in Instance: what is not expanded there costs nothing here. cut tells the
    // caller that the sum depends on the path by which the block was reached.
    if (depth >= 32 || std::find(chain.begin(), chain.end(), &block) != chain.end()) {
        cut = true;
        return 0.0;
    }
    if (const auto it = expansion_.find(&block); it != expansion_.end()) return it->second;
    double n = block.geometry ? block.geometry->GetCount() : 0;
    if (block.drawing) {
        n += block.drawing->Notes().Count();
        if (block.drawing->Geometry()) n += block.drawing->Geometry()->GetCount();
    }
    bool cutHere = false;
    chain.push_back(&block);
    for (const Insert& inner : block.inserts) {
        const Block* b = FindBlock(inner.name);
        if (b == nullptr) continue;
        const double cells = inner.type == 1 ? 1.0 : static_cast<double>(inner.columns) * inner.rows;
        n += cells * (kPlacementRecords + Expansion(*b, depth + 1, chain, cutHere));
        if (n > kDrawingRecords) break;  // past the budget: how far past does not matter
    }
    chain.pop_back();
    // The inner calls return first, so the name kept is that of the innermost block that goes past
    // the budget, and the message can point to it.
    if (n > kDrawingRecords && overBudget_.empty()) overBudget_ = block.name;
    // A sum shortened by a loop or by the depth limit holds only for this path and is not stored;
    // reached another way, the block may cost more.
    if (cutHere) cut = true;
    else expansion_.emplace(&block, n);
    return n;
}

// budgetUsed_ adds up over all inserts and dimensions of the drawing, so call this once for each,
// before it is expanded. False means that the drawing has been refused and its lists emptied. An
// unknown block costs nothing, as nothing is placed for it.
bool ImpDxf::WithinBudget(const Insert& ins) {
    const Block* b = FindBlock(ins.name);
    if (b == nullptr) return true;
    std::vector<const Block*> chain;
    bool cut = false;
    const double cells = ins.type == 1 ? 1.0 : static_cast<double>(ins.columns) * ins.rows;
    budgetUsed_ += cells * (kPlacementRecords + Expansion(*b, 0, chain, cut));
    if (budgetUsed_ <= kDrawingRecords) return true;
    const std::string& name = overBudget_.empty() ? b->name : overBudget_;
    Refuse("block \"" + name.substr(0, 255) + "\" expands to more than " + std::to_string(static_cast<long>(kDrawingRecords)) +
           " records, the most one drawing may hold (its nested inserts and arrays counted)");
    return false;
}

// Counts a placement with all its nested parts, which Instance holds apart until they are merged.
double ImpDxf::Records(const GeomList* geometry, const std::vector<Placed>& nested) {
    double n = geometry ? geometry->GetCount() : 0;
    for (const Placed& inner : nested) n += Records(inner.geometry.get(), inner.nested);
    return n;
}

// The same walk as AppendListed but without entries in the instance list, for content that belongs
// to a dimension.
void ImpDxf::AppendAll(Placed& placed, GeomList& to) {
    if (placed.geometry && placed.geometry->GetCount() > 0) placed.geometry->CopyInto(to, 0, nullptr, 1.0);
    for (Placed& inner : placed.nested) AppendAll(inner, to);
}

ImpDxf::Placed ImpDxf::DimensionContent(const Insert& dim, int depth, std::vector<std::string>& expanding,
                                        double tolerance) {
    // The "*D" block holds the dimension in drawing coordinates already, so
    // it is placed at the origin with its base ignored, only its extrusion
    // applied.
    Insert as = dim;
    // Instance sends type 1 back to this method, so without the change to 0 the two would call
    // each other without end.
    as.type = 0;
    as.at = Point3d();
    as.rotation = 0.0;
    as.scale = Vector3d(1, 1, 1);
    as.columns = as.rows = 1;
    const Block* block = FindBlock(dim.name);
    if (block == nullptr) return {};
    const Point3d base = block->base;
    as.at = base;  // cancels the base the expansion subtracts
    // Its nested inserts are part of the dimension, not instances of their own.
    Placed placed = Instance(as, depth, expanding, tolerance);
    if (!placed.nested.empty()) {
        if (!placed.geometry) placed.geometry = std::make_unique<GeomList>();
        // Nested parts are moved into the one list, since AddDimension copies only the geometry
        // and the drawing of a placement.
        for (Placed& inner : placed.nested) AppendAll(inner, *placed.geometry);
        placed.nested.clear();
    }
    return placed;
}

void ImpDxf::ReadDimension() {
    Attr a;
    Insert dim;
    dim.type = 1;
    double at[3] = {0, 0, 0};
    Pairs(a, [&](const Pair& p) {
        switch (p.code) {
            case 2: dim.name = Trimmed(p.value); break;
            case 10: at[0] = Real(p); break;
            case 20: at[1] = Real(p); break;
            case 30: at[2] = Real(p); break;
            default: break;
        }
    });
    dim.at = Point3d(at[0], at[1], at[2]);
    dim.extrusion = a.extrusion;
    if (!a.visible || cut_) return;
    layers_->Number(static_cast<std::uint32_t>(a.layer));
    // In a block the dimension is kept among the inserts with type 1, by which Instance later
    // knows to treat it as a dimension.
    if (section_ == 88) {
        if (blockOpen_) OpenBlock().inserts.push_back(dim);
        return;
    }
    if (!WithinBudget(dim)) return;
    std::vector<std::string> expanding;
    Placed placed = DimensionContent(dim, 0, expanding, tolerance_);
    if (!placed.geometry && !placed.drawing) return;
    // The list is made here if it does not exist yet, so that the start can be counted before
    // AddDimension fills it.
    const int start = drawing_->CreateGeometry()->GetCount() + 1;
    AddDimension(placed, *drawing_);
    const int count = drawing_->Geometry()->GetCount() - start + 1;
    if (count > 0) ListInstance(dim.name, drawing_->Geometry(), start, count);
}

void ImpDxf::ReadText() {
    Attr a;
    std::string text;
    double at[3] = {0, 0, 0};
    double height = 1.0, widthFactor = 1.0, rotation = 0.0;
    Pairs(a, [&](const Pair& p) {
        switch (p.code) {
            // Not trimmed: blanks at the ends are part of the text and count in its length.
            case 1: text = p.value; break;
            case 10: at[0] = Real(p); break;
            case 20: at[1] = Real(p); break;
            case 30: at[2] = Real(p); break;
            case 40: height = Real(p); break;
            case 41: widthFactor = Real(p); break;
            case 50: rotation = Real(p) / kDegrees; break;
            default: break;
        }
    });
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (!a.visible || text.empty() || cut_) return;
    // A text inside a block goes to that block's drawing and is then copied with each insert;
    // others go to the drawing itself.
    ImpDrawing* target = TargetDrawing();
    if (target == nullptr) return;
    layers_->Number(static_cast<std::uint32_t>(a.layer));
    const Transform3d m = ArbitraryAxisMatrix(a.extrusion);
    // The width is estimated from the number of bytes, as no font is looked at: 5 characters of
    // height 2 and width factor 0.8 give a length of 8.
    const double length = static_cast<double>(text.size()) * height * widthFactor;
    DimFrame note = DimFrame::Build(Point3d(at[0], at[1], at[2]), length, height, rotation, 0, 0, 1, 1.0, &m,
                                    a.layer);
    // Marks the note as one of its own and not part of a dimension or label, which is what tells
    // it apart once it is in the shared note list.
    note.SetStandAlone(1);
    note.SetText(text);
    ImpINlst::AppendNotes(NoteList{note}, *target);
}

// Draws two parallel lines: one through the vertices and one through points set off from them
// along the miter directions.
void ImpDxf::ReadMline() {
    Attr a;
    double scale = 1.0;
    long flags = 0;
    std::vector<Point3d> vertices, miters;
    Point3d v, m;
    Pairs(a, [&](const Pair& p) {
        switch (p.code) {
            case 11: v.SetX(Real(p)); break;
            case 21: v.SetY(Real(p)); break;
            case 31: v.SetZ(Real(p)); break;
            case 13: m.SetX(Real(p)); break;
            case 23: m.SetY(Real(p)); break;
            case 33:
                // The vertex is complete with its miter direction.
                m.SetZ(Real(p));
                // v and m are filled group by group and stored once the z of the miter has
                // arrived. Both lists grow together, so equal indexes belong to the same vertex.
                vertices.push_back(v);
                miters.push_back(m);
                break;
            case 40: scale = Real(p); break;
            case 71: flags = Int(p); break;
            default: break;
        }
    });
    if (!a.visible || vertices.empty()) return;
    const double k = std::sqrt(3.0 * scale * scale);
    std::vector<Point3d> offsets;
    for (std::size_t i = 0; i < vertices.size(); ++i)
        offsets.push_back(vertices[i] - Vector3d(miters[i].x(), miters[i].y(), miters[i].z()) * k);
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        EmitLine(a, nullptr, vertices[i - 1], vertices[i]);
        EmitLine(a, nullptr, offsets[i - 1], offsets[i]);
    }
    // Both lines are closed by joining their last points to the first ones.
    if (flags == 3 && vertices.size() > 1) {
        EmitLine(a, nullptr, vertices.front(), vertices.back());
        EmitLine(a, nullptr, offsets.front(), offsets.back());
    }
}

}  // namespace imp
