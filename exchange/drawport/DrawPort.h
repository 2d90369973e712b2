// DrawPort: the drawing exchange library the import and export libraries
// load by name ("DrawPort.dll" -> libDrawPort.so). It reads ASCII DXF into
// seven lists of plain geometry and writes such lists back as R12 DXF.
//
// Every function is exported with C linkage so that dlsym finds it by its
// plain name; the records are ordinary C++ types shared by every library of
// the suite built with one compiler, all inline, so a library that loads
// this one by name needs nothing of it at link time. Nothing here is thread-safe: one caller
// at a time, as for the libraries that use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One element of a drawing: where it lies and how it is drawn. The line-type
// name is the element's own ("ByLayer" when the drawing gives none).
struct DrawElement {
    std::string layer;
    std::string lineType;
};

struct DrawPoint : DrawElement {
    double x = 0, y = 0;
};

// Extra data a line may carry; never present on lines read from DXF.
struct LineAttributes {
    bool present = false;
    double values[3] = {0, 0, 0};
    int32_t number = 0;
    uint8_t flag = 0;
};

struct DrawLine : DrawElement {
    double x = 0, y = 0;    // start
    double dx = 0, dy = 0;  // end - start
    LineAttributes attributes;
};

// Angles in radians; the sweep is counter-clockwise and positive.
struct DrawArc : DrawElement {
    double cx = 0, cy = 0, radius = 0, start = 0, sweep = 0;
};

struct DrawCircle : DrawElement {
    double cx = 0, cy = 0, radius = 0;
};

// Full axis lengths (not half axes); the angle is that of the first axis.
struct DrawEllipse : DrawElement {
    double cx = 0, cy = 0, axis1 = 0, axis2 = 0, angle = 0;
};

struct DrawRectangle : DrawElement {
    double x = 0, y = 0, width = 0, height = 0, angle = 0;
};

struct DrawTriangle : DrawElement {
    double x = 0, y = 0, a = 0, b = 0, angle = 0;
};

// A drawing's geometry, in this order of lists.
class CPatternCollection {
public:
    virtual ~CPatternCollection() = default;
    void Clear() {
        points.clear(), lines.clear(), arcs.clear(), circles.clear();
        ellipses.clear(), rectangles.clear(), triangles.clear();
    }
    size_t Count() const {
        return points.size() + lines.size() + arcs.size() + circles.size() + ellipses.size() +
               rectangles.size() + triangles.size();
    }

    std::vector<DrawPoint> points;
    std::vector<DrawLine> lines;
    std::vector<DrawArc> arcs;
    std::vector<DrawCircle> circles;
    std::vector<DrawEllipse> ellipses;
    std::vector<DrawRectangle> rectangles;
    std::vector<DrawTriangle> triangles;
};

// A dimension of the drawing, as its definition points give it.
// Types: 1 linear or aligned, 4 angular, 13 radius or diameter, 11 ordinate.
struct Dim {
    Dim() = default;
    Dim(const Dim&) = default;
    Dim& operator=(const Dim&) = default;

    int32_t type = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;  // definition points
    double textX = 0, textY = 0;
    double distance = 0;
    uint8_t flags = 0;
    double textHeight = 0;
    int32_t colour = 0;
    double textAspect = 1;
    double tolerancePlus = 0, toleranceMinus = 0;
    std::string text;
    std::string layer;
};

class CDimCollection {
public:
    virtual ~CDimCollection() = default;
    std::vector<Dim>& GetList() { return list_; }
    const std::vector<Dim>& GetList() const { return list_; }

private:
    std::vector<Dim> list_;
};

struct Layer {
    std::string name;
    std::string lineType;
    bool visible = true;  // colour not negative and not frozen
};

struct LineType {
    std::string name;
    std::string description;
};

class LayerList {
public:
    std::vector<Layer>& GetList() { return list_; }
    const std::vector<Layer>& GetList() const { return list_; }

private:
    std::vector<Layer> list_;
};

class LineTypeList {
public:
    std::vector<LineType>& GetList() { return list_; }
    const std::vector<LineType>& GetList() const { return list_; }

private:
    std::vector<LineType> list_;
};

// Spline approximations kept apart from the main lists: one collection per
// import that asked for it, lines only.
using CPatternCollectionList = std::vector<CPatternCollection>;

extern "C" {
// Fills both collections from the drawing at `path` (the collections are
// emptied first). 1 on success; 0 with DrawPortLastError() telling why.
int ImportDxfDwg(CPatternCollection* patterns, CDimCollection* dims, const char* path);
// Non-zero when the last import kept spline approximations apart; `list`
// then points at them (owned by the library, valid until the next import).
int GetSplineList(CPatternCollectionList** list);
// Whether the next imports keep splines apart (default: into the line list).
void SetIsStoreSplineAlone(bool alone);
// The LAYER and LTYPE tables of a drawing, in drawing order. 0 on failure.
int GetLayerLineType(LayerList* layers, LineTypeList* lineTypes, const char* path);
// Writes the collection and dimensions as an R12 DXF to `path`; `version`
// names the wanted format. 1 written; 0 refused or failed (nothing left).
int CadWriterA(CPatternCollection* patterns, CDimCollection* dims, const char* path,
               const char* version, const char* unused);
// DXF to DWG: there is no DWG library here, so it always refuses (0).
int ConvertDWGDXF(const char* dxfPath, const char* dwgPath);
// Why the last call of this library failed ("" after a success).
const char* DrawPortLastError();
}

namespace drawport {
// Signatures for lookups by name.
using ImportDxfDwgFn = int (*)(CPatternCollection*, CDimCollection*, const char*);
using GetSplineListFn = int (*)(CPatternCollectionList**);
using SetIsStoreSplineAloneFn = void (*)(bool);
using GetLayerLineTypeFn = int (*)(LayerList*, LineTypeList*, const char*);
using CadWriterAFn = int (*)(CPatternCollection*, CDimCollection*, const char*, const char*, const char*);
using ConvertDWGDXFFn = int (*)(const char*, const char*);
using DrawPortLastErrorFn = const char* (*)();
}  // namespace drawport
