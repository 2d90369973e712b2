/*
 * Cuts one element in two. Pick gathers the element and then the split point but edits nothing;
 * the caller checks IsComplete and calls Apply, which shortens the original to the first part and
 * adds the rest as a new element. Apply then resets the selection, while lastPiece_ survives Reset
 * so that the new element's id can still be read.
 */
#include "apps/sheetsolver/ui/commands/SplitCommand.h"

#include <cmath>

#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/ui/commands/detail/EditSupport.h"
#include "apps/sheetsolver/ui/windows/WorkWindow.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"

namespace cd = commands_detail;

namespace commands {

namespace {

// A closed circle has no ends to move: the two pieces are the arcs from
// its start to the split point and from there round to the start.
bool SplitCircle(const Entity3d& circle, const Point3d& at, Entity3d* first, Entity3d* second) {
    const Point3d* c = circle.Center();
    const Vector3d* axis = circle.Direction();
    if (!c || !axis || !circle.StartPoint()) return false;
    const Vector3d n = Unit3d(*axis);
    const Point3d s = *circle.StartPoint();
    const Vector3d u(s.x() - c->x(), s.y() - c->y(), s.z() - c->z());
    Vector3d w(at.x() - c->x(), at.y() - c->y(), at.z() - c->z());
    w = w - n * Dot3d(w, n);  // into the circle's plane
    if (w.IsZero()) return false;
    // Scaled to the radius, so the split point lands on the circle even if the pick was off it.
    w.SetLength(u.Length());
    const Point3d p = *c + w;
    // Signed angle from the start to the split point about the axis, brought above 0 and up to a
    // full turn. With centre (0, 0, 0), radius 10, axis +z and start (10, 0, 0), a pick at (0, 7,
    // 4) gives w = (0, 10, 0) and 90 degrees, leaving 270 for the second arc; a pick at (0, -7, 0)
    // gives -90, which becomes 270.
    double angle = std::atan2(Dot3d(Cross3d(u, w), n), Dot3d(u, w));
    if (angle <= 0) angle += 2 * std::acos(-1.0);
    const double rest = 2 * std::acos(-1.0) - angle;
    // A split point equal to the start gives angle 0, made a full turn above, so rest is 0 and the
    // split is refused.
    if (angle <= 0 || rest <= 0) return false;
    return first->SetArcByAxis(s, *c, n * angle) && second->SetArcByAxis(p, *c, n * rest);
}

}  // namespace

SplitCommand::SplitCommand(sheetfiles::PartDocument* document) : document_(document) { Reset(false); }

SplitCommand::~SplitCommand() { Reset(false); }

void SplitCommand::Reset(bool unhighlight) {
    if (unhighlight) ClearHighlight(false);
    database_ = nullptr;
    element_ = 0;
    hasPoint_ = false;
    promptOverride_ = 0;
}

int SplitCommand::PromptId() const {
    if (promptOverride_) return promptOverride_;
    if (!element_) return 2172;
    return hasPoint_ ? 2175 : 0;
}

void SplitCommand::Highlight() {
    if (!database_ || !document_) return;
    cd::ViewModeScope view(document_, 2);
    if (hasPoint_) cd::DrawPoint(document_, database_, splitPoint_, 12);
    if (cd::DrawElement(document_, database_, element_, 18)) document_->ShowSelection(12);
}

void SplitCommand::ClearHighlight(bool keepErased) {
    if (!database_ || !document_) return;
    cd::ViewModeScope view(document_, 2);
    if (hasPoint_) cd::DrawPoint(document_, database_, splitPoint_, 45);
    // Apply passes keepErased just before it changes the element, which leaves out the second
    // draw.
    if (cd::DrawElement(document_, database_, element_, 45) && !keepErased)
        cd::DrawElement(document_, database_, element_, 1000);
}

void SplitCommand::Pick(ModelDb* db, WorkWindow* window, IntPoint pixel) {
    if (!database_) {
        // ClearHighlight does nothing without a database, so it is set before Reset, and again
        // afterwards because Reset clears it.
        database_ = db;
        Reset(true);
        database_ = db;
    }
    if (!element_) {
        element_ = window->PickElement(pixel, false, database_);
        Entity3d e;
        if (element_ && GetElementEntity3d(database_, element_, &e)) {
            const int type = e.Type();
            if (type != Entity3d::LINE && !Entity3d::IsArc(type)) {
                element_ = 0;
                cd::Message(document_, 2171, nullptr, window);
                return;
            }
            promptOverride_ = 2175;
            Highlight();
        }
        return;
    }
    if (!hasPoint_) {
        hasPoint_ = window->PickPoint(pixel, &splitPoint_);
        if (hasPoint_) Highlight();
    }
}

bool SplitCommand::Apply() {
    if (!IsComplete()) return false;
    Entity3d e;
    if (!GetElementEntity3d(database_, element_, &e)) return false;
    ClearHighlight(true);
    bool ok = false;
    {
        cd::ViewModeScope view(document_, 2);
        const Point3d oldEnd = *e.EndPoint();
        Entity3d piece;
        piece.Assign(&e);
        const bool flat = database_->Mode() != 8;
        // The second piece first: when it cannot be added, the first piece
        // has not been shortened.
        if (e.Type() == Entity3d::CIRCLE) {
            Entity3d a, b;
            ok = SplitCircle(e, splitPoint_, &a, &b);
            if (ok) {
                e.Assign(&a);
                piece.Assign(&b);
            }
        } else {
            // A line from (0, 0) to (10, 0) split at (4, 0) leaves e as (0, 0) to (4, 0) and makes
            // piece (4, 0) to (10, 0).
            ok = piece.SetEnds(&splitPoint_, &oldEnd) && e.SetEnds(nullptr, &splitPoint_);
        }
        // The second piece is a new element: it takes its own element id as
        // attribute ID (kCurrent) rather than the original's, and layer 0,
        // so the model gives it the layer of the figure it joins.
        piece.SetID(ModelDb::kCurrent);
        piece.SetLayer(0);
        if (ok) {
            cd::EditStep step(database_);
            database_->Read(1, element_);
            std::int32_t added = 0;
            if (flat) {
                const Entity2d piece2 = piece.ToEntity2d(nullptr);
                added = database_->AddElement2d(piece2, 0, 1);
                // An add that returns 0 is tried once more with 0 as the last argument. The
                // original is updated only after an add succeeded; if either fails, the whole step
                // is dropped.
                if (!added) added = database_->AddElement2d(piece2, 0, 0);
                const Entity2d first = e.ToEntity2d(nullptr);
                ok = added && database_->UpdateElement2d(element_, first);
            } else {
                added = database_->AddElement3d(piece, 0, 1);
                if (!added) added = database_->AddElement3d(piece, 0, 0);
                ok = added && database_->UpdateElement3d(element_, e);
            }
            if (!ok)
                step.Drop();
            else
                lastPiece_ = added;
        }
    }
    if (!ok)
        cd::Message(document_, 2115);
    else if (document_)
        document_->ShowSelectedElement();
    Reset(false);
    return ok;
}

}  // namespace commands
