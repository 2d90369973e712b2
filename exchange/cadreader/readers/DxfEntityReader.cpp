/*
 * Reads one DXF entity as pairs of group code and value and sends its shape to the place it
 * belongs. Read picks the method for the kind; that method collects values up to code 0, Check
 * decides whether the entity is kept and in which style, and the section being read decides the
 * destination. Inside a block definition the shape becomes elements of the block's list. At the
 * top, flat shapes go to the pattern store and tilted arcs and circles to the geometry list.
 * Splines and partial ellipses are broken into chords.
 */
#include "exchange/cadreader/readers/DxfEntityReader.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "exchange/cadreader/CadReader.h"
#include "exchange/cadreader/curves/detail/CurveChain.h"
#include "exchange/cadreader/geometry/PatternRecogniser.h"
#include "exchange/cadreader/readers/BuildExtrusionTransform.h"
#include "exchange/cadreader/readers/LevelMap.h"
#include "exchange/floatgeom/Tolerances.h"
#include "lib/dxfformat/DxfFormat.h"
#include "lib/dxfformat/DxfSplineFit.h"

namespace cadreader {

using floatgeom::GeomList;
using floatgeom::Point3d;
using floatgeom::Vector3d;
using namespace pattern_space;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegrees = 57.29578;
// The cap keeps a tiny tolerance or a huge ellipse from producing chords without limit.
constexpr int kMaxEllipseSegments = 10000;
// Orders beyond this are refused: evaluation costs grow with its square.
constexpr int kMaxSplineOrder = 32;

bool PrefixNoCase(std::string_view s, const char* prefix) {
    // The length is compared first because a string_view need not be terminated and strncasecmp
    // could read past its end.
    const std::size_t n = std::strlen(prefix);
    return s.size() >= n && strncasecmp(s.data(), prefix, n) == 0;
}

bool SameNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// A null frame stands for the identity, so callers need not test for it.
Point3d Map(const DxfEntityReader::Frame* f, const Point3d& p) { return f ? f->TransformPoint(p) : p; }

}  // namespace

// The values that the entity kinds have in common, filled by ReadCommon while the groups arrive
// and completed by Check, which sets the style. A normal of 0, 0, 0 means that no extrusion was
// given; arcs and polylines preset nz to 1 instead. The readers replace layer and thickness with
// their defaults before the first group.
struct DxfEntityReader::Common {
    std::string lineType;
    int lineTypeMode = 1;  // 1 by layer, 0 by block, 2 named
    std::string layerName;
    bool haveLayer = false;
    int32_t layer = 1;
    float thickness = 0;
    bool model = true;
    float nx = 0, ny = 0, nz = 0;
    int style = 1;
};

void DxfReadState::SetSelection(std::vector<std::string> sel, std::vector<std::string> unsel) {
    selected = std::move(sel);
    unselected = std::move(unsel);
    // The sets are built from the members, because the parameters have been moved from and can no
    // longer be relied on for the names.
    selectedSet = {selected.begin(), selected.end()};
    unselectedSet = {unselected.begin(), unselected.end()};
    // The entry "Other..." is not a line type; it turns on the second rule in TestLineType.
    otherSelected = selectedSet.count("Other...") != 0;
}

// The defaults are copied from the state, and line_ keeps the position at construction, so that
// Warn names that line and not the one reading has reached.
DxfEntityReader::DxfEntityReader(DxfGroupReader& groups, DxfReadState& state, ImpStores& stores, int mode)
    : groups_(groups), state_(state), stores_(stores), mode_(mode), layer_(state.defaultLayer),
      style_(state.defaultStyle), thickness_(state.defaultThickness), line_(groups.Line()) {}

void DxfEntityReader::Warn(const std::string& what) const {
    // An entity the end of the file cut short is incomplete, not wrong.
    if (groups_.AtEnd()) return;
    static constexpr struct {
        int kind;
        const char* name;
    } kNames[] = {{kDxfLine, "LINE"},     {kDxfArc, "ARC"},         {kDxfCircle, "CIRCLE"},
                  {kDxfEllipse, "ELLIPSE"}, {kDxfSpline, "SPLINE"},   {kDxfPolyline, "POLYLINE"},
                  {kDxfLwPolyline, "LWPOLYLINE"}};
    // Kinds missing from the table are reported as a plain "entity".
    const char* name = "entity";
    for (const auto& k : kNames)
        if (k.kind == kind_) name = k.name;
    std::fprintf(stderr, "CadReader: %s: %s on line %ld %s\n", groups_.Path().c_str(), name, line_, what.c_str());
}

DxfEntityReader::~DxfEntityReader() {
    state_.defaultLayer = layer_;
    state_.defaultStyle = style_;
    state_.defaultThickness = thickness_;
}

bool DxfEntityReader::ReadCommon(int code, Common& c, bool thickness) {
    // True means that the value has been consumed. On false it is still unread and the caller has
    // to skip it, or the next code would be taken from a value.
    switch (code) {
        case 6: {
            c.lineType = std::string(groups_.ReadValue());
            // Only the beginning is compared, without regard to case, so BYLAYER counts as mode 1
            // too.
            c.lineTypeMode = PrefixNoCase(c.lineType, "ByLayer") ? 1 : PrefixNoCase(c.lineType, "ByBlock") ? 0 : 2;
            return true;
        }
        case 8:
            c.layerName = std::string(groups_.ReadValue());
            c.haveLayer = true;
            c.layer = state_.layers.LayerIndex(c.layerName.c_str());
            return true;
        case 39:
            // ReadPoint passes false here; the value is left to the caller's SkipValue and the
            // default thickness stays.
            if (!thickness) return false;
            c.thickness = groups_.ReadReal();
            return true;
        case 67:
            // A 1 in group 67 puts the entity in paper space. It is still read to its end, so that
            // the next one is found, but not drawn.
            if (groups_.ReadInteger() == 1) c.model = false;
            return true;
        case 210: c.nx = groups_.ReadReal(); return true;
        case 220: c.ny = groups_.ReadReal(); return true;
        case 230: c.nz = groups_.ReadReal(); return true;
        default:
            return false;
    }
}

int DxfEntityReader::TestLineType(const std::string& name) const {
    // The result 2 is the style of a selected type, and 0 means not selected. With "HIDDEN" and
    // "Other..." selected and "CENTER" unselected, HIDDEN and PHANTOM give 2, while CENTER and
    // Continuous give 0. The sets are matched with case, Continuous without.
    if (state_.selectedSet.count(name)) return 2;
    if (state_.otherSelected && !state_.unselectedSet.count(name) && !SameNoCase(name, "Continuous")) return 2;
    return 0;
}

// Decides whether the entity is kept and sets its style. It needs the complete entity, since the
// layer, the line type or an unreadable number can turn up in a late group.
bool DxfEntityReader::Check(Common& c) {
    // An entity cut short by a failed input (a number out of range) is
    // refused with the input; one holding a number it cannot read right
    // (a decimal comma) is left out, and its reader says so.
    if (groups_.Failed() || !groups_.BadNumber().empty()) return false;
    const char* layer = c.layerName.c_str();
    if (!g_layList.IsLayerVisible(layer)) return false;
    const bool inventor = bInventor != 0;
    if (inventor && (SameNoCase(c.layerName, "IV_TANGENT") || SameNoCase(c.layerName, "IV_ARC_CENTERS") ||
                     SameNoCase(c.layerName, "IV_TOOL_CENTER")))
        return false;
    // The default style holds unless one of the tests below changes it to 2.
    c.style = style_;
    auto testLayer = [&]() {
        // A layer the list does not know leaves the style as it is.
        if (const ImpXLay* l = g_layList.GetLayByName(layer))
            if (TestLineType(l->GetLType()) == 2) c.style = 2;
    };
    switch (c.lineTypeMode) {
        case 0:
            // A by-block entity takes the layer's line type only within the BLOCKS section;
            // elsewhere it keeps the default style.
            if (state_.section == DxfReadState::kBlocks) testLayer();
            break;
        case 1:
            testLayer();
            break;
        default:
            // On the two bend layers the style is 2 whatever the line type is called.
            if (inventor && (SameNoCase(c.layerName, "IV_BEND") || SameNoCase(c.layerName, "IV_BEND_DOWN")))
                c.style = 2;
            else if (TestLineType(c.lineType) == 2)
                c.style = 2;
    }
    return true;
}

std::unique_ptr<DxfEntityReader::Frame> DxfEntityReader::FrameOf(const Common& c) const {
    return BuildExtrusionTransform(c.nx, c.ny, c.nz);
}

void DxfEntityReader::Register(int layer) {
    if (stores_.levels) stores_.levels->IndexOf(layer);
}

// ---- emitters

void DxfEntityReader::AddPatternLine(const Frame* frame, const Point3d& a, const Point3d& b, int style) {
    if (!stores_.patterns) return;
    // The points are mapped before z is dropped; the other way round a tilted line would land in
    // the wrong place.
    const Point3d p = Map(frame, a), q = Map(frame, b);
    pattern_line l;
    l.start = ComparablePoint2d(p.x, p.y);
    l.dx = q.x - p.x;
    l.dy = q.y - p.y;
    // Pattern lines know two kinds: 0 for style 1 and 1 for the other styles.
    l.kind = style != 1 ? 1 : 0;
    l.Normalise();
    stores_.patterns->AddLine(l);
}

void DxfEntityReader::AddPatternArc(const Frame* frame, float nx, float ny, float nz, double cx, double cy,
                                    double cz, double radius, double start, double sweep) {
    // Only an arc whose normal lies along z is still circular once z is dropped.
    if (!stores_.patterns || !IsAlongZ(nx, ny, nz)) return;
    const Point3d c = Map(frame, Point3d(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(cz)));
    // An infinite start or a sweep of minus infinity would keep the loops below running for ever.
    if (!std::isfinite(sweep) || !std::isfinite(start)) return;
    while (sweep < 0) sweep += 2 * kPi;
    if (nz < -0.5f) {
        // Seen from below, the arc runs the other way round.
        while (start >= 2 * kPi) start -= 2 * kPi;
        while (start < 0) start += 2 * kPi;
        // A normal pointing down mirrors x, so an angle t becomes pi - t and the old end becomes
        // the new start. A quarter arc from 0 then starts at pi - 0 - pi/2 = pi/2 and ends at pi.
        // For a start beyond pi the constant is a turn larger: from 3 pi/2 it gives 3 pi - 3 pi/2
        // - pi/2 = pi.
        const double k = start <= kPi ? kPi : 3 * kPi;
        start = k - start - sweep;
    }
    pattern_arc a;
    a.centre = ComparablePoint2d(c.x, c.y);
    a.radius = static_cast<float>(radius);
    a.start = static_cast<float>(start);
    a.sweep = static_cast<float>(sweep);
    a.Normalise();
    stores_.patterns->AddArc(a);
}

void DxfEntityReader::AddPatternEllipse(const Frame* frame, float nx, float ny, float nz, const Point3d& centre,
                                        const Point3d& axis, float ratio) {
    if (!stores_.patterns || !IsAlongZ(nx, ny, nz)) return;
    // The axis is a direction, yet it may go through Map like a point, because the frame only
    // rotates.
    const Point3d c = Map(frame, centre), m = Map(frame, axis);
    pattern_ellipse e;
    e.centre = ComparablePoint2d(c.x, c.y);
    // The pattern holds full lengths where the entity gives half ones: an axis of (3, 4) with
    // ratio 0.5 makes axis1 = 10 and axis2 = 5.
    e.axis1 = 2 * std::sqrt(m.x * m.x + m.y * m.y);
    e.axis2 = e.axis1 * ratio;
    e.segments = 60;
    float angle = std::atan2(m.y, m.x);
    // atan2 answers between -pi and pi; the negative half is moved up by a turn.
    if (angle < 0) angle += static_cast<float>(2 * kPi);
    e.angle = angle;
    e.Normalise();
    stores_.patterns->AddEllipse(e);
}

// Adds the line and, when there is a thickness, three more that complete the face it sweeps out.
// In that case none of the four carries the frame.
void DxfEntityReader::AddElementLine(const Frame* frame, GeomList& list, float thickness, int style, int layer,
                                     const Point3d& p1, const Point3d& p2) {
    Register(layer);
    const bool thick = thickness > 1e-6f;
    floatgeom::GeomElem e(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z);
    e.Set(1.0f, style, layer, 1.0f, thick ? nullptr : frame);
    list.AddLine(e, mode_);
    if (!thick) return;
    // The extruded copy: up the frame's z by the thickness.
    auto up = [&](const Point3d& p) {
        if (!frame) return Point3d(p.x, p.y, p.z + thickness);
        const floatgeom::MatrixT& m = frame->Matrix();
        // The frame is a rotation: its inverse is its transpose.
        const Point3d q = p;
        // Multiplying by the matrix's columns takes the point into the frame, where the thickness
        // is simply added to z; TransformPoint then brings it back.
        Point3d local(m.R11 * q.x + m.R21 * q.y + m.R31 * q.z, m.R12 * q.x + m.R22 * q.y + m.R32 * q.z,
                      m.R13 * q.x + m.R23 * q.y + m.R33 * q.z + thickness);
        return frame->TransformPoint(local);
    };
    const Point3d q1 = up(p1), q2 = up(p2);
    // The path goes from p1 up to q1, along to q2 and down to p2; the line already added is the
    // fourth side.
    const Point3d pts[4] = {p1, q1, q2, p2};
    for (int i = 0; i < 3; ++i) {
        floatgeom::GeomElem s(pts[i].x, pts[i].y, pts[i].z, pts[i + 1].x, pts[i + 1].y, pts[i + 1].z);
        s.Set(1.0f, style, layer, 1.0f, nullptr);
        list.AddLine(s, mode_);
    }
}

// Adds the arc and, with a thickness, a second arc above it and the two sides between them. Both
// arcs keep frame coordinates and carry the frame, while the sides are mapped here and carry none.
void DxfEntityReader::AddElementArc(const Frame* frame, GeomList& list, float thickness, int style, int layer,
                                    float cx, float cy, float sx, float sy, float ex, float ey, float z, float sweep) {
    Register(layer);
    floatgeom::GeomArc a(cx, cy, sx, sy, ex, ey, z);
    // The ends alone cannot tell a full turn from a tiny arc, so callers that know the sweep pass
    // it.
    a.SetSweep(sweep);
    a.Set(1.0f, style, layer, 1.0f, frame);
    list.AddArc(a, mode_);
    // The comparison is negated so that a NaN thickness ends here as well.
    if (!(thickness > 1e-6f)) return;
    const Point3d s = Map(frame, Point3d(sx, sy, z)), e = Map(frame, Point3d(ex, ey, z));
    const Point3d s2 = Map(frame, Point3d(sx, sy, z + thickness)), e2 = Map(frame, Point3d(ex, ey, z + thickness));
    floatgeom::GeomElem l1(s.x, s.y, s.z, s2.x, s2.y, s2.z);
    l1.Set(1.0f, style, layer, 1.0f, nullptr);
    list.AddLine(l1, mode_);
    floatgeom::GeomArc top(cx, cy, sx, sy, ex, ey, z + thickness);
    top.SetSweep(sweep);
    top.Set(1.0f, style, layer, 1.0f, frame);
    list.AddArc(top, mode_);
    // This side runs downwards so that the added pieces follow one another: s to s2, s2 to e2, e2
    // to e.
    floatgeom::GeomElem l2(e2.x, e2.y, e2.z, e.x, e.y, e.z);
    l2.Set(1.0f, style, layer, 1.0f, nullptr);
    list.AddLine(l2, mode_);
}

// ---- the kinds

void DxfEntityReader::Read(int kind) {
    // Warn looks up the entity's name by kind_, so it is set before a reader can report something.
    kind_ = kind;
    switch (kind) {
        case kDxfLine: ReadLine(); break;
        case kDxfPoint: ReadPoint(); break;
        case kDxfArc: ReadArc(); break;
        case kDxfCircle: ReadCircle(); break;
        case kDxfEllipse: ReadEllipse(); break;
        case kDxfTrace:
        case kDxfSolid:
        case kDxf3dFace: ReadCorners(kind); break;
        case kDxfPolyline:
        case kDxfPolygon: ReadPolyline(); break;
        case kDxfLwPolyline: ReadLwPolyline(); break;
        case kDxfSpline: ReadSpline(); break;
        case kDxfMline: ReadMline(); break;
        // A kind without a reader consumes nothing; its groups are left to the caller.
        default: break;
    }
}

namespace {

// Where an entity goes: the top (patterns and the top list), the block
// being defined, or nowhere (the BLOCKS section outside a definition).
enum class Dest { kTop, kBlock, kNone };

Dest DestOf(const DxfReadState& s) {
    if (s.section != DxfReadState::kBlocks) return Dest::kTop;
    return s.block ? Dest::kBlock : Dest::kNone;
}

}  // namespace

void DxfEntityReader::ReadLine() {
    Common c;
    c.layer = layer_;
    c.thickness = thickness_;
    float p[6] = {0, 0, 0, 0, 0, 0};
    // Codes and values alternate, so one pass must consume exactly one value, through a read or
    // through SkipValue. Code 0 ends the loop and already belongs to the next entity. The other
    // readers work the same way.
    for (int code = groups_.ReadCode(); code != 0; code = groups_.ReadCode()) {
        switch (code) {
            case 10: p[0] = groups_.ReadReal(); break;
            case 20: p[1] = groups_.ReadReal(); break;
            case 30: p[2] = groups_.ReadReal(); break;
            case 11: p[3] = groups_.ReadReal(); break;
            case 21: p[4] = groups_.ReadReal(); break;
            case 31: p[5] = groups_.ReadReal(); break;
            default:
                if (!ReadCommon(code, c)) groups_.SkipValue();
        }
    }
    // The code 0 that opens the next entity has been taken by the loop. It is recorded before the
    // first early return, so that reading resumes properly after a dropped entity too.
    state_.lastCode = 0;
    if (!Check(c)) return;
    const Dest dest = DestOf(state_);
    if (!c.model || dest == Dest::kNone) return;
    std::unique_ptr<Frame> frame = c.thickness != thickness_ ? FrameOf(c) : nullptr;
    // A short line is a line; only one of no length draws nothing.
    if (p[0] == p[3] && p[1] == p[4] && p[2] == p[5]) {
        Warn("has no length; it is left out");
        return;
    }
    const Point3d a(p[0], p[1], p[2]), b(p[3], p[4], p[5]);
    // Inside a block the line becomes an element of its list; at the top only the pattern store
    // receives it.
    if (dest == Dest::kBlock) {
        AddElementLine(frame.get(), BlockList(), c.thickness, c.style, c.layer, a, b);
    } else {
        Register(c.layer);
        AddPatternLine(frame.get(), a, b, c.style);
    }
}

void DxfEntityReader::ReadPoint() {
    Common c;
    c.layer = layer_;
    c.thickness = thickness_;
    float p[3] = {0, 0, 0};
    for (int code = groups_.ReadCode(); code != 0; code = groups_.ReadCode()) {
        switch (code) {
            case 10: p[0] = groups_.ReadReal(); break;
            case 20: p[1] = groups_.ReadReal(); break;
            case 30: p[2] = groups_.ReadReal(); break;
            default:
                if (!ReadCommon(code, c, false)) groups_.SkipValue();
        }
    }
    state_.lastCode = 0;
    if (!Check(c)) return;
    const std::unique_ptr<Frame> frame = FrameOf(c);
    const Point3d at = Map(frame.get(), Point3d(p[0], p[1], p[2]));
    // This comes before the tests on model space and destination, so a point that is not drawn
    // still sets the base point.
    state_.basePoint[0] = at.x, state_.basePoint[1] = at.y, state_.basePoint[2] = at.z;
    const Dest dest = DestOf(state_);
    if (!c.model || dest == Dest::kNone) return;
    Register(c.layer);
    if (dest == Dest::kBlock) {
        GeomList& list = BlockList();
        // A point is no link in a chain of lines, so an open chain is ended first.
        list.EndChain();
        const std::uint32_t n = list.SetAttributes(c.thickness, c.style, c.layer);
        list.AddPoint(at, 3, 1, n);
    } else if (stores_.patterns) {
        pattern_point q;
        q.point = ComparablePoint2d(p[0], p[1]);
        stores_.patterns->AddPoint(q);
    }
}

void DxfEntityReader::ReadArc() {
    Common c;
    c.layer = layer_;
    c.thickness = thickness_;
    // Without an extrusion group the normal is z, which keeps the arc among the flat ones.
    c.nz = 1;
    double cx = 0, cy = 0, cz = 0, r = 0, a0 = 0, a1 = 0;
    for (int code = groups_.ReadCode(); code != 0; code = groups_.ReadCode()) {
        switch (code) {
            case 10: cx = groups_.ReadDouble(); break;
            case 20: cy = groups_.ReadDouble(); break;
            case 30: cz = groups_.ReadDouble(); break;
            case 40: r = groups_.ReadDouble(); break;
            case 50: a0 = groups_.ReadDouble(); break;
            case 51: a1 = groups_.ReadDouble(); break;
            default:
                if (!ReadCommon(code, c)) groups_.SkipValue();
        }
    }
    state_.lastCode = 0;
    if (!Check(c)) return;
    const std::unique_ptr<Frame> frame = FrameOf(c);
    const Dest dest = DestOf(state_);
    if (!c.model || dest == Dest::kNone) return;
    // Small arcs are arcs; a short arc whose ends nearly meet is no circle:
    // its angles tell.
    if (r == 0) {
        Warn("has radius 0; it is left out");
        return;
    }
    const double degrees = dxfformat::ArcSweepDegrees(a0, a1);
    // 360 / 57.29578 falls just short of 2 pi, so a full turn is set outright and leaves no gap.
    // The minimum bounds smaller sweeps.
    const double sweep = degrees >= 360 ? 2 * kPi : std::min(degrees / kDegrees, 2 * kPi);
    // The end is counted on from the start and may pass 2 pi: a start of 300 degrees and a sweep
    // of 90 give 5.236 + 1.571 = 6.807.
    const double start = a0 / kDegrees, end = start + sweep;
    const double sx = cx + r * std::cos(start), sy = cy + r * std::sin(start);
    const double ex = cx + r * std::cos(end), ey = cy + r * std::sin(end);
    // Patterns hold flat shapes at the top only. Arcs in a block and tilted arcs stay real arcs,
    // which carry their frame.
    if (dest == Dest::kBlock || !IsAlongZ(c.nx, c.ny, c.nz)) {
        // An arc whose ends meet (0 to 360 degrees) is a full arc.
        GeomList* list = dest == Dest::kBlock ? &BlockList() : stores_.list;
        // A tilted arc at the top is dropped when there is no geometry list to take it.
        if (!list) return;
        AddElementArc(frame.get(), *list, c.thickness, c.style, c.layer, static_cast<float>(cx),
                      static_cast<float>(cy), static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(ex),
                      static_cast<float>(ey), static_cast<float>(cz), static_cast<float>(sweep));
        return;
    }
    Register(c.layer);
    AddPatternArc(frame.get(), c.nx, c.ny, c.nz, cx, cy, cz, r, start, sweep);
}

void DxfEntityReader::ReadCircle() {
    Common c;
    c.layer = layer_;
    c.thickness = thickness_;
    float cx = 0, cy = 0, cz = 0, r = 0;
    for (int code = groups_.ReadCode(); code != 0; code = groups_.ReadCode()) {
        switch (code) {
            case 10: cx = groups_.ReadReal(); break;
            case 20: cy = groups_.ReadReal(); break;
            case 30: cz = groups_.ReadReal(); break;
            case 40: r = groups_.ReadReal(); break;
            default:
                if (!ReadCommon(code, c)) groups_.SkipValue();
        }
    }
    state_.lastCode = 0;
    if (!Check(c)) return;
    const std::unique_ptr<Frame> frame = FrameOf(c);
    const Dest dest = DestOf(state_);
    if (!c.model || dest == Dest::kNone) return;
    if (r == 0) {
        Warn("has radius 0; it is left out");
        return;
    }
    // A circle does not preset nz, so an extrusion that was not given is 0, 0, 0; the first test
    // takes that as flat.
    const bool planar = (c.nx == 0 && c.ny == 0) || IsAlongZ(c.nx, c.ny, c.nz);
    if (dest == Dest::kBlock || !planar) {
        // In a block, or in a plane of its own (a tilted extrusion): a full
        // arc in its object frame.
        GeomList* list = dest == Dest::kBlock ? &BlockList() : stores_.list;
        if (!list) return;
        // Start and end are both (cx + r, cy); the sweep of 2 pi makes the arc a full circle.
        AddElementArc(frame.get(), *list, c.thickness, c.style, c.layer, cx, cy, cx + r, cy, cx + r, cy, cz,
                      static_cast<float>(2 * kPi));
        return;
    }
    // The level is entered even when there is no pattern store.
    Register(c.layer);
    if (!stores_.patterns) return;
    const Point3d m = Map(frame.get(), Point3d(cx, cy, cz));
    pattern_circle q;
    q.centre = ComparablePoint2d(m.x, m.y);
    q.radius = r;
    stores_.patterns->AddCircle(q);
}

void DxfEntityReader::ReadEllipse() {
    Common c;
    c.layer = layer_;
    c.thickness = thickness_;
    float cx = 0, cy = 0, cz = 0, mx = 0, my = 0, mz = 0, ratio = 1;
    // Without groups 41 and 42 the ellipse is a full one.
    float t0 = 0, t1 = static_cast<float>(2 * kPi);
    for (int code = groups_.ReadCode(); code != 0; code = groups_.ReadCode()) {
        switch (code) {
            case 10: cx = groups_.ReadReal(); break;
            case 20: cy = groups_.ReadReal(); break;
            case 30: cz = groups_.ReadReal(); break;
            case 11: mx = groups_.ReadReal(); break;
            case 21: my = groups_.ReadReal(); break;
            case 31: mz = groups_.ReadReal(); break;
            case 40: ratio = groups_.ReadReal(); break;
            case 41: t0 = groups_.ReadReal(); break;
            case 42: t1 = groups_.ReadReal(); break;
            default:
                if (!ReadCommon(code, c)) groups_.SkipValue();
        }
    }
    state_.lastCode = 0;
    if (!Check(c)) return;
    const Dest dest = DestOf(state_);
    if (!c.model || dest == Dest::kNone) return;
    std::unique_ptr<Frame> frame = c.thickness != thickness_ ? FrameOf(c) : nullptr;
    const float a = std::sqrt(mx * mx + my * my), b = a * ratio;
    float sweep = t1 - t0;
    // An end below the start means that the arc passes through 0: from 5 to 1 the sweep is -4 +
    // 6.283 = 2.283.
    if (sweep < 0) sweep += static_cast<float>(2 * kPi);
    const Point3d centre(cx, cy, cz);
    const bool whole = std::fabs(sweep - static_cast<float>(2 * kPi)) < floatgeom::KernelAngleTolerance;
    if (dest == Dest::kBlock && std::fabs(ratio - 1) < floatgeom::KernelCoordTolerance) {
        // A circular ellipse: the arc between its parameters (the whole
        // circle when they span a full turn).
        const float base = std::atan2(my, mx);
        // The parameters count from the major axis, so its angle is added: with the axis (0, 2)
        // and parameters 0 to pi/2 the arc runs from 90 to 180 degrees. A whole circle begins and
        // ends on the axis.
        const float s = whole ? base : base + t0, e = whole ? base : base + t1;
        AddElementArc(frame.get(), BlockList(), c.thickness, c.style, c.layer, cx, cy, cx + a * std::cos(s),
                      cy + a * std::sin(s), cx + a * std::cos(e), cy + a * std::sin(e), cz);
        return;
    }
    // A whole ellipse at the top has a pattern shape of its own; what gets past this test is drawn
    // as chords.
    if (dest == Dest::kTop && whole) {
        Register(c.layer);
        AddPatternEllipse(frame.get(), c.nx, c.ny, c.nz, centre, Point3d(mx, my, mz), ratio);
        return;
    }
    // Chords within the curve tolerance in drawing units (inside a block,
    // by the largest scale the block is drawn at), at least one and at most
    // 10,000. Equal steps of the parameter leave the ellipse at most
    // a (1 - cos(step / 2)) off its chords, at the major vertex.
    int n = 1;
    // Setting a (1 - cos(step / 2)) to the tolerance gives step = 2 acos(1 - tolerance / a). With
    // a tolerance of 0.01 and a = 10, acos(0.999) is 0.04473, the step 0.08945, and a full turn
    // needs 6.283 / 0.08945 = 70.2, so 71 chords.
    const double arg = 1 - double(state_.CurveTolerance()) / std::max(a, b);  // in double: tiny in a large block
    // An axis of 0, or a tolerance of at least twice the larger half axis, leaves no usable
    // argument for acos; the ellipse is then a single chord.
    if (b > 0 && arg > -1 && arg < 1) {
        const double want = std::ceil(std::fabs(sweep / (2 * std::acos(arg))));
        // The limit is applied before the cast, because converting a float too large for int is
        // undefined.
        n = std::isfinite(want) ? static_cast<int>(std::min<float>(want, kMaxEllipseSegments)) : 1;
        if (n < 1) n = 1;
    }
    const float step = sweep / static_cast<float>(n);
    Vector3d u(mx, my, mz);
    if (u.Length() > 0) u = u / u.Length();
    Vector3d nrm(c.nx, c.ny, c.nz);
    // Without an extrusion the ellipse lies in a plane across z.
    if (nrm.Length() < 1e-6f) nrm = Vector3d(0, 0, 1);
    // The minor direction is normal x major: z and x give y, so a growing parameter runs
    // counter-clockwise seen from the tip of the normal.
    Vector3d v = floatgeom::Cross3dT<float, floatgeom::ImportPolicy>(nrm, u);
    if (v.Length() > 0) v = v / v.Length();
    auto at = [&](float t) {
        const float ca = a * std::cos(t), sb = b * std::sin(t);
        return Point3d(cx + ca * u.x + sb * v.x, cy + ca * u.y + sb * v.y, cz + ca * u.z + sb * v.z);
    };
    Point3d prev = at(t0);
    for (int i = 1; i <= n; ++i) {
        // The parameter is worked out from t0 afresh for each chord, so rounding errors do not add
        // up along the curve.
        const Point3d next = at(t0 + step * static_cast<float>(i));
        if (dest == Dest::kBlock) {
            AddElementLine(frame.get(), BlockList(), c.thickness, c.style, c.layer, prev, next);
        } else {
            Register(c.layer);
            AddPatternLine(frame.get(), prev, next, c.style);
        }
        prev = next;
    }
}

void DxfEntityReader::StraightEdge(const Common& c, const Frame* frame, const Point3d& a, const Point3d& b,
                                   int style) {
    // This follows the same rule as DestOf: into the open block, to the patterns at the top, and
    // nowhere in the BLOCKS section outside a definition. ReadCorners and ReadMline rely on it and
    // do not test the destination themselves.
    if (state_.block && (state_.section == DxfReadState::kBlocks)) {
        AddElementLine(frame, BlockList(), c.thickness, style, c.layer, a, b);
    } else if (state_.section != DxfReadState::kBlocks) {
        Register(c.layer);
        AddPatternLine(frame, a, b, style);
    }
}

void DxfEntityReader::ReadCorners(int kind) {
    Common c;
    c.layer = layer_;
    c.thickness = thickness_;
    Point3d p[4];
    bool have4 = false;
    for (int code = groups_.ReadCode(); code != 0; code = groups_.ReadCode()) {
        if (code >= 10 && code <= 33 && code % 10 <= 3) {
            // The last digit is the corner and the tens digit the axis: code 21 gives i = 1 and
            // axis = 1, the y of the second corner.
            const int i = code % 10, axis = code / 10 - 1;
            const float v = groups_.ReadReal();
            if (axis == 0) p[i].x = v;
            else if (axis == 1) p[i].y = v;
            else p[i].z = v;
            // Code 13 is the x of the fourth corner; without it the shape is treated as a
            // triangle, except for a trace.
            if (code == 13) have4 = true;
            continue;
        }
        if (!ReadCommon(code, c)) groups_.SkipValue();
    }
    state_.lastCode = 0;
    if (!Check(c)) return;
    const std::unique_ptr<Frame> frame = FrameOf(c);
    if (!c.model) return;
    const Frame* f = frame.get();
    if (kind == kDxfTrace) {
        // A trace lists its corners in a zigzag, so the outline goes 0, 1, 3, 2 and back to 0.
        StraightEdge(c, f, p[0], p[1], c.style);
        StraightEdge(c, f, p[1], p[3], c.style);
        StraightEdge(c, f, p[3], p[2], c.style);
        StraightEdge(c, f, p[2], p[0], c.style);
        return;
    }
    StraightEdge(c, f, p[0], p[1], c.style);
    // A solid zigzags as well. Exchanging its last two corners lets it share the path of a face,
    // whose corners go round in order; this has to happen before the edges that use them.
    if (kind == kDxfSolid && have4) std::swap(p[2], p[3]);
    StraightEdge(c, f, p[1], p[2], c.style);
    // A last corner lying on the first would give a closing edge of no length, so the outline
    // closes from the corner before it.
    const bool fourth = have4 && (std::fabs(p[3].x - p[0].x) > 1e-6f || std::fabs(p[3].y - p[0].y) > 1e-6f ||
                                  std::fabs(p[3].z - p[0].z) > 1e-6f);
    if (fourth) {
        StraightEdge(c, f, p[2], p[3], c.style);
        StraightEdge(c, f, p[3], p[0], c.style);
    } else {
        StraightEdge(c, f, p[2], p[0], c.style);
    }
}

// ---- polylines

void DxfEntityReader::Segment(const Common& c, const Frame* frame, const Vertex& p, const Vertex& q, float bulge) {
    const Point3d a(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    const Point3d b(static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z));
    if (bulge == 0) {
        StraightEdge(c, frame, a, b, c.style);
        return;
    }
    const double chord = std::hypot(q.x - p.x, q.y - p.y);
    // Ends this close give the chord no usable direction, and the negated test stops NaN
    // coordinates too.
    if (!(chord > 1e-6)) return;
    // The bulge is the tangent of a quarter of the arc's angle, positive for counter-clockwise. A
    // bulge of 1 gives theta = pi, a half circle whose radius is half the chord.
    const double theta = 4 * std::atan(static_cast<double>(bulge));
    const double big = chord / (2 * std::sin(theta / 2));
    // Half the angle is folded back to at most pi/2: beyond a half circle the centre moves to the
    // other side of the chord but keeps the same slant.
    double h = std::fabs(theta) / 2;
    while (h > kPi / 2) h = std::fabs(h - kPi);
    // d is the angle at p between the chord and the line to the centre. For a quarter arc from (0,
    // 0) to (1, 0) the bulge is 0.4142, h and d are both pi/4, r is 0.7071 and the centre comes
    // out at (0.5, 0.5).
    const double d = kPi / 2 - h;
    double alpha = std::atan2(q.y - p.y, q.x - p.x);
    if (alpha < 0) alpha += 2 * kPi;
    // The centre lies left of the chord for a counter-clockwise arc of up to a half circle and for
    // a clockwise one of at least that; otherwise it lies on the right.
    if ((theta >= 0 && theta <= kPi) || (theta <= 0 && std::fabs(theta) >= kPi)) alpha += d;
    else alpha -= d;
    const double r = std::fabs(big);
    const double mx = p.x + r * std::cos(alpha), my = p.y + r * std::sin(alpha);
    // A negative bulge runs clockwise from p to q; with the ends exchanged the same arc runs
    // counter-clockwise, as the emitters expect.
    const Vertex& s = bulge > 0 ? p : q;
    const Vertex& e = bulge > 0 ? q : p;
    const Dest dest = DestOf(state_);
    if (dest == Dest::kNone) return;
    if (dest == Dest::kTop && IsAlongZ(c.nx, c.ny, c.nz)) {
        Register(c.layer);
        const double start = std::atan2(s.y - my, s.x - mx), end = std::atan2(e.y - my, e.x - mx);
        // The difference is negative when the arc crosses the -x direction, where atan2 jumps;
        // AddPatternArc adds the missing turn.
        AddPatternArc(frame, c.nx, c.ny, c.nz, mx, my, q.z, r, start, end - start);
        return;
    }
    GeomList* list = dest == Dest::kBlock ? &BlockList() : stores_.list;
    if (!list) return;
    AddElementArc(frame, *list, c.thickness, c.style, c.layer, static_cast<float>(mx), static_cast<float>(my),
                  static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(e.x), static_cast<float>(e.y),
                  static_cast<float>(q.z));
}

void DxfEntityReader::ReadPolyline() {
    Common c;
    c.layer = layer_;
    c.thickness = thickness_;
    c.nz = 1;
    int flags = 0, rowLength = 0;
    for (int code = groups_.ReadCode(); code != 0; code = groups_.ReadCode()) {
        switch (code) {
            case 70: flags = groups_.ReadInteger(); break;
            case 72: rowLength = groups_.ReadInteger(); break;
            default:
                if (!ReadCommon(code, c)) groups_.SkipValue();
        }
    }
    state_.lastCode = 0;
    // A dropped polyline leaves its vertices to the reader, which skips them.
    if (!Check(c)) return;
    const std::unique_ptr<Frame> frame = FrameOf(c);
    std::vector<Vertex> vertices;
    for (;;) {
        // A code 0 has just been read, so the next value is an entity name. The loop over a
        // vertex's groups ends on the following code 0, which leads back to this point.
        const std::string_view name = groups_.ReadValue();
        // Without SEQEND in the input this test is the way out of the loop.
        if (groups_.AtEnd() || groups_.Failed()) break;
        if (PrefixNoCase(name, "SEQEND")) break;
        if (!PrefixNoCase(name, "VERTEX")) continue;  // the next line is read as the next name
        Vertex v;
        for (int code = groups_.ReadCode(); code != 0; code = groups_.ReadCode()) {
            switch (code) {
                case 10: v.x = groups_.ReadDouble(); break;
                case 20: v.y = groups_.ReadDouble(); break;
                case 30: v.z = groups_.ReadDouble(); break;
                case 42: v.bulge = groups_.ReadReal(); break;
                case 70: v.flags = groups_.ReadInteger(); break;
                default: groups_.SkipValue();
            }
        }
        vertices.push_back(v);
    }
    // Reading stopped behind the name SEQEND, so the code after it is fetched here and handed over
    // in place of the usual 0.
    state_.lastCode = groups_.ReadCode();
    // A vertex holding a number it cannot read right leaves the whole
    // polyline out, not a corner of it moved.
    if (!c.model || !groups_.BadNumber().empty()) return;
    const Frame* f = frame.get();
    // The pointers refer into vertices, which must not change its size from here on.
    std::vector<const Vertex*> kept;
    kept.reserve(vertices.size());
    // Flag 16 marks control points of a spline's frame, which are not corners of the drawn line.
    for (const Vertex& v : vertices)
        if (!(v.flags & 16)) kept.push_back(&v);
    if (kept.empty()) return;
    if (flags & 16) {
        // A polygon mesh: rows of rowLength vertices, joined along rows and
        // to the vertex at the same place in the row before.
        const std::size_t n = rowLength > 0 ? static_cast<std::size_t>(rowLength) : kept.size();
        std::vector<const Vertex*> first, reference, row;
        auto edge = [&](const Vertex* a, const Vertex* b) { Segment(c, f, *a, *b, 0); };
        std::size_t counter = 0;
        bool firstRow = true;
        for (const Vertex* v : kept) {
            // The counter runs from 1 to n and starts again, so 1 means that v opens a row.
            counter = counter % n + 1;
            if (counter == 1 && !row.empty()) {
                // The row before is complete: flag 32 closes it into a ring, the first one is
                // remembered, and it becomes the reference for the new row. The new row's first
                // vertex is joined to it here, the later ones further down.
                if (flags & 32) edge(row.back(), row.front());
                if (firstRow) first = row;
                firstRow = false;
                reference = std::move(row);
                // A vector that has been moved from has unspecified contents, so it is cleared
                // before it is filled again.
                row.clear();
                row.push_back(v);
                edge(reference.front(), v);
                continue;
            }
            if (!row.empty()) edge(row.back(), v);
            // v is not yet in the row, so row.size() is its place in it: the second vertex finds 1
            // and is joined to reference[1].
            if (!firstRow && row.size() < reference.size()) edge(reference[row.size()], v);
            row.push_back(v);
        }
        if (firstRow) first = row;
        // No further vertex follows to trigger the closing of the last row, so it is done after
        // the loop.
        if ((flags & 32) && !row.empty()) edge(row.back(), row.front());
        if ((flags & 1) && !row.empty() && !first.empty()) edge(row.front(), first.front());
        return;
    }
    // A bulge belongs to the piece that starts at its vertex; the closing piece below therefore
    // uses the last vertex's.
    for (std::size_t i = 1; i < kept.size(); ++i) Segment(c, f, *kept[i - 1], *kept[i], kept[i - 1]->bulge);
    if ((flags & 1) && kept.size() > 1) Segment(c, f, *kept.back(), *kept.front(), kept.back()->bulge);
}

// Returns true when the outline is taken as a single rectangle, and the caller then draws no
// edges. The side lengths are tested on the vertices as read, while the stored shape uses the
// mapped ones.
bool DxfEntityReader::RectangleOf(const Common& c, const Frame* frame, const std::vector<Vertex>& v) {
    if (v.size() != 4) return false;
    for (const Vertex& p : v)
        if (p.bulge != 0) return false;
    const Point3d p3(static_cast<float>(v[3].x), static_cast<float>(v[3].y), static_cast<float>(v[3].z));
    const Point3d m3 = Map(frame, p3);
    const float tol = floatgeom::KernelCoordTolerance;
    // The frame has to leave the last vertex where it is; a mirrored or tilted outline normally
    // fails here and is drawn edge by edge.
    if (!(std::fabs(m3.x - p3.x) < tol && std::fabs(m3.y - p3.y) < tol && std::fabs(m3.z - p3.z) < tol)) return false;
    auto len = [&](int i, int j) { return std::hypot(v[j].x - v[i].x, v[j].y - v[i].y); };
    // Opposite sides and the diagonals must agree: a 4 by 3 rectangle passes with 4 = 4, 3 = 3 and
    // 5 = 5, while a slanted parallelogram fails on its diagonals.
    if (!(std::fabs(len(0, 1) - len(2, 3)) < 1e-6 && std::fabs(len(1, 2) - len(0, 3)) < 1e-6 &&
          std::fabs(len(0, 2) - len(1, 3)) < 1e-6))
        return false;
    Point3d m[4];
    for (int i = 0; i < 4; ++i)
        m[i] = Map(frame, Point3d(static_cast<float>(v[i].x), static_cast<float>(v[i].y), static_cast<float>(v[i].z)));
    int corner = 0;
    // The corner is the lowest vertex, and the leftmost of those equally low.
    for (int i = 1; i < 4; ++i)
        if (m[i].y < m[corner].y || (m[i].y == m[corner].y && m[i].x < m[corner].x)) corner = i;
    const int n1 = (corner + 1) % 4, n2 = (corner + 3) % 4;
    // Of the corner's two neighbours the one further right gives the width. For (0, 0), (4, 0),
    // (4, 3), (0, 3) the corner is 0, wide is 1 and high is 3, so the width is 4, the height 3 and
    // the angle 0.
    const int wide = m[n1].x > m[n2].x ? n1 : n2, high = wide == n1 ? n2 : n1;
    auto dist = [&](int i, int j) { return std::hypot(m[j].x - m[i].x, m[j].y - m[i].y); };
    if (!stores_.patterns) return true;
    pattern_rectangle r;
    r.corner = ComparablePoint2d(m[corner].x, m[corner].y);
    r.width = dist(corner, wide);
    r.height = dist(corner, high);
    // Not normalised: that orders the sides about the corner and would
    // turn the rectangle away from where it lies.
    r.angle = std::atan2(m[wide].y - m[corner].y, m[wide].x - m[corner].x);
    stores_.patterns->AddRectangle(r);
    (void)c;
    return true;
}

void DxfEntityReader::ReadLwPolyline() {
    Common c;
    c.layer = layer_;
    c.thickness = thickness_;
    c.nz = 1;
    int flags = 0;
    std::vector<double> xs, ys, zs;
    std::vector<float> bulges;
    std::size_t bulgeIndex = 0;
    for (int code = groups_.ReadCode(); code != 0; code = groups_.ReadCode()) {
        switch (code) {
            case 10:
                // Bulges are optional, so the index is moved up to the vertex about to be added.
                // If the first and third vertices have one, the third finds the index at 1 and two
                // x values stored, moves it to 2, and the second keeps a bulge of 0.
                if (bulgeIndex < xs.size()) bulgeIndex = xs.size();
                xs.push_back(groups_.ReadDouble());
                break;
            case 20: ys.push_back(groups_.ReadDouble()); break;
            case 30: zs.push_back(groups_.ReadDouble()); break;
            case 42: {
                const float b = groups_.ReadReal();
                if (bulges.size() <= bulgeIndex) bulges.resize(bulgeIndex + 1, 0.0f);
                bulges[bulgeIndex++] = b;
                break;
            }
            case 70: flags = groups_.ReadInteger(); break;
            case 90: {
                // A hint only: every vertex given is taken.
                const int n = groups_.ReadInteger();
                // The bound keeps a wrong count from reserving a huge amount of memory.
                if (n > 0 && n < 1000000) xs.reserve(static_cast<std::size_t>(n));
                break;
            }
            default:
                if (!ReadCommon(code, c)) groups_.SkipValue();
        }
    }
    state_.lastCode = 0;
    if (!Check(c)) return;
    const std::unique_ptr<Frame> frame = FrameOf(c);
    const Dest dest = DestOf(state_);
    if (!c.model || dest == Dest::kNone) return;
    std::vector<Vertex> v(xs.size());
    // Heights count only when there is one for each vertex; with fewer it is unknown which
    // vertices they belong to.
    const bool haveZ = zs.size() >= xs.size();
    for (std::size_t i = 0; i < xs.size(); ++i) {
        v[i].x = xs[i];
        v[i].y = i < ys.size() ? ys[i] : 0;
        v[i].z = haveZ ? zs[i] : 0;
        v[i].bulge = i < bulges.size() ? bulges[i] : 0;
    }
    if (v.empty()) return;
    bool closed = flags != 0;
    // A first vertex repeated at the end closes the outline. It is dropped because the closing
    // piece starts at the vertex before it and takes that vertex's bulge.
    if (!closed && v.size() > 1 && v.back().x == v.front().x && v.back().y == v.front().y) {
        closed = true;
        v.pop_back();
    }
    const Frame* f = frame.get();
    // The rectangle is tried before the pieces are drawn, since drawing both would give the same
    // outline twice.
    if (dest == Dest::kTop && flags != 0 && RectangleOf(c, f, v)) return;
    for (std::size_t i = 1; i < v.size(); ++i) Segment(c, f, v[i - 1], v[i], v[i - 1].bulge);
    if (closed && v.size() > 1) Segment(c, f, v.back(), v.front(), v.back().bulge);
}

// ---- splines

namespace {

// A point of the B-spline of order k at t by de Boor's iteration; t is
// clamped into the curve's domain.
// Rational: the weights (one per control point, or none for 1 each) act
// on homogeneous points.
Point3d DeBoor(const std::vector<float>& knots, const std::vector<Point3d>& ctrl, const std::vector<float>& weights,
               int k, float t, std::vector<Point3d>& d, std::vector<float>& w) {
    const int n = static_cast<int>(ctrl.size());
    // The knots must be sorted and number n + k, with k no larger than n; ReadSpline checks this
    // before the first call. For a cubic with 4 points and knots 0 0 0 0 1 1 1 1 the domain runs
    // from knots[3] = 0 to knots[4] = 1.
    const float lo = knots[static_cast<std::size_t>(k - 1)], hi = knots[static_cast<std::size_t>(n)];
    t = std::clamp(t, lo, hi);
    // The span s with knots[s] <= t < knots[s + 1], k - 1 <= s <= n - 1.
    auto it = std::upper_bound(knots.begin() + (k - 1), knots.begin() + n, t);
    int s = static_cast<int>(it - knots.begin()) - 1;
    s = std::clamp(s, k - 1, n - 1);
    // Only the k control points from s - k + 1 to s act on this span. d and w are the caller's
    // buffers, reused from call to call to spare allocations.
    d.assign(ctrl.begin() + (s - k + 1), ctrl.begin() + (s + 1));
    w.assign(static_cast<std::size_t>(k), 1.0f);
    if (!weights.empty())
        for (int j = 0; j < k; ++j) {
            const float wj = weights[static_cast<std::size_t>(s - k + 1 + j)];
            Point3d& a = d[static_cast<std::size_t>(j)];
            a = Point3d(a.x * wj, a.y * wj, a.z * wj);
            w[static_cast<std::size_t>(j)] = wj;
        }
    // j runs downwards because d[j] needs d[j - 1] from the round before, which an upward loop
    // would already have replaced.
    for (int r = 1; r < k; ++r)
        for (int j = k - 1; j >= r; --j) {
            const int i = j + s - k + 1;
            const float den = knots[static_cast<std::size_t>(i + k - r)] - knots[static_cast<std::size_t>(i)];
            // Repeated knots make the span 0; taking alpha as 0 avoids dividing by it.
            const float alpha = std::fabs(den) < floatgeom::KernelCoordTolerance ? 0.0f : (t - knots[i]) / den;
            Point3d& a = d[static_cast<std::size_t>(j)];
            const Point3d& b = d[static_cast<std::size_t>(j - 1)];
            a = Point3d((1 - alpha) * b.x + alpha * a.x, (1 - alpha) * b.y + alpha * a.y,
                        (1 - alpha) * b.z + alpha * a.z);
            w[static_cast<std::size_t>(j)] = (1 - alpha) * w[static_cast<std::size_t>(j - 1)] + alpha * w[static_cast<std::size_t>(j)];
        }
    const Point3d& h = d[static_cast<std::size_t>(k - 1)];
    const float wk = w[static_cast<std::size_t>(k - 1)];
    // The division by the blended weight turns the homogeneous point back into an ordinary one.
    return wk != 0 ? Point3d(h.x / wk, h.y / wk, h.z / wk) : h;
}

struct Seg {
    Point3d a, b;
    float Length() const { return std::hypot(b.x - a.x, b.y - a.y, b.z - a.z); }
};

// Short pieces (below `shortest`) take the pieces after them; a short last
// piece is taken by the one before.
std::vector<Seg> MergeShortSegments(const std::vector<Seg>& in, float shortest) {
    std::vector<Seg> out;
    out.reserve(in.size());
    // The inner loop moves i on as well, so pieces that were taken are not visited again. On a
    // straight line, lengths of 0.01, 0.01 and 0.05 with a shortest of 0.03 become one piece of
    // 0.07.
    for (std::size_t i = 0; i < in.size(); ++i) {
        Seg s = in[i];
        while (s.Length() < shortest && i + 1 < in.size()) s.b = in[++i].b;
        out.push_back(s);
    }
    // A lone short piece is kept, or a very small curve would vanish.
    if (out.size() > 1 && out.back().Length() < shortest) {
        out[out.size() - 2].b = out.back().b;
        out.pop_back();
    }
    return out;
}

}  // namespace

void DxfEntityReader::ReadSpline() {
    Common c;
    c.layer = layer_;
    c.thickness = thickness_;
    std::vector<float> knots, weights;
    std::vector<Point3d> ctrl, fit;
    float cx = 0, cy = 0, fx = 0, fy = 0;
    dxfformat::FitPoint tangents[2] = {{0, 0, 0}, {0, 0, 0}};
    bool haveTangent[2] = {false, false};
    for (int code = groups_.ReadCode(); code != 0; code = groups_.ReadCode()) {
        switch (code) {
            case 12: case 22: case 32: case 13: case 23: case 33: {
                // The last digit picks the tangent, 2 for the start and 3 for the end, and the
                // tens digit the axis: code 23 is the y of the end tangent.
                const int which = code % 10 - 2;
                tangents[which][static_cast<std::size_t>(code / 10 - 1)] = groups_.ReadDouble();
                haveTangent[which] = true;
                break;
            }
            case 41: weights.push_back(groups_.ReadReal()); break;
            case 10: cx = groups_.ReadReal(); break;
            case 20: cy = groups_.ReadReal(); break;
            // A control point is stored when its z arrives, so it takes the x and y read before
            // it. Fit points work the same way with code 31.
            case 30: ctrl.emplace_back(cx, cy, groups_.ReadReal()); break;
            case 11: fx = groups_.ReadReal(); break;
            case 21: fy = groups_.ReadReal(); break;
            case 31: fit.emplace_back(fx, fy, groups_.ReadReal()); break;
            case 40: knots.push_back(groups_.ReadReal()); break;
            case 210: case 220: case 230: groups_.SkipValue(); break;  // a spline has no frame
            default:
                if (!ReadCommon(code, c)) groups_.SkipValue();
        }
    }
    state_.lastCode = 0;
    if (!Check(c)) return;
    const Dest dest = DestOf(state_);
    if (!c.model || dest == Dest::kNone) return;
    if (ctrl.empty() && fit.size() >= 2) {
        // Given by its fit points only: the cubic through them, as the
        // format builds it (the given end tangents when both are there).
        std::vector<dxfformat::FitPoint> through;
        for (const Point3d& f : fit)
            if (through.empty() || f.x != through.back()[0] || f.y != through.back()[1] || f.z != through.back()[2])
                through.push_back({f.x, f.y, f.z});
        // A single tangent is ignored; only the pair is passed on.
        const bool given = haveTangent[0] && haveTangent[1];
        const dxfformat::FitSpline curve = dxfformat::SplineThroughFitPoints(
            through, given ? &tangents[0] : nullptr, given ? &tangents[1] : nullptr);
        for (const auto& q : curve.control)
            ctrl.emplace_back(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]));
        knots.assign(curve.knots.begin(), curve.knots.end());
        // Weights from the file do not belong to the control points just built.
        weights.clear();
    }
    const int nk = static_cast<int>(knots.size()), nc = static_cast<int>(ctrl.size());
    // A B-spline has as many knots as control points plus its order: 8 knots and 4 points give
    // order 4, a cubic.
    const int k = nk - nc;
    bool sorted = true;
    for (int i = 1; i < nk; ++i)
        if (knots[i] < knots[i - 1]) sorted = false;
    // This establishes what DeBoor needs, which indexes the knots and points without tests of its
    // own.
    if (nc == 0 || nk < 1 || k < 2 || k > nc || k > kMaxSplineOrder || !sorted) {
        Warn("has no curve its points and knots define; it is left out");
        return;
    }
    // Weights are used only as a complete set of positive numbers; otherwise the curve is treated
    // as not rational.
    bool weighted = weights.size() == ctrl.size();
    for (const float w : weights)
        if (!(w > 0)) weighted = false;
    if (!weighted) weights.clear();
    // Chords within the curve tolerance in drawing units (inside a block,
    // by the largest scale the block is drawn at), knot span by knot span:
    // each piece is halved until seven points of the curve inside it lie
    // near enough its chord, whatever the spline's size.
    const bool useFit = fit.size() >= 2;
    std::vector<Point3d> work;
    std::vector<float> workWeights;
    auto at = [&](double t) { return DeBoor(knots, ctrl, weights, k, static_cast<float>(t), work, workWeights); };
    std::vector<Point3d> keep;
    // Where fit points exist the curve begins and ends exactly on them, not on an evaluated point.
    keep.push_back(useFit ? fit.front() : ctrl.front());
    const Point3d last = useFit ? fit.back() : ctrl.back();
    const float tolerance = state_.CurveTolerance();
    auto emit = [&](const Point3d& p) {
        keep.push_back(p);
        return true;
    };
    double t0 = knots.front();
    for (const float knot : knots) {
        // Only distinct knots strictly between the ends divide the curve: of 0 0 0 0 0.5 1 1 1 1
        // only 0.5 is used.
        if (!(knot > t0) || !(knot < knots.back())) continue;
        const Point3d pk = at(knot);
        curves::detail::Bisect(at, t0, keep.back(), knot, pk, tolerance, emit);
        keep.push_back(pk);
        t0 = knot;
    }
    // This covers the last span, or the whole curve when there is no inner knot.
    curves::detail::Bisect(at, t0, keep.back(), knots.back(), last, tolerance, emit);
    keep.push_back(last);
    std::vector<Seg> segs;
    for (std::size_t i = 1; i < keep.size(); ++i) segs.push_back({keep[i - 1], keep[i]});
    // Pieces below 0.03 are merged, and below a tenth of the tolerance
    // where that is finer (a small curve in a block drawn large): a merge
    // moves a chord's end by less than that, within what the bisection
    // leaves of the tolerance.
    for (const Seg& s : MergeShortSegments(segs, std::min(0.03f, 0.1f * tolerance)))
        StraightEdge(c, nullptr, s.a, s.b, c.style);
}

void DxfEntityReader::ReadMline() {
    Common c;
    c.layer = layer_;
    c.thickness = thickness_;
    float v[3] = {0, 0, 0}, m[3] = {0, 0, 0}, scale = 1;
    int flags = 0;
    bool have = false;
    Point3d firstV, firstO, lastV, lastO;
    for (int code = groups_.ReadCode(); code != 0; code = groups_.ReadCode()) {
        switch (code) {
            case 11: v[0] = groups_.ReadReal(); break;
            case 21: v[1] = groups_.ReadReal(); break;
            case 31: v[2] = groups_.ReadReal(); break;
            case 13: m[0] = groups_.ReadReal(); break;
            case 23: m[1] = groups_.ReadReal(); break;
            case 33: {
                m[2] = groups_.ReadReal();
                // Group 33 completes a vertex, and its pieces are drawn while the entity is still
                // being read. Check has not run yet, so visibility is tested here and the pieces
                // take the default style. Layer, scale and thickness count as far as they have
                // been read by then.
                if (!g_layList.IsLayerVisible(c.layerName.c_str())) break;
                const float s = std::sqrt(3 * scale * scale);
                // oo is the matching point of the second line. With a scale of 2, s is 3.464, and
                // the point lies that many times m back from the vertex.
                const Point3d vv(v[0], v[1], v[2]), oo(v[0] - s * m[0], v[1] - s * m[1], v[2] - s * m[2]);
                // The first vertex only sets the starting points; each later one adds a piece to
                // both lines.
                if (have) {
                    std::unique_ptr<Frame> frame = c.thickness != thickness_ ? FrameOf(c) : nullptr;
                    if (c.model) {
                        StraightEdge(c, frame.get(), lastV, vv, style_);
                        StraightEdge(c, frame.get(), lastO, oo, style_);
                    }
                } else {
                    firstV = vv, firstO = oo;
                    have = true;
                }
                lastV = vv, lastO = oo;
                break;
            }
            case 40: scale = groups_.ReadReal(); break;
            case 71: flags = groups_.ReadInteger(); break;
            default:
                if (!ReadCommon(code, c)) groups_.SkipValue();
        }
    }
    state_.lastCode = 0;
    if (!Check(c)) return;
    // Flags of exactly 3 mean that the line has vertices and is closed; otherwise both lines stay
    // open. Without a vertex the first and last points were not set.
    if (flags != 3 || !c.model || !have) return;
    std::unique_ptr<Frame> frame = c.thickness != thickness_ ? FrameOf(c) : nullptr;
    // Each of the two lines is closed from its last point back to its first, now in the style that
    // Check has found.
    StraightEdge(c, frame.get(), lastV, firstV, c.style);
    StraightEdge(c, frame.get(), lastO, firstO, c.style);
}

}  // namespace cadreader
