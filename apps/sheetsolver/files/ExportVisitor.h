// ExportVisitor: copies the figures and elements of an exported flange into
// the CAD/CAM window's database. Width figures (thickness lines) are left out.
#pragma once

#include <cstdint>

#include "apps/sheetsolver/model/ModelVisitor.h"

namespace sheetfiles {

class ExportVisitor : public ModelVisitor {
public:
    explicit ExportVisitor(ModelDb* target);

    int BeginFigure(ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;
    int VisitElement(ModelDb* db, std::int32_t id, ElementRecord* record, void* entity, int role) override;
    int EndFigure(ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;

private:
    ModelDb* target_;
};

}  // namespace sheetfiles
