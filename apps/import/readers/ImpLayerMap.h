// ImpLayerMap: every layer key met while reading gets a compact number in
// order of first appearance (1 .. maximum; later keys share the maximum),
// with four switches per layer: bit 0 on, bits 1-3 the application's three
// display and output modes. A new layer starts with every switch set.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace imp {

class ImpLayerMap {
public:
    explicit ImpLayerMap(unsigned maximum = 255) : maximum_(maximum > 255 ? 255 : maximum) {}

    void Clear();
    // The number of the key; an unknown key is registered.
    std::uint8_t Number(std::uint32_t key);
    // The number of a registered key, 0 for an unknown one.
    std::uint8_t Find(std::uint32_t key) const;
    // The key of the first entry with the number; 0 when none.
    std::uint32_t Key(unsigned number) const;
    void SetOn(unsigned number, bool on);
    void SetViewFlags(unsigned number, bool first, bool second, bool third);
    int IsOn(std::uint32_t key) const { return Bit(key, 0); }
    int InView1(std::uint32_t key) const { return Bit(key, 1); }
    int InView2(std::uint32_t key) const { return Bit(key, 2); }
    int InView3(std::uint32_t key) const { return Bit(key, 3); }
    unsigned Count() const { return static_cast<unsigned>(keys_.size()); }
    unsigned Maximum() const { return maximum_; }
    std::uint8_t Last() const { return last_; }

private:
    int Bit(std::uint32_t key, int bit) const;

    unsigned maximum_;
    std::uint8_t last_ = 0;
    std::vector<std::uint8_t> numbers_;
    std::vector<std::uint32_t> keys_;
    std::vector<std::uint8_t> flags_;
    // Key to entry: a drawing of thousands of layers is read without a
    // linear search per element.
    std::unordered_map<std::uint32_t, unsigned> index_;
};

}  // namespace imp
