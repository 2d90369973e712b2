// Value classes and the receiver-decides comparison rules.
#include "runtime/formulaeval/ParamValues.h"

#include <cstring>
#include <utility>

#include "runtime/formulaeval/detail/ValueCast.h"

using formulaeval::detail::CastComparable;

namespace {

// The evaluator's own name, which a copy writes in place.
bool IsComputedName(const std::string& name) { return name.size() == 4 && std::memcmp(name.data(), "temp", 4) == 0; }

}  // namespace

IParam::~IParam() = default;
IComparable::~IComparable() = default;

// Clone copies the object member by member: the name and value(s), as a new
// object of the same class. (One copy of the name, where passing it to the
// constructor would make two.)

Float::Float(std::string name, float value) : m_name(std::move(name)), m_value(value) {}
std::string Float::GetName() const { return m_name; }
IParam* Float::Clone() const { return new Float(*this); }
float Float::GetValue() const { return m_value; }
bool Float::IsEqual(const IComparable* other) const {
    const auto* o = CastComparable<Float>(other);
    return o && m_value == o->m_value;
}
bool Float::IsGreater(const IComparable* other) const {
    const auto* o = CastComparable<Float>(other);
    return o && m_value > o->m_value;
}

Double::Double(std::string name, double value) : m_name(std::move(name)), m_value(value) {}
std::string Double::GetName() const { return m_name; }
IParam* Double::Clone() const {
    if (IsComputedName(m_name)) return new Double(ComputedName{}, m_value);
    return new Double(*this);
}
double Double::GetValue() const { return m_value; }
// Exact comparison on purpose: table keys are whole numbers or values copied
// from the same text, and a NaN equals nothing.
bool Double::IsEqual(const IComparable* other) const {
    const auto* o = CastComparable<Double>(other);
    return o && m_value == o->m_value;
}
bool Double::IsGreater(const IComparable* other) const {
    const auto* o = CastComparable<Double>(other);
    return o && m_value > o->m_value;
}

RtBOOL::RtBOOL(std::string name, bool value) : m_name(std::move(name)), m_value(value) {}
std::string RtBOOL::GetName() const { return m_name; }
IParam* RtBOOL::Clone() const {
    if (IsComputedName(m_name)) return new RtBOOL(ComputedName{}, m_value);
    return new RtBOOL(*this);
}
bool RtBOOL::GetValue() const { return m_value; }
bool RtBOOL::IsEqual(const IComparable* other) const {
    const auto* o = CastComparable<RtBOOL>(other);
    return o && m_value == o->m_value;
}
bool RtBOOL::IsGreater(const IComparable* other) const {
    const auto* o = CastComparable<RtBOOL>(other);
    return o && m_value && !o->m_value;
}

RtString::RtString(std::string name, std::string value)
    : m_name(std::move(name)), m_value(std::move(value)) {}
std::string RtString::GetName() const { return m_name; }
IParam* RtString::Clone() const { return new RtString(*this); }
std::string RtString::GetValue() const { return m_value; }
void RtString::SetValue(std::string value) { m_value = std::move(value); }
bool RtString::IsEqual(const IComparable* other) const {
    const auto* o = CastComparable<RtString>(other);
    return o && m_value == o->m_value;
}
// std::string compares through char_traits<char>, which orders by unsigned
// bytes with a proper prefix first.
bool RtString::IsGreater(const IComparable* other) const {
    const auto* o = CastComparable<RtString>(other);
    return o && m_value > o->m_value;
}

NullValue::NullValue(std::string name) : m_name(std::move(name)) {}
std::string NullValue::GetName() const { return m_name; }
IParam* NullValue::Clone() const { return new NullValue(*this); }
bool NullValue::IsEqual(const IComparable*) const { return true; }
bool NullValue::IsGreater(const IComparable*) const { return false; }

DoubleRange::DoubleRange(std::string name, bool includeLow, double low, double high, bool includeHigh)
    : m_name(std::move(name)), m_includeLow(includeLow), m_includeHigh(includeHigh), m_low(low), m_high(high) {}
std::string DoubleRange::GetName() const { return m_name; }
IParam* DoubleRange::Clone() const { return new DoubleRange(*this); }
void DoubleRange::GetRange(bool& includeLow, double& low, double& high, bool& includeHigh) const {
    includeLow = m_includeLow;
    low = m_low;
    high = m_high;
    includeHigh = m_includeHigh;
}
