// Makes controls by type, each with a fresh control id.
#pragma once

#include "reports/formdesignerbase/FdbExport.h"

namespace fdb {
class CShape;

class FDB_API CFDCtrlFactory {
public:
    virtual ~CFDCtrlFactory();
    // A copy of source's geometry, state and attributes, sharing its paste
    // anchor; group id -1; null for an unknown type.
    virtual CShape* Create(const CShape* source);
    // A default control of the type 0 to 7, null for other types.
    virtual CShape* Create(int type);
};

}  // namespace fdb
