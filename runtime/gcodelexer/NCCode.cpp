// Value table of the NC code records.
#include "runtime/gcodelexer/NCCode.h"

// Stores the address values of one code record in a list searched by exact, case-sensitive name.
// Reads and writes both go through Find, so a name occurs at most once and a later store replaces
// the earlier one. The typed helpers work through the INCCode interface; a cell does not remember
// its kind, so it must be read as the kind it was written.
std::pair<std::string, CodeValue>* INCCodeImpl::Find(const char* name) {
    const std::size_t length = std::strlen(name);
    for (auto& entry : m_values) {
        if (entry.first.size() == length && std::memcmp(entry.first.data(), name, length) == 0) return &entry;
    }
    return nullptr;
}

// A null value turns the call into a test for presence.
int INCCodeImpl::GetValue(CodeValue* value, const char* name) {
    const auto* entry = Find(name);
    if (entry == nullptr) return 1;
    if (value != nullptr) *value = entry->second;
    return 0;
}

int INCCodeImpl::SetValue(CodeValue* value, const char* name) {
    if (value == nullptr) return 0;
    if (auto* entry = Find(name)) {
        entry->second = *value;
    } else {
        m_values.emplace_back(name, *value);
    }
    return 0;
}

bool INCCodeImpl::HasValue(const char* name) { return Find(name) != nullptr; }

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
