// The annotation items of a drawing as the readers build them: a note
// (DimFrame: one text string with its placement), witness and centre lines,
// leaders (a head point with an arrowhead form and tail points), and the
// dimensions, labels and flag notes made of them. An item owns its parts;
// the drawing container stores it as a flat record whose parts are numbers
// into shared stores (see ImpDrawing).
//
// Geometry given to a constructor or AddPoint is first mapped through the
// transform chain, when one is given, then multiplied by the scale; lengths
// are multiplied by the scale.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/geometry/MatrixT.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Transform3d.h"
#include "lib/geometry/Vector3d.h"

namespace imp {

class CrossingElem;

// The composite of a transform chain as one matrix (identity for null).
MatrixT ChainMatrix(const Transform3d* chain);
// A point through the chain (when given), then scaled.
Point3d MapPoint(const Point3d& p, double scale, const Transform3d* chain);

// One text note: its characters, start point, box, direction and the
// placement that takes its own coordinates into the drawing.
class DimFrame {
public:
    DimFrame();
    // A note without characters. With a placement that is not the identity
    // the start point and box stay as given and the placement is that
    // transform followed by the scale; otherwise they are scaled.
    static DimFrame Build(const Point3d& start, double width, double height, double rotation, int mirror,
                          int rotateInternal, int font, double scale, const Transform3d* placement, int level);

    int Count() const { return static_cast<int>(text_.size()); }
    const std::string& Text() const { return text_; }
    void SetText(const std::string& text) { text_ += text; }
    void ClearText() { text_.clear(); }

    double Width() const { return width_; }
    double Height() const { return height_; }
    void SetWidth(double w) { width_ = w; }
    void SetHeight(double h) { height_ = h; }
    const Vector3d& Direction() const { return direction_; }
    void SetDirection(const Vector3d& d) { direction_ = d; }
    const MatrixT& Placement() const { return placement_; }
    void SetPlacement(const MatrixT& m) { placement_ = m; }
    const Point3d& Start() const { return start_; }
    int StandAlone() const { return standAlone_; }
    void SetStandAlone(int flag) { standAlone_ = flag; }
    int Mirror() const { return mirror_; }
    int RotateInternal() const { return rotateInternal_; }
    int Font() const { return font_; }
    int Level() const { return level_; }
    double Angle() const { return angle_; }

    // The placement becomes chain, then scale, applied after the old one.
    void Place(const Transform3d* chain, double scale);

private:
    friend class ImpINlst;
    std::string text_;
    double width_ = 0.0, height_ = 0.0;
    Vector3d direction_{1, 0, 0};
    MatrixT placement_;
    Point3d start_;
    double angle_ = 0.0;
    int mirror_ = 0, rotateInternal_ = 0, font_ = 1, level_ = 0;
    int standAlone_ = 0;
};
using NoteList = std::vector<DimFrame>;

// A point chain: a witness line (or a centre line's points). The flag is 1
// for a witness line that is an entity of its own.
class Polyline3d {
public:
    explicit Polyline3d(int kind = 0) : kind_(kind) {}
    void AddPoint(double x, double y, double z, double scale, const Transform3d* chain);
    // Every point mapped in place: chain first, then scale.
    void Transform(double scale, const Transform3d* chain);
    int Count() const { return static_cast<int>(points_.size()); }
    int Kind() const { return kind_; }
    int StandAlone() const { return standAlone_; }
    void SetStandAlone(int flag) { standAlone_ = flag; }
    std::vector<Point3d>& Points() { return points_; }
    const std::vector<Point3d>& Points() const { return points_; }

private:
    friend class ImpIWl;
    std::vector<Point3d> points_;
    int kind_;
    int standAlone_ = 0;
};

// A leader: the arrowhead at its head point (form = kind, 1..12) and the
// tail points it runs through.
class PlacedPolyline3d {
public:
    PlacedPolyline3d() = default;
    PlacedPolyline3d(const Point3d& head, int kind, double width, double height, double scale,
                     const Transform3d* chain, int level);
    void AddPoint(double x, double y, double z, double scale, const Transform3d* chain);
    // Head and tail points mapped, arrowhead sizes scaled.
    void Transform(double scale, const Transform3d* chain);
    void SetStandAlone(int flag) { standAlone_ = flag; }

    int Kind() const { return kind_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    const Point3d& Head() const { return head_; }
    int Level() const { return level_; }
    int StandAlone() const { return standAlone_; }
    int Count() const { return static_cast<int>(points_.size()); }
    const std::vector<Point3d>& Points() const { return points_; }

    // Appends the arrowhead's outline (points the display joins with lines;
    // for forms 5 and 6 two points of a circle). With an arc the back of the
    // head is put where the arc crosses the circle of radius width about the
    // head.
    void ArrowOutline(std::vector<Point3d>& out, const CrossingElem* arc) const;

private:
    friend class ImpILl;
    int kind_ = 0;
    double width_ = 0.0, height_ = 0.0;
    Point3d head_;
    std::vector<Point3d> points_;
    int level_ = 0;
    int standAlone_ = 0;
};
using LeaderList = std::vector<PlacedPolyline3d>;

class ImpCentreLine {
public:
    explicit ImpCentreLine(int kind = 0) : kind(kind) {}
    void AddPoint(double x, double y, double z, double scale, const Transform3d* chain);
    int kind;
    std::vector<Point3d> points;
};

class ImpLabel {
public:
    ImpLabel() = default;
    ImpLabel(NoteList notes, int kind) : kind(kind), notes(std::move(notes)) {}
    void AddLeader(PlacedPolyline3d leader) { leaders.push_back(std::move(leader)); }
    int kind = 0;
    NoteList notes;
    LeaderList leaders;
};

class ImpFlagNote {
public:
    ImpFlagNote() = default;
    ImpFlagNote(const Point3d& anchor, NoteList notes, double rotation, double scale, const Transform3d* chain,
                int kind);
    void AddLeader(PlacedPolyline3d leader) { leaders.push_back(std::move(leader)); }
    // Appends the closed outline of the flag (six points at the anchor's
    // height).
    void Outline(std::vector<Point3d>& out) const;
    int kind = 0;
    Point3d anchor;
    double rotation = 0.0;
    NoteList notes;
    LeaderList leaders;
};

// Diameter and radius dimensions.
class ImpRadialDim {
public:
    ImpRadialDim() = default;
    ImpRadialDim(const Point3d& centre, NoteList notes, std::unique_ptr<PlacedPolyline3d> first,
                 std::unique_ptr<PlacedPolyline3d> second, double scale, const Transform3d* chain, int kind);
    int kind = 0;
    NoteList notes;
    std::unique_ptr<PlacedPolyline3d> first, second;
    Point3d centre;
};

class ImpOrdinateDim {
public:
    ImpOrdinateDim() = default;
    ImpOrdinateDim(NoteList notes, std::unique_ptr<Polyline3d> witness, std::unique_ptr<PlacedPolyline3d> leader,
                   int kind)
        : kind(kind), notes(std::move(notes)), witness(std::move(witness)), leader(std::move(leader)) {}
    int kind = 0;
    NoteList notes;
    std::unique_ptr<Polyline3d> witness;
    std::unique_ptr<PlacedPolyline3d> leader;
};

class ImpPointDim {
public:
    ImpPointDim() = default;
    ImpPointDim(NoteList notes, std::unique_ptr<PlacedPolyline3d> leader, int kind)
        : kind(kind), notes(std::move(notes)), leader(std::move(leader)) {}
    int kind = 0;
    NoteList notes;
    std::unique_ptr<PlacedPolyline3d> leader;
};

class ImpAngularDim {
public:
    ImpAngularDim() = default;
    ImpAngularDim(const Point3d& vertex, NoteList notes, std::unique_ptr<Polyline3d> firstWitness,
                  std::unique_ptr<Polyline3d> secondWitness, double radius, std::unique_ptr<PlacedPolyline3d> first,
                  std::unique_ptr<PlacedPolyline3d> second, double scale, const Transform3d* chain, int kind);
    int kind = 0;
    NoteList notes;
    std::unique_ptr<Polyline3d> firstWitness, secondWitness;
    Point3d vertex;
    double radius = 0.0;
    std::unique_ptr<PlacedPolyline3d> first, second;
    Vector3d normal{0, 0, 1};
};

// The linear dimension.
class DimGraphic {
public:
    DimGraphic() = default;
    DimGraphic(NoteList notes, std::unique_ptr<Polyline3d> firstWitness, std::unique_ptr<Polyline3d> secondWitness,
               std::unique_ptr<PlacedPolyline3d> first, std::unique_ptr<PlacedPolyline3d> second, int kind)
        : kind(kind),
          notes(std::move(notes)),
          firstWitness(std::move(firstWitness)),
          secondWitness(std::move(secondWitness)),
          first(std::move(first)),
          second(std::move(second)) {}
    int kind = 0;
    NoteList notes;
    std::unique_ptr<Polyline3d> firstWitness, secondWitness;
    std::unique_ptr<PlacedPolyline3d> first, second;
};

}  // namespace imp
