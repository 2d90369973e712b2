// DisplayVisitor: draws the part model of one model database, the 3D model
// (mode 8) or the flat pattern (any other mode), into a view window through
// the painter's output device, and answers the window's picks: the nearest
// element to a point and the nearest key point (start, centre, middle, end).
// Whatever it draws also goes to a chained visitor, when there is one, as
// its entity steps. Draws and picks go through the database's spatial bins
// when it has them, and leave the database's cursor as they found it.
#pragma once

#include <cstdint>

#include "apps/sheetsolver/model/EntityRef.h"
#include "apps/sheetsolver/display/view/ModelTextTarget.h"
#include "apps/sheetsolver/display/view/ViewPainter.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"

class ModelDb;
class StrokeFont;

class DisplayVisitor : public ViewPainter {
public:
    // Operations (the low byte of the mode) and the key-point flags.
    enum Mode : std::uint32_t {
        kDraw3d = 1,
        kDrawFlat = 2,
        kVisible3d = 3,
        kVisibleFlat = 4,
        kNearest3d = 5,
        kNearestFlat = 6,
        kKeyPoint3d = 7,
        kKeyPointFlat = 8,
        kText = 9,
        kCentres = 0x100,
        kMiddles = 0x200,
    };
    // Key kinds, also the point numbers of the entities.
    enum : int { kStart = 1, kCentre = 2, kMiddle = 3, kEnd = 4 };

    // No device; view direction (0, 0, 0.1) and centre (0, 0, 0) until a view
    // is set; radius, half size and scale are set with the view.
    DisplayVisitor(ModelDb* db, ModelVisitor* chained);
    // From another: its database, chained visitor, device and whole view.
    // From none: nothing to draw on, the view along -z with radius 1, half
    // size 1 and scale 1.
    explicit DisplayVisitor(const DisplayVisitor* other);
    ~DisplayVisitor() override;

    void SetDatabase(ModelDb* db) { db_ = db; }
    ModelDb* Database() const { return db_; }
    void SetChained(ModelVisitor* v) { chained_ = v; }
    ModelVisitor* Chained() const { return chained_; }
    double Radius() const { return radius_; }
    const Vector3d* ViewDirection() const { return &direction_; }
    const Point3d* Centre() const { return &centre_; }
    // 1 when the other looks the same way (not the opposite one).
    int SameDirection(const DisplayVisitor* other) const;
    std::uint32_t CurrentMode() const { return mode_; }

    // View setting; each redefines the view space from the view centre,
    // direction and x direction, and most let the scale follow the radius.
    void SetView(const Point3d* centre, const Vector3d* direction, const Vector3d* xDirection);
    void SetFlatView(const Point2d* centre, const Vector2d* xDirection);
    void SetRadius(double r);
    void SetCentre(const Point3d& centre, double r);
    void FitPoints(const Point3d& a, const Point3d& b);
    void FitFlatPoints(const Point2d& a, const Point2d& b);
    void SetScaleFor(double halfSize);
    void SetWindow(const Point2d& centre, double halfSize);
    void SetWindowCorners(const Point2d& p1, const Point2d& p2);
    void ZoomToScreenRect(const Point2d& p1, const Point2d& p2);
    // 0 the whole model into the rectangle, 1 zoom in to it, 2 out of it.
    void Zoom(const Point2d& p1, const Point2d& p2, int code);
    // 0 to 5 along the axes, 6 isometric, 7 turned round, other the top.
    void SetStandardView(int code, const Space* space);

    // 0 without a target or when one refused an entity (or Esc stopped the
    // draw), else 1.
    int DrawAll();
    int DrawVisible();
    int DrawElement(std::int32_t id, const void* entity, std::uint32_t colour);
    std::int32_t PickAt(const Point2d* pixel);
    std::int32_t PickNearest(const Point3d& point, double tolerance);
    std::int32_t PickNearestFlat(const Point2d& point, double tolerance);
    Point3d PickKeyPoint(const Point3d& point, double tolerance, int centres, int middles, EntityRef* ref);
    Point2d PickKeyPointFlat(const Point2d& point, double tolerance, int centres, int middles, EntityRef* ref);
    // Streams the font's text through the entity steps; the strokes are
    // drawn in the colour word value.
    int DrawText(StrokeFont* text, std::uint32_t value);

    // Visitor steps: the text mode's strokes, and the bin walks.
    int VisitEntity2d(ModelDb* db, std::int32_t word, const Entity2d* entity, int parameter) override;
    int VisitEntity3d(ModelDb* db, std::int32_t word, const Entity3d* entity, int parameter) override;
    int ReportIssue(std::int32_t value, std::int32_t second, void* problem, int action) override;
    int TestBox2d(const Box2d* region, std::uint16_t step) override;
    int TestBox(const Box3d* region, std::uint16_t step) override;
    int VisitBinRecord(BinRecord* bin, const void* region) override;

private:
    bool Is3d() const;
    void Redefine(const Vector3d* xDirection);
    void ScaleFollows();
    int Draw(bool visibleOnly);
    // One element of the current operation: 1 go on, 0 refused, -1 stop.
    int Handle(std::int32_t id, bool clip);
    std::int32_t Pick(const Point3d& projected, double tolerance, std::uint32_t mode);
    void SaveCursor();
    void RestoreCursor();

    ModelDb* db_ = nullptr;
    ModelVisitor* chained_ = nullptr;
    // The texts of DrawText reach this visitor through it.
    ModelTextTarget textTarget_;
    Vector3d direction_{0.0, 0.0, 0.1};
    Point3d centre_{0.0, 0.0, 0.0};
    double radius_ = 0.0;
    std::uint32_t mode_ = 0;
    Point3d pick_;
    Point3d searchCentre_;
    double searchRadius_ = 0.0;
    double tolerance_ = 0.0;
    double best_ = 1e308;
    std::int32_t result_ = 0;
    // The key kind of a key-point pick's best element (result_ holds its id).
    int resultKind_ = 0;
    std::int32_t savedCursor_[3] = {0, 0, 0};
};
