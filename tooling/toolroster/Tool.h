// A punch tool, the extra record a host attaches to it, and the shape names
// of the catalogue. Shared with the host program: field order, widths and
// initial values are its contract. New records are zero-filled, texts
// included, so every byte written from them is defined.
#pragma once

#include <cstdint>
#include <string>

namespace toolroster {

// Shape type codes.
enum ShapeCode : int {
    kShapeNone = 0,
    kRound = 1,
    kRectangle = 3,
    kSquare = 103,
    kSingleD = 104,
    kDoubleD = 105,
    kObround = 106,
    kTriangle = 107,
    kSpecial = 108,
    kCornerR = 109,
    kRoundedC = 110,
};

// The order shape types are grouped in, in inventories and in the file's
// group index.
inline constexpr int kGroupOrder[10] = {109, 105, 106, 110, 3, 1, 104, 103, 107, 108};
// Index of a shape type in kGroupOrder, -1 when it has none.
int GroupRank(int shapeType);

class __attribute__((visibility("default"))) CTFConvert {
public:
    // The code of a shape name (compared without regard to case), 0 when
    // the name is not a tool shape.
    static int ShapeType(const std::string& name);
};

class ToolInventory;

class __attribute__((visibility("default"))) Tool {
public:
    Tool() = default;
    Tool(const Tool& o) { CopyFrom(o); }
    Tool& operator=(const Tool& o) {
        if (this != &o) CopyFrom(o);
        return *this;
    }
    ~Tool() { delete[] extraBuffer; }

    float GetSize() const { return size; }
    void SetSize(float v) { size = v; }
    int GetShapeType() const { return shapeType; }
    void SetShapeType(int v) { shapeType = v; }
    void GetDims(float& x, float& y, float& z) const {
        x = dimX;
        y = dimY;
        z = dimZ;
    }
    void SetDims(float x, float y, float z) {
        dimX = x;
        dimY = y;
        dimZ = z;
    }
    int GetAngleCount() const { return angleCount; }
    // A count outside 0..6 becomes 0.
    void SetAngleCount(int n) { angleCount = (n < 0 || n > 6) ? 0 : n; }
    void GetAngles(float out[6]) const;
    void SetAngles(const float in[6]);
    int GetDieCount() const { return dieCount; }
    void SetDieCount(int n) { dieCount = n; }
    void GetDieClearances(float out[6]) const;
    void SetDieClearances(const float in[6]);
    int GetNameIndex() const { return nameIndex; }
    void SetNameIndex(int n) { nameIndex = n; }
    int GetInfoIndex() const { return infoIndex; }
    void SetInfoIndex(int n) { infoIndex = n; }
    // The name at nameIndex in the current inventory's name list; empty
    // without a current inventory or for an index out of range.
    void GetName(std::string& out) const;

    // The inventory GetName reads; null unless the host sets it.
    static ToolInventory* s_currentInventory;

    float leadValue = 0;
    float size = 0;
    int shapeType = 0;
    char* extraBuffer = nullptr;  // host data, owned; a copy does not take it
    int nameIndex = 0;
    int infoIndex = 0;
    float dimX = 0, dimY = 0, dimZ = 0;
    int angleCount = 0;
    float angles[6] = {};
    int dieCount = 0;
    float dieClearances[6] = {};
    float auxFloatA = 0, auxFloatB = 0;
    int flags = 0;
    int auxIndexA[3] = {-1, -1, -1};
    int auxIndexB[3] = {-1, -1, -1};
    float auxPair[2] = {};
    float auxFloatC = 0, auxFloatD = 0, auxFloatE = 0, auxFloatF = 0;
    unsigned char specialData[24] = {};
    char shortText[8] = {};
    char longText[256] = {};

private:
    void CopyFrom(const Tool& o);
};

class __attribute__((visibility("default"))) ToolInfo {
public:
    static constexpr int kSlots = 35;

    int id = 0;
    // The slot block.
    std::uint8_t innerFlag = 0;
    int infoValue = 0;
    std::uint32_t infoPair[2] = {};
    int infoInt = 1;
    float infoFloat = 0;
    std::int8_t slotCount = 0;  // at most kSlots
    std::uint8_t slotCode[kSlots];
    float slotValue[kSlots] = {};
    std::uint8_t slotByteA[kSlots];
    std::uint8_t slotByteB[kSlots] = {};
    std::uint8_t innerTail = 0;

    char text1[256] = {};
    std::uint8_t byteA = 0, byteB = 0;
    char text2[256] = {};
    std::int16_t shortA = 0, shortB = 0;
    char text3[256] = {};

    ToolInfo() {
        for (int i = 0; i < kSlots; ++i) {
            slotCode[i] = 255;
            slotByteA[i] = 1;
        }
    }
};

}  // namespace toolroster
