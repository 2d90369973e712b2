// The abstract parameter value every formula reads or produces, its typed
// interfaces and the comparison mix-in. Callers branch on PARAM_TYPE numbers,
// so the numbers are part of the contract between the run-time libraries.
#pragma once

#include <string>

enum PARAM_TYPE {
    PARAM_FLOAT = 0,
    PARAM_DOUBLE = 1,
    PARAM_BOOL = 2,
    PARAM_STRING = 3,
    PARAM_TABLE = 4,
    PARAM_FORMULA = 5,
    PARAM_NULL = 6,
    PARAM_RANGE = 7,
    PARAM_FUNCTION = 8
};

// Every value is heap-made and has one owner, which deletes it through this
// destructor. Pointers handed out by lookups are lent, never transferred.
class IParam {
public:
    IParam() = default;
    IParam(const IParam&) = default;
    IParam& operator=(const IParam&) = default;
    virtual ~IParam();

    virtual std::string GetName() const = 0;
    // A new, independent copy owned by the caller; null for tables and
    // formulas, which are referred to and never copied.
    virtual IParam* Clone() const = 0;
    virtual PARAM_TYPE GetType() const = 0;
};

class IFloat : public IParam {
public:
    PARAM_TYPE GetType() const override { return PARAM_FLOAT; }
    virtual float GetValue() const = 0;
};

class IDouble : public IParam {
public:
    PARAM_TYPE GetType() const override { return PARAM_DOUBLE; }
    virtual double GetValue() const = 0;
};

class IBOOL : public IParam {
public:
    PARAM_TYPE GetType() const override { return PARAM_BOOL; }
    virtual bool GetValue() const = 0;
};

class IString : public IParam {
public:
    PARAM_TYPE GetType() const override { return PARAM_STRING; }
    virtual std::string GetValue() const = 0;
    virtual void SetValue(std::string value) = 0;
};

class INull : public IParam {
public:
    PARAM_TYPE GetType() const override { return PARAM_NULL; }
};

class IDoubleRange : public IParam {
public:
    PARAM_TYPE GetType() const override { return PARAM_RANGE; }
    virtual void GetRange(bool& includeLow, double& low, double& high, bool& includeHigh) const = 0;
};

// The receiver decides: `other` counts only when it is of the receiver's own
// concrete class (a null receiver equals everything).
class IComparable {
public:
    IComparable() = default;
    IComparable(const IComparable&) = default;
    IComparable& operator=(const IComparable&) = default;
    virtual ~IComparable();

    virtual bool IsEqual(const IComparable* other) const = 0;
    virtual bool IsGreater(const IComparable* other) const = 0;
};
