// ModelVisitor: the base answers of every step.
#include "apps/sheetsolver/model/ModelVisitor.h"

// Supplies the answer a walk or a change notice gets when an operation does not override that
// step. The arguments are ignored and no visitor state is touched. Since the begin steps answer 2,
// an operation that overrides only VisitElement still reaches elements nested in figures and
// flanges.
int ModelVisitor::VisitEntity2d(ModelDb*, std::int32_t, const Entity2d*, int) { return 1; }
int ModelVisitor::VisitEntity3d(ModelDb*, std::int32_t, const Entity3d*, int) { return 1; }
int ModelVisitor::RecordChanged(ModelDb*, int, int, std::int32_t, int) { return 1; }
int ModelVisitor::ReportIssue(std::int32_t, std::int32_t, void*, int) { return 1; }
int ModelVisitor::VisitIntersection(ModelDb*, std::int32_t, const Point3d*, int) { return 2; }
int ModelVisitor::VisitElement(ModelDb*, std::int32_t, ElementRecord*, void*, int) { return 2; }
int ModelVisitor::BeginFigure(ModelDb*, std::int32_t, FigureRecord*, int) { return 2; }
int ModelVisitor::EndFigure(ModelDb*, std::int32_t, FigureRecord*, int) { return 2; }
int ModelVisitor::BeginFlange(ModelDb*, std::int32_t, FlangeRecord*) { return 2; }
int ModelVisitor::EndFlange(ModelDb*, std::int32_t, FlangeRecord*) { return 2; }
