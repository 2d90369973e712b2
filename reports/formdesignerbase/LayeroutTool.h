// Arranging controls: align to a common edge, scale, snap to the page grid,
// and the same for whole pages.
#pragma once

#include <vector>

#include "reports/formdesignerbase/FdbExport.h"

namespace fdb {
class CShape;
class CPage;
class CPageSet;

class FDB_API CLayeroutTool {
public:
    virtual ~CLayeroutTool();
    void AlignLeft(const std::vector<CShape*>& shapes);
    void AlignRight(const std::vector<CShape*>& shapes);
    // Top is the larger y.
    void AlignTop(const std::vector<CShape*>& shapes);
    void AlignBottom(const std::vector<CShape*>& shapes);
    // Coordinates multiplied and truncated, about the paper's bottom-left corner.
    void ScaleCtrl(CShape* s, float sx, float sy);
    void ScaleCtrls(const std::vector<CShape*>& shapes, float sx, float sy);
    // The nearest grid point; halfway goes toward the left or top margin.
    static CPoint AlignGridLine(CPoint p);
};

class FDB_API CLayeroutToolEx : public CLayeroutTool {
public:
    ~CLayeroutToolEx() override;
    // dx <= 0 moves left, dy > 0 moves down.
    static void MoveCtrls(const std::vector<CShape*>& shapes, int dx, int dy);
    static void MovePageCtrls(CPage* page, int dx, int dy);
    void ScalePageCtrls(CPage* page, float sx, float sy);
    static void AlignGridLine_Page(CPage* page);
    static void AlignGridLine_Page(CPageSet* pages);
};

}  // namespace fdb
