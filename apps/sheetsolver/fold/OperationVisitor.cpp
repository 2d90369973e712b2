#include "apps/sheetsolver/fold/OperationVisitor.h"

#include <cmath>

#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/FoldProcessor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/EscapeChecker.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Bend.h"
#include "lib/geometry/ToleranceSet.h"

OperationVisitor::OperationVisitor(PartModel* target, EscapeChecker* progress)
    : target_(target), progress_(progress) {}

int OperationVisitor::BuildFlat() {
    if (!target_ || !target_->ModelDb()) return -1;
    target_->SetFlatDb(nullptr);
    DudevuProcessor dudevu(target_);
    // The generation's own failure reports -1: a part that has no flat
    // pattern must not read as done.
    if (!dudevu.Dudevu(0)) return -1;
    ModelDb* flat = target_->FlatDb();
    mode_ = 0;
    status_ = 0;
    Reset(kBeginFlange);
    if (!flat->WalkFlange(this, 1, 0, 2)) return status_ == 9 ? -2 : -1;
    target_->ModelDb()->Reset(7);
    FoldProcessor fold(target_);
    return fold.Fold() ? 0 : -1;
}

int OperationVisitor::BeginFlange(::ModelDb*, std::int32_t, FlangeRecord*) {
    status_ = 0;
    EscapeChecker* esc = GlobalToleranceSet ? GlobalToleranceSet->AbortCheck() : nullptr;
    if (esc && esc->Check(0, 27) && esc->ConfirmAbort(3, 1)) {
        status_ = 9;
        return 0;
    }
    return 2;
}

int OperationVisitor::ChangeThickness(double thickness, std::int32_t* bend) {
    if (!target_ || !target_->ModelDb() || !target_->ModelDb()->Table(4)) return 1;
    ModelDb* model = target_->ModelDb();
    for (std::uint32_t i = 2; i <= model->Count(4); ++i) {
        FlangeHandle f(model, static_cast<std::int32_t>(i));
        if (f.Id() <= 0 || f.Buffer().Type() != 9 || f.Buffer().Parent() == 0) continue;
        FlangeHandle parent(model, static_cast<std::int32_t>(f.Buffer().Parent()));
        double r = parent.Buffer().Radius();
        if (f.Buffer().Angle() > 0) r -= thickness;
        if (r < 0) {
            if (bend) *bend = static_cast<std::int32_t>(f.Buffer().Parent());
            return 7;
        }
    }
    if (!target_->FlatDb()) target_->SetFlatDb(nullptr);
    target_->FlatDb()->Reset(7);
    target_->SetThickness(thickness);
    DudevuProcessor dudevu(target_);
    if (!dudevu.Dudevu(0)) return 1;
    model->Reset(7);
    FoldProcessor fold(target_);
    return fold.Fold() ? 0 : 1;
}

int OperationVisitor::ComputeBendValues(int kind, double radius, int radiusIsInside, double angle, double* factor,
                                        double* deduction, double* allowance, double* minimum,
                                        double* maximum) const {
    const double T = target_ ? target_->Thickness() : 0.0;
    const double a = std::fabs(angle);
    double r = std::fabs(radius);
    if (!radiusIsInside) r -= T;
    const double t = (a > 0 && a < 1.5707963267948966) ? std::tan(a / 2) : 1.0;
    const double baMin = r * a, baMax = (r + T) * a, os2 = 2 * (r + T) * t;
    auto put = [](double* p, double v) {
        if (p) *p = v;
    };
    switch (kind) {
    case 0: {
        put(minimum, 0.0);
        put(maximum, 1.0);
        const double na = factor ? *factor : -1.0;
        if (!(na >= 0.0 && na <= 1.0)) return 0;
        const Bend b(a, radius, radiusIsInside ? 1 : 0, na);
        const double bd = b.Deduction(T);
        put(deduction, bd);
        put(allowance, os2 - bd);
        return 1;
    }
    case 1: {
        put(minimum, os2 - baMax);
        put(maximum, os2 - baMin);
        if (!deduction) return 0;
        const double ba = os2 - *deduction;
        if (!(ba >= baMin && ba <= baMax) || T == 0 || a == 0) return 0;
        put(allowance, ba);
        put(factor, (ba / a - r) / T);
        return 1;
    }
    case 3: {
        put(minimum, baMin);
        put(maximum, baMax);
        if (!allowance) return 0;
        const double ba = *allowance;
        if (!(ba >= baMin && ba <= baMax) || T == 0 || a == 0) return 0;
        put(deduction, os2 - ba);
        put(factor, (ba / a - r) / T);
        return 1;
    }
    default: return 0;
    }
}
