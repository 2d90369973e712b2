// Task identity as the task lists compare it: owner id, sub id and operation
// step, tested in place (a probe task per lookup would copy a whole task with
// its post set).
#pragma once

#include "schedule/shopcore/CKVTask.h"

namespace shopcore::detail {

inline auto TaskKeyIs(int id, int subId, int step) {
    return [id, subId, step](const CKVTask* t) {
        return t->GetID() == id && t->GetSubID() == subId && t->GetOperationStep() == step;
    };
}

}  // namespace shopcore::detail
