// The wireframe of a tabulated cylinder: rulings of the generatrix vector
// at vertices of the directrix, and the directrix at both ends.
#pragma once

#include "exchange/floatgeom/GeomList.h"

namespace cadreader::curves {

class CylinderWireframe : public floatgeom::GeomBase {
public:
    // The offset is the terminate point less the directrix's first point.
    CylinderWireframe(const floatgeom::Point3d& terminate, floatgeom::GeomList* directrix);
    ~CylinderWireframe();
    CylinderWireframe(const CylinderWireframe&) = delete;
    CylinderWireframe& operator=(const CylinderWireframe&) = delete;
    // s: ruling spacing in vertices; n: number of directrix copies along
    // the generatrix, the first at its start.
    bool Convert(floatgeom::GeomList& list, float tolerance, int s, int n);
    const floatgeom::Vector3d& Offset() const { return offset_; }

private:
    floatgeom::GeomList* directrix_;
    floatgeom::Vector3d offset_;
};

// The vertices (0 .. last) of a chain that get a connecting curve at
// spacing s: 0, last, and every multiple of s except those no more than
// floor(1.5 s) - s before the last.
bool DrawsConnection(int vertex, int last, int s);

}  // namespace cadreader::curves
