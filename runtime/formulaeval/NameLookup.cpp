// Lookups of one fixed name.
#include "runtime/formulaeval/NameLookup.h"

#include "runtime/formulaeval/detail/ContextAccess.h"

namespace formulaeval {

IParam* NameLookup::Get(EvaluationContext* context, bool evaluate) {
    return detail::ContextAccess::GetParam(context, m_name, evaluate, m_handle);
}

}  // namespace formulaeval
