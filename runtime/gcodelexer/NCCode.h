// One recognised NC program line: its code type, its name and the address
// values read from it. Records are made by CNCCodeBuilder, owned by the
// parser, and read by the action builder through this interface.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// An 8-byte value cell. A number is a double; an integer is a 32-bit signed
// value in the first four bytes with the other four zero. Which addresses hold
// which kind is fixed per code class, and readers use the same kind.
class CodeValue {
public:
    CodeValue() = default;
    static CodeValue FromDouble(double value) {
        CodeValue v;
        std::memcpy(v.m_bytes, &value, sizeof value);
        return v;
    }
    static CodeValue FromLong(std::int32_t value) {
        CodeValue v;
        std::memcpy(v.m_bytes, &value, sizeof value);
        return v;
    }
    double AsDouble() const {
        double d;
        std::memcpy(&d, m_bytes, sizeof d);
        return d;
    }
    std::int32_t AsLong() const {
        std::int32_t i;
        std::memcpy(&i, m_bytes, sizeof i);
        return i;
    }

private:
    unsigned char m_bytes[8] = {};
};

class INCCode {
public:
    virtual ~INCCode() = default;
    virtual int GetCodeType() = 0;
    // Copies the value stored under `name` into *value and returns 0; returns
    // 1 and leaves *value alone when there is none.
    virtual int GetValue(CodeValue* value, const char* name) = 0;
    // Stores a copy under `name`, replacing an earlier one; returns 0.
    virtual int SetValue(CodeValue* value, const char* name) = 0;
    virtual bool HasValue(const char* name) = 0;
    virtual std::string GetName() = 0;
    // The line carried G90 or G91.
    virtual bool& DistanceModeGiven() = 0;
    // True for absolute distances (G90), false for incremental (G91).
    virtual bool& Absolute() = 0;
};

class INCCodeImpl : public INCCode {
public:
    INCCodeImpl() = default;
    INCCodeImpl(const INCCodeImpl&) = delete;
    INCCodeImpl& operator=(const INCCodeImpl&) = delete;

    int GetCodeType() override { return -1; }
    int GetValue(CodeValue* value, const char* name) override;
    int SetValue(CodeValue* value, const char* name) override;
    bool HasValue(const char* name) override;
    std::string GetName() override { return "NULL"; }
    bool& DistanceModeGiven() override { return m_distanceModeGiven; }
    bool& Absolute() override { return m_absolute; }

    // Line of the program file the record came from (1 = first line), for
    // error messages; 0 for records the builder made itself.
    int SourceLine() const { return m_sourceLine; }
    void SetSourceLine(int line) { m_sourceLine = line; }

private:
    // A record holds a handful of addresses: a list searched in order beats
    // a tree, and costs one allocation instead of one per address.
    std::vector<std::pair<std::string, CodeValue>> m_values;
    std::pair<std::string, CodeValue>* Find(const char* name);
    bool m_absolute = true;
    bool m_distanceModeGiven = false;
    int m_sourceLine = 0;
};

// Typed reads for the record's readers; `fallback` when the value is absent.
double CodeDouble(INCCode* code, const char* name, double fallback = 0.0);
std::int32_t CodeLong(INCCode* code, const char* name, std::int32_t fallback = 0);
void SetCodeDouble(INCCode* code, const char* name, double value);
void SetCodeLong(INCCode* code, const char* name, std::int32_t value);
