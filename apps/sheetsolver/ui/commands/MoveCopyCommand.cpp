/*
 * Translates geometry by the difference of two picked points, working in stages: 0 waits for an
 * element, 1 for the origin, 2 for the destination. Pick advances the stage and, at the last
 * point, calls Apply, which moves or copies the selection and then resets the command. Copy or
 * move depends on mode_, which PromptId stores, so the caller has to ask for the prompt before the
 * final pick. A pick that hits nothing leaves the stage as it was.
 */
#include "apps/sheetsolver/ui/commands/MoveCopyCommand.h"

#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/fold/GeometryEditor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/ui/commands/detail/EditSupport.h"
#include "apps/sheetsolver/ui/windows/WorkWindow.h"
#include "lib/geometry/MatrixP.h"
#include "lib/geometry/MatrixT.h"
#include "lib/geometry/ToleranceSet.h"

namespace cd = commands_detail;

namespace commands {

MoveCopyCommand::MoveCopyCommand(sheetfiles::PartDocument* document) : document_(document) {}

MoveCopyCommand::~MoveCopyCommand() { Reset(false); }

// Erasing comes first because ClearHighlight needs database_ and stage_, which are cleared below.
// origin_ and destination_ keep their old values until later picks overwrite them.
void MoveCopyCommand::Reset(bool unhighlight) {
    if (unhighlight) ClearHighlight();
    database_ = nullptr;
    mode_ = stage_ = 0;
    preselected_ = false;
    selection_ = EntityRef(7, 0, 0);
}

void MoveCopyCommand::Preselect(const EntityRef& selection) {
    selection_ = selection;
    // The reference is stored either way, but the element pick is skipped just for a non-zero id
    // outside tables 7 and 1. Otherwise stage_ is left alone, and at stage 0 the next successful
    // Pick replaces the selection.
    if (selection.Id() != 0 && selection.Table() != 7 && selection.Table() != 1) {
        stage_ = 1;
        preselected_ = true;
    }
}

int MoveCopyCommand::PromptId(int mode) {
    mode_ = mode;
    switch (stage_) {
    case 0: return mode == 14064 ? 2133 : 2132;
    case 1: return 2134;
    case 2: return 2135;
    default: return 0;
    }
}

void MoveCopyCommand::Highlight() {
    if (!database_ || !document_ || stage_ == 0) return;
    cd::ViewModeScope view(document_, 2);
    if (stage_ == 2) cd::DrawPoint(document_, database_, origin_, 18);
    if (!preselected_ && selection_.Table() == 1) cd::DrawElement(document_, database_, selection_.Id(), 18);
}

void MoveCopyCommand::ClearHighlight() {
    if (!database_ || !document_ || stage_ == 0) return;
    cd::ViewModeScope view(document_, 2);
    if (stage_ == 2) cd::DrawPoint(document_, database_, origin_, 45);
    if (!preselected_ && selection_.Table() == 1) cd::UnhighlightElement(document_, database_, selection_.Id());
}

void MoveCopyCommand::Pick(ModelDb* db, WorkWindow* window, IntPoint pixel) {
    if (!database_) {
        ClearHighlight();
        database_ = db;
    }
    if (stage_ == 0) {
        const std::int32_t id = window->PickElement(pixel, false, database_);
        if (!id) return;
        selection_ = EntityRef(1, id, 0);
        stage_ = 1;
        Highlight();
        return;
    }
    if (stage_ == 1) {
        if (window->PickPoint(pixel, &origin_)) {
            stage_ = 2;
            Highlight();
        }
        return;
    }
    if (stage_ == 2 && window->PickPoint(pixel, &destination_)) {
        Point3d o = origin_, d = destination_;
        // Flat geometry is offset in x and y alone, so z is dropped before the comparison: (10, 5,
        // 0) and (10, 5, 3) count as the same point there, and the command ends without an edit.
        if (database_->Mode() != 8) o = Point3d(o.x(), o.y(), 0), d = Point3d(d.x(), d.y(), 0);
        if (CurrentToleranceSet().EqualPoints3d(&o, &d)) {
            cd::Message(document_, 2131);
            Reset(true);
            return;
        }
        Apply();
    }
}

bool MoveCopyCommand::Apply() {
    const bool copy = mode_ == 14064;
    bool ok = false;
    {
        // Both guards live in this inner block so that they are destroyed before the message and
        // the redrawing below.
        cd::ViewModeScope view(document_, 2);
        cd::EditStep step(database_);
        if (database_->Mode() != 8) {
            if (document_) document_->Reset(64);
            GeometryEditor editor(nullptr, database_, document_);
            // Origin (10, 5) and destination (40, 25) give the offset (30, 20).
            const Vector2d offset(destination_.x() - origin_.x(), destination_.y() - origin_.y());
            if (copy) {
                MatrixP m;
                m.SetTranslationXY(offset.x(), offset.y());
                ok = editor.CopyFlat(selection_, selection_, m, 0, 0).Id() != 0;
            } else {
                ok = editor.MoveFlat(selection_, selection_, offset, 0) != 0;
            }
        } else {
            if (document_) document_->Reset(128);
            GeometryEditor editor(database_, nullptr, document_);
            const Vector3d offset(destination_.x() - origin_.x(), destination_.y() - origin_.y(),
                                  destination_.z() - origin_.z());
            if (copy) {
                MatrixT m;
                m.SetTranslation(offset);
                ok = editor.Copy3d(selection_, selection_, m, 0, 0).Id() != 0;
            } else {
                ok = editor.Move3d(selection_, selection_, offset, 0) != 0;
            }
        }
        if (!ok) step.Drop();
    }
    if (!ok) cd::Message(document_, 2115);
    // The highlight has to go while database_, stage_ and origin_ still describe it, thus before
    // Reset.
    ClearHighlight();
    if (preselected_ && document_) document_->ShowSelectedElement();
    Reset(false);
    return ok;
}

}  // namespace commands
