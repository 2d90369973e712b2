// DimensionSet: the dimensions and notes of one work window, in memory.
// Items are stored flattened into record lists whose pointer fields are
// 1-based record indexes of their own (points, characters, polylines,
// placed polylines, texts); they are rebuilt on demand. Every pool is an
// unbounded list with checked appends; records are only appended, and a
// deleted item keeps its slot with its live flag cleared.
//
// Kinds: 1 angular, 2 linear, 3 radial, 4 note. The drawn lines and arcs of
// every item go into the set's own model database, each tagged with the
// item's kind and index, so that a pick finds the dimension again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "apps/sheetsolver/display/dimensions/DimGraphic.h"
#include "apps/sheetsolver/display/dimensions/DimText.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/MatrixT.h"

class AppSettings;
class ModelDb;
class PartModel;

namespace sheetdisplay {

class HiddenLineWindow;

class DimensionSet {
public:
    enum Kind : std::uint32_t { kAngular = 1, kLinear = 2, kRadial = 3, kNote = 4 };

    DimensionSet(PartModel* model, const HiddenLineWindow* window, const AppSettings* settings, std::uint8_t layer);
    ~DimensionSet();
    DimensionSet(const DimensionSet&) = delete;
    DimensionSet& operator=(const DimensionSet&) = delete;

    ModelDb* Db() const { return db_.get(); }
    // Puts another dimension database in place of the set's own and hands
    // the one it held back; the drawn tags go with their database, so a
    // scratch drawing leaves the own database's tags as they were.
    std::unique_ptr<ModelDb> SetDb(std::unique_ptr<ModelDb> db);
    std::uint8_t Layer() const { return layer_; }
    void SetLayer(std::uint8_t layer) { layer_ = layer; }
    std::size_t PointCount() const { return points_.size(); }
    std::size_t CharCount() const { return chars_.size(); }
    std::size_t Count(Kind kind) const;

    // Storing: the 1-based index of the new record, 0 for a null item. The
    // caller's item is released and stays usable as an empty buffer.
    std::uint32_t AddAngle(AngleDimGraphic* item);
    std::uint32_t AddLinear(DimGraphic* item);
    std::uint32_t AddRadius(RadiusDimGraphic* item);
    std::uint32_t AddNote(DimText* text);

    // Loading: index 0 is the kind's current position (1 when it has none);
    // only a live item loads. 1 when loaded.
    int LoadAngle(AngleDimGraphic* item, std::uint32_t index);
    int LoadLinear(DimGraphic* item, std::uint32_t index);
    int LoadRadius(RadiusDimGraphic* item, std::uint32_t index);
    int LoadNote(DimText* text, std::uint32_t index);

    void RewindAngles() { pos_[0] = 0; }
    void RewindLinears() { pos_[1] = 0; }
    void RewindRadii() { pos_[2] = 0; }
    void RewindAll();
    int AngleText(DimText* text, std::uint32_t index);
    int LinearText(DimText* text, std::uint32_t index);
    int RadiusText(DimText* text, std::uint32_t index);
    // The next text to draw: the dimensions' texts (angular, linear, radial)
    // and then the notes; 0 when nothing is left.
    int NextText(DimText* text);

    int DeleteAngle(std::uint32_t index);
    int DeleteLinear(std::uint32_t index);
    int DeleteRadius(std::uint32_t index);
    int DeleteNote(std::uint32_t index);

    // Drawing into the dimension database.
    void DrawLastAngle(int withText);
    void DrawLastLinear(int withText);
    void DrawLastRadius(int withText);
    void DrawLastNote();
    void DrawAngle(const AngleDimGraphic& item, int withText);
    void DrawLinear(const DimGraphic& item, int withText);
    void DrawRadius(const RadiusDimGraphic& item, int withText);
    void DrawTextBox(const DimText& text, int isDimensionText);
    void DrawPolyline(Polyline3d* polyline);
    void DrawPlaced(PlacedPolyline3d* placed, const Point3d* centre, double radius, const Vector3d* normal);
    std::int32_t AddDrawn(Entity3d entity);
    void RemoveDrawn(std::uint32_t index, std::uint32_t kind);
    // The tags of a drawn element: its dimension's index and kind (0, 0 for none).
    void DrawnTag(std::int32_t element, std::uint32_t* index, std::uint32_t* kind) const;

    // Builders (1 when the item was built; the item is untouched otherwise).
    int BuildLinear(DimGraphic* item, std::int32_t element1, std::int32_t element2, const Point3d& pick1,
                    const Point3d& pick2, const Vector3d& direction, Point3d textPick, double textWidth,
                    double textHeight, double arrowLength, double arrowWidth);
    int BuildAngle(AngleDimGraphic* item, std::int32_t element1, std::int32_t element2, Point3d pick1, Point3d pick2,
                   Point3d textPick, double textWidth, double textHeight, double arrowLength, double arrowWidth);
    int BuildRadius(RadiusDimGraphic* item, std::int32_t element, const Point3d& pick, Point3d textPick,
                    double textWidth, double textHeight, double arrowLength, double arrowWidth);
    int MakeNoteText(DimText* text, const char* string, const Point3d& position, double width, double height);

private:
    struct PolylineRecord {
        std::uint32_t first, count;
        std::int32_t kind, flag;
    };
    struct PlacedRecord {
        std::int32_t kind;
        double a, b;
        Point3d origin;
        std::uint32_t first, count;
        std::int32_t tag;
        MatrixT placement;
        int form;
    };
    struct TextRecord {
        DimText text;  // without characters
        std::uint32_t firstChar;
    };
    struct LinearRecord {
        std::uint32_t kind, texts, line1, line2, outline1, outline2, textCount;
    };
    struct AngleRecord {
        std::uint32_t kind, texts, line1, line2;
        Point3d centre;
        double radius;
        std::uint32_t outline1, outline2, textCount;
        Vector3d normal;
    };
    struct RadiusRecord {
        std::uint32_t kind, texts, outline1, outline2;
        Point3d anchor;
        std::uint32_t textCount;
    };

    std::uint32_t StorePolyline(Polyline3d* p);
    std::uint32_t StorePlaced(PlacedPolyline3d* p);
    std::uint32_t StoreText(const DimText& t, std::uint32_t noteFlag);
    std::uint32_t StoreTexts(const DimTextList* list);
    std::unique_ptr<Polyline3d> LoadPolyline(std::uint32_t index) const;
    std::unique_ptr<PlacedPolyline3d> LoadPlaced(std::uint32_t index) const;
    bool LoadText(std::uint32_t index, DimText* out) const;
    std::unique_ptr<DimTextList> LoadTexts(std::uint32_t first, std::uint32_t count) const;
    // The live item at index (0: the current position), 0 when none.
    std::uint32_t Live(int list, const std::vector<std::uint32_t>& flags, std::uint32_t index);
    int Delete(int list, std::vector<std::uint32_t>& flags, std::uint32_t index, std::uint32_t kind);
    std::string FormatValue(double value, int precision, const char* suffix) const;
    double UnitsFactor() const;

    PartModel* model_;
    const HiddenLineWindow* window_;
    const AppSettings* settings_;
    std::unique_ptr<ModelDb> db_;
    std::vector<std::uint32_t> angleFlags_, linearFlags_, radiusFlags_, noteFlags_;
    std::vector<AngleRecord> angles_;
    std::vector<TextRecord> texts_;
    // The number of characters of each text record.
    std::vector<std::uint32_t> countOf_;
    std::vector<LinearRecord> linears_;
    std::vector<RadiusRecord> radii_;
    std::vector<Point3d> points_;
    std::vector<PlacedRecord> placed_;
    std::vector<PolylineRecord> polylines_;
    std::vector<char> chars_;
    // Current positions of the angular, linear, radial and text lists.
    std::uint32_t pos_[4] = {0, 0, 0, 0};
    std::uint32_t currentIndex_ = 0;
    std::uint32_t currentKind_ = 0;
    std::uint8_t layer_;
    // Element id -> (index, kind) of the drawn entities.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tags_;
    // The tags of the database SetDb took out.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> otherTags_;
};

}  // namespace sheetdisplay
