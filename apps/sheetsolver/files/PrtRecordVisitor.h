// PrtRecordVisitor: turns the walk over an exported flange into CAD/CAM part
// file records. With grouping, the elements of each border or contour
// figure are collected first and written as one pattern record when they
// form a rectangle, single-D, double-D, obround or arc slot; anything else
// is written element by element.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "apps/sheetsolver/files/PrtUnitConverter.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Entity2d.h"
#include "lib/prtfile/CamPartFile.h"

#include <vector>

namespace sheetfiles {

// Figure types the writer reads and gives.
enum FigureType : int {
    kFigureCircle = 6,
    kFigureWidth = 13,
    kFigureBorderOuter = 14,
    kFigureContour = 18,
    kFigureRectangle = 23,
    kFigureSingleD = 24,
    kFigureDoubleD = 25,
    kFigureObround = 26,
    kFigureArcSlot = 27,
};

class PrtRecordVisitor : public ModelVisitor {
public:
    PrtRecordVisitor(ModelDb* db, prt::CamPartWriter* out, const PrtUnitConverter* units, int group);

    int VisitElement(ModelDb* db, std::int32_t id, ElementRecord* record, void* entity, int role) override;
    int BeginFigure(ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;
    int EndFigure(ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;

    // One element as its record; the contour flag decides the attribute of
    // solid lines and arcs. Types without a record write nothing.
    void WriteElement(const Entity2d& e, int contourFlag);
    // The pattern record of the collected elements, or 0 when they form none.
    int RecognisePattern(const std::vector<Entity2d>& elements, int contourFlag);
    // Elements the walk wrote (or collected), so a later pass skips them.
    const std::set<std::int32_t>& Written() const { return written_; }

private:
    void Add(int kind, std::uint16_t attr, const Point2d& at, std::initializer_list<double> values);
    bool FourLines(const std::vector<Entity2d>& e);
    bool DoubleD(const Entity2d& l1, const Entity2d& a1, const Entity2d& l2, const Entity2d& a2, bool write);
    bool Obround(const Entity2d& l1, const Entity2d& a1, const Entity2d& l2, const Entity2d& a2, bool write);
    bool ArcSlot(const std::vector<Entity2d>& e);
    bool SingleD(const Entity2d& line, const Entity2d& arc);

    ModelDb* db_;
    prt::CamPartWriter* out_;
    const PrtUnitConverter* units_;
    int group_;
    std::unique_ptr<std::vector<Entity2d>> collector_;
    int contourFlag_ = 0;
    int patternCode_ = 0;
    std::set<std::int32_t> written_;
};

}  // namespace sheetfiles
