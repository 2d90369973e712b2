// BinRecord: one bin of the spatial bin tree, stored byte for byte in the
// tree's store and in the model image, packed little-endian:
//   0 S bits 0-2 (index among the parent's sons), L bits 3-6 (level),
//     E bit 7 (never had a son) | 1 Step u16 (search stamp) | 3 Start i32
//   (first element) | 7 Work i32 | 11 PBin i32 (parent bin) | 15 son1..son8
//   i32 (an octree bin uses all 47 bytes, a quadtree bin the first 31).
#pragma once

#include <cstdint>
#include <cstdio>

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
    std::uint16_t Step() const;
    std::int32_t Start() const;
    std::int32_t Work() const;
    std::int32_t PBin() const;
    // k 1-8.
    std::int32_t Son(int k) const;

    void SetS(int s);
    void SetL(int l);
    void SetE(int e);
    void SetStep(std::uint16_t step);
    void SetStart(std::int32_t v);
    void SetWork(std::int32_t v);
    void SetPBin(std::int32_t v);
    void SetSon(int k, std::int32_t id);

    // One dump line for a tree of the given mode, the header first before
    // records 0 and 1.
    void Dump(std::FILE* f, long number, int mode) const;

private:
    std::uint8_t b_[kSize] = {};
};
