// The nesting callback's out-of-line destructor (its vtable lives here).
#include "schedule/shopplanner/CKVNestImp.h"

CKVNestImp::~CKVNestImp() = default;
