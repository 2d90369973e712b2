// Point2dList: an ImpGlist of Point2d values (two doubles, 16 bytes).
#pragma once

#include "lib/geometry/ImpGlist.h"
#include "lib/geometry/Point2d.h"

class Point2dList : public ImpGlist {
public:
    Point2dList();
    ~Point2dList() override = default;
};
