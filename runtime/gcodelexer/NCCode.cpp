// Value table of the NC code records.
#include "runtime/gcodelexer/NCCode.h"

int INCCodeImpl::GetValue(CodeValue* value, const char* name) {
    auto it = m_values.find(std::string_view(name));
    if (it == m_values.end()) return 1;
    if (value != nullptr) *value = it->second;
    return 0;
}

int INCCodeImpl::SetValue(CodeValue* value, const char* name) {
    if (value == nullptr) return 0;
    auto it = m_values.find(std::string_view(name));
    if (it == m_values.end()) {
        m_values.emplace(name, *value);
    } else {
        it->second = *value;
    }
    return 0;
}

bool INCCodeImpl::HasValue(const char* name) { return m_values.find(std::string_view(name)) != m_values.end(); }

double CodeDouble(INCCode* code, const char* name, double fallback) {
    CodeValue v;
    return code->GetValue(&v, name) == 0 ? v.AsDouble() : fallback;
}

std::int32_t CodeLong(INCCode* code, const char* name, std::int32_t fallback) {
    CodeValue v;
    return code->GetValue(&v, name) == 0 ? v.AsLong() : fallback;
}

void SetCodeDouble(INCCode* code, const char* name, double value) {
    CodeValue v = CodeValue::FromDouble(value);
    code->SetValue(&v, name);
}

void SetCodeLong(INCCode* code, const char* name, std::int32_t value) {
    CodeValue v = CodeValue::FromLong(value);
    code->SetValue(&v, name);
}
