/*
 * Rebuilds a walked flange's figures in a target database. BeginFigure opens a figure there,
 * VisitElement adds elements to it, and EndFigure flushes it, so the three must come in that
 * order. Width figures are turned away at both ends.
 */
#include "apps/sheetsolver/files/ExportVisitor.h"

#include "apps/sheetsolver/files/PrtRecordVisitor.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Entity2d.h"

namespace sheetfiles {

ExportVisitor::ExportVisitor(ModelDb* target) : target_(target) {
    Reset(kEntity | kElements | kBeginFigure | kEndFigure);
}

int ExportVisitor::BeginFigure(ModelDb*, std::int32_t, FigureRecord* record, int) {
    if (record && record->Type() == kFigureWidth) return 1;
    if (!target_->Append(2)) return 0;
    if (record) {
        // Only the type and flag C are handed over; the record must have been appended first, as
        // the cursor then stands on it.
        int type = record->Type(), flagC = record->FlagC();
        target_->Cursor()->GetFigureBuffer()->SetFields(nullptr, &type, nullptr, &flagC);
    }
    return 2;
}

int ExportVisitor::VisitElement(ModelDb*, std::int32_t, ElementRecord*, void* entity, int) {
    if (entity) target_->AddElement2d(*static_cast<const Entity2d*>(entity), 1, 1);
    return 2;
}

int ExportVisitor::EndFigure(ModelDb*, std::int32_t, FigureRecord* record, int) {
    // A skipped width figure opened nothing in the target.
    if (record && record->Type() == kFigureWidth) return 2;
    target_->Flush(2);
    return 2;
}

}  // namespace sheetfiles
