/*
 * Moves one end of a picked element to a computed point. In mode 14058 that point is an
 * intersection with a second element; in mode 14059 it comes from the tangents to the second
 * element from one end of a line. Pick collects the elements and choices, Apply fills candidates_
 * with the possible points, and MoveEnd makes the edit and resets the command. In mode 14058 the
 * caller runs Apply once IsComplete holds, while in 14059 Pick runs it itself. mode_ comes from
 * PromptId, which therefore has to be called first.
 */
#include "apps/sheetsolver/ui/commands/TrimCommand.h"

#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/ui/commands/detail/EditSupport.h"
#include "apps/sheetsolver/ui/windows/WorkWindow.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Intersect3d.h"
#include "lib/geometry/ToleranceSet.h"

namespace cd = commands_detail;

namespace commands {

TrimCommand::TrimCommand(sheetfiles::PartDocument* document) : document_(document) {}

TrimCommand::~TrimCommand() { Reset(false); }

void TrimCommand::Reset(bool unhighlight) {
    if (unhighlight) ClearHighlight(false);
    database_ = nullptr;
    firstElement_ = secondElement_ = 0;
    mode_ = promptOverride_ = 0;
    candidates_.clear();
    fixedPoint_ = Point3d(0, 0, 0);
    window_ = nullptr;
}

int TrimCommand::PromptId(int mode) {
    mode_ = mode;
    if (promptOverride_) return promptOverride_;
    if (mode == 14058) return !firstElement_ ? 2110 : !secondElement_ ? 2111 : 0;
    if (mode == 14059) return !firstElement_ ? 2117 : !secondElement_ ? 2118 : 0;
    return 0;
}

bool TrimCommand::IsComplete() const {
    // Empty candidates_ means that Apply has found no points yet, so the caller does not start it
    // a second time while the user is choosing.
    return mode_ == 14058 && firstElement_ && secondElement_ && candidates_.empty();
}

void TrimCommand::Highlight() {
    if (!database_ || !document_) return;
    cd::ViewModeScope view(document_, 2);
    for (const Point3d& p : candidates_) cd::DrawPoint(document_, database_, p, 12);
    bool drawn = cd::DrawElement(document_, database_, firstElement_, 18);
    drawn = cd::DrawElement(document_, database_, secondElement_, 18) || drawn;
    if (drawn) document_->ShowSelection(12);
}

void TrimCommand::ClearHighlight(bool keepFirstErased) {
    if (!database_ || !document_) return;
    cd::ViewModeScope view(document_, 2);
    for (const Point3d& p : candidates_) cd::DrawPoint(document_, database_, p, 45);
    bool drawn = cd::DrawElement(document_, database_, firstElement_, 45);
    if (drawn && !keepFirstErased) cd::DrawElement(document_, database_, firstElement_, 1000);
    if (cd::DrawElement(document_, database_, secondElement_, 45)) {
        cd::DrawElement(document_, database_, secondElement_, 1000);
        drawn = true;
    }
    if (drawn) document_->ShowSelection(12);
}

Point2d TrimCommand::InViewPlane(const Point3d& p) const {
    const Point3d q = window_->ProjectPoint(p);
    return Point2d(q.x(), q.y());
}

namespace {
double Distance2(const Point2d& a, const Point2d& b) {
    const double dx = a.x() - b.x(), dy = a.y() - b.y();
    return dx * dx + dy * dy;
}
}  // namespace

void TrimCommand::Pick(ModelDb* db, WorkWindow* window, IntPoint pixel) {
    if (!database_) {
        // Reset clears the mode and prompt as well, so they are saved around it. window_ is set
        // after it for the same reason.
        const int mode = mode_, prompt = promptOverride_;
        database_ = db;
        Reset(true);
        mode_ = mode;
        promptOverride_ = prompt;
        database_ = db;
    }
    window_ = window;
    if (!firstElement_) {
        firstElement_ = window->PickElement(pixel, false, database_);
        Highlight();
        return;
    }
    if (!secondElement_) {
        secondElement_ = window->PickElement(pixel, false, database_);
        Highlight();
        if (mode_ == 14059 && secondElement_) promptOverride_ = 2116;
        return;
    }
    // With both elements known, this pick chooses the end of the line that stays fixed.
    if (mode_ == 14059 && candidates_.empty()) {
        if (ChooseFixedEnd(pixel)) Apply();
        return;
    }
    if (candidates_.size() == 2) {
        ChooseCandidate(pixel);
        if (mode_ == 14058) {
            DecideEnd();
        } else {
            Entity3d line;
            if (!GetElementEntity3d(database_, firstElement_, &line)) return;
            const Point3d start = *line.StartPoint();
            // The end that is not the fixed one moves: if fixedPoint_ is the start, the argument
            // is false and the end goes to the chosen point.
            MoveEnd(!CurrentToleranceSet().EqualPoints3d(&fixedPoint_, &start));
        }
        return;
    }
    if (candidates_.size() == 1) EndBySide(pixel);
}

bool TrimCommand::Apply() {
    if (mode_ == 14058 && !IsComplete()) return false;
    Entity3d a, b;
    if (!GetElementEntity3d(database_, firstElement_, &a) || !GetElementEntity3d(database_, secondElement_, &b))
        return false;
    int n = 0;
    const Point3d* points = nullptr;
    // Tangents are taken on the second element, so x is built on b for them; the first element
    // supplies just the fixed point.
    Intersect3d x(mode_ == 14058 ? &a : &b);
    if (mode_ == 14058) {
        n = x.With(&b);
        if (n < 1 || n > 2) {
            cd::Message(document_, 2112);
            Reset(true);
            return false;
        }
    } else {
        n = x.TangentsFromPoint(fixedPoint_);
        if (n != 2) {
            cd::Message(document_, 2119);
            Reset(true);
            return false;
        }
    }
    points = x.Points();
    candidates_.assign(points, points + n);
    Highlight();
    // A single intersection needs no choice. DecideEnd may run straight through to MoveEnd and
    // Reset, so true means that points were found, not that the element was changed.
    if (mode_ == 14058 && n == 1)
        DecideEnd();
    else
        promptOverride_ = mode_ == 14058 ? 2113 : 2121;
    return true;
}

bool TrimCommand::ChooseFixedEnd(IntPoint pixel) {
    Entity3d line;
    if (!GetElementEntity3d(database_, firstElement_, &line) || line.Type() != Entity3d::LINE) {
        cd::Message(document_, 2120);
        Reset(true);
        return false;
    }
    const Point2d q = window_->PixelToWorld(pixel);
    const Point2d s = InViewPlane(*line.StartPoint()), e = InViewPlane(*line.EndPoint());
    // Squared distances are enough for comparing: with ends at (0, 0) and (10, 0) and a pick at
    // (3, 4), 25 is less than 65 and the start stays fixed. Equal distances choose the end.
    fixedPoint_ = Distance2(q, s) < Distance2(q, e) ? *line.StartPoint() : *line.EndPoint();
    return true;
}

void TrimCommand::ChooseCandidate(IntPoint pixel) {
    // The points are undrawn by way of candidates_, so this comes before the list is cut to one.
    ClearHighlight(true);
    const Point2d q = window_->PixelToWorld(pixel);
    if (Distance2(q, InViewPlane(candidates_[1])) < Distance2(q, InViewPlane(candidates_[0])))
        candidates_[0] = candidates_[1];
    candidates_.resize(1);
    Highlight();
}

void TrimCommand::DecideEnd() {
    Entity3d e;
    if (candidates_.empty() || !GetElementEntity3d(database_, firstElement_, &e)) return;
    switch (e.IsPointOn(candidates_[0])) {
    case 1: case -1: MoveEnd(true); break;
    case 2: case -2: MoveEnd(false); break;
    // Here the end to move is left to the user: the candidate stays, and the next Pick calls
    // EndBySide.
    case 3: case -3: promptOverride_ = 2114; break;
    default: break;
    }
}

void TrimCommand::EndBySide(IntPoint pixel) {
    Entity3d e;
    if (candidates_.empty() || !GetElementEntity3d(database_, firstElement_, &e)) return;
    const Point2d q = window_->PixelToWorld(pixel), p = InViewPlane(candidates_[0]);
    const Point2d s = InViewPlane(*e.StartPoint()), t = InViewPlane(*e.EndPoint());
    // The sign tells on which side of the cut the user picked, and that side is removed. With
    // start (0, 0), end (10, 0), cut (4, 0) and pick (1, 1) the product is -10 times -3 = 30, so
    // the start moves to (4, 0) and the part from 4 to 10 remains.
    const double dot = (s.x() - t.x()) * (q.x() - p.x()) + (s.y() - t.y()) * (q.y() - p.y());
    MoveEnd(dot > 0);
}

void TrimCommand::MoveEnd(bool start) {
    Entity3d e;
    if (candidates_.empty() || !GetElementEntity3d(database_, firstElement_, &e)) return;
    ClearHighlight(true);
    const Point3d target = candidates_[0];
    bool ok = false;
    {
        cd::ViewModeScope view(document_, 2);
        if (database_->Mode() != 8) {
            Entity2d flat = e.ToEntity2d(nullptr);
            const Point2d p(target.x(), target.y());
            // SetEnds gets null for the end that stays. The edit step is opened only after it
            // succeeds, so refused geometry opens no step.
            if (flat.SetEnds(start ? &p : nullptr, start ? nullptr : &p)) {
                cd::EditStep step(database_);
                ok = database_->UpdateElement2d(firstElement_, flat) != 0;
                if (!ok) step.Drop();
            }
        } else if (e.SetEnds(start ? &target : nullptr, start ? nullptr : &target)) {
            cd::EditStep step(database_);
            ok = database_->UpdateElement3d(firstElement_, e) != 0;
            if (!ok) step.Drop();
        }
    }
    if (!ok)
        cd::Message(document_, 2115);
    else if (document_)
        document_->ShowSelectedElement();
    // Reset empties the candidates and both element ids, so callers must not use them after
    // MoveEnd returns.
    Reset(false);
}

}  // namespace commands
