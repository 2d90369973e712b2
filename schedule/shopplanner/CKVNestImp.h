// The nesting callback the host implements and hands to the scheduling tool
// with Init. The tool keeps the pointer and never deletes it.
#pragma once

#include <list>

#include "platform/core/CTime.h"

class CKVPart;
class CKVSheet;
class CKVTask;

class CKVNestImp {
public:
    CKVNestImp() = default;
    CKVNestImp(const CKVNestImp&) = default;
    CKVNestImp& operator=(const CKVNestImp&) = default;
    virtual ~CKVNestImp();

    // Nests the parts onto sheets of the material for the machine; it may
    // report the sheets it made through `sheets` and may change `parts`.
    // 0 when the parts were nested, anything else when nesting failed.
    virtual int NestParts(int machineId, int materialFileId, int materialTypeId, std::list<CKVPart*>& parts,
                          std::list<CKVSheet*>& sheets, CTime now, CKVTask* reservedTask) = 0;
    virtual void BeforeNest() = 0;
    virtual void AfterNest() = 0;
    // The run time of one piece on the part's sheet operation, in whole
    // seconds; 0 when it is not available.
    virtual int CalcPartRunTime(CKVPart* part) = 0;
};
