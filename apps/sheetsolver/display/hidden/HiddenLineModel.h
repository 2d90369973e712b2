// HiddenLineModel: hidden-line removal of the 3D view. Every flange and
// bend face is painted as an opaque filled region, far faces first, so that
// nearer faces cover what lies behind them, and the face edges are drawn
// over each fill. The faces are ordered by a binary space partitioning tree
// of the face planes, built once per part (view-independent); every redraw
// walks it for the current view direction.
//
// A face is named by (kind, index): kind 0 a flange, index its 1-based
// position in FlangeIds(); kind 1 a bend, index its position in BendIds().
// A tree node is four integers from a 1-based position p: back child, front
// child (positions, 0 none), kind, index; the root is at 1.
//
// Every region, brush and device context a redraw makes is released by the
// end of Draw, also when Esc stops it. The face geometry, planes and the
// loose geometry are read from the part once per build and kept.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "apps/sheetsolver/display/hidden/EdgeSet.h"
#include "apps/sheetsolver/display/hidden/HlrCollector.h"
#include "apps/sheetsolver/setup/ColorTable.h"
#include "platform/win/WinDefs.h"

class AppSettings;
class PartModel;
class ModelDb;

namespace sheetdisplay {

class HiddenLineWindow;

class HiddenLineModel : public FigureSink {
public:
    struct Face {
        int kind = 0;
        int index = 0;
        bool operator==(const Face& o) const { return kind == o.kind && index == o.index; }
    };

    HiddenLineModel();
    ~HiddenLineModel() override;
    HiddenLineModel(const HiddenLineModel&) = delete;
    HiddenLineModel& operator=(const HiddenLineModel&) = delete;

    void SetPartModel(::PartModel* part);
    ::PartModel* Part() const { return part_; }
    // Takes the hidden-line display flags: thickness, cut-outs, colours
    // (monochrome when off); loose geometry is then drawn after the faces.
    void SetSettings(const AppSettings* settings);
    bool IsBuilt() const { return order_ && !order_->empty(); }
    // Back to not built: the next redraw builds again.
    void Clear();
    void Build();
    // One redraw of the window; nothing while the model is not built.
    void Draw(HiddenLineWindow* window);
    // The edges with the window's drawing: 0 when there is none or Esc
    // stopped the drawing, else 1.
    int DrawDb(const EdgeSet& edges);

    // The side of face b with respect to the plane of face a: 1 in front,
    // -1 behind, 0 spanning, 2 in the plane, -2 when b has no edges.
    int Classify(Face a, Face b);
    // 0 on the plane (or at its origin), 1 in front, -1 behind.
    static int PointSide(const FacePlane& plane, const Point3d& p);
    // Sorts the edges of kept into those behind the plane (left in kept)
    // and those in front of it (added to front), cutting lines and arcs
    // that cross it; points are dropped. The normal points to the viewer.
    static void SplitAtPlane(const FacePlane& plane, EdgeSet& kept, EdgeSet& front);
    // The painting order for a view whose Z axis is viewZ (back to front).
    std::vector<Face> PaintOrder(const Vector3d& viewZ);

    const std::vector<std::int32_t>& Nodes() const { return nodes_; }
    const std::vector<std::int32_t>& FlangeIds() const { return flangeIds_; }
    const std::vector<std::int32_t>& BendIds() const { return bendIds_; }
    const EdgeSet& SpanningEdges() const { return spanning_; }
    bool ShowThickness() const { return showThickness_; }
    bool ShowCutOuts() const { return showCutOuts_; }
    bool Monochrome() const { return monochrome_; }
    // The FLANGE-table id of a face, 0 when there is none.
    std::int32_t FaceId(Face f) const;
    // The plane of a face: a folded bend takes its parent flange's plane.
    const FacePlane& PlaneOf(Face f);

    void AddFigureRegion(const EdgeSet& figure, const FacePlane& frame) override;

private:
    struct FaceData;
    struct Painter;

    FaceData& Data(std::int32_t id);
    const EdgeSet& Collected(std::int32_t id, int code);
    const std::vector<EdgeSet>& Figures(std::int32_t id, int code);
    ModelDb* Db() const;
    double Thickness() const;
    bool EscapeConfirmed(int kind) const;
    void BuildNode(std::vector<std::int32_t>& F, std::size_t s, std::size_t n);
    void Traverse(std::int32_t p, const Vector3d& viewZ, std::vector<Face>& out);
    const EdgeSet& LooseGeometry();

    // Painting (one redraw).
    void Paint();
    bool PaintFlange(std::int32_t id);
    bool PaintBend(std::int32_t id);
    // Fills the face region (and releases it), then draws the face's edges;
    // false when Esc stopped the drawing.
    bool FillFaceRegion(bool bend, const FacePlane& F);
    void SplitPending(Face face, EdgeSet& kept, EdgeSet& front);
    bool OffsetSurfaceVisible(const FacePlane& plane) const;
    std::uint32_t Colour(int index) const;

    ::PartModel* part_ = nullptr;
    const AppSettings* settings_ = nullptr;
    ColorTable defaultColours_;
    std::vector<std::int32_t> nodes_;
    std::unique_ptr<std::vector<Face>> order_;
    std::vector<std::int32_t> flangeIds_;
    std::vector<std::int32_t> bendIds_;
    EdgeSet spanning_;
    EdgeSet pending_;
    bool haveLoose_ = false;
    EdgeSet loose_;
    std::map<std::int32_t, std::unique_ptr<FaceData>> faces_;
    bool showThickness_ = false;
    bool includeBends_ = true;
    bool showCutOuts_ = true;
    bool monochrome_ = false;
    bool drawLooseFirst_ = true;
    bool collectingHoles_ = false;
    // The redraw's state; null outside Draw.
    std::unique_ptr<Painter> paint_;
};

}  // namespace sheetdisplay
