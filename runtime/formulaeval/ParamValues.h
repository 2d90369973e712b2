// The concrete value classes: numbers, booleans, strings, null and ranges.
// Each carries its name; the formula evaluator names its results "temp".
#pragma once

#include <string>

#include "runtime/formulaeval/IParam.h"
#include "runtime/formulaeval/detail/ValuePool.h"

class Float : public IFloat, public IComparable {
public:
    Float(std::string name, float value);

    std::string GetName() const override;
    IParam* Clone() const override;
    float GetValue() const override;
    bool IsEqual(const IComparable* other) const override;
    bool IsGreater(const IComparable* other) const override;

    const std::string& Name() const { return m_name; }

    FORMULAEVAL_POOLED_ALLOCATION

private:
    std::string m_name;
    float m_value;
};

// The name the evaluator gives the values it computes.
struct ComputedName {};

class Double : public IDouble, public IComparable {
public:
    Double(std::string name, double value);
    // Named "temp", written in place (no name string handed over).
    Double(ComputedName, double value) : m_name("temp"), m_value(value) {}

    std::string GetName() const override;
    IParam* Clone() const override;
    double GetValue() const override;
    bool IsEqual(const IComparable* other) const override;
    bool IsGreater(const IComparable* other) const override;

    const std::string& Name() const { return m_name; }
    // GetValue without the virtual call, for a caller that knows the class.
    double Value() const { return m_value; }
    // For a provider that keeps its values from one question to the next.
    void SetValue(double value) { m_value = value; }

    FORMULAEVAL_POOLED_ALLOCATION

private:
    std::string m_name;
    double m_value;
};

class RtBOOL : public IBOOL, public IComparable {
public:
    RtBOOL(std::string name, bool value);
    RtBOOL(ComputedName, bool value) : m_name("temp"), m_value(value) {}

    std::string GetName() const override;
    IParam* Clone() const override;
    bool GetValue() const override;
    bool IsEqual(const IComparable* other) const override;
    bool IsGreater(const IComparable* other) const override;

    const std::string& Name() const { return m_name; }
    // GetValue without the virtual call, for a caller that knows the class.
    bool Value() const { return m_value; }
    // For a provider that keeps its values from one question to the next.
    void SetValue(bool value) { m_value = value; }

    FORMULAEVAL_POOLED_ALLOCATION

private:
    std::string m_name;
    bool m_value;
};

class RtString : public IString, public IComparable {
public:
    RtString(std::string name, std::string value);

    std::string GetName() const override;
    IParam* Clone() const override;
    std::string GetValue() const override;
    void SetValue(std::string value) override;
    bool IsEqual(const IComparable* other) const override;
    bool IsGreater(const IComparable* other) const override;

    const std::string& Name() const { return m_name; }
    const std::string& Value() const { return m_value; }

    FORMULAEVAL_POOLED_ALLOCATION

private:
    std::string m_name;
    std::string m_value;
};

class NullValue : public INull, public IComparable {
public:
    explicit NullValue(std::string name);

    std::string GetName() const override;
    IParam* Clone() const override;
    // A null receiver equals everything and is greater than nothing.
    bool IsEqual(const IComparable* other) const override;
    bool IsGreater(const IComparable* other) const override;

    FORMULAEVAL_POOLED_ALLOCATION

private:
    std::string m_name;
};

class DoubleRange : public IDoubleRange {
public:
    DoubleRange(std::string name, bool includeLow, double low, double high, bool includeHigh);

    std::string GetName() const override;
    IParam* Clone() const override;
    void GetRange(bool& includeLow, double& low, double& high, bool& includeHigh) const override;

    FORMULAEVAL_POOLED_ALLOCATION

private:
    std::string m_name;
    bool m_includeLow;
    bool m_includeHigh;
    double m_low;
    double m_high;
};
