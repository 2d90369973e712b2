// The IGES annotation entities (dimensions, notes, leaders, witness lines,
// centerlines, flag notes and labels): each read with the entities it
// points to into one record of the context's annotation store.
#pragma once

#include "exchange/cadreader/readers/ImpItem.h"

namespace cadreader {

class ImpDrawing;

class ImpIDim : public ImpItem {
public:
    using ImpItem::ImpItem;
    ~ImpIDim() override;
    // 1 when a record was added to the store.
    int Convert() override;
    int Read() { return Convert(); }
};

// The annotation store of an IGES group and its merge into the enclosing
// one.
ImpDrawing* NewIgesDrawing();
void FreeIgesDrawing(ImpDrawing* drawing);
void MoveIgesAnnotations(ImpDrawing& from, ImpDrawing& to, const floatgeom::Transform3d* t, float scale);

}  // namespace cadreader
