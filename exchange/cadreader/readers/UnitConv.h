// Converts lengths between the ten unit codes of the drawing formats.
#pragma once

namespace cadreader {

class UnitConv {
public:
    // Millimetres per unit by code: inch, millimetre, foot, mile, metre,
    // kilometre, mil, micrometre, centimetre, microinch.
    static constexpr float kFactor[10] = {25.4f,  1.0f,     304.8f, 1609344.0f, 1000.0f,
                                          1e6f,   0.0254f,  0.001f, 10.0f,      0.0000254f};

    UnitConv() = default;
    UnitConv(int from, int to) { Set(from, to); }
    void Init(int from, int to) { Set(from, to); }
    // Codes outside 0..9 count as millimetres, so a bad header never scales.
    void Set(int from, int to) {
        from_ = (from >= 0 && from < 10) ? from : 1;
        to_ = (to >= 0 && to < 10) ? to : 1;
    }
    float Convert(float v) const {
        return static_cast<float>(static_cast<double>(v) * kFactor[from_] / kFactor[to_]);
    }
    int From() const { return from_; }
    int To() const { return to_; }

private:
    int from_ = 1, to_ = 1;
};

}  // namespace cadreader
