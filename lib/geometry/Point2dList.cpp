// Point2dList: the item size is the two coordinates, nothing else.
#include "lib/geometry/Point2dList.h"

static_assert(sizeof(Point2d) == 16, "a Point2d item is two doubles");

Point2dList::Point2dList() : ImpGlist(sizeof(Point2d)) {}
