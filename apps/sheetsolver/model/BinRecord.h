// BinRecord: one bin of the spatial bin tree, stored byte for byte in the
// tree's store and in the model image, packed little-endian:
//   0 S bits 0-2 (index among the parent's sons), L bits 3-6 (level),
//     E bit 7 (never had a son) | 1 Step u16 (search stamp) | 3 Start i32
//   (first element) | 7 Work i32 | 11 PBin i32 (parent bin) | 15 son1..son8
//   i32 (an octree bin uses all 47 bytes, a quadtree bin the first 31).
#pragma once

#include <cstdint>
#include <cstdio>

#include "apps/sheetsolver/model/detail/Bytes.h"

class BinRecord {
public:
    static constexpr std::uint32_t kSize = 47;
    static constexpr std::uint32_t SizeFor(int mode) { return 15u + 4u * static_cast<std::uint32_t>(mode); }

    // S 0, L 0, E 1, everything else 0.
    BinRecord();

    std::uint8_t* Data() { return b_; }
    const std::uint8_t* Data() const { return b_; }

    // Sons cleared.
    void SetAll(int s, int l, int e, std::uint16_t step, std::int32_t start, std::int32_t work, std::int32_t pbin);
    void Clear();

    int S() const { return b_[0] & 7; }
    int L() const { return (b_[0] >> 3) & 15; }
    int E() const { return (b_[0] >> 7) & 1; }
    // Inline: a search reads and stamps every bin it passes.
    std::uint16_t Step() const { return model_detail::Get16(b_ + 1); }
    std::int32_t Start() const { return I32At(3); }
    std::int32_t Work() const { return I32At(7); }
    std::int32_t PBin() const { return I32At(11); }
    // k 1-8.
    std::int32_t Son(int k) const { return (k >= 1 && k <= 8) ? I32At(15 + 4 * (k - 1)) : 0; }

    void SetS(int s) { b_[0] = static_cast<std::uint8_t>((b_[0] & ~7u) | (s & 7)); }
    void SetL(int l) { b_[0] = static_cast<std::uint8_t>((b_[0] & ~0x78u) | ((l & 15) << 3)); }
    void SetE(int e) { b_[0] = static_cast<std::uint8_t>((b_[0] & 0x7Fu) | ((e & 1) << 7)); }
    void SetStep(std::uint16_t step) { model_detail::Put16(b_ + 1, step); }
    void SetStart(std::int32_t v) { SetI32At(3, v); }
    void SetWork(std::int32_t v) { SetI32At(7, v); }
    void SetPBin(std::int32_t v) { SetI32At(11, v); }
    void SetSon(int k, std::int32_t id) {
        if (k >= 1 && k <= 8) SetI32At(15 + 4 * (k - 1), id);
    }

    // One dump line for a tree of the given mode, the header first before
    // records 0 and 1.
    void Dump(std::FILE* f, long number, int mode) const;

private:
    std::int32_t I32At(int at) const { return model_detail::GetI32(b_ + at); }
    void SetI32At(int at, std::int32_t value) { model_detail::PutI32(b_ + at, value); }

    std::uint8_t b_[kSize] = {};
};
