// The stroke font's texts into the model: a TEXT figure of the database
// holding every segment, and each segment as a visitor step.
#include "apps/sheetsolver/display/view/ModelTextTarget.h"

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Entity3d.h"

namespace {

constexpr int kTextFigure = 19;  // the FIGURE type of a text

}  // namespace

void ModelTextTarget::SetTarget(StrokeFont& font, ModelDb* db, ModelVisitor* visitor, const MatrixT* placement) {
    db_ = db;
    visitor_ = visitor;
    placement_ = placement;
    font.SetTarget(db || visitor ? this : nullptr);
}

std::int32_t ModelTextTarget::BeginText(std::int32_t) {
    if (!db_) return 1;
    const std::int32_t figure = db_->Append(2);
    const int type = kTextFigure;
    db_->SetAttributes(nullptr, &type, nullptr, nullptr, nullptr);
    return figure;
}

void ModelTextTarget::Segment(const Entity2d& line, std::int32_t parameter) {
    if (db_) {
        if (db_->Mode() == 8) {
            Entity3d e;
            e.FromEntity2d(&line, placement_);
            db_->AddElement3d(e, parameter, 1);
        } else {
            db_->AddElement2d(line, parameter, 1);
        }
    }
    if (visitor_) {
        if (placement_) {
            Entity3d e;
            e.FromEntity2d(&line, placement_);
            visitor_->VisitEntity3d(db_, 1, &e, parameter);
        } else {
            visitor_->VisitEntity2d(db_, 1, &line, parameter);
        }
    }
}

void ModelTextTarget::EndText() {
    if (db_) db_->Flush(2);
}
