// OperationVisitor: whole-part edits made through the flat pattern: the
// flat pattern of a part just read from a text part file, a new sheet
// thickness, and the calculator of a bend's factor, deduction and allowance.
#pragma once

#include <cstdint>

#include "apps/sheetsolver/model/ModelVisitor.h"

class EscapeChecker;
class PartModel;

class OperationVisitor : public ModelVisitor {
public:
    OperationVisitor(PartModel* target, EscapeChecker* progress);
    ~OperationVisitor() override = default;

    // 0 done or nothing to do, -1 failure, -2 stopped with Esc.
    int BuildFlat();
    // 0 done, 7 refused (a positive-angle bend's radius below the new
    // thickness; its id goes to *bend), any other value a failure.
    int ChangeThickness(double thickness, std::int32_t* bend);
    // kind 0 factor given, 1 deduction given, 3 allowance given; 1 when the
    // given value is within its limits (the others are then computed).
    int ComputeBendValues(int kind, double radius, int radiusIsInside, double angle, double* factor,
                          double* deduction, double* allowance, double* minimum, double* maximum) const;

    int BeginFlange(::ModelDb* db, std::int32_t id, FlangeRecord* record) override;
    int Status() const { return status_; }

private:
    PartModel* target_;
    int status_ = 0;
    int mode_ = 0;
    EscapeChecker* progress_;
};
