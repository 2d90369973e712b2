// The conversion of one geometric DXF entity (LINE, POINT, ARC, CIRCLE,
// ELLIPSE, TRACE, SOLID, 3DFACE, POLYLINE, LWPOLYLINE, SPLINE, MLINE) of the
// own reader: its groups up to the next group 0, the common checks (layer
// visibility, the IV_ layers of the flat-pattern capture, paper space,
// line style from the line-type selection) and its output: planar geometry
// outside blocks as patterns, geometry inside a block definition and
// non-planar arcs as elements of a geometry list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "exchange/cadreader/readers/DxfGroupReader.h"
#include "exchange/cadreader/readers/DxfReadState.h"
#include "exchange/cadreader/readers/ImpStores.h"
#include "exchange/floatgeom/GeomList.h"

namespace cadreader {

class PatternRecogniser;
class LevelMap;

// Entity kind codes of the keyword table.
enum DxfKind {
    kDxfLine = 100,
    kDxfTrace = 101,
    kDxfArc = 102,
    kDxfCircle = 103,
    kDxfSolid = 104,
    kDxfPolyline = 105,
    kDxfPolygon = 106,
    kDxf3dFace = 107,
    kDxfPoint = 109,
    kDxfMline = 110,
    kDxfEllipse = 111,
    kDxfSpline = 113,
    kDxfLwPolyline = 114,
};

class DxfEntityReader {
public:
    DxfEntityReader(DxfGroupReader& groups, DxfReadState& state, ImpStores& stores, int mode);
    ~DxfEntityReader();
    DxfEntityReader(const DxfEntityReader&) = delete;
    DxfEntityReader& operator=(const DxfEntityReader&) = delete;

    // Reads and converts one entity; the group code that ends it is left
    // in the state.
    void Read(int kind);

    struct Common;
    using Frame = floatgeom::Transform3d;

private:
    bool ReadCommon(int code, Common& c, bool thickness = true);
    // False when the entity yields nothing (hidden layer, IV_ layer); sets
    // the style.
    bool Check(Common& c);
    int TestLineType(const std::string& name) const;
    std::unique_ptr<Frame> FrameOf(const Common& c) const;
    floatgeom::GeomList& BlockList() { return *state_.block->geometry; }
    void Register(int layer);

    void ReadLine();
    void ReadPoint();
    void ReadArc();
    void ReadCircle();
    void ReadEllipse();
    void ReadCorners(int kind);
    void ReadPolyline();
    void ReadLwPolyline();
    void ReadSpline();
    void ReadMline();

    // A polyline's vertices into segments (straight and bulge arcs).
    struct Vertex {
        double x = 0, y = 0, z = 0;
        float bulge = 0;
        int flags = 0;
    };
    void Segment(const Common& c, const Frame* frame, const Vertex& p, const Vertex& q, float bulge);
    void StraightEdge(const Common& c, const Frame* frame, const floatgeom::Point3d& a, const floatgeom::Point3d& b,
                      int style);
    bool RectangleOf(const Common& c, const Frame* frame, const std::vector<Vertex>& v);

    // Emitters.
    void AddPatternLine(const Frame* frame, const floatgeom::Point3d& a, const floatgeom::Point3d& b, int style);
    void AddPatternArc(const Frame* frame, float nx, float ny, float nz, double cx, double cy, double cz,
                       double radius, double start, double sweep);
    void AddPatternEllipse(const Frame* frame, float nx, float ny, float nz, const floatgeom::Point3d& centre,
                           const floatgeom::Point3d& axis, float ratio);
    void AddElementLine(const Frame* frame, floatgeom::GeomList& list, float thickness, int style, int layer,
                        const floatgeom::Point3d& p1, const floatgeom::Point3d& p2);
    // `sweep` in radians, (0, 2 pi]: the arc from its start about the
    // centre (the end point decides only where no sweep is given).
    void AddElementArc(const Frame* frame, floatgeom::GeomList& list, float thickness, int style, int layer,
                       float cx, float cy, float sx, float sy, float ex, float ey, float z, float sweep = 0);
    // What is left out is said: on the calling program's error stream,
    // with the file, the entity and its line.
    void Warn(const std::string& what) const;

    DxfGroupReader& groups_;
    DxfReadState& state_;
    ImpStores& stores_;
    int mode_;
    int32_t layer_, style_;
    float thickness_;
    int kind_ = 0;
    long line_ = 0;  // of the entity's keyword
};

}  // namespace cadreader
