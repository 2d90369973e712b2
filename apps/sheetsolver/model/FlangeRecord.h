// FlangeRecord: a record of the FLANGE table (flanges, sub-flanges, bends and
// sub-bends), 58 packed little-endian bytes:
//   0 id u32 | 4 flags u16: type 0-7, frameC 8, frameZ 9, frameX 10, frameS 11,
//   flagF 12, foldState 13-14 | 6 frameId u32 | 10 angle, 18 radius,
//   26 neutralAxis doubles | 34 parent, 38 brother, 42 child u32 |
//   46 firstFigure, 50 lastFigure EntityRef | 54 ref i32.
// FlangeBuffer is the record with its modified flag; every setter marks it.
// FlangeImage is the stored form of the model image (same 58 bytes).
#pragma once

#include <cstdint>
#include <cstdio>

#include "apps/sheetsolver/model/EntityRef.h"

class FlangeImage;

class FlangeRecord {
public:
    static constexpr std::uint32_t kSize = 58;
    // Value of a link argument that keeps the field.
    static constexpr std::uint32_t kKeep = 2147483647u;

    FlangeRecord() = default;

    std::uint8_t* Data() { return b_; }
    const std::uint8_t* Data() const { return b_; }
    void Load(const void* bytes);

    void Set(std::uint32_t id, int type);
    void SetFields(const std::uint32_t* id, const int* type);
    // Clears flagF, foldState, the three doubles and ref.
    void SetAll(std::uint32_t id, int type, int frameC, int frameZ, int frameX, int frameS, std::uint32_t parent,
                std::uint32_t brother, std::uint32_t child, std::uint32_t frameId, EntityRef firstFigure,
                EntityRef lastFigure);
    void SetFrame(std::uint32_t frameId, int c, int z, int x, int s);
    void SetFoldState(int s);
    void SetFlagF(int f);
    void SetBendValues(double angle, double radius, double neutralAxis);
    // kKeep keeps a field.
    void SetLinks(std::uint32_t parent, std::uint32_t brother, std::uint32_t child);
    void SetFigures(EntityRef first, EntityRef last);
    void SetFirstFigure(EntityRef r);
    void SetLastFigure(EntityRef r);
    void SetRef(std::int32_t r);

    std::uint32_t Id() const;
    int Type() const;
    void GetFields(std::uint32_t* id, int* type) const;
    void GetFrame(std::uint32_t* frameId, int* c, int* z, int* x, int* s) const;
    int FoldState() const;
    int FlagF() const;
    // Radius first, as the callers take them.
    void GetBendValues(double* radius, double* angle, double* neutralAxis) const;
    void GetLinks(std::uint32_t* parent, std::uint32_t* brother, std::uint32_t* child) const;
    void GetFigures(EntityRef* first, EntityRef* last) const;
    std::int32_t Ref() const;
    int FrameC() const;
    int FrameZ() const;
    int FrameX() const;
    int FrameS() const;
    std::uint32_t FrameId() const;
    double Angle() const;
    double Radius() const;
    double NeutralAxis() const;
    std::uint32_t Parent() const;
    std::uint32_t Brother() const;
    std::uint32_t Child() const;
    EntityRef FirstFigure() const;
    EntityRef LastFigure() const;

    // FLANGE CopyTo: type, with withFrame the frame flags and frameId, always
    // flagF, foldState, the doubles and ref; id and links stay.
    void CopyTo(FlangeRecord& dst, int withFrame) const;
    static FlangeRecord FromImage(const FlangeImage& image);

    // One fixed-column line (with the column header first for row < 2).
    void Dump(std::FILE* file, int status, long row) const;

    bool IsModified() const { return modified_ != 0; }
    void SetModified(int v) { modified_ = static_cast<std::uint16_t>(v); }

protected:
    void Touch() { modified_ = 1; }
    std::uint16_t Flags() const;
    void SetFlagsBits(int shift, int width, std::uint32_t v);

    std::uint8_t b_[kSize] = {};
    std::uint16_t modified_ = 0;
};

class FlangeBuffer : public FlangeRecord {};

class FlangeImage {
public:
    static constexpr std::uint32_t kSize = 58;
    static FlangeImage FromRecord(const FlangeRecord& r);
    std::uint8_t* Data() { return b_; }
    const std::uint8_t* Data() const { return b_; }
    void Dump(std::FILE* file, int status, long row) const;

private:
    std::uint8_t b_[kSize] = {};
};
